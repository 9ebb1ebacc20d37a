// The paint box: brush records, the paint window, strokes, spots, fills,
// undo and the map files.
#include "mesh/Brush.h"
#include "mesh/EditQMesh.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"

#include "app/Misc.h"
#include "app/ToolManager.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "render/Image.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "support/ItemFolderTest.h"
#include "support/QMeshGrid.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 256;

// A scene whose selected quad mesh shows a kSide x kSide grey base-colour
// map with alpha 77, ready to paint.
class PaintBoxTest : public ItemFolderTest {
protected:
    void SetUp() override
    {
        ItemFolderTest::SetUp();
        gpToolManager = &tools;
        gpUndoManager = &undo;
        std::vector<unsigned char> grey(size_t(BmpRowBytes(kSide)) * kSide, 100);
        ASSERT_TRUE(WriteBMP("grey.bmp", grey.data(), kSide, kSide, BmpRowBytes(kSide)));
        CEditQMesh mesh;
        MakeQMeshGrid(mesh, 2);
        mesh.GetGroup().SetItemID(1);
        scene.AddItem(&mesh);
        item = scene.SelectedItem();
        ASSERT_NE(item, nullptr);
        Send("LoadTexture:grey.bmp");
        Send("START:Paint");  // the loaded map becomes a paintable copy
        ASSERT_NE(box.target, nullptr);
        ASSERT_EQ(box.width, kSide);
        SetAlpha(77);
        box.paintColour = CVec4(1, 0, 0, 1);
    }

    void TearDown() override
    {
        gpToolManager = nullptr;
        gpUndoManager = nullptr;
        ItemFolderTest::TearDown();
    }

    void Send(std::string const& message) { box.ExecuteMessage(message.c_str()); }
    unsigned char* Texel(int x, int y) { return box.target->GetPixels() + (size_t(y) * kSide + size_t(x)) * 4; }
    std::vector<unsigned char> Bytes() const
    {
        unsigned char const* p = box.target->GetPixels();
        return std::vector<unsigned char>(p, p + size_t(kSide) * kSide * 4);
    }
    void SetAlpha(unsigned char a)
    {
        for (int i = 0; i < kSide * kSide; ++i)
            box.target->GetPixels()[size_t(i) * 4 + 3] = a;
    }
    // The columns of row y whose red byte changed from the grey.
    std::vector<int> RedColumns(int y)
    {
        std::vector<int> columns;
        for (int x = 0; x < kSide; ++x)
            if (Texel(x, y)[0] != 100)
                columns.push_back(x);
        return columns;
    }
    // Runs of adjacent columns: one per spot of a small brush.
    static int Runs(std::vector<int> const& columns)
    {
        int runs = 0;
        for (size_t i = 0; i < columns.size(); ++i)
            runs += (i == 0 || columns[i] != columns[i - 1] + 1) ? 1 : 0;
        return runs;
    }

    CMisc misc;
    CToolManager tools;
    CUndoManager undo;
    CScene scene;
    CImagePaintBox box;
    CEditItem* item = nullptr;
};

// The strokes and spots, on the same scene.
using PaintStrokeTest = PaintBoxTest;

// ---------------------------------------------------------------------------

TEST_F(PaintBoxTest, BrushWordsClampIntoTheirRecords)
{
    Send("SetPaintBrush:-1,0,2");
    EXPECT_EQ(box.brushes[BRUSH_PAINT], CVec4(0, 1, 1, 0));
    Send("SetSmoothBrush:0.5,100,0.25");
    EXPECT_EQ(box.brushes[BRUSH_SMOOTH], CVec4(0.5f, 64, 0.25f, 0));

    tools.selectedTool = 28;  // the pinch tool
    Send("SetWarpPinch:0.5");
    EXPECT_EQ(box.brushes[BRUSH_WARP_PINCH].w, 0.5f);
    Send("SetBrushVec3:0.3,9,0.1");
    EXPECT_EQ(box.brushes[BRUSH_WARP_PINCH], CVec4(0.3f, 9, 0.1f, 0.5f));
    tools.selectedTool = 1;
    Send("SetWarpPinch:3");
    EXPECT_EQ(box.brushes[BRUSH_PAINT].w, 1.0f);
}

