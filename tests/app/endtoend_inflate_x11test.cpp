// Inflating a painted image through Model > Inflate Image and its dialog.
#include <gtest/gtest.h>

#include "mesh/EditQMesh.h"
#include "support/GuiTestFiles.h"
#include "support/JpegMaker.h"
#include "support/SavedScene.h"

// After gtest: Xlib's macros would clash with its names.
#include "support/EndToEnd.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A soft disc off the image's centre: full white at its middle, falling
// to black at its rim, on black.
constexpr int kImageW = 96, kImageH = 64;
constexpr float kDiscX = 36, kDiscY = 30, kDiscR = 22;

class EndToEndInflate : public EndToEndFlow {
protected:
    // A point of the dialog, which opens at a fixed place of the client area.
    static ClientPoint InDialog(int x, int y) { return {kDialogLeft + x, kDialogTop + y}; }

    // Model > Inflate Image; waits for the dialog to show.
    void OpenDialog()
    {
        endtoend::Frame const before = Settled();
        MenuRightOf("c", 1, kModelInflate);
        ClientPoint const from = InDialog(0, 0), to = InDialog(400, 370);
        endtoend::Frame const shown =
            WaitForFrame([&](endtoend::Frame const& f) { return f.Differ(before, from, to) > 20000; });
        ASSERT_GT(shown.Differ(before, from, to), 20000) << "the dialog did not show";
    }

    // The dialog's Image... button, answered with the file, then OK; with
    // a message to answer after it.
    void ChooseAndRun(std::filesystem::path const& image, bool message = false)
    {
        Answer(image.string());
        if (message)
            Answer("ok");
        Click(InDialog(60, 316));
        Click(InDialog(350, 352));
    }
    // The same, and the inflation runs in the mode given.
    void InflateImage(std::filesystem::path const& image, char const* mode)
    {
        ChooseAndRun(image);
        ASSERT_TRUE(WaitForTrace(image.filename().string() + "\" (" + mode + ")")) << "no " << mode << " inflation";
        ASSERT_TRUE(WaitForTrace("Inflate: imported a quad mesh")) << "no mesh came of " << image;
    }

    static constexpr int kDialogLeft = 350, kDialogTop = 150;
    static constexpr int kModelInflate = 13;
};

// The mesh's height (its z) against the distance from the middle of its
// outline, as fractions of the outline's radius.
struct Relief {
    float peak = 0;          // the largest height
    float peakAt = 1;        // where it is
    float inner = 0, outer = 0; // mean heights within 0.3 and beyond 0.7
};

Relief Measure(SavedItem const& mesh)
{
    CVec3 lo(1e30f, 1e30f, 0), hi(-1e30f, -1e30f, 0);
    for (CVec3 const& p : mesh.meshPoints) {
        lo = CVec3(std::min(lo.x, p.x), std::min(lo.y, p.y), 0);
        hi = CVec3(std::max(hi.x, p.x), std::max(hi.y, p.y), 0);
    }
    float const cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
    float const radius = std::max(hi.x - lo.x, hi.y - lo.y) / 2;
    Relief r;
    float innerSum = 0, outerSum = 0;
    int innerN = 0, outerN = 0;
    for (CVec3 const& p : mesh.meshPoints) {
        // Mirrored back faces hang below: the height is the distance from
        // the image's plane.
        float const h = std::fabs(p.z);
        float const d = std::hypot(p.x - cx, p.y - cy) / radius;
        if (h > r.peak) {
            r.peak = h;
            r.peakAt = d;
        }
        if (d < 0.3f)
            innerSum += h, ++innerN;
        else if (d > 0.7f)
            outerSum += h, ++outerN;
    }
    r.inner = innerN ? innerSum / innerN : 0;
    r.outer = outerN ? outerSum / outerN : 0;
    return r;
}

} // namespace

TEST_F(EndToEndInflate, APaintedDiscInflatesIntoAReliefThatPeaksAtItsCentreInBothModes)
{
    ASSERT_TRUE(WriteTestBmp(Path("disc.bmp").string(), kImageW, kImageH, [](int x, int y) {
        float const d = std::hypot(x + 0.5f - kDiscX, y + 0.5f - kDiscY) / kDiscR;
        auto const v = static_cast<uint8_t>(d < 1 ? std::lround(255 * (1 - d * d)) : 0);
        return TestRgb{v, v, v};
    }));
    std::vector<unsigned char> const grey(16 * 16, 128);
    ASSERT_TRUE(WriteFileBytes(Path("height.jpg").c_str(), EncodeJpeg(grey.data(), 16, 16, 1)));
    ASSERT_NO_FATAL_FAILURE(Start());

    // A grey-scale JPEG, as a height map often is: the user is told why it
    // was not read and what is, and nothing is added.
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    ChooseAndRun(Path("height.jpg"), true);
    ASSERT_TRUE(WaitForTrace("SMessageBox: \"The image \"" + Path("height.jpg").string() +
                             "\" is a grey-scale JPEG (1 component); Morva reads colour JPEG and 24-bit BMP "
                             "images. Nothing was inflated.\" answered \"ok\""));

    // Relief, the dialog's first mode: the intensity is the height.
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    ASSERT_NO_FATAL_FAILURE(InflateImage(Path("disc.bmp"), "Relief"));
    // Auto: the white area is blown up into a rounded model.
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    Click(InDialog(200, 150));
    ASSERT_NO_FATAL_FAILURE(InflateImage(Path("disc.bmp"), "Auto"));

    Answer(Path("inflated.mrv").string());
    Menu("f", 2);
    ASSERT_TRUE(WaitForFile(Path("inflated.mrv")));
    SavedScene const saved = ReadSavedScene(Path("inflated.mrv"));
    ASSERT_TRUE(saved.read);
    std::vector<SavedItem> const meshes = saved.OfKind(CEditQMesh::kChunkID);
    ASSERT_EQ(saved.items.size(), 2u);
    ASSERT_EQ(meshes.size(), 2u);
    char const* const modes[] = {"Relief", "Auto"};
    for (size_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(modes[m]);
        SavedItem const& mesh = meshes[m];
        ASSERT_GT(mesh.meshFaces.size(), 20u);
        Relief const r = Measure(mesh);
        EXPECT_GT(r.peak, 0.0f);
        EXPECT_LT(r.peakAt, 0.2f) << "the height peaks away from the disc's centre";
        EXPECT_GT(r.inner, 2 * r.outer) << r.inner << " inside, " << r.outer << " near the rim";
    }
}

TEST_F(EndToEndInflate, OkWithNoImageChosenSaysSoAndAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    endtoend::Frame const before = Settled();
    ASSERT_NO_FATAL_FAILURE(OpenDialog());
    // The program's first dialog has no image named; OK at once.
    Answer("ok");
    Click(InDialog(350, 352));
    ASSERT_TRUE(WaitForTrace("SMessageBox: \"No image was chosen; nothing was inflated.\" answered \"ok\""));
    // The dialog is gone and the window shows what it showed before it.
    endtoend::Frame const after = Settled();
    EXPECT_EQ(after.Differ(before, InDialog(0, 0), InDialog(400, 370)), 0);
    SavedScene const saved = Save("after.mrv");
    ASSERT_TRUE(saved.read);
    EXPECT_TRUE(saved.items.empty());
}
