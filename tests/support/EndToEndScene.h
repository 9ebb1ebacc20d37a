// Flows that check the document the program saves: the scene set up by a
// start-up script, the action under test through menus and mouse, and the
// result read back from a File > Save. Include after gtest (see EndToEnd.h).
#pragma once

#include "support/SavedScene.h"

#include "support/EndToEnd.h"
#include "support/PresentModes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <utility>

// The box around a run of points.
struct PointBox {
    CVec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
    explicit PointBox(std::vector<CVec3> const& points)
    {
        for (CVec3 const& p : points) {
            low = CVec3(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z));
            high = CVec3(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z));
        }
    }
};

// A script that draws a lathe through the points of its profile, as a drag
// with the Create Lathe tool would; it turns about the line from the first
// point to the last.
inline std::string LatheScript(std::vector<CVec2> const& profile)
{
    std::string script = "!?ScratchCurve:Drawing:Prepare\nSetListener:?ScratchCurve\nSTART:AddPoint\n";
    for (CVec2 const& p : profile)
        script += std::to_string(p.x) + ", " + std::to_string(p.y) + ", 0\n";
    return script + "END:AddPoint\n!?ScratchCurve:Drawing:CleanUp\n!Misc:Create:Lathe\n";
}

// A spindle from (x, y) by length along (dx, dy), a unit direction, its
// widest ring (radius bulge) half-way along.
inline std::string SpindleScript(CVec2 from, CVec2 along, float length, float bulge)
{
    constexpr int kSteps = 24;
    std::vector<CVec2> profile;
    for (int i = 0; i <= kSteps; ++i) {
        float const t = float(i) / kSteps, out = bulge * 4 * t * (1 - t);
        profile.push_back(CVec2(from.x + along.x * length * t + along.y * out,
                                from.y + along.y * length * t - along.x * out));
    }
    return LatheScript(profile);
}

// An upright spindle about the vertical line x = axisX, from lowY up.
inline std::string SpindleScript(float axisX, float lowY, float length, float bulge)
{
    return SpindleScript(CVec2(axisX, lowY), CVec2(0, 1), length, bulge);
}

// A view's inside without the buttons and names along its edges, which
// come and go with the pointer.
inline std::pair<ClientPoint, ClientPoint> ViewInside(EView view)
{
    constexpr int kLeftButtons = 30, kRightNames = 70, kTopNames = 50, kBottomNames = 30;
    auto const box = endtoend::ViewBox(view);
    return {{box.first.x + kLeftButtons, box.first.y + kTopNames},
            {box.second.x - kRightNames, box.second.y - kBottomNames}};
}

// The box of the pixels of a view's inside that stand out from its
// background, read at its top left: where an object shows.
inline std::pair<ClientPoint, ClientPoint> ObjectBox(endtoend::Frame const& frame, EView view)
{
    constexpr int kOff = 0x18;
    auto const [from, to] = ViewInside(view);
    uint32_t const background = frame.At(from);
    auto const channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    ClientPoint low{to.x, to.y}, high{from.x, from.y};
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x) {
            uint32_t const p = frame.At({x, y});
            bool off = false;
            for (int shift : {0, 8, 16})
                off |= std::abs(channel(p, shift) - channel(background, shift)) > kOff;
            if (off) {
                low = {std::min(low.x, x), std::min(low.y, y)};
                high = {std::max(high.x, x + 1), std::max(high.y, y + 1)};
            }
        }
    return {low, high};
}

// How many of the mesh's edges bound an odd number of faces: zero for a
// closed surface. Voxel cells that touch along an edge alone give that
// edge four faces, which keeps the surface closed.
inline int OpenEdges(SavedItem const& mesh)
{
    std::map<std::pair<long, long>, int> uses;
    for (std::array<long, 4> const& f : mesh.meshFaces) {
        int const corners = f[2] != f[3] ? 4 : 3;
        for (int i = 0; i < corners; ++i) {
            long const a = f[i], b = f[(i + 1) % corners];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    int open = 0;
    for (auto const& edge : uses)
        open += edge.second % 2;
    return open;
}

class EndToEndSceneFlow : public EndToEndFlow {
protected:
    // Starts the program on the script and waits for it to play.
    void StartOn(std::string const& script)
    {
        std::ofstream(Path("setup.txt")) << script;
        Start({"setup.txt"});
        ASSERT_TRUE(WaitForTrace("Script: played to the end")) << morva->WaitFailure();
    }
    // Starts the program, on the script when there is one, and checks that
    // it shows its frame the way asked.
    void StartShowing(PresentMode const& mode, std::string const& script = "")
    {
        if (script.empty())
            ASSERT_NO_FATAL_FAILURE(Start());
        else
            ASSERT_NO_FATAL_FAILURE(StartOn(script));
        // Traced before the first frame, which Start waited for.
        ASSERT_NE(morva->Output().find(mode.traced), std::string::npos)
            << "the program took another way to the window";
    }
    // Quits through the menu and waits for the process to end.
    void Quit()
    {
        Menu("m", 1);
        int status = -1;
        ASSERT_TRUE(morva->WaitForExit(std::chrono::seconds(30), &status)) << "still running after Quit";
    }
    // Starts the program on the document (read before its first frame) and
    // waits for that frame: the window maps black well before it is drawn.
    endtoend::Frame OpenAtStart(std::string const& document)
    {
        Start({document});
        return WaitForFrame([](endtoend::Frame const& f) { return f.At({5, 5}) != 0 && f.pixels.back() != 0; });
    }
    // File > Save..., answered with the name; the document saved there.
    SavedScene SaveAs(char const* name)
    {
        std::filesystem::remove(Path(name));
        Answer(Path(name).string());
        Menu("f", kFileSave);
        // It may follow a merge or a bake, which take a while of their own.
        EXPECT_TRUE(WaitForFile(Path(name), kSlowSave)) << name << " was not saved: " << morva->WaitFailure();
        return ReadSavedScene(Path(name));
    }
    // A row of the Model menu, by the rows below its first. Alt+M opens the
    // first menu of that letter, so the strip is entered at Image and moved
    // left to Model.
    void ModelMenu(int down)
    {
        std::string keys = "alt+i Left";
        for (int i = 0; i < down; ++i)
            keys += " Down";
        Keys(keys + " Return");
    }

    static constexpr int kSlowSave = 90;
    // Rows below the first, past the separators.
    static constexpr int kFileSave = 2;
    static constexpr int kModelMergeGroup = 1, kModelSubtract = 2, kModelBooleanAnd = 3, kModelMergeProperties = 4,
                         kModelConvert = 6;
};