TEST_F(PaintBoxTest, TextureWindowSetsThePaintRectangle)
{
    struct Case {
        float bu, bv, eu, ev;
        unsigned long kind;
        long rect[4];
    } const cases[] = {
        {0, 0, 1, 1, 3, {0, 0, kSide, kSide}},
        {0.25f, 0.5f, 0.75f, 1, 3, {64, 128, 193, kSide}},
        {0.75f, 0.5f, 0.25f, 0, 3, {64, 0, 193, 129}},  // negative scale
        {0.25f, 0.5f, 0.75f, 1, MAP_KIND_MORVA, {0, 0, -1, -1}},  // the whole (default) map
    };
    for (Case const& c : cases) {
        CObjProperties& p = item->GetProperties();
        p.SetOPF(OPF_TEXTURE_BASE_U, c.bu);
        p.SetOPF(OPF_TEXTURE_BASE_V, c.bv);
        p.SetOPF(OPF_TEXTURE_END_U, c.eu);
        p.SetOPF(OPF_TEXTURE_END_V, c.ev);
        box.SetActiveTextureType(c.kind);
        box.PrepareImage(true);
        ASSERT_NE(box.target, nullptr);
        long const whole[4] = {0, 0, box.width, box.height};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(box.paintRect[k], c.rect[k] < 0 ? whole[k] : c.rect[k]) << c.bu << "," << c.bv << " edge " << k;
    }
}

TEST_F(PaintBoxTest, MapKindsWithoutASlotAreRefusedOrPaintNothing)
{
    Send("SetActiveTexture:9");
    EXPECT_EQ(box.activeTexture, 3u);
    Send("SetActiveTexture:-1");
    EXPECT_EQ(box.activeTexture, 3u);
    Send("SetActiveTexture:7");
    EXPECT_EQ(box.activeTexture, 7u);
    EXPECT_EQ(box.GetTextureName(), "Shadow Map");
    Send("START:Paint");
    EXPECT_EQ(box.target, nullptr);
    Send("Paint:0.5,0.5:0.51,0.5");
    Send("END:Paint");
    Send("Fill:Paint");
}

// ---------------------------------------------------------------------------
// Strokes

TEST_F(PaintStrokeTest, PaintStrokeSpacingAndCarry)
{
    box.brushes[BRUSH_PAINT] = CVec4(1, 2, 0.5f, 0);
    float const s = 8.0f / kSide;  // eight texels between spots
    box.strokeSpacing = s;
    float const y = 100.5f / kSide;
    float const x0 = 20.0f / kSide;

    // Too long a segment: nothing, and the carry stays.
    box.strokeCarry = 0.0f;
    EXPECT_FALSE(box.PaintStroke(CVec2(x0, y), CVec2(x0 + 0.11f, y), PAINT_MODE_PAINT));
    EXPECT_EQ(box.strokeCarry, 0.0f);
    EXPECT_TRUE(RedColumns(100).empty());

    // 2.5 spacings: spots at 0, 1 and 2 spacings; the next one is due one
    // spacing after the last.
    EXPECT_TRUE(box.PaintStroke(CVec2(x0, y), CVec2(x0 + 2.5f * s, y), PAINT_MODE_PAINT));
    EXPECT_EQ(Runs(RedColumns(100)), 3);
    EXPECT_NEAR(box.strokeCarry, 0.5f * s, 1e-6f);

    // A segment shorter than the carry lays nothing.
    EXPECT_FALSE(box.PaintStroke(CVec2(x0 + 2.5f * s, y), CVec2(x0 + 2.7f * s, y), PAINT_MODE_PAINT));
    EXPECT_NEAR(box.strokeCarry, 0.3f * s, 1e-6f);
    EXPECT_TRUE(box.PaintStroke(CVec2(x0 + 2.7f * s, y), CVec2(x0 + 3.1f * s, y), PAINT_MODE_PAINT));
    std::vector<int> const columns = RedColumns(100);
    EXPECT_EQ(Runs(columns), 4);
    EXPECT_NEAR(columns.back(), 20 + 3 * 8, 1);  // three spacings on, no gap
}

