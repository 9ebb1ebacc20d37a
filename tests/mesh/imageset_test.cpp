#include "foundation/FilePaths.h"
#include "mesh/ImagePaintBox.h"
#include "mesh/ImageSet.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A scratch working root with a mixed-case name, made current for the test.
class ImageSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        m_old = old;
        std::string base = ::testing::TempDir() + "imageset_XXXXXX";
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        m_base = base;
        m_root = base + "/Data";
        ASSERT_EQ(mkdir(m_root.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_root + "/Maps").c_str(), 0755), 0);
        m_rootString = m_root.c_str();
        m_savedRoot = gp_working_root;
        gp_working_root = &m_rootString;
        ASSERT_TRUE(ChangeToWorkingRoot());
        g_tex_counter = 0;
    }
    void TearDown() override
    {
        gp_working_root = m_savedRoot;
        ASSERT_EQ(chdir(m_old.c_str()), 0);
        std::system(("rm -rf '" + m_base + "'").c_str());
    }

    // A BMP of w x h texels, every texel (r, g, b).
    static void WriteImage(std::string const& path, int w, int h, unsigned char r, unsigned char g,
                           unsigned char b)
    {
        int const stride = BmpRowBytes(w);
        std::vector<unsigned char> pixels(static_cast<size_t>(stride) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                pixels[y * stride + 3 * x] = b;
                pixels[y * stride + 3 * x + 1] = g;
                pixels[y * stride + 3 * x + 2] = r;
            }
        ASSERT_TRUE(WriteBMP(path.c_str(), pixels.data(), w, h, stride));
    }
    static unsigned char RedOf(SGLTexture* t) { return t ? t->GetPixels()[0] : 0; }

    std::string m_old, m_base, m_root;
    SString m_rootString;
    SString* m_savedRoot = nullptr;
};

TEST_F(ImageSetTest, ClipFileNameTable)
{
    struct {
        char const* root;
        char const* name;
        char const* clipped;
    } const cases[] = {
        {"/Data", "/Data/Maps/Wood.JPG", "maps/wood.jpg"},
        {"/Data", "/DATA/x.BMP", "x.bmp"},
        {"/Data", "/data\\Maps\\A.bmp", "maps\\a.bmp"},
        {"/Data", "/Database/x.bmp", "/database/x.bmp"},  // only whole folder names
        {"/Data", "/Data", "/data"},
        {"/Data", "Maps/Rel.BMP", "maps/rel.bmp"},
        {"/", "/Top/B.bmp", "top/b.bmp"},
        {"", "/Data/C.bmp", "/data/c.bmp"},
    };
    for (auto const& c : cases) {
        m_rootString = c.root;
        EXPECT_STREQ(CImageSet::ClipFileName(c.name).c_str(), c.clipped) << c.root << " " << c.name;
        // The root itself keeps its case.
        EXPECT_STREQ(m_rootString.c_str(), c.root);
    }
    gp_working_root = nullptr;
    EXPECT_STREQ(CImageSet::ClipFileName("/Data/D.bmp").c_str(), "/data/d.bmp");
}

// Stored names are lower case; the file on disk keeps its own case and is
// found by the case-blind open.
TEST_F(ImageSetTest, SameFileSharesOneSlotAndReloads)
{
    WriteImage(m_root + "/Maps/Wood.bmp", 4, 2, 10, 20, 30);
    CImageSet set;
    long const slot = set.CndLoad((m_root + "/Maps/Wood.BMP").c_str(), "none.bmp");
    ASSERT_EQ(slot, 0);
    EXPECT_STREQ(set.GetName(slot).c_str(), "maps/wood.bmp");
    EXPECT_EQ(set.GetSize(slot).cx, 4);
    EXPECT_EQ(set.GetSize(slot).cy, 2);
    EXPECT_EQ(set.GetTexture(slot)->GetLevelCount(), 2u);
    EXPECT_EQ(RedOf(set.GetTexture(slot)), 10);

    // Another spelling of the same file: same slot, read again.
    WriteImage(m_root + "/Maps/Wood.bmp", 4, 2, 99, 20, 30);
    EXPECT_EQ(set.LazyCndLoad("MAPS/WOOD.bmp", "none.bmp"), slot);
    EXPECT_EQ(RedOf(set.GetTexture(slot)), 10);  // lazy: not read again
    EXPECT_EQ(set.CndLoad((m_root + "/maps/wood.bmp").c_str(), "none.bmp"), slot);
    EXPECT_EQ(RedOf(set.GetTexture(slot)), 99);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.Lookup("maps/wood.bmp"), set.GetTexture(slot));
}

