/*
 * Checks the settings of a scene object and its material: value ranges, defaults, the saved binary
 * records and the images behind a material's slots. RoundTrip saves one object as a chunk and
 * restores another from it, while CoreBytes and RestoreCore feed hand-written records to the
 * reader, so a test can choose counts and values freely. The material tests run in a scratch
 * directory that the fixture makes the working root, since default maps load from there. A
 * material holds slot numbers into the global g_imageset, so two materials can show the same
 * image.
 */
#include "foundation/FilePaths.h"
#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "mesh/ImageSet.h"
#include "platform/FileDialog.h"
#include "render/BitmapFile.h"
#include "render/GLDevice.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(ObjProperties, ResolutionToSegmentsTable)
{
    // The expected counts fit 4 + 252·r², truncated, with the size of r capped at 1: 0.5 gives 4 +
    // 63 = 67, and 0.1 gives 4 + 2.52, so 6. The square makes -0.5 equal to 0.5. NaN has to end at
    // the lower bound and infinity at the upper one.
    struct {
        float r;
        long segments;
    } const cases[] = {
        {0.0f, 4}, {1.0f, 256}, {0.5f, 67}, {0.1f, 6}, {-0.5f, 67}, {1.01f, 256},
        {5.0f, 256}, {std::numeric_limits<float>::quiet_NaN(), 4},
        {std::numeric_limits<float>::infinity(), 256},
    };
    for (auto const& c : cases) {
        CObjProperties p;
        p.PrivateSetMorvaResolution(c.r);
        EXPECT_EQ(p.GetNumMeshSegments(), c.segments) << c.r;
    }
    CObjProperties p;
    EXPECT_EQ(p.GetNumMeshSegments(), 32);
    EXPECT_FLOAT_EQ(p.GetMorvaResolution(), 1.0f / 3.0f);
    // Writing back the resolution just read has to give the same count. For 1/3 the sum is 4 + 28
    // = 32, right on a step, where a slightly low value would truncate to 31.
    p.PrivateSetMorvaResolution(p.GetMorvaResolution());
    EXPECT_EQ(p.GetNumMeshSegments(), 32);
}

TEST(ObjProperties, DefaultsAndRenderPass)
{
    CObjProperties p;
    EXPECT_STREQ(p.GetName().c_str(), "NULL-NAME");
    EXPECT_TRUE(p.GetMaterialName().IsEmpty());
    for (int i = 0; i < NUM_OPF; ++i)
        EXPECT_EQ(p.GetOPF(i), gOPFRange[i].def) << i;
    EXPECT_FLOAT_EQ(gOPFRange[OPF_BASELIGHT_ANGLE].max, 6.2831855f);
    EXPECT_STREQ(gOPFTip[OPF_WARP_DISPLACEMENT], "Warp Displacement");

    struct {
        uint32_t flags;
        long pass;
    } const passes[] = {{0, 0}, {RF_CUTOUT, 1}, {RF_ADDITIVE, 2}, {RF_CUTOUT | RF_ADDITIVE, 2},
                        {RF_TWOSIDED | 16, 0}};
    // Additive wins over cutout when both bits are set, and flags that are neither leave the
    // object in pass 0.
    for (auto const& c : passes) {
        p.SetRenderFlags(c.flags);
        EXPECT_EQ(p.GetERPass(), c.pass) << c.flags;
    }

    TraceRecorder trace;
    // Valid indices end at 12. The two writes here and the read after them each assert once, which
    // makes the three counted below, and the bad read returns 0.
    p.SetOPF(13, 5.0f);
    p.SetOPF(-1, 5.0f);
    EXPECT_EQ(p.GetOPF(13), 0.0f);
    EXPECT_EQ(trace.Asserts(), 3);
}

