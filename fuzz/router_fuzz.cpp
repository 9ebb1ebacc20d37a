// Feeds command lines to a router over a few listeners. Lines of the forms
// below drive the router's other entry points; every other line is emitted as
// a command. Listeners read their arguments with every parser, relay commands
// (nesting), and destroy and re-create a listener that roles and bindings
// point at.
//
//   SetListener:<target>   START:<name>   END   LAZYEND   CLEAR
//   F:<float>   P:<x,y>   S:<text>   V2:<x,y>   V3:<x,y,z>   L:<x,y:x,y...>   M:<16 floats>
#include "gui/GUIRectManager.h"
#include "scene/MessageData.h"
#include "scene/MessageListener.h"
#include "scene/MessageRouter.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs each input line against a router whose listeners call back into it. A line either drives
// one router entry point or is emitted as a command, and a command that reaches a Sink goes
// through ExecuteAction, which tries the parsers on its arguments and then may relay, start or end
// an action, or destroy or rebuild the item. World owns the router, the GUI manager and the sinks,
// and publishes the first two through global pointers for as long as lines are run.
struct World;

class Sink : public CSMessageListener {
public:
    Sink(World& world, char const* name) : m_world(world), m_name(name) {}
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return m_name; }

private:
    World& m_world;
    SString m_name;
};

struct World {
    // Declared first and so destroyed last: the GUI manager and the sinks are gone before the
    // router is.
    CSMessageRouter router;
    // The GUI manager and its seven panels take their own words.
    CGUIRectManager gui;
    Sink scene{*this, "Scene"};
    Sink misc{*this, "Misc"};
    std::unique_ptr<Sink> item;  // the "selected object": may be destroyed by a command
    // Number of Relay commands now running inside one another.
    int depth = 0;

    World()
    {
        gpMessageRouter = &router;
        gpGUIRectManager = &gui;
        gui.Init();
        scene.Register();
        misc.Register();
        MakeItem();
        // The lookup reads item at each call, so it yields null after Kill and the new object
        // after Make. A pointer captured here would dangle.
        router.SetRoleLookup([this](SCENE_LISTENER role) -> CSMessageListener* {
            if (role == SL_SCRATCH_CURVE)
                return &misc;
            return role == SL_SELECTED_TEXTURE ? nullptr : item.get();
        });
        router.SetViewLookup([this](SString const& name) -> CSMessageListener* {
            return name == "Persp" ? &scene : nullptr;
        });
    }
    // Does nothing while an item exists, so a Make command cannot replace the sink that is running
    // it.
    void MakeItem()
    {
        if (item)
            return;
        item = std::make_unique<Sink>(*this, "Item");
        item->Register();
    }
};

void RequireFinite(float v)
{
    if (!std::isfinite(v))
        __builtin_trap();
}

// The parsers run before the action is looked at, so whatever the command, its arguments must
// parse to finite numbers.
void Sink::ExecuteAction(SString const& action, SString const& args)
{
    // A relayed command may destroy this listener: keep to locals after it.
    World& world = m_world;
    RequireFinite(DataToFloat(args));
    long i = 0;
    // Starts at zero so that the check below has a defined value even if the parser leaves it
    // alone.
    float f = 0.0f;
    DataToS32andFloat(args, &i, &f);
    RequireFinite(f);
    (void)DataToS32(args);
    (void)DataToCPoint(args);
    CVec2 v2 = DataToSVector2(args);
    RequireFinite(v2.x);
    RequireFinite(v2.y);
    CVec3 v3 = DataToSVector3(args);
    RequireFinite(v3.x);
    RequireFinite(v3.y);
    RequireFinite(v3.z);
    std::vector<CVec2> points;
    DataToSVector2v(args, points);
    for (CVec2 const& p : points) {
        RequireFinite(p.x);
        RequireFinite(p.y);
    }
    CMat4 m;
    DataToMatrix(args, m);
    for (float e : m.m)
        RequireFinite(e);
    if (args.GetLength() == 1)
        (void)DataToBool(args);

    // Relay emits its arguments as a new command, which may be another Relay. Eight levels can be
    // open at once; a ninth fails the depth test, matches no later branch and does nothing, which
    // bounds the recursion.
    if (action == "Relay" && world.depth < 8) {
        ++world.depth;
        world.router.EmitInstantMessage(args);
        --world.depth;
    } else if (action == "Kill") {
        // When the item itself received the command, this destroys the running object, so nothing
        // after it in this call may touch a member.
        world.item.reset();
    } else if (action == "Make") {
        world.MakeItem();
    } else if (action == "Start") {
        world.router.StartAction(args);
    } else if (action == "End") {
        world.router.LazyEndAction();
    }
}

// Sets rest only on a match: "F:1.5" with prefix "F:" leaves "1.5". A line shorter than the prefix
// compares unequal.
bool TakePrefix(std::string const& line, char const* prefix, SString& rest)
{
    std::string p(prefix);
    if (line.compare(0, p.size(), p) != 0)
        return false;
    rest = SString(line.substr(p.size()));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    World world;
    std::string input(reinterpret_cast<char const*>(data), size);
    size_t start = 0;
    // The bound is inclusive, so empty input still gives one empty line. "END\n" gives "END", then
    // an empty line at start 4, and stops at start 5.
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;

        SString rest;
        if (TakePrefix(line, "SetListener:", rest))
            world.router.SetActiveListener(rest);
        else if (TakePrefix(line, "START:", rest))
            world.router.StartAction(rest);
        else if (line == "END")
            world.router.EndAction();
        else if (line == "LAZYEND")
            world.router.LazyEndAction();
        else if (line == "CLEAR")
            world.router.ClearActiveListener();
        else if (TakePrefix(line, "F:", rest))
            world.router.SendFloatToActiveListener(DataToFloat(rest));
        else if (TakePrefix(line, "P:", rest))
            world.router.SendCPointToActiveListener(DataToCPoint(rest));
        else if (TakePrefix(line, "S:", rest))
            world.router.SendCStringToActiveListener(rest);
        else if (TakePrefix(line, "V2:", rest))
            world.router.SendSVector2ToActiveListener(DataToSVector2(rest));
        else if (TakePrefix(line, "V3:", rest))
            world.router.SendSVector3ToActiveListener(DataToSVector3(rest));
        else if (TakePrefix(line, "L:", rest)) {
            std::vector<CVec2> points;
            DataToSVector2v(rest, points);
            world.router.SendSVector2vToActiveListener(points);
        } else if (TakePrefix(line, "M:", rest)) {
            CMat4 m;
            DataToMatrix(rest, m);
            world.router.SendMatrixToActiveListener(m);
        }
        else
            world.router.EmitInstantMessage(SString(line));
    }
    // Lays out the panels in whatever state the commands left them.
    world.gui.ComputeLayout();
    // The globals are cleared while world is alive; its members are destroyed at return, when both
    // pointers are already null.
    gpGUIRectManager = nullptr;
    gpMessageRouter = nullptr;
    return 0;
}