TEST_F(ImageSetTest, SpecialNamesAndFailedLoads)
{
    WriteImage(m_root + "/Default.bmp", 2, 2, 1, 2, 3);
    CImageSet set;
    TraceRecorder trace;

    // "!" names are never loaded and use no slot.
    EXPECT_EQ(set.CndLoad("!never", "default.bmp"), 0);
    EXPECT_EQ(set.GetCount(), 0);

    // A failed load gives its slot back and answers with the fallback.
    long const fallback = set.CndLoad("missing.bmp", "Default.bmp");
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_STREQ(set.GetName(0).c_str(), "default.bmp");
    EXPECT_EQ(trace.Count("CndLoad Failed: missing.bmp"), 1);
    EXPECT_EQ(set.LazyCndLoad("missing.bmp", "Default.bmp"), 0);

    // A name for an image only in memory traces; the load still falls back.
    trace.Clear();
    EXPECT_EQ(set.CndLoad("?painted", "Default.bmp"), 0);
    EXPECT_GE(trace.Asserts(), 1);
}

// With its file gone, a known fallback fails its reload. The name and the
// fallback differ once clipped, which must not start an endless round.
TEST_F(ImageSetTest, FailingFallbackEndsInSlotZero)
{
    WriteImage(m_root + "/Other.bmp", 2, 2, 1, 2, 3);
    WriteImage(m_root + "/Default.bmp", 2, 2, 1, 2, 3);
    CImageSet set;
    EXPECT_EQ(set.CndLoad("Other.bmp", "x"), 0);
    EXPECT_EQ(set.CndLoad("Default.bmp", "x"), 1);
    ASSERT_EQ(unlink((m_root + "/Default.bmp").c_str()), 0);

    TraceRecorder trace;
    EXPECT_EQ(set.CndLoad("missing.bmp", (m_root + "/Default.BMP").c_str()), 0);
    EXPECT_EQ(trace.Count("Reload Failed - Bad Error: default.bmp"), 1);
    EXPECT_EQ(set.CndLoad("missing.bmp", "missing.bmp"), 0);
    EXPECT_EQ(set.GetCount(), 2);
}

// A known file that cannot be read again: the answer is the fallback, and
// the slot keeps the image the maps that use it show.
TEST_F(ImageSetTest, AFileThatCannotBeReadAgainLeavesItsSlotsImage)
{
    WriteImage(m_root + "/Default.bmp", 2, 2, 1, 2, 3);
    WriteImage(m_root + "/Wood.bmp", 2, 2, 40, 50, 60);
    CImageSet set;
    long const wood = set.CndLoad("wood.bmp", "default.bmp");
    std::ofstream(m_root + "/Wood.bmp") << "BM but no more";
    long const fallback = set.CndLoad("wood.bmp", "default.bmp");
    EXPECT_NE(fallback, wood);
    EXPECT_EQ(set.LastFailure().reason, SImageReadFailure::CUT_SHORT);
    EXPECT_EQ(RedOf(set.GetTexture(wood)), 40);
    EXPECT_EQ(set.TryLoad("wood.bmp"), INVALID_IMAGE);
    EXPECT_EQ(RedOf(set.GetTexture(wood)), 40);
}