// Writes a core with the writer and reads it back through a file.
std::vector<unsigned char> CoreBytes(std::function<void(SArchive&)> const& write)
{
    std::string const path = ::testing::TempDir() + "core_" + std::to_string(getpid()) + ".bin";
    SFile out;
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a vector cannot do.
    EXPECT_TRUE(out.Open(path.c_str(), SFile::modeWrite));
    {
        // The block ends the archive's life before the file under it is closed, so anything its
        // destructor still writes has an open file.
        SArchive ar(&out, SArchive::store);
        write(ar);
    }
    out.Close();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes;
    // The character is kept in an int so that a 0xFF byte differs from EOF. If the file did not
    // open, the loop is skipped and the result is empty.
    for (int c; f && (c = std::fgetc(f)) != EOF;)
        bytes.push_back(static_cast<unsigned char>(c));
    if (f)
        std::fclose(f);
    std::remove(path.c_str());
    return bytes;
}

void RestoreCore(CChunker& object, std::vector<unsigned char> const& bytes)
{
    SFile in;
    // The bytes go straight to the core reader, with no chunk around them. They must outlive the
    // call, and an empty vector is a legal input: the cut-record test starts with one. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(in.OpenMemory(bytes.data(), bytes.size()));
    object.InternalRestoreCore(&in);
    in.Close();
}

// Save and restore whole chunks through a file.
void RoundTrip(CChunker& from, CChunker& to)
{
    std::string const path = ::testing::TempDir() + "chunk_" + std::to_string(getpid()) + ".bin";
    SFile out;
    ASSERT_TRUE(out.Open(path.c_str(), SFile::modeWrite));
    ASSERT_TRUE(from.SaveChunk(&out));
    ASSERT_EQ(out.Close(), 0);
    SFile in;
    ASSERT_TRUE(in.Open(path.c_str(), SFile::modeRead));
    EXPECT_TRUE(to.RestoreChunk(&in));
    in.Close();
    std::remove(path.c_str());
}

TEST(ObjProperties, ChunkRoundTrip)
{
    CObjProperties a;
    a.SetName("Lathe7");
    a.SetMaterialName("Wood");
    a.PrivateSetMorvaResolution(0.5f);
    a.SetWord1(7);
    a.SetWord2(3);
    a.SetRenderFlags(RF_ADDITIVE | 32);
    // Inside every slider's range.
    for (int i = 0; i < NUM_OPF; ++i)
        a.SetOPF(i, 0.0625f * i + 0.125f);

    // The slider values are sixteenths from 0.125 to 0.875, which a float holds exactly, so they
    // can be compared with == after the trip.
    CObjProperties b;
    RoundTrip(a, b);
    EXPECT_EQ(b.GetChunkID(), 0x45010002u);
    EXPECT_STREQ(b.GetName().c_str(), "Lathe7");
    EXPECT_STREQ(b.GetMaterialName().c_str(), "Wood");
    EXPECT_EQ(b.GetNumMeshSegments(), 67);
    EXPECT_EQ(b.GetWord1(), 7u);
    EXPECT_EQ(b.GetWord2(), 3u);
    EXPECT_EQ(b.GetRenderFlags(), RF_ADDITIVE | 32u);
    for (int i = 0; i < NUM_OPF; ++i)
        EXPECT_EQ(b.GetOPF(i), 0.0625f * i + 0.125f) << i;
}

