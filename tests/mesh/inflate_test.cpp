// Image inflation from image file to imported quad mesh, and the Inflate
// Image dialog that holds its settings.
#include "app/MorvaApp.h"
#include "gui/GUIRenderPrimitives.h"
#include "gui/MessageGenerator.h"
#include "gui/ModalMgr.h"
#include "mesh/DialogInflate.h"
#include "mesh/EditQMesh.h"
#include "mesh/Inflator.h"
#include "platform/FileDialog.h"
#include "scene/Scene.h"

#include "support/GuiTestFiles.h"
#include "support/ItemFolderTest.h"
#include "support/JpegMaker.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kDisk = 64;
// Pixels inside the white disk of the kDisk image.
bool InDisk(int x, int y)
{
    // Strictly less than 20 squared, so the rim pixels on row 32 are x = 13 and x = 51: 19 * 19 =
    // 361 is inside, while x = 12 gives 400 and is outside. The edge-normal case of the
    // closed-mesh test marks pixels by these numbers.
    return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 20 * 20;
}
// The value is narrowed to eight bits, so callers must stay within 0 to 255. The steepest ramps
// here keep to that: x * 30 over 8 pixels ends at 210, and x * 4 over 64 pixels ends at 252.
TestRgb Grey(int v)
{
    return TestRgb{uint8_t(v), uint8_t(v), uint8_t(v)};
}