// A saved painting changed again: it counts as unsaved, the next save
// writes it beside the first file, and its first file read by name comes
// in as an image of its own.
TEST_F(ImageSetTest, AChangedSavedMapIsUnsavedAndItsFileReadApart)
{
    WriteImage(m_root + "/Wood.bmp", 2, 2, 40, 50, 60);
    long const source = g_imageset.CndLoad("wood.bmp", "x");
    long const painted = g_imageset.Clone(source);
    ASSERT_TRUE(CImagePaintBox::SaveAllImages((m_root + "/b.mrv").c_str()));
    SString const saved = g_imageset.GetName(painted);
    ASSERT_EQ(saved.Left(int(m_root.size()) + 4), SString((m_root + "/b_i").c_str()));
    SString const key = CImageSet::ClipFileName(saved);
    EXPECT_EQ(g_imageset.Lookup(key), g_imageset.GetTexture(painted));

    g_imageset.GetTexture(painted)->GetPixels()[0] = 200;
    g_imageset.MarkChanged(painted);
    g_imageset.MarkChanged(painted);  // once is enough
    EXPECT_EQ(g_imageset.GetName(painted), "?" + saved);
    EXPECT_EQ(g_imageset.Lookup(key), nullptr);
    long const file = g_imageset.CndLoad(saved.c_str(), "x");
    EXPECT_NE(file, painted);
    EXPECT_EQ(RedOf(g_imageset.GetTexture(file)), 40);
    EXPECT_EQ(RedOf(g_imageset.GetTexture(painted)), 200);

    ASSERT_TRUE(CImagePaintBox::SaveAllImages((m_root + "/b.mrv").c_str()));
    SString const second = g_imageset.GetName(painted);
    EXPECT_NE(second, saved);
    EXPECT_EQ(second.Left(int(m_root.size()) + 4), SString((m_root + "/b_i").c_str()));
    CBitmapFile again(second.c_str());
    ASSERT_NE(again.GetData(), nullptr);
    EXPECT_EQ(again.GetData()[again.GetStride() + 2], 200);  // the top row's red, stored last
}

TEST_F(ImageSetTest, CloneIsPaintableCopyOfTheImageAsHeld)
{
    WriteImage(m_root + "/Maps/Wood.bmp", 3, 3, 50, 60, 70);
    CImageSet set;
    long const source = set.CndLoad("maps/wood.bmp", "x");
    // What the views show is copied, not what the file holds now.
    WriteImage(m_root + "/Maps/Wood.bmp", 3, 3, 90, 60, 70);
    long const first = set.Clone(source);
    long const second = set.Clone(source);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_STREQ(set.GetName(first).c_str(), "?0,Clone?maps/wood.bmp.BMP");
    EXPECT_STREQ(set.GetName(second).c_str(), "?1,Clone?maps/wood.bmp.BMP");
    EXPECT_EQ(set.GetTexture(first)->GetLevelCount(), 1u);
    EXPECT_NE(set.GetTexture(first), set.GetTexture(source));
    EXPECT_EQ(RedOf(set.GetTexture(first)), 50);
    // A clone is known by its name and never read from a file again.
    set.GetTexture(first)->GetPixels()[0] = 1;
    EXPECT_EQ(set.ReLoad("?0,Clone?maps/wood.bmp.BMP", "x"), first);
    EXPECT_EQ(RedOf(set.GetTexture(first)), 1);

    ASSERT_EQ(unlink((m_root + "/Maps/Wood.bmp").c_str()), 0);
    long const third = set.Clone(source);
    ASSERT_NE(third, INVALID_IMAGE) << "a map whose file went could not be painted";
    EXPECT_EQ(RedOf(set.GetTexture(third)), 50);

    // Nothing to copy: no slot is taken.
    TraceRecorder trace;
    EXPECT_EQ(set.Clone(77), INVALID_IMAGE);
    EXPECT_EQ(set.GetCount(), 4);
}

TEST_F(ImageSetTest, FullStoreAnswersWithFallbackThenSlotZero)
{
    CImageSet set;
    for (int i = 0; i < CImageSet::kMaxImages; ++i) {
        std::string const name = "img" + std::to_string(i) + ".bmp";
        WriteImage(m_root + "/" + name, 1, 1, static_cast<unsigned char>(i), 0, 0);
        ASSERT_EQ(set.CndLoad(name.c_str(), "x"), i);
    }
    EXPECT_TRUE(set.IsFull());
    WriteImage(m_root + "/late.bmp", 1, 1, 1, 1, 1);
    TraceRecorder trace;
    EXPECT_EQ(set.CndLoad("late.bmp", "img7.bmp"), 7);
    EXPECT_EQ(set.LazyCndLoad("late.bmp", "img8.bmp"), 8);
    EXPECT_EQ(set.CndLoad("late.bmp", "unknown.bmp"), 0);
    EXPECT_EQ(set.Clone(3), INVALID_IMAGE);
    // A file the user chose is refused, and the user told why.
    {
        ScriptedAnswers answers({"ok"});
        EXPECT_EQ(set.LoadChosen("late.bmp", "map"), INVALID_IMAGE);
    }
    EXPECT_EQ(trace.Count("SMessageBox: \"The image \"late.bmp\" was not loaded: Morva holds 100 images, as many as "
                          "it can. The map was left as it was.\" answered \"ok\""),
              1);
    EXPECT_EQ(set.GetCount(), CImageSet::kMaxImages);
}