// Records with more or fewer entries per group than this reader knows.
TEST(ObjProperties, TolerantReaderOfOtherCounts)
{
    CObjProperties p;
    // Values unlike the defaults show that entries absent from the record are left alone rather
    // than reset.
    p.SetOPF(10, 7.0f);
    p.SetOPF(12, 8.0f);
    RestoreCore(p, CoreBytes([](SArchive& ar) {
        // A record has three groups, strings, 32-bit numbers and floats, each led by a 16-bit
        // count. The third string is surplus and has to be skipped, or the next count would be
        // read from the wrong place. The number group stops after the segment count, so the render
        // flags stay at 0.
        ar << uint16_t(3) << SString("A") << SString("B") << SString("C");
        ar << uint16_t(1) << uint32_t(100);
        ar << uint16_t(10);
        for (int i = 0; i < 10; ++i)
            ar << 0.0625f * float(i);
    }));
    EXPECT_STREQ(p.GetName().c_str(), "A");
    EXPECT_STREQ(p.GetMaterialName().c_str(), "B");
    EXPECT_EQ(p.GetNumMeshSegments(), 100);
    EXPECT_EQ(p.GetRenderFlags(), 0u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(p.GetOPF(i), 0.0625f * float(i));
    EXPECT_EQ(p.GetOPF(10), 7.0f);
    EXPECT_EQ(p.GetOPF(12), 8.0f);

    // More entries than known: the extra ones are skipped.
    CObjProperties q;
    RestoreCore(q, CoreBytes([](SArchive& ar) {
        // Render flags are the fourth number, and the two nines after them are surplus. Of the
        // fifteen floats the last one kept is index 12, -0.125 · 12 = -1.5.
        ar << uint16_t(2) << SString("N") << SString("");
        ar << uint16_t(6) << uint32_t(8) << uint32_t(1) << uint32_t(2) << uint32_t(RF_CUTOUT)
           << uint32_t(9) << uint32_t(9);
        ar << uint16_t(15);
        for (int i = 0; i < 15; ++i)
            ar << -0.125f * float(i);
    }));
    EXPECT_EQ(q.GetNumMeshSegments(), 8);
    EXPECT_EQ(q.GetRenderFlags(), RF_CUTOUT);
    EXPECT_EQ(q.GetOPF(12), -1.5f);
}

TEST(ObjProperties, BadValuesAreBounded)
{
    struct {
        uint32_t segments;
        long expected;
    } const cases[] = {{0, 4}, {3, 4}, {257, 256}, {0xffffffffu, 256}};
    for (auto const& c : cases) {
        CObjProperties p;
        TraceRecorder trace;
        // An empty string group must not disturb the groups after it. Segment counts are clamped
        // to 4..256, while a float that is not finite is replaced by its slider's default.
        RestoreCore(p, CoreBytes([&](SArchive& ar) {
            ar << uint16_t(0) << uint16_t(1) << c.segments << uint16_t(2)
               << std::numeric_limits<float>::quiet_NaN() << std::numeric_limits<float>::infinity();
        }));
        EXPECT_EQ(p.GetNumMeshSegments(), c.expected) << c.segments;
        EXPECT_EQ(p.GetOPF(0), gOPFRange[0].def);
        EXPECT_EQ(p.GetOPF(1), gOPFRange[1].def);
    }
    // A record cut short anywhere keeps what was not reached.
    std::vector<unsigned char> const whole = CoreBytes([](SArchive& ar) {
        ar << uint16_t(2) << SString("Cut") << SString("M") << uint16_t(4) << uint32_t(40)
           << uint32_t(0) << uint32_t(0) << uint32_t(0) << uint16_t(13);
        for (int i = 0; i < 13; ++i)
            ar << float(0.5f);
    });
    // Tries each proper prefix, including cuts in the middle of a number. Only the range is
    // pinned: both the default 32 and the stored 40 would pass.
    for (size_t n = 0; n < whole.size(); ++n) {
        CObjProperties p;
        RestoreCore(p, std::vector<unsigned char>(whole.begin(), whole.begin() + n));
        EXPECT_GE(p.GetNumMeshSegments(), 4);
        EXPECT_LE(p.GetNumMeshSegments(), 256);
    }
}

// Materials load their default maps from a scratch working root.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        m_old = old;
        std::string base = ::testing::TempDir() + "material_XXXXXX";
        // mkdtemp writes the generated name over the X's in place, so it gets the string's own
        // buffer.
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        m_base = base;
        m_root = base.c_str();
        m_savedRoot = gp_working_root;
        // The global now points into this fixture object, so TearDown has to put the old pointer
        // back before the fixture is destroyed.
        gp_working_root = &m_root;
        unsigned char grey = 10;
        // The grey value rises by 10 before each write, so the files hold 20, 30 and so on.
        // wood.bmp gets 70 and stone.bmp 80, which lets a test tell images apart by their first
        // pixel.
        for (char const* name : {"maps_default.BMP", "baselights_default.BMP", "highlights_default.BMP",
                                 "maps_white.BMP", "maps_defaultmorva.BMP", "wood.bmp", "stone.bmp"})
            WriteImage(m_base + "/" + name, grey += 10);
        ASSERT_TRUE(ChangeToWorkingRoot());
    }
    void TearDown() override
    {
        // The root comes first because the ASSERT below can end the function early. The process
        // then leaves the scratch directory before it is deleted, so later tests start in a
        // directory that exists.
        gp_working_root = m_savedRoot;
        ASSERT_EQ(chdir(m_old.c_str()), 0);
        std::system(("rm -rf '" + m_base + "'").c_str());
    }
    static void WriteImage(std::string const& path, unsigned char value)
    {
        // Two pixels of three bytes take six bytes, and BMP rows are padded to a multiple of four,
        // hence eight.
        unsigned char pixels[8] = {value, value, value, value, value, value, 0, 0};
        ASSERT_TRUE(WriteBMP(path.c_str(), pixels, 2, 1, 8));
    }
    static SString MapName(CMaterial const& m, long slot) { return g_imageset.GetName(m.GetMap(slot)); }

    std::string m_old, m_base;
    SString m_root;
    SString* m_savedRoot = nullptr;
};

