// The undo step's judgement where a gesture ends, on a quad mesh of a
// million quads (1001 x 1001 points), selected in a scene: the step its
// press saved stays when restoring it would change something and goes when
// not. After a move every point moved and the first differs; after a warp
// stroke the points it moved lie in the last rows, which the judgement
// reaches last; after a click nothing moved and every record it saves is
// compared. Beside them, the press's own copy of the mesh, what the step
// costs anyway. Targets on processor time: a judgement of a gesture that
// changed something within a quarter of a 60 Hz frame, since the release
// draws its frame after it; one that changed nothing within the press's copy.
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/MapsFolder.h"
#include "support/QMeshGrid.h"

#include "Budget.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kGrid = 1000;
// A quarter of a 60 Hz frame.
constexpr double kChangedTargetMs = 16.7 / 4;
// The points a stroke moved: the last rows of the grid, where a judgement
// that compares in order finds them last.
constexpr long kStrokePoints = 4 * (kGrid + 1);

class MeshScene {
public:
    MeshScene()
    {
        RegisterMeshItems();
        gpUndoManager = &m_undo;
        CEditQMesh mesh;
        MakeQMeshGrid(mesh, kGrid);
        mesh.GetGroup().SetItemID(1);
        m_scene.AddItem(&mesh);
        m_mesh = dynamic_cast<CEditQMesh*>(m_scene.SelectedItem());
        m_mesh->Rebuild();
    }
    ~MeshScene() { gpUndoManager = nullptr; }

    CEditQMesh& Mesh() { return *m_mesh; }
    CUndoManager& Undo() { return m_undo; }
    // The press: the selection saved, as a transform or warp drag saves it.
    long Press()
    {
        long const start = m_undo.GetPushSerial();
        m_undo.SaveSelectionForModify("Move");
        return start;
    }

private:
    MapsFolder m_maps;
    CUndoManager m_undo;
    CScene m_scene;
    CEditQMesh* m_mesh = nullptr;
};

MeshScene& Scene()
{
    static MeshScene scene;
    return scene;
}

// The press's copy, then the edit, then the judgement timed; the step must
// stay (kept) or go as the edit says.
void Judge(benchmark::State& state, std::function<void(CEditQMesh&)> const& edit, bool kept, char const* what,
           double targetMs)
{
    MeshScene& s = Scene();
    SBestMs press, judge;
    for (auto _ : state) {
        s.Undo().ClearUndoBuffer();
        long start = 0;
        press.Time([&] { start = s.Press(); });
        edit(s.Mesh());
        int dropped = 0;
        judge.Time([&] { dropped = s.Undo().WithdrawUnchangedSince(start); });
        if (dropped != (kept ? 0 : 1))
            state.SkipWithError("the judgement kept what changed nothing, or dropped a change");
    }
    s.Undo().ClearUndoBuffer();
    state.counters["judge_cpu_ms"] = judge.cpu;
    state.counters["press_cpu_ms"] = press.cpu;
    char line[200];
    std::snprintf(line, sizeof line, "%s: judgement cpu %.3f ms %s; the press's copy cpu %.1f ms", what, judge.cpu,
                  AtMost(judge.cpu, targetMs, " ms").c_str(), press.cpu);
    state.SetLabel(line);
}

void BM_JudgeAfterAMove(benchmark::State& state)
{
    float step = 0.01f;
    Judge(
        state,
        [&](CEditQMesh& mesh) {
            for (QPoint& p : mesh.Points())
                p.base.x += step;
            step = -step;
        },
        true, "after a move", kChangedTargetMs);
}
BENCHMARK(BM_JudgeAfterAMove)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_JudgeAfterAWarpStroke(benchmark::State& state)
{
    float step = 0.01f;
    Judge(
        state,
        [&](CEditQMesh& mesh) {
            long const n = mesh.Points().GetSize();
            QPoint* p = mesh.Points().GetData();
            for (long i = n - kStrokePoints; i < n; ++i)
                p[i].base.z += step;
            step = -step;
        },
        true, "after a warp stroke", kChangedTargetMs);
}
BENCHMARK(BM_JudgeAfterAWarpStroke)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_JudgeAfterAClick(benchmark::State& state)
{
    MeshScene& s = Scene();
    // The strokes before left the points moved and the drawing as it was; a
    // gesture's frame rebuilds it, which the saved triangles follow.
    s.Mesh().Rebuild();
    // The press's copy, timed alone first: the target of this judgement.
    SBestMs press;
    for (int i = 0; i < 2; ++i)
        press.Time([&] {
            s.Undo().ClearUndoBuffer();
            s.Press();
        });
    Judge(state, [](CEditQMesh&) {}, false, "after a click", press.cpu);
}
BENCHMARK(BM_JudgeAfterAClick)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