TEST_F(PaintStrokeTest, StrokeMessagesFirstPointAndTap)
{
    box.brushes[BRUSH_PAINT] = CVec4(1, 4, 0.5f, 0);
    Send("START:Paint");
    Send("Paint:0.5,0.5");
    EXPECT_TRUE(RedColumns(128).empty());  // the first point only starts
    Send("END:Paint");
    // A tap: one spot at the last point.
    EXPECT_EQ(Runs(RedColumns(128)), 1);
    EXPECT_NE(Texel(128, 128)[0], 100);
    EXPECT_EQ(Texel(128, 128)[3], 77);  // alpha untouched
}

TEST_F(PaintStrokeTest, SpotNearTheRightEdgeIsClippedNotWrapped)
{
    box.brushes[BRUSH_PAINT] = CVec4(1, 16, 0.5f, 0);
    ASSERT_TRUE(box.LockTarget());
    box.PaintSpot(CVec2(0.999f, 0.5f), PAINT_MODE_PAINT);
    box.UnlockTarget();
    std::vector<int> const columns = RedColumns(128);
    ASSERT_FALSE(columns.empty());
    EXPECT_GT(columns.front(), kSide - 16);
    EXPECT_EQ(box.lockCount, 0);
}

// One spot against the brush curve itself: each byte moves by the truncated
// share of its distance to the colour that the curve gives (within one, the
// dither's step), the circle's size is the brush's, and the dither moves
// texels of small shares about as often as the share says.
TEST_F(PaintStrokeTest, SpotProfileFollowsTheBrushCurve)
{
    struct Case {
        float strength, size, softness;
    };
    for (Case const c : {Case{1.0f, 40.0f, 0.5f}, Case{0.6f, 40.0f, 0.1f}, Case{1.0f, 24.0f, 0.9f},
                         Case{0.8f, 64.0f, 0.3f}}) {
        SCOPED_TRACE(testing::Message() << c.strength << " " << c.size << " " << c.softness);
        std::fill_n(box.target->GetPixels(), size_t(kSide) * kSide * 4, 100);
        box.brushes[BRUSH_PAINT] = CVec4(c.strength, c.size, c.softness, 0);
        ASSERT_TRUE(box.LockTarget());
        box.PaintSpot(CVec2(0.5f, 0.5f), PAINT_MODE_PAINT);  // centre on texel 128, 128
        box.UnlockTarget();
        float const radius = c.size / 2.0f;
        int bad = 0, inside = 0, dithered = 0;
        float expectedDithered = 0.0f;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                float const dist = std::hypot(float(x - 128), float(y - 128)) / radius;
                unsigned char const* t = Texel(x, y);
                if (dist >= 1.0f) {
                    bad += t[0] != 100 || t[1] != 100 || t[2] != 100;
                    continue;
                }
                ++inside;
                float const share = BrushIntensity(c.strength, c.softness, dist) * 0.25f;
                int const up = int(155.0f * share), down = int(100.0f * share);  // red to 255, green to 0
                bad += std::abs(t[0] - (100 + up)) > 1 || std::abs(t[1] - (100 - down)) > 1 || t[1] != t[2];
                if (up == 0) {
                    expectedDithered += share;
                    dithered += t[0] != 100;
                }
            }
        EXPECT_EQ(bad, 0);
        EXPECT_NEAR(inside, 3.14159f * radius * radius, 2.0f * 3.14159f * radius);
        EXPECT_GT(Texel(128, 128)[0], 100 + int(155.0f * c.strength * 0.25f) - 2);
        EXPECT_NEAR(float(dithered), expectedDithered, 4.0f * std::sqrt(expectedDithered) + 3.0f);
    }
}