TEST_F(MaterialTest, DefaultsShareTheStoresSlots)
{
    CMaterial a, b;
    // The names are expected in lower case although the files were written with the ending .BMP.
    char const* const expected[] = {"maps_default.bmp",      "baselights_default.bmp",
                                    "highlights_default.bmp", "maps_white.bmp",
                                    "maps_defaultmorva.bmp", "maps_defaultmorva.bmp",
                                    "maps_white.bmp"};
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i) {
        EXPECT_STREQ(MapName(a, i).c_str(), expected[i]) << i;
        EXPECT_EQ(a.GetMap(i), b.GetMap(i));
    }
    EXPECT_EQ(a.GetMap(MM_MORVA), a.GetMap(MM_BUMP));
    // Two materials have fourteen slots between them but name five different files. The count also
    // relies on the store holding no images left over from earlier tests.
    EXPECT_EQ(g_imageset.GetCount(), 5);
    EXPECT_EQ(a.GetColour(0), CVec4(1, 1, 1, 1));
    EXPECT_EQ(a.GetColour(1), CVec4(0.7f, 0.7f, 0.7f, 1));
    TraceRecorder trace;
    a.SetColour(2, CVec4(0, 0, 0, 0));
    EXPECT_EQ(a.GetColour(2), CVec4(1, 1, 1, 1));
    EXPECT_EQ(trace.Asserts(), 2);
}

TEST_F(MaterialTest, ChunkRoundTripAndMissingImages)
{
    CMaterial a;
    a.SetMap(MM_DETAIL, g_imageset.CndLoad("wood.bmp", "x"));
    // The directory and the letter case differ from the plain name, yet the slot must end up named
    // stone.bmp.
    a.SetMap(MM_BASECOLOUR, g_imageset.CndLoad((m_base + "/Stone.BMP").c_str(), "x"));
    a.SetColour(0, CVec4(0.1f, 0.2f, 0.3f, 0.4f));
    a.SetColour(1, CVec4(0.5f, 0.6f, 0.7f, 0.8f));

    CMaterial b;
    RoundTrip(a, b);
    // Slot numbers can be compared directly because a is still alive: restoring b finds the same
    // files already in the store.
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i)
        EXPECT_EQ(b.GetMap(i), a.GetMap(i)) << i;
    EXPECT_STREQ(MapName(b, MM_BASECOLOUR).c_str(), "stone.bmp");
    EXPECT_EQ(b.GetColour(0), CVec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(b.GetColour(1), CVec4(0.5f, 0.6f, 0.7f, 0.8f));

    // An image that cannot be loaded gives the slot's default file.
    CMaterial c;
    RestoreCore(c, CoreBytes([](SArchive& ar) {
        // Each map entry is a slot index followed by a file name. The zero at the end says that no
        // colours follow.
        ar << uint16_t(7);
        for (uint32_t i = 0; i < 7; ++i)
            ar << i << SString(i == MM_HIGHLIGHT ? "gone.jpg" : "wood.bmp");
        ar << uint16_t(0);
    }));
    EXPECT_STREQ(MapName(c, MM_HIGHLIGHT).c_str(), "highlights_default.bmp");
    EXPECT_STREQ(MapName(c, MM_BUMP).c_str(), "wood.bmp");
}

