// Painted maps in the real window, judged by the document opened in a fresh
// start against the window before: a stroke undone after a save is gone from
// it, strokes after a save are in it, and a painted map is lost neither to an
// image that cannot be read nor to a save that cannot write.
#include <gtest/gtest.h>

#include "render/BitmapFile.h"
#include "scene/Material.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEndScene.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using endtoend::Frame;

// Two spindles side by side; Lathe2, the right one, selected, its base
// colour (a white map) shown in the Top view's place, the paint brush on.
std::string const kTwoLathes = SpindleScript(-0.8f, -1.0f, 2.0f, 0.4f) + SpindleScript(0.8f, -1.0f, 2.0f, 0.4f) +
                               "!PaintBox:SetActiveTexture:3\n!ToolManager:SetTool:tPaint\n";
// A pixel shows a stroke when a channel differs this much from the plain map.
constexpr int kStrokeContrast = 96;
// Fewer pixels than this would be no stroke.
constexpr size_t kLeastStroke = 80;
// Of a stroke's pixels, the share that may go the other way: a map read from
// its file is filtered a little differently from the one painted in memory.
constexpr size_t kOtherWay = 10;  // one in ten
constexpr int kStrokeSteps = 12;

int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

// The pixels of the Perspective view where a stroke shows.
std::vector<ClientPoint> Stroke(Frame const& plain, Frame const& painted)
{
    auto const [from, to] = ViewInside(EView::Perspective);
    std::vector<ClientPoint> points;
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x)
            if (Distance(plain.At({x, y}), painted.At({x, y})) > kStrokeContrast)
                points.push_back({x, y});
    return points;
}

// Of the points, how many show plainly other than in the frame.
size_t Unlike(Frame const& frame, Frame const& other, std::vector<ClientPoint> const& points)
{
    return size_t(std::count_if(points.begin(), points.end(),
                                [&](ClientPoint p) { return Distance(frame.At(p), other.At(p)) > kStrokeContrast; }));
}

// Of the points, how many look more like the frame `like` than `unlike`.
size_t Resembling(Frame const& frame, Frame const& like, Frame const& unlike, std::vector<ClientPoint> const& points)
{
    return size_t(std::count_if(points.begin(), points.end(), [&](ClientPoint p) {
        return Distance(frame.At(p), like.At(p)) < Distance(frame.At(p), unlike.At(p));
    }));
}

class PaintedMaps : public EndToEndSceneFlow {
protected:
    void SetUp() override
    {
        EndToEndSceneFlow::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartOn(kTwoLathes));
        plain = Settled();
        // Lathe2 is the right third of what the Perspective view shows.
        auto const [low, high] = ObjectBox(plain, EView::Perspective);
        ASSERT_LT(low.x, high.x) << "the lathes do not show";
        x = high.x - (high.x - low.x) / 6;
        top = low.y;
        height = high.y - low.y;
    }
    // A stroke down Lathe2 in the Perspective view, between fractions of its
    // height; the frame once it shows.
    Frame PaintDown(double from, double to)
    {
        Frame const before = Settled();
        ClientPoint const a{x, top + int(height * from)}, b{x, top + int(height * to)};
        Drag(endtoend::Steps(a, b, kStrokeSteps));
        WaitForFrame([&](Frame const& f) { return Stroke(before, f).size() > kLeastStroke; });
        return Settled();
    }
    // The document, opened by a fresh start of the program, once it rests.
    Frame OpenAfresh(char const* document)
    {
        Quit();
        OpenAtStart(document);
        return Settled();
    }
    // The one map file of the scratch folder the document names.
    std::filesystem::path MapOf(char const* document)
    {
        std::vector<std::filesystem::path> const named = FilesNamedIn(Path(document), scratch);
        EXPECT_EQ(named.size(), 1u) << document << " names " << named.size() << " maps beside it";
        return named.empty() ? std::filesystem::path() : named.front();
    }

    Frame plain;
    int x = 0, top = 0, height = 0;
};

// Texels of a map file that differ from the plain base-colour map's.
int PaintedTexels(std::filesystem::path const& file)
{
    CBitmapFile map, standard;
    std::string const standardPath =
        std::string(MORVA_RESOURCE_DIR) + "/" + CMaterial::GetDefaultMapName(MM_BASECOLOUR).c_str();
    if (!map.Init(file.c_str()) || !standard.Init(standardPath.c_str()) || map.GetWidth() != standard.GetWidth() ||
        map.GetHeight() != standard.GetHeight())
        return -1;
    int n = 0;
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int i = 0; i < map.GetWidth() * 3; i += 3) {
            unsigned char const* p = map.GetData() + size_t(y) * size_t(map.GetStride()) + size_t(i);
            unsigned char const* s = standard.GetData() + size_t(y) * size_t(standard.GetStride()) + size_t(i);
            n += p[0] != s[0] || p[1] != s[1] || p[2] != s[2];
        }
    return n;
}

} // namespace