// Two painted images, saved for /…/b.mrv where b_i1.BMP already exists.
TEST_F(ImageSetTest, SaveAllImagesNumbersPastExistingFiles)
{
    WriteImage(m_root + "/Wood.bmp", 2, 2, 200, 0, 0);
    WriteImage(m_root + "/b_i1.BMP", 1, 1, 0, 0, 0);
    // Painted copies earlier tests left in the shared store count as saved.
    for (long slot = 0; slot < g_imageset.GetCount(); ++slot)
        if (g_imageset.GetName(slot).Left(1) == "?")
            g_imageset.SetName(slot, "saved" + g_imageset.GetName(slot).Mid(1));
    long const source = g_imageset.CndLoad("wood.bmp", "x");
    long const a = g_imageset.Clone(source);
    long const b = g_imageset.Clone(source);
    ASSERT_NE(b, INVALID_IMAGE);

    EXPECT_TRUE(CImagePaintBox::SaveAllImages((m_root + "/b.mrv").c_str()));
    EXPECT_STREQ(g_imageset.GetName(source).c_str(), "wood.bmp");
    EXPECT_EQ(g_imageset.GetName(a), SString((m_root + "/b_i2.BMP").c_str()));
    EXPECT_EQ(g_imageset.GetName(b), SString((m_root + "/b_i3.BMP").c_str()));
    CBitmapFile saved((m_root + "/b_i3.BMP").c_str());
    ASSERT_NE(saved.GetData(), nullptr);
    EXPECT_EQ(saved.GetData()[2], 200);  // red

    // A write that fails keeps the painted slot's name, so nothing is lost.
    long const c = g_imageset.Clone(source);
    EXPECT_FALSE(CImagePaintBox::SaveAllImages((m_root + "/no/such/folder/s.v1.mrv").c_str()));
    EXPECT_EQ(g_imageset.GetName(c)[0], '?');
    // A dot in a folder name is not an extension.
    ASSERT_EQ(mkdir((m_root + "/v1.0").c_str(), 0755), 0);
    EXPECT_TRUE(CImagePaintBox::SaveAllImages((m_root + "/v1.0/scene").c_str()));
    EXPECT_EQ(g_imageset.GetName(c), SString((m_root + "/v1.0/scene_i1.BMP").c_str()));
}

TEST_F(ImageSetTest, SavedTextureIsExactBmp)
{
    SGLTexture* texture = CreateTexture(CPoint(3, 2));
    ASSERT_NE(texture, nullptr);
    unsigned char* p = texture->GetPixels();
    for (int i = 0; i < 3 * 2; ++i) {  // texel i: red i, green 10 + i, blue 20 + i
        p[4 * i] = static_cast<unsigned char>(i);
        p[4 * i + 1] = static_cast<unsigned char>(10 + i);
        p[4 * i + 2] = static_cast<unsigned char>(20 + i);
        p[4 * i + 3] = 77;
    }
    p[0] = 255, p[1] = 0, p[2] = 0;  // texel (0, 0) pure red
    std::string const path = m_root + "/three.bmp";
    ASSERT_TRUE(ISaveTextureToFile(path.c_str(), texture));
    EXPECT_FALSE(ISaveTextureToFile((m_root + "/missing/x.bmp").c_str(), texture));
    texture->Release();

    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<unsigned char> expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                 // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,   // size, w, h, planes, bpp, comp
        24, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // bottom row (texture row 1) first: blue, green, red; 3 bytes padding
        23, 13, 3, 24, 14, 4, 25, 15, 5, 0, 0, 0,
        // top row: texel (0, 0) pure red is stored 0, 0, 255
        0, 0, 255, 21, 11, 1, 22, 12, 2, 0, 0, 0,
    };
    EXPECT_EQ(bytes, expected);
}

} // namespace