TEST_F(MaterialTest, TolerantReaderBoundsColoursAndCounts)
{
    CMaterial m;
    long const before = m.GetMap(MM_HIGHLIGHTCOLOUR);
    TraceRecorder trace;
    RestoreCore(m, CoreBytes([](SArchive& ar) {
        ar << uint16_t(9);  // two more maps than there are slots
        for (uint32_t i = 0; i < 9; ++i)
            ar << i << SString(i < 3 ? "stone.bmp" : "wood.bmp");
        ar << uint16_t(4);
        ar << uint32_t(1) << 0.1f << 0.2f << 0.3f << 0.4f;
        ar << uint32_t(7) << 9.0f << 9.0f << 9.0f << 9.0f;  // no such colour
        // The valid entry after this one overwrites colour 0, so the final check does not show
        // what NaN leaves behind. It shows that the reader stayed in step past the bad index and
        // the bad value.
        ar << uint32_t(0) << std::numeric_limits<float>::quiet_NaN() << 1.0f << 1.0f << 1.0f;
        ar << uint32_t(0) << 0.9f << 0.8f << 0.7f << 0.6f;
    }));
    EXPECT_STREQ(MapName(m, MM_HIGHLIGHTCOLOUR).c_str(), "wood.bmp");
    EXPECT_NE(m.GetMap(MM_HIGHLIGHTCOLOUR), before);
    EXPECT_EQ(m.GetColour(1), CVec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetColour(0), CVec4(0.9f, 0.8f, 0.7f, 0.6f));
    EXPECT_GE(trace.Asserts(), 1);  // more colours than two

    // An older, shorter record: the maps it lacks keep their images.
    CMaterial old;
    long const bump = old.GetMap(MM_BUMP);
    RestoreCore(old, CoreBytes([](SArchive& ar) {
        // The record ends after its maps, without even a colour count, and the colours must then
        // keep their white default.
        ar << uint16_t(2) << uint32_t(0) << SString("stone.bmp") << uint32_t(1) << SString("wood.bmp");
    }));
    EXPECT_STREQ(MapName(old, MM_DETAIL).c_str(), "stone.bmp");
    EXPECT_EQ(old.GetMap(MM_BUMP), bump);
    EXPECT_EQ(old.GetColour(0), CVec4(1, 1, 1, 1));
}

TEST_F(MaterialTest, SetMaterialKeepsPaintedMapsUnlessAll)
{
    CMaterial source;
    long const wood = g_imageset.CndLoad("wood.bmp", "x");
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i)
        source.SetMap(i, wood);
    source.SetColour(1, CVec4(0, 0, 1, 1));

    CMaterial target;
    CMaterial const original = target;
    // Without the "all" argument four slots are taken over and the base colour, morva and
    // highlight colour maps stay. Colours are copied in this mode too.
    target.PrivateSetMaterial(source, false);
    for (long i : {MM_DETAIL, MM_BASELIGHT, MM_HIGHLIGHT, MM_BUMP})
        EXPECT_EQ(target.GetMap(i), wood) << i;
    for (long i : {MM_BASECOLOUR, MM_MORVA, MM_HIGHLIGHTCOLOUR})
        EXPECT_EQ(target.GetMap(i), original.GetMap(i)) << i;
    EXPECT_EQ(target.GetColour(1), CVec4(0, 0, 1, 1));

    target.PrivateSetMaterial(source, true);
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i)
        EXPECT_EQ(target.GetMap(i), wood) << i;
}

TEST_F(MaterialTest, ReloadMapsSkipsPaintedTextures)
{
    CMaterial m;
    long const wood = g_imageset.CndLoad("wood.bmp", "x");
    // The clone has a slot and pixels of its own, so the 1 written to it below stands for paint
    // that exists in no file. Reloading must bring 222 into wood's slot and leave this one alone.
    long const painted = g_imageset.Clone(wood);
    m.SetMap(MM_DETAIL, wood);
    m.SetMap(MM_BASECOLOUR, painted);
    g_imageset.GetTexture(painted)->GetPixels()[0] = 1;
    WriteImage(m_base + "/wood.bmp", 222);
    m.ReloadMaps();
    EXPECT_EQ(m.GetMap(MM_DETAIL), wood);
    EXPECT_EQ(g_imageset.GetTexture(wood)->GetPixels()[0], 222);
    EXPECT_EQ(g_imageset.GetTexture(painted)->GetPixels()[0], 1);
}