// A stroke, Ctrl+S, Ctrl+Z, Ctrl+S: the document opened afresh shows Lathe2
// as it was before the stroke, and the map it names is the plain map.
TEST_F(PaintedMaps, AStrokeUndoneAfterASaveIsGoneFromTheDocumentOpenedAfresh)
{
    Frame const painted = PaintDown(0.3, 0.7);
    std::vector<ClientPoint> const stroke = Stroke(plain, painted);
    ASSERT_GT(stroke.size(), kLeastStroke);
    Save("doc.mrv");
    EXPECT_GT(PaintedTexels(MapOf("doc.mrv")), 0) << "the first save holds no stroke";
    Keys("ctrl+z");
    Frame const undone =
        WaitForFrame([&](Frame const& f) { return Resembling(f, plain, painted, stroke) == stroke.size(); });
    ASSERT_EQ(Resembling(undone, plain, painted, stroke), stroke.size()) << "Ctrl+Z did not take the stroke back";
    Save("doc.mrv");
    EXPECT_EQ(PaintedTexels(MapOf("doc.mrv")), 0) << "the document names a map with the undone stroke";

    Frame const reopened = OpenAfresh("doc.mrv");
    EXPECT_GE(Resembling(reopened, plain, painted, stroke) * kOtherWay, stroke.size() * (kOtherWay - 1))
        << "the document opened afresh shows the undone stroke";
}

// A stroke, Ctrl+S, another stroke, Ctrl+S: the document opened afresh shows
// both, as the window did.
TEST_F(PaintedMaps, StrokesAfterASaveAreInTheDocumentOpenedAfresh)
{
    Frame const once = PaintDown(0.2, 0.4);
    Save("doc.mrv");
    Frame const twice = PaintDown(0.6, 0.8);
    std::vector<ClientPoint> const first = Stroke(plain, once), second = Stroke(once, twice);
    ASSERT_GT(first.size(), kLeastStroke);
    ASSERT_GT(second.size(), kLeastStroke);
    Save("doc.mrv");

    Frame const reopened = OpenAfresh("doc.mrv");
    EXPECT_GE(Resembling(reopened, twice, plain, first) * kOtherWay, first.size() * (kOtherWay - 1))
        << "the first stroke is not in the document";
    EXPECT_GE(Resembling(reopened, twice, once, second) * kOtherWay, second.size() * (kOtherWay - 1))
        << "the stroke after the save is not in the document";
}

// With Lathe2 painted: Image > Save... and File > Export Sculpties into a
// folder that is not there say they could not; Image > Open... of a text
// file named .jpg says the map was left as it was, and leaves it; Image >
// Open... of an image shows it, and Ctrl+Z gives the painting back. The
// document opened afresh shows the painting.
TEST_F(PaintedMaps, APaintedMapIsLostNeitherToAnImageThatCannotBeReadNorToASaveThatCannotWrite)
{
    Frame const painted = PaintDown(0.3, 0.7);
    std::vector<ClientPoint> const stroke = Stroke(plain, painted);
    ASSERT_GT(stroke.size(), kLeastStroke);

    std::string const nowhere = Path("nowhere").string();
    Answer(nowhere + "/map.bmp");
    Answer("ok");
    Menu("i", 1);
    EXPECT_TRUE(
        WaitForTrace("\"Could not save the map to \"" + nowhere + "/map.bmp\". Any file there is unchanged.\""));
    Answer(nowhere + "/sculpt.bmp");
    Answer("ok");
    Menu("f", 5);
    EXPECT_TRUE(WaitForTrace("\"Could not export the sculpt maps to \"" + nowhere +
                             "/sculpt.bmp\". Any file there is unchanged.\""));
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    std::ofstream(Path("notes.jpg")) << "a text file, not a picture\n";
    Answer(Path("notes.jpg").string());
    Answer("ok");
    Menu("i", 0);
    EXPECT_TRUE(WaitForTrace("is not a JPEG image"));
    EXPECT_TRUE(WaitForTrace("The map was left as it was.\" answered"));
    EXPECT_EQ(Resembling(Settled(), painted, plain, stroke), stroke.size()) << "the painting went";

    ASSERT_TRUE(WriteBMP(Path("dark.bmp").c_str(), std::vector<unsigned char>(64 * 64 * 3, 0x40).data(), 64, 64,
                         BmpRowBytes(64)));
    Answer(Path("dark.bmp").string());
    Menu("i", 0);
    auto const shown = [&](Frame const& f) {
        return Unlike(f, painted, stroke) * kOtherWay >= stroke.size() * (kOtherWay - 1);
    };
    EXPECT_TRUE(shown(WaitForFrame(shown))) << "the image opened does not show";
    Keys("ctrl+z");
    Frame const back =
        WaitForFrame([&](Frame const& f) { return Resembling(f, painted, plain, stroke) == stroke.size(); });
    EXPECT_EQ(Resembling(back, painted, plain, stroke), stroke.size()) << "Ctrl+Z did not give the painting back";
    Save("doc.mrv");

    Frame const reopened = OpenAfresh("doc.mrv");
    EXPECT_GE(Resembling(reopened, painted, plain, stroke) * kOtherWay, stroke.size() * (kOtherWay - 1))
        << "the document opened afresh lost the painting";
}
