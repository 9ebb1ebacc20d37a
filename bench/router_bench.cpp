// Command delivery cost: every drag step of a view or slider is one message,
// and panels emit instant commands on every redraw-driving change.
#include "scene/MessageData.h"
#include "scene/MessageListener.h"
#include "scene/MessageRouter.h"

#include <benchmark/benchmark.h>

namespace {

// Measures two ways of delivering a vector to one listener among fourteen registered names. The
// instant path passes a whole command string each time, with target, action and numbers in it; the
// gesture path sets the listener and action once, then sends just the vector. Mover adds up what
// arrives, and the sum is used after the loop to keep the result observable.
class Mover : public CSMessageListener {
public:
    void ExecuteAction(SString const& action, SString const& args) override
    {
        if (action == "Move")
            sum += DataToSVector3(args);
    }
    SString GetListenerID() const override { return "Scene"; }
    CVec3 sum;
};

// A registry about the size of the application's.
void RegisterPanels(CSMessageRouter& router, Mover& scene, Mover& other)
{
    router.RegisterMessageListener("Scene", &scene);
    char const* names[] = {"UndoManager", "Misc", "Editor", "ToolManager", "PaintBox", "GUIManager",
                           "Tools", "ObjectPanel", "MaterialPanel", "ColourPanel", "BrushPanel",
                           "LayersPanel", "GroupsPanel"};
    // One object stands behind thirteen names; the name passed here is the key, not
    // GetListenerID().
    for (char const* name : names)
        router.RegisterMessageListener(name, &other);
}

void BM_InstantCommand(benchmark::State& state)
{
    CSMessageRouter router;
    Mover scene, other;
    RegisterPanels(router, scene, other);
    SString const command = "!Scene:Move:0.125,-2.5,3";
    for (auto _ : state)
        router.EmitInstantMessage(command);
    benchmark::DoNotOptimize(scene.sum);
}
BENCHMARK(BM_InstantCommand);

void BM_GestureStep(benchmark::State& state)
{
    CSMessageRouter router;
    Mover scene, other;
    RegisterPanels(router, scene, other);
    // Both calls must come before the loop, since a step carries neither target nor action.
    router.SetActiveListener("Scene");
    router.StartAction("Move");
    CVec3 const step(0.125f, -2.5f, 3.0f);
    for (auto _ : state)
        router.SendSVector3ToActiveListener(step);
    router.EndAction();
    benchmark::DoNotOptimize(scene.sum);
}
BENCHMARK(BM_GestureStep);

} // namespace