// A map whose file has become unreadable keeps the image it shows, and so
// does every other map of that slot.
TEST_F(MaterialTest, ReloadMapsKeepsAMapWhoseFileCannotBeReadNow)
{
    CMaterial m, other;
    long const stone = g_imageset.CndLoad("stone.bmp", "x");
    m.SetMap(MM_DETAIL, stone);
    // Both materials point at one store slot, so dropping the image on a failed reload would take
    // it from the other material as well.
    other.SetMap(MM_DETAIL, stone);
    unsigned char const shown = g_imageset.GetTexture(stone)->GetPixels()[0];
    std::FILE* file = std::fopen((m_base + "/stone.bmp").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("no longer an image", file);
    std::fclose(file);
    m.ReloadMaps();
    EXPECT_EQ(m.GetMap(MM_DETAIL), stone);
    ASSERT_NE(g_imageset.GetTexture(stone), nullptr) << "the image went from every map that showed it";
    EXPECT_EQ(g_imageset.GetTexture(stone)->GetPixels()[0], shown);
}

} // namespace

// -- a slot's image from a file dialog ----------------------------------------

class MaterialImageMap : public MaterialTest {};

TEST_F(MaterialImageMap, TheChosenFileFillsTheSlotAndIsRemembered)
{
    CMaterial m;
    long const other = m.GetMap(MM_BASELIGHT);
    // Answers are used up in order: one path for each of the two LoadImageMap calls, then "ok" for
    // the message box the second one raises.
    ScriptedAnswers answers({m_base + "/wood.bmp", m_base + "/gone.jpg", "ok"});
    m.LoadImageMap(MM_DETAIL);
    EXPECT_STREQ(MapName(m, MM_DETAIL).c_str(), "wood.bmp");
    EXPECT_EQ(g_filepaths.GetLastPath(CFilePaths::FP_DETAIL), m_base + "/wood.bmp");
    EXPECT_EQ(m.GetMap(MM_BASELIGHT), other);
    EXPECT_EQ(g_FileDialogExtMode, 1);

    // A file that cannot be read leaves the slot as it was, and the user is
    // told why.
    TraceRecorder trace;
    m.LoadImageMap(MM_DETAIL);
    EXPECT_STREQ(MapName(m, MM_DETAIL).c_str(), "wood.bmp");
    EXPECT_EQ(trace.Count("SMessageBox: \"The image \"" + m_base +
                          "/gone.jpg\" does not exist. The map was left as it was.\" answered \"ok\""),
              1);
    // The path is remembered even though the load failed, so it records the user's last choice,
    // not the last image loaded.
    EXPECT_EQ(g_filepaths.GetLastPath(CFilePaths::FP_DETAIL), m_base + "/gone.jpg");
}

TEST_F(MaterialImageMap, CancelOrABadSlotChangesNothing)
{
    CMaterial m;
    CMaterial const before = m;
    g_filepaths.SetLastPath(CFilePaths::FP_MORVA, "kept.bmp");
    // The second answer is a loadable file. If the bad slot did open a dialog, it would receive
    // that file instead of running out of answers.
    ScriptedAnswers answers({"cancel", m_base + "/wood.bmp"});
    m.LoadImageMap(MM_MORVA);
    // Recording starts after the cancelled call, so the single assert belongs to the bad slot
    // index.
    TraceRecorder trace;
    m.LoadImageMap(NUM_MATERIAL_MAPS);
    EXPECT_EQ(trace.Asserts(), 1);
    for (long i = 0; i < NUM_MATERIAL_MAPS; ++i)
        EXPECT_EQ(m.GetMap(i), before.GetMap(i)) << i;
    EXPECT_EQ(g_filepaths.GetLastPath(CFilePaths::FP_MORVA), "kept.bmp");
}
