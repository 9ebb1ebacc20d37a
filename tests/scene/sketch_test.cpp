/*
 * Checks that sketches keep their curves when they are copied, saved and loaded, and that a saved
 * sketch ends in a marker sub-chunk. Tests build sketches from generated strokes, save them to
 * bytes and read single words at known offsets from the end. Load then takes the bytes through the
 * item factory and RestoreChunk. A subclass that leaves the marker out supplies the second file
 * form, which must load just as well and gain the marker when saved again.
 */
#include "scene/EditSketch.h"

#include "app/Misc.h"
#include "foundation/SFile.h"
#include "support/ItemFolderTest.h"
#include "render/BitmapFile.h"
#include "scene/ItemFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A sketch as a file written before the marker existed.
class UnmarkedSketch : public CEditSketch {
public:
    // The qualified call goes straight to the multi-line base and skips the sketch's own override,
    // so the curves are written without the marker.
    void InternalSaveSubChunks(SFile* file) override { CEditMultiLineBase::InternalSaveSubChunks(file); }
};

// Twelve points climb in y from 0 to 2.75 while z cycles through 0, 0.1 and 0.2, so the line is
// not straight. The x value tells strokes apart.
CEditCurve Stroke(float x)
{
    CPolyLine line;
    for (int i = 0; i < 12; ++i)
        line.AddPoint(CVec3(x, 0.25f * float(i), 0.1f * float(i % 3)));
    return CEditCurve(line, CVec3(0, 0, 1));
}

// Copies the bytes because the offset may not be aligned for a 32-bit read. The caller must make
// sure that four bytes exist at the offset.
uint32_t Word(std::vector<unsigned char> const& bytes, size_t at)
{
    uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

class Sketch : public ItemFolderTest {
protected:
    void SetUp() override
    {
        // The factory has to know the sketch's ID before Load can create one from it.
        RegisterSketchItem();
        ItemFolderTest::SetUp();
    }

    std::unique_ptr<CEditSketch> Load(std::vector<unsigned char> const& bytes)
    {
        std::unique_ptr<CEditItem> loaded(CEditItemFactory::CreateItemFromID(CEditSketch::kChunkID));
        EXPECT_NE(loaded, nullptr);
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        // An EXPECT does not stop the function, so the pointer is tested again before it is used.
        EXPECT_TRUE(loaded && loaded->RestoreChunk(&file));
        return std::unique_ptr<CEditSketch>(dynamic_cast<CEditSketch*>(loaded.release()));
    }

    CMisc misc;  // the smooth-lines option the strokes go through
};

}  // namespace

TEST_F(Sketch, NamesCountUpAndCopiesKeepTheCurves)
{
    CEditSketch a;
    CEditSketch b;
    SString expected;
    // The counter is shared by all sketches, so the number depends on what ran earlier. The test
    // reads it after the six letters of "Sketch" and expects one more: Sketch4 is followed by
    // Sketch5.
    expected.Format("Sketch%ld", std::atol(a.GetName().c_str() + 6) + 1);
    EXPECT_EQ(b.GetName(), expected);
    EXPECT_EQ(a.GetClassID(), SString("EDITSKETCH"));
    EXPECT_EQ(a.GetTypeName(), SString("Sketch"));

    CEditCurve s = Stroke(1.0f);
    a.AddNewCurve(s);
    std::unique_ptr<CEditItem> copy(a.Copy());
    auto* sketch = dynamic_cast<CEditSketch*>(copy.get());
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->GetNumCurves(), 1);
    EXPECT_EQ(sketch->GetCurve(0)->GetPolyLine().GetPoints().Vector(),
              a.GetCurve(0)->GetPolyLine().GetPoints().Vector());
    EXPECT_EQ(sketch->GetTriMesh(), nullptr);
}

TEST_F(Sketch, SurvivesARoundTripWithAndWithoutItsMarker)
{
    CEditSketch marked;
    UnmarkedSketch unmarked;
    // The cast gives both list entries the same pointer type, which the braced list needs.
    for (CEditSketch* sketch : {&marked, static_cast<CEditSketch*>(&unmarked)}) {
        CEditCurve s1 = Stroke(0.0f);
        CEditCurve s2 = Stroke(2.0f);
        sketch->AddNewCurve(s1);
        sketch->AddNewCurve(s2);
    }
    auto const withMarker = Save(marked);
    auto const without = Save(unmarked);
    // The marker is the last sub-chunk: a bare header and the word 1.
    ASSERT_EQ(withMarker.size(), without.size() + 20);
    // Start of the marker: four header words of 16 bytes, then one data word of 4.
    size_t const at = withMarker.size() - 20;
    EXPECT_EQ(Word(withMarker, at), uint32_t(CSketchChunker::kChunkID));
    EXPECT_EQ(Word(withMarker, at + 4), 1u);
    // The size word counts the whole chunk, header included: 16 + 4 = 20.
    EXPECT_EQ(Word(withMarker, at + 8), 20u);
    EXPECT_EQ(Word(withMarker, at + 16), 1u);

    for (auto const* bytes : {&withMarker, &without}) {
        std::unique_ptr<CEditSketch> loaded = Load(*bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetName(), bytes == &withMarker ? marked.GetName() : unmarked.GetName());
        ASSERT_EQ(loaded->GetNumCurves(), 2);
        for (long i = 0; i < 2; ++i)
            EXPECT_EQ(loaded->GetCurve(i)->GetPolyLine().GetPoints().Vector(),
                      marked.GetCurve(i)->GetPolyLine().GetPoints().Vector());
        // Saved again, a loaded sketch carries its marker.
        EXPECT_EQ(Save(*loaded).size(), bytes == &withMarker ? withMarker.size() : without.size() + 20);
    }
}

TEST_F(Sketch, EmptySketchSavesTheMarker)
{
    CEditSketch sketch;
    auto const bytes = Save(sketch);
    // Checked first because the offsets below are subtracted from an unsigned size and would wrap
    // on a short buffer.
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(Word(bytes, bytes.size() - 20), uint32_t(CSketchChunker::kChunkID));
    EXPECT_EQ(Word(bytes, bytes.size() - 4), 1u);
    std::unique_ptr<CEditSketch> loaded = Load(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetNumCurves(), 0);
}