// The vector loop against the plain one, from the same random state over
// mixed bytes: a centre spot, a weight past 1 (the plain SmoothAdd path), a
// spot clipped at a corner with a short last group, and a tiny brush.
TEST_F(PaintStrokeTest, VectorAndPlainSpotsPaintTheSameBytes)
{
    struct Case {
        float strength, size, softness, u, v;
    };
    for (Case const c : {Case{1.0f, 64.0f, 0.5f, 0.5f, 0.5f}, Case{9.0f, 30.0f, 0.2f, 0.31f, 0.77f},
                         Case{0.7f, 21.0f, 0.9f, 0.999f, 0.002f}, Case{1.0f, 3.0f, 0.5f, 0.25f, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << c.strength << " " << c.size << " " << c.softness);
        std::vector<unsigned char> painted[2];
        for (int plain = 0; plain < 2; ++plain) {
            unsigned char* p = box.target->GetPixels();
            for (size_t i = 0; i < size_t(kSide) * kSide * 4; ++i)
                p[i] = static_cast<unsigned char>(i * 37 % 251);
            box.brushes[BRUSH_PAINT] = CVec4(c.strength, c.size, c.softness, 0);
            box.paintColour = CVec4(0.2f, 0.9f, 0.5f, 1);
            gPaintSpotVector = plain == 0;
            gBrushRandomState = 0x1234567u;
            ASSERT_TRUE(box.LockTarget());
            box.PaintSpot(CVec2(c.u, c.v), PAINT_MODE_PAINT);
            box.PaintSpot(CVec2(c.u + 0.01f, c.v), PAINT_MODE_PAINT);
            box.UnlockTarget();
            painted[plain] = Bytes();
        }
        gPaintSpotVector = true;
        int changed = 0;
        for (size_t i = 0; i < painted[0].size(); ++i)
            changed += painted[0][i] != static_cast<unsigned char>(i * 37 % 251);
        EXPECT_GT(changed, 0);
        EXPECT_TRUE(painted[0] == painted[1]);
    }
}

TEST_F(PaintStrokeTest, ZeroStrengthChangesNothing)
{
    box.brushes[BRUSH_PAINT] = CVec4(0, 16, 0.5f, 0);
    std::vector<unsigned char> const before = Bytes();
    Send("START:Paint");
    Send("Paint:0.5,0.5:0.52,0.5:0.54,0.52");
    Send("END:Paint");
    EXPECT_EQ(Bytes(), before);
}

TEST_F(PaintStrokeTest, UndoOfAStrokeRestoresTheBytes)
{
    std::vector<unsigned char> const before = Bytes();
    Send("START:Paint");
    Send("Paint:0.5,0.5:0.52,0.5");
    Send("Paint:0.54,0.5:0.56,0.52");
    Send("END:Paint");
    ASSERT_NE(Bytes(), before);
    undo.PopUndoState();
    EXPECT_EQ(Bytes(), before);
}

// ---------------------------------------------------------------------------
// Fills, dropper and files

TEST_F(PaintBoxTest, FloodFillKeepsAlphaAndDropperReadsATexel)
{
    box.paintColour = CVec4(1, 0, 0, 0.5f);
    Send("Fill:Paint");
    for (int i : {0, 77, kSide * kSide - 1}) {
        unsigned char const* t = box.target->GetPixels() + size_t(i) * 4;
        EXPECT_EQ(t[0], 255);
        EXPECT_EQ(t[1], 0);
        EXPECT_EQ(t[2], 0);
        EXPECT_EQ(t[3], 77);
    }
    unsigned char* t = Texel(10, 20);
    t[0] = 255, t[1] = 0, t[2] = 0, t[3] = 128;
    Send("DropperColour:" + std::to_string(10.5 / kSide) + "," + std::to_string(20.5 / kSide));
    EXPECT_EQ(box.paintColour, CVec4(1, 0, 0, 128 / 255.0f));
}

TEST_F(PaintBoxTest, NormalsOfAQuadMeshFillOnlyItsFaces)
{
    // The grid covers uv [0, 1]²: every texel, facing +z (blue byte first).
    for (long i = 0; i < static_cast<CEditQMesh*>(item)->Points().GetCount(); ++i)
        static_cast<CEditQMesh*>(item)->Points()[i].normal = CVec3(0, 0, 1);
    Send("Fill:Normals");
    EXPECT_EQ(Texel(5, 5)[0], 255);
    EXPECT_EQ(Texel(5, 5)[1], 127);
    EXPECT_EQ(Texel(5, 5)[2], 127);
    EXPECT_EQ(Texel(5, 5)[3], 255);
}

// Image > Save... to a folder that is not there says so, as a document
// save does, and leaves the map unsaved: the next document save writes it.
// One that can write names the map after its file.
TEST_F(PaintBoxTest, FileSaveThatCannotWriteSaysSoAndTheDocumentSaveStillWritesTheMap)
{
    long const image = item->GetMaterial()->GetMap(3);
    Send("Fill:Paint");
    ASSERT_EQ(g_imageset.GetName(image)[0], '?');
    std::string const nowhere = (m_dir / "no" / "such" / "folder.bmp").string();
    {
        ScriptedAnswers answers({nowhere, "ok"});
        TraceRecorder trace;
        Send("File:Save");
        EXPECT_EQ(trace.Count("SMessageBox: \"Could not save the map to \"" + nowhere +
                              "\". Any file there is unchanged.\" answered \"ok\""),
                  1);
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(g_imageset.GetName(image)[0], '?') << "the map no longer counts as unsaved";
    ASSERT_TRUE(CImagePaintBox::SaveAllImages((m_dir / "doc.mrv").c_str()));
    CImageRGB saved;
    ASSERT_TRUE(saved.LoadFile(g_imageset.GetName(image).c_str())) << "the document save did not write the map";
    size_t const middle = (size_t(kSide / 2) * kSide + kSide / 2) * 3;
    EXPECT_EQ(saved.RBuf()[middle], 255);  // the fill's red
    EXPECT_EQ(saved.GBuf()[middle], 0);

    Send("Fill:Paint");
    std::string const good = (m_dir / "painted.bmp").string();
    {
        ScriptedAnswers answers({good});
        TraceRecorder trace;
        Send("File:Save");
        EXPECT_EQ(trace.Count("SMessageBox"), 0);
    }
    CImageRGB back;
    ASSERT_TRUE(back.LoadFile(good.c_str()));
    EXPECT_EQ(back.Width(), kSide);
    EXPECT_NE(std::string(g_imageset.GetName(image).c_str()).find("painted.bmp"), std::string::npos);
}

// Image > Open... of a file that is no image: the painted map stays, every
// texel of it, no undo step is recorded, and the message says the map was
// left as it was.
TEST_F(PaintBoxTest, FileLoadOfAnUnreadableFileLeavesThePaintedMapAndSaysSo)
{
    Send("Fill:Paint");
    long const image = item->GetMaterial()->GetMap(3);
    std::vector<unsigned char> const painted = Bytes();
    long const steps = undo.GetPushSerial();
    std::string const text = (m_dir / "notes.jpg").string();
    std::ofstream(text) << "not an image\n";
    {
        ScriptedAnswers answers({text, "ok"});
        TraceRecorder trace;
        Send("File:Load");
        EXPECT_EQ(trace.Count("SMessageBox: \"The image \"" + text + "\" is not a JPEG image"), 1);
        EXPECT_EQ(trace.Count("The map was left as it was.\" answered \"ok\""), 1);
        EXPECT_EQ(trace.Count("A default map"), 0);
    }
    EXPECT_EQ(item->GetMaterial()->GetMap(3), image);
    EXPECT_EQ(box.target, g_imageset.GetTexture(image));
    EXPECT_EQ(Bytes(), painted);
    EXPECT_EQ(undo.GetPushSerial(), steps) << "an undo step for nothing";
}

} // namespace

// The target's texels go out whole and come back only at its own size.
TEST_F(PaintBoxTest, BitsGoOutWholeAndComeBackOnlyAtTheTargetsSize)
{
    std::unique_ptr<unsigned char[]> bits;
    long w = 0, h = 0;
    ASSERT_TRUE(box.GetBits(bits, w, h));
    ASSERT_EQ(w, kSide);
    ASSERT_EQ(h, kSide);
    std::vector<unsigned char> copy(bits.get(), bits.get() + size_t(w) * size_t(h) * 4);
    EXPECT_EQ(copy, Bytes());

    copy.front() = 1;
    copy.back() = 2;
    struct Case {
        unsigned char const* in;
        long w, h;
        bool taken;
    } const cases[] = {
        {copy.data(), kSide - 1, kSide, false}, {copy.data(), kSide, kSide + 1, false},
        {copy.data(), 0, 0, false},             {nullptr, kSide, kSide, false},
        {copy.data(), kSide, kSide, true},
    };
    for (Case const& c : cases) {
        std::vector<unsigned char> const before = Bytes();
        EXPECT_EQ(box.SetBits(c.in, c.w, c.h), c.taken) << c.w << " x " << c.h;
        EXPECT_EQ(Bytes(), c.taken ? copy : before) << c.w << " x " << c.h;
    }

    box.target = nullptr;
    EXPECT_FALSE(box.GetBits(bits, w, h));
    EXPECT_FALSE(box.SetBits(copy.data(), kSide, kSide));
}