// Undirected edges between distinct corners, with how many faces use them.
std::map<std::pair<long, long>, int> EdgeUses(CEditQMesh const& mesh)
{
    std::map<std::pair<long, long>, int> uses;
    for (QFace const& f : mesh.Faces()) {
        long const k[4] = {f.p0, f.p1, f.p2, f.p3};
        for (int i = 0; i < 4; ++i) {
            // The mask wraps the fourth corner back to the first. A face that repeats a corner
            // gives an edge with a == b, which has no length and is not counted. The smaller index
            // goes first in the key, so two faces that walk an edge in opposite directions count
            // towards the same entry.
            long a = k[i], b = k[(i + 1) & 3];
            if (a != b)
                ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    return uses;
}

// The app with its scene, settings back to their defaults, and the temporary
// folder a scratch folder of its own.
class Inflator : public ItemFolderTest {
protected:
    // The base class must run first, since the scratch folder is made inside m_dir. The settings
    // live in the global gDInf and outlast a test, so they are saved before being reset; otherwise
    // one test's values would leak into the next.
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        InitApp();
        app = pTheApp;
        saved = gDInf.Settings();
        gDInf.Settings() = CInflateSettings();
        temp = m_dir / "temp";
        std::filesystem::create_directory(temp);
        // Temporary files are steered into a folder that starts empty, so TempIsEmpty() can tell
        // whether a run left one behind.
        setenv("TMPDIR", temp.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TMPDIR");
        gDInf.Settings() = saved;
        // A test that deletes the application itself must set app to null, as the failed-import
        // test does; deleting null does nothing, while a stale pointer would be deleted twice.
        delete app;
        ItemFolderTest::TearDown();
    }
    // Writes the image into the test's own folder and returns its full path. A failed write is
    // noted with EXPECT because ASSERT can't be used in a function that returns a value. Using the
    // same name again replaces the earlier image.
    std::string Bmp(char const* name, int w, int h, std::function<TestRgb(int, int)> const& texel)
    {
        std::string const path = (m_dir / name).string();
        EXPECT_TRUE(WriteTestBmp(path, w, h, texel));
        return path;
    }
    std::string DiskBmp(char const* name = "disk.bmp")
    {
        return Bmp(name, kDisk, kDisk, [](int x, int y) { return Grey(InDisk(x, y) ? 255 : 0); });
    }
    // Answers 0 when there is no scene, so a missing scene and an empty one look alike here.
    long Items() { return CScene::Get() ? CScene::Get()->GetNumItems() : 0; }
    bool TempIsEmpty() { return std::filesystem::is_empty(temp); }

    CMorvaApp* app = nullptr;
    CInflateSettings saved;
    std::filesystem::path temp;
};

// The expected height is grey / 255 * scale * image width. For grey 51 at scale 0.5 that is 0.2 *
// 0.5 * 256 = 25.6. The image is 256 wide but only 4 high, so a height scaled by the wrong side
// would not match.
TEST_F(Inflator, ReliefTurnsIntensityIntoHeightOverTheImageWidth)
{
    struct Case {
        int grey;
        float scale;
        float height;
    } const cases[] = {
        {255, 1.0f, 256.0f},
        {51, 0.5f, 25.6f},
        {0, 1.0f, 0.0f},
    };
    for (Case const& c : cases) {
        gDInf.m_imagePath = Bmp("relief.bmp", 256, 4, [&](int, int) { return Grey(c.grey); });
        gDInf.m_meshScaleZ = c.scale;
        CSmoothInflator inflator;
        inflator.RunInternal();
        EXPECT_EQ(inflator.Result(), CSmoothInflator::RESULT_DONE);
        CImageF const& z = inflator.CurrentHeight();
        ASSERT_EQ(z.Size(), CPoint(256, 4));
        for (long i = 0; i < z.PixelCount(); ++i)
            ASSERT_NEAR(z.FBuf()[i], c.height, 1e-3f) << c.grey;
    }
}

// With no pixel above black the region stays zero everywhere, and so does the height. The run must
// end as "no model" with a single trace line, leaving neither a scene item nor a temporary file.
TEST_F(Inflator, AutoOfABlackImageHasAnEmptyRegionAndImportsNothing)
{
    TraceRecorder trace;
    gDInf.m_imagePath = Bmp("black.bmp", 32, 32, [](int, int) { return Grey(0); });
    gDInf.m_mode = INFLATE_AUTO;
    CSmoothInflator inflator;
    EXPECT_EQ(inflator.Run(), CSmoothInflator::RESULT_NO_MODEL);
    for (long i = 0; i < inflator.Region().PixelCount(); ++i)
        ASSERT_EQ(inflator.Region().FBuf()[i], 0.0f);
    for (long i = 0; i < inflator.CurrentHeight().PixelCount(); ++i)
        ASSERT_EQ(inflator.CurrentHeight().FBuf()[i], 0.0f);
    EXPECT_EQ(Items(), 0);
    EXPECT_EQ(trace.Count("Inflate: the image gives no surface"), 1);
    EXPECT_TRUE(TempIsEmpty());
}

// Closed means that every undirected edge is shared by exactly two faces: a hole would show as an
// edge used once, and a doubled sheet as one used more than twice.
TEST_F(Inflator, AutoDiskImportsOneClosedQuadMeshSymmetricInZ)
{
    struct Case {
        char const* what;
        bool smooth;
        bool edgeNormals;
    } const cases[] = {
        {"smooth", true, false},
        {"smooth, steered by marked edge normals", true, true},
        {"chamfered", false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one application, so the scene is emptied before each; otherwise the
        // count of one item below would fail from the second case on.
        CScene::Get()->EmptyScene(false);
        TraceRecorder trace;
        gDInf.m_imagePath = DiskBmp();
        // Side images are found by the stem of the image's name, so the file written for the
        // edge-normal case would also steer the chamfered case after it. Removing a file that does
        // not exist is no error.
        std::filesystem::remove(m_dir / "diskVN.BMP");
        if (c.edgeNormals) {
            // Two automatic keys and one normal facing the viewer, on pixels
            // of the disk's rim.
            Bmp("diskVN.BMP", kDisk, kDisk, [](int x, int y) {
                // Columns 51 and 13 are the last disk pixels on row 32, and row 13 is the first
                // disk pixel in column 32, each 19 pixels from the centre. One pixel further out
                // is already background.
                if ((x == 51 || x == 13) && y == 32)
                    return TestRgb{255, 128, 0};
                if (x == 32 && y == 13)
                    return TestRgb{128, 128, 255};
                return Grey(0);
            });
        }
        gDInf.m_mode = INFLATE_AUTO;
        gDInf.m_smooth = c.smooth;
        gDInf.m_mirror = true;
        CSmoothInflator inflator;
        ASSERT_EQ(inflator.Run(), CSmoothInflator::RESULT_DONE);
        EXPECT_EQ(inflator.EdgeNormals().HasPixels(), c.edgeNormals);
        if (c.smooth) {
            // Two relaxations of at most 50 steps each.
            EXPECT_GT(inflator.StepCounter(), 10);
            EXPECT_LE(inflator.StepCounter(), 110);
        }
        EXPECT_EQ(trace.Count("Inflate: imported a quad mesh"), 1);
        // What the program writes, it reads without a word to the user.
        EXPECT_EQ(trace.Count("MiscImport.cpp: "), 1) << "only the import itself";
        EXPECT_EQ(trace.Count("SMessageBox"), 0);
        EXPECT_EQ(trace.Asserts(), 0);
        EXPECT_TRUE(TempIsEmpty());

        ASSERT_EQ(Items(), 1);
        auto* mesh = dynamic_cast<CEditQMesh*>(CScene::Get()->GetItem(0));
        ASSERT_NE(mesh, nullptr);
        ASSERT_GT(mesh->Faces().GetSize(), 0);
        for (auto const& [edge, uses] : EdgeUses(*mesh))
            ASSERT_EQ(uses, 2) << "edge " << edge.first << "-" << edge.second;
        // Symmetry alone would also hold for a flat mesh, where each point at z = 0 is its own
        // twin. At least one point above 0.05 shows that the disk really was inflated.
        bool raised = false;
        for (QPoint const& p : mesh->Points()) {
            bool twin = false;
            // Looks for a point at the same x and y with the opposite z, by comparing each point
            // with the others. The tolerance of 1e-4 allows for rounding in the coordinates.
            for (QPoint const& q : mesh->Points())
                twin |= std::fabs(q.base.x - p.base.x) < 1e-4f && std::fabs(q.base.y - p.base.y) < 1e-4f &&
                        std::fabs(q.base.z + p.base.z) < 1e-4f;
            ASSERT_TRUE(twin) << p.base.x << ", " << p.base.y << ", " << p.base.z;
            raised |= p.base.z > 0.05f;
        }
        EXPECT_TRUE(raised);
    }
}

TEST_F(Inflator, AnImageThatCannotBeReadImportsNothing)
{
    std::ofstream(m_dir / "text.bmp") << "not an image";
    // An empty path, a missing file and a file that is not an image must all end the same way. The
    // recorder is made anew for each path and both modes run under it, hence two trace lines per
    // path.
    for (std::string const& path : {std::string(), (m_dir / "missing.bmp").string(), (m_dir / "text.bmp").string()}) {
        TraceRecorder trace;
        gDInf.m_imagePath = path.c_str();
        for (long mode : {INFLATE_RELIEF, INFLATE_AUTO}) {
            gDInf.m_mode = mode;
            // The factory's result is owned by the caller; the unique_ptr deletes it at the end of
            // the statement.
            EXPECT_EQ(std::unique_ptr<CInflator>(CInflator::Factory())->Run(), CSmoothInflator::RESULT_NO_IMAGE)
                << path;
        }
        EXPECT_EQ(trace.Count("Inflate: cannot read the image"), 2) << path;
    }
    EXPECT_EQ(Items(), 0);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(Inflator, AnImageThatCannotBeReadIsToldWithWhyAndWhatIsRead)
{
    std::vector<unsigned char> const grey(8 * 8, 90), ink(8 * 8 * 4, 60);
    std::vector<unsigned char> busy(64 * 64 * 3);
    // Multiplying the index by a large odd number and keeping some middle bits gives noise that
    // repeats from run to run. Noise compresses badly, so most of the JPEG is pixel data.
    for (size_t i = 0; i < busy.size(); ++i)
        busy[i] = uint8_t((i * 2654435761u) >> 13);
    std::vector<unsigned char> cut = EncodeJpeg(busy.data(), 64, 64, 3, 90);
    // Keeping two thirds of the bytes leaves the headers whole and ends the file among its pixels,
    // which is what the "cut short" message is about.
    cut.resize(cut.size() * 2 / 3);
    ASSERT_TRUE(WriteFileBytes((m_dir / "height.jpg").c_str(), EncodeJpeg(grey.data(), 8, 8, 1)));
    ASSERT_TRUE(WriteFileBytes((m_dir / "print.jpg").c_str(), EncodeJpeg(ink.data(), 8, 8, 4)));
    ASSERT_TRUE(WriteFileBytes((m_dir / "cut.jpg").c_str(), cut));
    std::string const palettePath = Bmp("palette.bmp", 4, 4, [](int, int) { return Grey(9); });
    std::vector<unsigned char> palette = ReadFileBytes(palettePath.c_str());
    // Byte 28 is the low byte of the bits-per-pixel field: 14 bytes of file header, then 14 bytes
    // into the info header. Turning 24 into 8 makes a palette BMP by its header, although the
    // pixels after it are unchanged.
    palette[28] = 8;
    ASSERT_TRUE(WriteFileBytes(palettePath.c_str(), palette));
    std::ofstream(m_dir / "notes.jpg") << "not an image";
    // The content is a readable BMP, so the refusal expected below can come only from the ending
    // of the name.
    Bmp("height.jpeg", 4, 4, [](int, int) { return Grey(9); });

    char const kRead[] = " Morva reads colour JPEG and 24-bit BMP images. Nothing was inflated.";
    struct Case {
        char const* file;
        std::string told;  // after the quoted path
    } const cases[] = {
        {"height.jpg", std::string("is a grey-scale JPEG (1 component);") + kRead},
        {"print.jpg", std::string("is a CMYK JPEG (4 components);") + kRead},
        {"cut.jpg", "is cut short: the file ends before its pixels do. Nothing was inflated."},
        {"palette.bmp", std::string("is a BMP of 8 bits per pixel;") + kRead},
        {"notes.jpg", std::string("is not a JPEG image, although its name ends in \".jpg\";") + kRead},
        {"height.jpeg", "is named neither \"*.jpg\" nor \"*.bmp\"; Morva reads colour JPEG (\"*.jpg\") and 24-bit "
                        "BMP (\"*.bmp\") images. Nothing was inflated."},
        {"missing.bmp", "does not exist. Nothing was inflated."},
    };
    for (auto const& c : cases) {
        std::string const path = (m_dir / c.file).string();
        ScriptedAnswers answers({"ok"});
        TraceRecorder trace;
        gDInf.m_imagePath = path.c_str();
        CMorvaApp::DoInflate();
        EXPECT_EQ(trace.Count("SMessageBox: \"The image \"" + path + "\" " + c.told + "\" answered \"ok\""), 1)
            << c.file;
    }
    EXPECT_EQ(Items(), 0);
}

TEST_F(Inflator, AFailedImportIsReportedAsAFailure)
{
    // Without the application there is no scene to import into.
    delete app;
    // TearDown deletes app again, so the pointer must be null by then.
    app = nullptr;
    TraceRecorder trace;
    gDInf.m_imagePath = DiskBmp();
    gDInf.m_mode = INFLATE_AUTO;
    EXPECT_EQ(CSmoothInflator().Run(), CSmoothInflator::RESULT_NO_MODEL);
    EXPECT_EQ(trace.Count("Inflate: the mesh did not import"), 1);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(Inflator, SideFilesLoadBesideTheImageWhenTheyFitIt)
{
    // Side images are named by adding a suffix to the stem: "pic" gives "picD.BMP" and
    // "picMicro.BMP". The 4 x 4 macro image does not match the 8 x 8 source, so it is dropped with
    // one trace line; the absent edge-normal image is left empty and does not add to that count.
    TraceRecorder trace;
    std::string const path = Bmp("pic.bmp", 8, 8, [](int, int) { return Grey(200); });
    Bmp("picD.BMP", 8, 8, [](int, int) { return Grey(10); });
    Bmp("picMicro.BMP", 8, 8, [](int x, int) { return Grey(x * 30); });
    Bmp("picMacro.BMP", 4, 4, [](int, int) { return Grey(10); });
    CSmoothInflator inflator;
    inflator.LoadImages(path.c_str());
    EXPECT_EQ(inflator.Stem(), (m_dir / "pic").c_str());
    EXPECT_TRUE(inflator.Source().HasPixels());
    EXPECT_TRUE(inflator.Detail(0).HasPixels());
    EXPECT_TRUE(inflator.Micro().HasPixels());
    EXPECT_FALSE(inflator.Macro().HasPixels());
    EXPECT_FALSE(inflator.EdgeNormals().HasPixels());
    EXPECT_EQ(trace.Count("is not the image's size"), 1);

    // A path of three characters is shorter than an ending such as ".bmp"; it must give an empty
    // stem.
    CSmoothInflator shortPath;
    shortPath.LoadImages("a.b");
    EXPECT_EQ(shortPath.Stem(), "");
}

TEST_F(Inflator, TypedSettingsAreBoundedBeforeTheyRun)
{
    // Finite values out of range move to the nearest limit: -20 steps become 0 and 1e9 become
    // 10000. NaN and infinity have no sensible nearest limit and get a fixed value instead: 100
    // steps, quad size 4, scale 1. An unknown mode becomes relief.
    float const nan = std::nanf(""), inf = INFINITY;
    struct Case {
        char const* what;
        std::function<void(CInflateSettings&)> set;
        std::function<bool(CInflateSettings const&)> holds;
    } const cases[] = {
        {"steps -20", [](CInflateSettings& s) { s.m_steps = -20; }, [](CInflateSettings const& s) { return s.m_steps == 0; }},
        {"steps huge", [](CInflateSettings& s) { s.m_steps = 1e9f; },
         [](CInflateSettings const& s) { return s.m_steps == 10000; }},
        {"steps nan", [&](CInflateSettings& s) { s.m_steps = nan; },
         [](CInflateSettings const& s) { return s.m_steps == 100; }},
        {"quad size 0", [](CInflateSettings& s) { s.m_quadSize = 0; },
         [](CInflateSettings const& s) { return s.m_quadSize == 1; }},
        {"quad size -5", [](CInflateSettings& s) { s.m_quadSize = -5; },
         [](CInflateSettings const& s) { return s.m_quadSize == 1; }},
        {"quad size inf", [&](CInflateSettings& s) { s.m_quadSize = inf; },
         [](CInflateSettings const& s) { return s.m_quadSize == 4; }},
        {"scale nan", [&](CInflateSettings& s) { s.m_meshScaleZ = nan; },
         [](CInflateSettings const& s) { return s.m_meshScaleZ == 1; }},
        {"clamp 0", [](CInflateSettings& s) { s.m_clampHeight = 0; },
         [](CInflateSettings const& s) { return s.m_clampHeight > 0; }},
        {"mode 7", [](CInflateSettings& s) { s.m_mode = 7; },
         [](CInflateSettings const& s) { return s.m_mode == INFLATE_RELIEF; }},
        {"sound values stay", [](CInflateSettings& s) { s.m_quadSize = 2.5f; },
         [](CInflateSettings const& s) { return s.m_quadSize == 2.5f && s.m_steps == 100; }},
    };
    for (Case const& c : cases) {
        CInflateSettings s;
        c.set(s);
        EXPECT_TRUE(c.holds(s.Bounded())) << c.what;
    }

    // -20 steps once made no steps at all to divide the progress by.
    gDInf.m_imagePath = DiskBmp();
    gDInf.m_mode = INFLATE_AUTO;
    gDInf.m_steps = -20;
    gDInf.m_quadSize = 0;
    CSmoothInflator inflator;
    EXPECT_EQ(inflator.Run(), CSmoothInflator::RESULT_DONE);
    // Even with the step setting bounded to 0 the run counts 20 steps, so the progress has
    // something other than zero to be divided by.
    EXPECT_EQ(inflator.TotalSteps(), 20);
    EXPECT_EQ(Items(), 1);
}

TEST_F(Inflator, UtilitiesKeepTheHeightRingAndNormalsSound)
{
    gDInf.m_imagePath = DiskBmp();
    Bmp("diskMicro.BMP", kDisk, kDisk, [](int x, int) { return Grey(x * 4); });
    gDInf.m_mode = INFLATE_AUTO;
    CSmoothInflator inflator;
    CSmoothInflator::InflateProcessProc(&inflator);
    ASSERT_EQ(inflator.Result(), CSmoothInflator::RESULT_DONE);
    inflator.SmoothSpans(1);
    inflator.SmoothArcs(1);

    inflator.FreezeZVelocity();
    long const k = inflator.CurrentIndex();
    // The heights are held in a ring of three buffers, and adding 2 modulo 3 steps back by one
    // without going negative: for k = 0 the previous buffer is 2. Freezing makes the previous
    // height equal to the current one, so no movement is left between them.
    long const previous = (k + 2) % 3;
    for (long i = 0; i < inflator.CurrentHeight().PixelCount(); ++i)
        ASSERT_EQ(inflator.Height(previous).FBuf()[i], inflator.CurrentHeight().FBuf()[i]);
    // Smoothing the velocity writes a new current height and moves the ring on by one, so
    // CurrentHeight() refers to another buffer from here on.
    inflator.SmoothZVelocity();
    EXPECT_EQ(inflator.CurrentIndex(), (k + 1) % 3);
    for (long i = 0; i < inflator.CurrentHeight().PixelCount(); ++i)
        ASSERT_TRUE(std::isfinite(inflator.CurrentHeight().FBuf()[i]));

    // The centre's normal faces the viewer; the micro image rises along x
    // (by 4 / 255 a pixel), so it tilts back against x. Outside the disk the normals stay (0, 0, 1).
    float const* centre = inflator.Normals().Pixel(32, 31);
    // The value is copied before the tilt, because centre points into the normals that
    // MicroTiltNorm() is about to change.
    float const before = centre[0];
    inflator.MicroTiltNorm();
    EXPECT_LT(inflator.Normals().Pixel(32, 31)[0], before - 0.01f);
    EXPECT_EQ(inflator.Normals().Pixel(2, 2)[2], 1.0f);
    inflator.SoftenNorm();
    // Each normal takes three floats. Averaging neighbouring normals shortens them, so a length of
    // 1 after softening shows that they were normalized again.
    for (long i = 0; i < inflator.Normals().PixelCount(); ++i) {
        float const* n = inflator.Normals().FBuf() + 3 * i;
        ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f);
    }
}

// ---------------------------------------------------------------------------
// The dialog

int gCompletions = 0;
// The dialog manager takes a plain function pointer, which cannot carry any state, so the count is
// kept in a global. Tests must set it to zero before they use it.
void CountAndInflate()
{
    ++gCompletions;
    std::unique_ptr<CInflator>(CInflator::Factory())->Run();
}

TEST_F(Inflator, DialogOkBoundsTheSettingsClosesAndRunsTheInflation)
{
    CModalMgr* modal = CModalMgr::Get();
    ASSERT_NE(modal, nullptr);
    gDInf.Construct();
    gDInf.m_quadSize = 0;
    gDInf.m_imagePath = "";
    gCompletions = 0;
    modal->SetModalDialog(&gDInf, &CountAndInflate);
    SString argument;
    // Pressing OK does three things the checks below rely on: it writes the bounded settings back,
    // so quad size 0 becomes 1, it takes the dialog off the manager, and it calls the completion
    // once.
    CDialogInflate::OnInflateButton(argument);
    EXPECT_EQ(modal->dialog, nullptr);
    EXPECT_EQ(gCompletions, 1);
    EXPECT_EQ(gDInf.m_quadSize, 1.0f);
    // An empty path finds no image: nothing is imported.
    EXPECT_EQ(Items(), 0);
}

TEST_F(Inflator, DialogOkWithNoImageOrOneThatCannotBeReadTellsTheUser)
{
    // The OK the user presses, with the completion the menu gives it: the
    // user is told why, and that nothing was inflated.
    std::ofstream(m_dir / "text.bmp") << "not an image";
    std::string const missing = (m_dir / "missing.bmp").string(), text = (m_dir / "text.bmp").string();
    struct Case {
        std::string path;
        std::string told;
    } const cases[] = {
        {"", "No image was chosen; nothing was inflated."},
        {missing, "The image \"" + missing + "\" does not exist. Nothing was inflated."},
        {text, "The image \"" + text + "\" is "},
    };
    CModalMgr* modal = CModalMgr::Get();
    ASSERT_NE(modal, nullptr);
    gDInf.Construct();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        for (long mode : {INFLATE_RELIEF, INFLATE_AUTO}) {
            gDInf.m_imagePath = c.path.c_str();
            gDInf.m_mode = mode;
            // OK closes the dialog, so it has to be set again for each path and mode.
            modal->SetModalDialog(&gDInf, &CMorvaApp::DoInflate);
            ScriptedAnswers answers({"ok"});
            TraceRecorder trace;
            SString argument;
            CDialogInflate::OnInflateButton(argument);
            EXPECT_EQ(modal->dialog, nullptr);
            EXPECT_EQ(trace.Count("SMessageBox: \"" + c.told), 1);
            // The closing words start with a capital after a full stop but not in the message for
            // an empty path. Whichever spelling is used, the two counts must add up to one
            // message.
            EXPECT_EQ(trace.Count("Nothing was inflated.\" answered \"ok\"") +
                          trace.Count("nothing was inflated.\" answered \"ok\""),
                      1);
        }
    }
    EXPECT_EQ(Items(), 0);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(Inflator, DialogImageButtonKeepsThePathUnlessAFileIsChosen)
{
    // The answers are used in order: the first press is cancelled, the second picks a file.
    ScriptedAnswers answers({"cancel", "/somewhere/disk.bmp"});
    gDInf.m_imagePath = "old.bmp";
    // A value other than 1 is put in first, so the check after the cancelled press shows that the
    // button itself sets the mode, whether or not a file is chosen.
    g_FileDialogExtMode = 3;
    SString argument = "Load";
    CDialogInflate::OnInflateImageButton(argument);
    EXPECT_EQ(gDInf.m_imagePath, "old.bmp");
    EXPECT_EQ(g_FileDialogExtMode, 1);
    CDialogInflate::OnInflateImageButton(argument);
    EXPECT_EQ(gDInf.m_imagePath, "/somewhere/disk.bmp");
}

// The first corner of every textured screen quad the device draws: an
// icon's place and the origin of its skin cell.
class QuadRecorder {
public:
    // Puts its own device in place of the global one for as long as the object lives, and hands
    // the hook a pointer to itself. That pointer is why copying is forbidden: a copy would leave
    // the hook pointing at the first object.
    QuadRecorder()
    {
        m_saved = gD3D;
        gD3D = &m_device;
        m_device.SetCallHook(&QuadRecorder::Hook, this);
    }
    // The hook is cleared while the object is still whole, since the device is destroyed only
    // after this body has run.
    ~QuadRecorder()
    {
        m_device.SetCallHook(nullptr, nullptr);
        gD3D = m_saved;
    }
    QuadRecorder(QuadRecorder const&) = delete;
    QuadRecorder& operator=(QuadRecorder const&) = delete;

    std::vector<TEXTURE_VERT> corners;

private:
    // A draw call does not say what its vertices look like, so the last format set is remembered.
    // The cast to TEXTURE_VERT holds only for FVF_SCREEN_UV; draws in another format, or without
    // vertices, are skipped.
    static void Hook(SGLCall const& call, void* self)
    {
        auto* r = static_cast<QuadRecorder*>(self);
        if (call.op == SGLCall::SET_FVF)
            r->m_fvf = call.a;
        else if (call.op == SGLCall::DRAW_PRIMITIVE_UP && r->m_fvf == FVF_SCREEN_UV && call.vertices)
            r->corners.push_back(*static_cast<TEXTURE_VERT const*>(call.vertices));
    }
    SGLDevice m_device;
    SGLDevice* m_saved = nullptr;
    uint32_t m_fvf = 0;
};

// The recorder is a member, so its device is already the global one when SetUp loads the skin, and
// it is still there when TearDown releases it.
class InflateDialogDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string const atlas = folder.File("GUI.BMP"), alpha = folder.File("GUI_Alpha.BMP");
        auto grey = [](int, int) { return TestRgb{128, 128, 128}; };
        // At 256 x 256 pixels the skin divides into 16 x 16 cells of 16 pixels, the grid that
        // CellDrawnAt() searches.
        ASSERT_TRUE(WriteTestBmp(atlas, 256, 256, grey));
        ASSERT_TRUE(WriteTestBmp(alpha, 256, 256, grey));
        ASSERT_TRUE(gGUIRenderManager.UpdateFromFile(atlas.c_str(), alpha.c_str()));
        dialog.Construct();
    }
    void TearDown() override { gGUIRenderManager.Release(); }

    // The 16-pixel skin cell of the icon drawn with its top-left corner at
    // the point in the last frame, or (-1, -1) when none was.
    CPoint CellDrawnAt(CPoint const& at)
    {
        for (TEXTURE_VERT const& v : rec.corners) {
            // Exact comparison works because icons are placed at whole pixels, which a float holds
            // exactly.
            if (v.x != float(at.x) || v.y != float(at.y))
                continue;
            // Works backwards from texture coordinates to a cell by asking for the origin of each
            // of the 256 cells and comparing. Neighbouring cells lie 16 / 256 = 0.0625 apart, far
            // more than the tolerance, so at most one can match.
            for (int cx = 0; cx < 16; ++cx)
                for (int cy = 0; cy < 16; ++cy) {
                    CVec2 uv, duv;
                    gGUIRenderManager.IconUV(CPoint(cx, cy), CPoint(16, 16), &uv, &duv);
                    if (std::fabs(uv.x - v.u) < 1e-6f && std::fabs(uv.y - v.v) < 1e-6f)
                        return CPoint(cx, cy);
                }
        }
        return CPoint(-1, -1);
    }
    void Frame()
    {
        // Without clearing, a quad from the frame before could answer for an icon that is no
        // longer drawn there.
        rec.corners.clear();
        dialog.Render();
    }

    ScratchFolder folder;
    QuadRecorder rec;
    CDialogInflate dialog;
};

TEST_F(InflateDialogDraw, ClickingAutoSetsTheModeAndTheNextFrameDrawsBothRadioCells)
{
    // The rows in window pixels: the dialog at (350, 150), Relief's row at
    // (30, 120) and Auto's at (30, 141); icons sit 3 pixels above.
    CPoint const relief(380, 267), automatic(380, 288);
    // In this first frame Relief is the chosen mode, so cell (2, 13) is the filled radio button
    // and (1, 13) the empty one. After the click the two must have changed places.
    Frame();
    EXPECT_EQ(CellDrawnAt(relief), CPoint(2, 13));
    EXPECT_EQ(CellDrawnAt(automatic), CPoint(1, 13));

    // A click on the label's end of the Auto row.
    CSMessageGenerator* hit = nullptr;
    // The point is 300 pixels across and 150 down in the dialog, 9 pixels below the top of the
    // Auto row at 141 and far right of its icon, so the label must react as well as the button.
    ASSERT_TRUE(dialog.FindMessageGenerator(CPoint(350 + 300, 150 + 150), &hit));
    auto* row = dynamic_cast<CSMouseMessageGenerator*>(hit);
    ASSERT_NE(row, nullptr);
    row->On_MouseDown(MOUSE_LEFT, CPoint(650, 300));
    row->On_MouseUp(CPoint(650, 300));
    EXPECT_EQ(dialog.m_mode, INFLATE_AUTO);

    Frame();
    EXPECT_EQ(CellDrawnAt(automatic), CPoint(2, 13));
    EXPECT_EQ(CellDrawnAt(relief), CPoint(1, 13));
}

} // namespace
