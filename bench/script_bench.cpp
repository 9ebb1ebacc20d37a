// Script playback against the same commands sent straight through the
// router: reading and interpreting lines must cost little beside the work
// the commands do (strokes and lathe creations).
#include "Budget.h"
#include "ProcessClock.h"
#include "app/MorvaApp.h"
#include "render/BitmapFile.h"
#include "scene/MessageRouter.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lines of the script: strokes of this many points, each made into a lathe.
constexpr int kScriptLines = 10000;
constexpr int kStrokePoints = 12;
// Playback's processor time against the direct commands'.
constexpr double kTarget = 2.0;

// Seconds per run of the direct commands (wall, processor), for the
// playback's ratios.
double g_directWall = 0.0;
// Both stay zero until BM_DirectCommands has run, and playback then leaves out its ratios and
// label.
double g_directCpu = 0.0;

// The commands once, as script lines and as router calls.
struct Session {
    // Each method below appends one entry to both lists, which keeps script and direct calls in
    // the same order. The ScriptSpeed line is the one exception: it has no router call.
    std::vector<std::string> lines;
    std::vector<std::function<void(CSMessageRouter&)>> calls;

    void Instant(std::string const& command)
    {
        lines.push_back(command);
        // The lambda holds its own copy of the text, because it runs long after the argument is
        // gone.
        calls.push_back([command](CSMessageRouter& r) { r.EmitInstantMessage(command.c_str()); });
    }
    void Listener(std::string const& target)
    {
        lines.push_back("SetListener:" + target);
        calls.push_back([target](CSMessageRouter& r) { r.SetActiveListener(target.c_str()); });
    }
    // The two texts differ inside a stroke: after START:AddPoint a script line is just the
    // numbers, while the direct message carries the action in front.
    void Message(std::string const& line, std::string const& message)
    {
        lines.push_back(line);
        calls.push_back([message](CSMessageRouter& r) { r.SendMessageToActiveListener(message.c_str()); });
    }
};

Session MakeSession()
{
    Session s;
    s.lines.push_back("ScriptSpeed:1000000"); // nothing renders
    // A pass adds 18 lines: the 12 points and 6 commands around them. Starting from 1 line, 555
    // passes reach 9991, and another would exceed 10000, so a session draws 555 strokes.
    while (static_cast<int>(s.lines.size()) + kStrokePoints + 6 <= kScriptLines) {
        int const k = static_cast<int>(s.lines.size());
        s.Instant("!?ScratchCurve:Drawing:Prepare");
        s.Listener("?ScratchCurve");
        s.Message("START:AddPoint", "START:AddPoint");
        for (int i = 0; i < kStrokePoints; ++i) {
            char value[96];
            // The k % 7 term shifts x slightly so that neighbouring strokes differ. The first
            // stroke has k = 1 and starts at 0.301,0,0; the second has k = 19 and starts at
            // 0.305,0,0.
            std::snprintf(value, sizeof value, "%g,%g,%g", 0.3 + 0.05 * i + 0.001 * (k % 7), 0.1 * i, 0.0);
            s.Message(value, std::string("AddPoint:") + value);
        }
        s.Message("END:AddPoint", "END:AddPoint");
        s.Instant("!?ScratchCurve:Drawing:CleanUp");
        s.Instant("!Misc:Create:Lathe");
    }
    return s;
}

// A started program in a scratch folder holding the default maps.
class Fixture {
public:
    Fixture()
    {
        char pattern[] = "/tmp/morva-scriptbench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        // One row of two 3-byte pixels, padded with two zeros to the 8-byte stride passed below.
        unsigned char const pixels[8] = {128, 128, 128, 128, 128, 128, 0, 0};
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP"})
            WriteBMP((dir / name).c_str(), pixels, 2, 1, 8);
        oldDir = std::filesystem::current_path();
        // The program starts only after the maps are written and their folder is current, so that
        // they can be found by bare name.
        std::filesystem::current_path(dir);
        InitApp();
        pTheApp->InitDeviceObjects();
        pTheApp->OnInitialUpdate(nullptr);
    }
    ~Fixture()
    {
        // The program goes first, while its folder still exists; the old folder is made current
        // again before the scratch one is removed.
        delete pTheApp;
        std::filesystem::current_path(oldDir);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::filesystem::path oldDir;
};

void BM_DirectCommands(benchmark::State& state)
{
    Fixture fixture;
    Session const session = MakeSession();
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        ProcessClock const clock;
        for (auto const& call : session.calls)
            call(*gpMessageRouter);
        wall += clock.WallSeconds();
        cpu += clock.CpuSecondsSince();
        state.PauseTiming();
        // Emptied after the clock is read and with the timing paused, so each run starts without
        // the previous run's lathes and the clearing is not charged to the commands.
        CScene::Get()->EmptyScene(true);
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(session.lines.size());
    // The library may call this function several times with growing iteration counts; each call
    // overwrites the averages, so those of the last one remain.
    g_directWall = wall / static_cast<double>(state.iterations());
    g_directCpu = cpu / static_cast<double>(state.iterations());
}
// Registered before the playback, as benchmarks run in order of registration and the playback
// needs these averages.
BENCHMARK(BM_DirectCommands)->Unit(benchmark::kMillisecond);

void BM_ScriptPlayback(benchmark::State& state)
{
    Fixture fixture;
    Session const session = MakeSession();
    std::string const path = (fixture.dir / "session.txt").string();
    {
        // The inner block closes the stream, so the whole script is on disk before RunScript opens
        // it.
        std::ofstream out(path);
        for (std::string const& line : session.lines)
            out << line << '\n';
    }
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        ProcessClock const clock;
        gpMessageRouter->RunScript(path.c_str());
        // No application loop runs here, so the idle step is called by hand until the script has
        // ended.
        while (gPlayingScript)
            gpMessageRouter->ScriptIdle();
        wall += clock.WallSeconds();
        cpu += clock.CpuSecondsSince();
        state.PauseTiming();
        CScene::Get()->EmptyScene(true);
        state.ResumeTiming();
    }
    double const n = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(session.lines.size());
    if (g_directCpu > 0.0 && g_directWall > 0.0) {
        // For example, 6 s of processor time over 3 runs is 2 s a run; against 1.6 s direct that
        // is 1.25, within the target of 2.
        double const ratio = cpu / n / g_directCpu;
        state.counters["x_direct"] = ratio;
        state.counters["x_direct_wall"] = wall / n / g_directWall;
        char line[120];
        std::snprintf(line, sizeof line, "cpu %.3f x the direct commands' %s", ratio, AtMost(ratio, kTarget).c_str());
        state.SetLabel(line);
    }
}
BENCHMARK(BM_ScriptPlayback)->Unit(benchmark::kMillisecond);

} // namespace
