#include "foundation/SFile.h"
#include "render/GLDevice.h"
#include "solid/EditSolid.h"
#include "scene/Scene.h"
#include "solid/SolidChunk.h"
#include "solid/SolidItems.h"
#include "support/ItemFolderTest.h"
#include "support/ScriptedAnswers.h"
#include "support/TraceRecorder.h"
#include "SolidTestItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<CEditSolid> Voxelise(CEditItem* item, float cell)
{
    auto s = std::make_unique<CEditSolid>();
    s->SetCellSize(cell);
    s->SolidFromItems({item});
    return s;
}

std::vector<bool> Cells(const CSolid& g)
{
    std::vector<bool> v(size_t(g.TotalBytes()) * 8);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = g.Bits()[i >> 3] >> (i & 7) & 1;
    return v;
}

// Whether a scene point lies in the item's solid.
bool Holds(const CEditSolid& s, const CVec3& p)
{
    return s.GetSolid().Inside(p / s.GetCellSize() - s.GetOffset());
}

CVec3 CellCorner(const CEditSolid& s, long x, long y, long z)
{
    return (CVec3(float(x), float(y), float(z)) + s.GetOffset()) * s.GetCellSize();
}

// A ball at the origin and a box through its side, in scene units.
struct Shapes {
    std::unique_ptr<SoupItem> ball{MakeIcosphere(3, 1.0f)};
    std::unique_ptr<SoupItem> box{MakeBox(CVec3(0.3f, -0.5f, -0.4f), CVec3(1.6f, 0.6f, 0.5f))};
};

} // namespace

// ---------------------------------------------------------------------------
// Booleans

TEST(SolidItemBoolean, SubtractAndIntersectAreCellWiseAcrossCellSizes)
{
    Shapes shapes;
    for (float otherCell : {0.1f, 0.2f, 0.05f}) {
        auto b = Voxelise(shapes.box.get(), otherCell);
        for (bool intersect : {false, true}) {
            auto a = Voxelise(shapes.ball.get(), 0.1f);
            auto const before = std::make_unique<CEditSolid>();
            before->MakeEqual(a.get());
            a->BooleanOp(b.get(), intersect);
            const CSolid& g = a->GetSolid();
            long mismatched = 0;
            for (long z = 0; z < g.Depth(); ++z)
                for (long y = 0; y < g.Height(); ++y)
                    for (long x = 0; x < g.Width(); ++x) {
                        // The other solid is asked at this cell's lower corner.
                        CVec3 const corner = CellCorner(*a, x, y, z);
                        bool const inA = before->GetSolid().Inside(x, y, z);
                        bool const inB = Holds(*b, corner);
                        bool const want = intersect ? inA && inB : inA && !inB;
                        // Corners within a cell of B's faces may round either way.
                        bool const nearFace = Holds(*b, corner + CVec3(otherCell, otherCell, otherCell)) != inB ||
                                              Holds(*b, corner - CVec3(otherCell, otherCell, otherCell)) != inB;
                        if (g.Inside(x, y, z) != want && !nearFace)
                            ++mismatched;
                    }
            EXPECT_EQ(mismatched, 0) << "cell " << otherCell << (intersect ? " and" : " minus");
            // The difference keeps the ball's far side; the intersection the near one.
            EXPECT_EQ(Holds(*a, CVec3(-0.6f, 0, 0)), !intersect);
            EXPECT_EQ(Holds(*a, CVec3(0.6f, 0, 0)), intersect);
            for (long z = 0; z < g.Depth(); ++z)
                for (long y = 0; y < g.Height(); ++y)
                    for (long x = 0; x < g.Width(); ++x)
                        ASSERT_EQ(g.GetVox(x, y, z) != nullptr, g.IsBoundaryCell(x, y, z));
        }
    }
}

TEST(SolidItemBoolean, WithItselfAndWithNothing)
{
    Shapes shapes;
    auto a = Voxelise(shapes.ball.get(), 0.1f);
    std::vector<bool> const original = Cells(a->GetSolid());
    std::unique_ptr<CEditItem> copy(a->Copy());
    auto* same = static_cast<CEditSolid*>(copy.get());

    a->BooleanOp(same, true);
    EXPECT_EQ(Cells(a->GetSolid()), original);
    CEditSolid empty;
    a->BooleanOp(&empty, false);
    EXPECT_EQ(Cells(a->GetSolid()), original);
    a->BooleanOp(same, false);
    EXPECT_EQ(a->GetSolid().Voxels().Size(), 0u);
    for (bool b : Cells(a->GetSolid()))
        ASSERT_FALSE(b);

    auto c = Voxelise(shapes.ball.get(), 0.1f);
    c->BooleanOp(&empty, true);
    EXPECT_TRUE(c->GetSolid().Voxels().Empty());
    EXPECT_EQ(c->GetPointCloud().GetCount(), 0);
}

// ---------------------------------------------------------------------------
// The item

TEST(SolidItem, CopiesKeepPlaceAndPoints)
{
    Shapes shapes;
    auto a = Voxelise(shapes.ball.get(), 0.1f);
    std::unique_ptr<CEditItem> copy(a->Copy());
    auto* c = static_cast<CEditSolid*>(copy.get());
    EXPECT_EQ(c->GetOffset(), a->GetOffset());
    EXPECT_EQ(c->GetCellSize(), a->GetCellSize());
    EXPECT_EQ(Cells(c->GetSolid()), Cells(a->GetSolid()));
    EXPECT_TRUE(c->GetSolid().Voxels() == a->GetSolid().Voxels());
    EXPECT_EQ(c->GetPointCloud().GetCount(), a->GetPointCloud().GetCount());
    EXPECT_EQ(c->GetBounds().min, a->GetBounds().min);
    EXPECT_EQ(c->GetBounds().max, a->GetBounds().max);
    // The bounds hold the ball.
    EXPECT_NEAR(a->GetBounds().max.x, 1.0f, 0.15f);
    EXPECT_NEAR(a->GetBounds().min.y, -1.0f, 0.15f);
}

TEST(SolidItem, PointCloudHoldsTheVoxelsInIdOrder)
{
    CEditSolid s;
    s.SetCellSize(0.5f);
    s.SetOffset(CVec3(1, 2, 3));
    CSolid& g = s.GetSolid();
    g.Init(8, 8, 8);
    g.Set(2, 2, 2);
    g.Set(1, 1, 1);
    g.AddVox(2, 2, 2, CVec3(2.5f, 2, 2), CVec3(1, 0, 0));
    g.AddVox(1, 1, 1, CVec3(1, 1, 1), CVec3(0, 1, 0));
    g.GetVox(2, 2, 2)->colour = CVec3(1.2f, 0.5f, -0.1f);

    // Without the rebuild flag nothing happens.
    s.SetRebuild(false);
    s.Rebuild();
    EXPECT_EQ(s.GetPointCloud().GetCount(), 0);
    s.SetRebuild(true);
    s.Rebuild();
    ASSERT_EQ(s.GetPointCloud().GetCount(), 2);
    auto const* v = reinterpret_cast<const NORMALVERTEX*>(s.GetPointCloud().GetBuffer()->GetBytes());
    EXPECT_EQ(CVec3(v[0].x, v[0].y, v[0].z), CVec3(1, 1.5f, 2));
    EXPECT_EQ(CVec3(v[1].x, v[1].y, v[1].z), CVec3(1.75f, 2, 2.5f));
    EXPECT_EQ(CVec3(v[1].nx, v[1].ny, v[1].nz), CVec3(1, 0, 0));
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].colour, 0xFFFF7F00u);
    EXPECT_EQ(s.GetBounds().min, CVec3(1, 1.5f, 2));
    EXPECT_EQ(s.GetBounds().max, CVec3(1.75f, 2, 2.5f));

    // No voxels: no points, empty bounds.
    g.Voxels().Clear();
    s.SetRebuild(true);
    s.Rebuild();
    EXPECT_EQ(s.GetPointCloud().GetCount(), 0);
    EXPECT_TRUE(s.GetBounds().IsEmpty());
}

// ---------------------------------------------------------------------------
// Saving

class SolidItemFile : public ItemFolderTest {
protected:
    // Loads bytes into a fresh solid item; the chunk layer's verdict.
    bool Load(const std::vector<unsigned char>& bytes, CEditSolid& into)
    {
        SFile file;
        EXPECT_TRUE(file.OpenMemory(bytes.data(), bytes.size()));
        return into.RestoreChunk(&file);
    }
    // Where the voxel sub-chunk's core starts: after its 16-byte header.
    static size_t SolidCore(const std::vector<unsigned char>& bytes)
    {
        size_t core = 0;
        for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
            uint32_t id;
            std::memcpy(&id, &bytes[i], 4);
            if (id == CSolidChunk::kChunkID)
                core = i + 16;
        }
        return core;
    }
};

TEST_F(SolidItemFile, SaveAndOpenKeepGridVoxelsAndPlace)
{
    Shapes shapes;
    auto a = Voxelise(shapes.ball.get(), 0.1f);
    a->GetSolid().Voxels().Find(a->GetSolid().Voxels().Sorted()[3]->first)->colour = CVec3(0.25f, 0.5f, 0.75f);
    std::vector<unsigned char> const bytes = Save(*a);
    CEditSolid b;
    ASSERT_TRUE(Load(bytes, b));
    EXPECT_EQ(b.GetOffset(), a->GetOffset());
    EXPECT_EQ(b.GetCellSize(), a->GetCellSize());
    EXPECT_EQ(b.GetSolid().Width(), a->GetSolid().Width());
    EXPECT_EQ(Cells(b.GetSolid()), Cells(a->GetSolid()));
    EXPECT_TRUE(b.GetSolid().Voxels() == a->GetSolid().Voxels());
    EXPECT_EQ(b.GetPointCloud().GetCount(), a->GetPointCloud().GetCount());

    // An empty solid saves and opens as empty.
    CEditSolid empty, back;
    ASSERT_TRUE(Load(Save(empty), back));
    EXPECT_EQ(back.GetSolid().Bits(), nullptr);
}

// An item written before solids kept their voxels: the base's sub-chunks only.
class OldSolid : public CEditSolid {
public:
    void InternalSaveSubChunks(SFile* file) override { CEditItem::InternalSaveSubChunks(file); }
};

TEST_F(SolidItemFile, OlderDocumentsOpenEmpty)
{
    Shapes shapes;
    OldSolid old;
    old.SetCellSize(0.1f);
    old.SolidFromItems({shapes.ball.get()});
    CEditSolid b;
    ASSERT_TRUE(Load(Save(old), b));
    EXPECT_EQ(b.GetSolid().Bits(), nullptr);
}

TEST_F(SolidItemFile, DamagedVoxelChunksFailCleanly)
{
    CEditSolid a;
    a.SetCellSize(0.5f);
    CSolid& g = a.GetSolid();
    g.Init(16, 4, 4);
    for (long x = 2; x < 9; ++x)
        g.Set(x, 1, 1);
    g.AddVox(2, 1, 1, CVec3(2, 1, 1), CVec3(-1, 0, 0));
    std::vector<unsigned char> const bytes = Save(a);
    size_t const core = SolidCore(bytes);
    ASSERT_GT(core, 0u);
    // Fields: w h d, offset, cell, run count, runs (clear, set, clear),
    // voxel count, id, nine floats.
    auto put = [&](std::vector<unsigned char>& b, size_t field, uint32_t value) {
        std::memcpy(&b[core + 4 * field], &value, 4);
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct Case {
        const char* what;
        size_t field;
        uint32_t value;
        bool refused; // broken structure, not a repaired value
        bool gridKept;
        size_t voxelsKept;
    } const cases[] = {
        {"width not a multiple of 8", 0, 13, false, false, 0},
        {"negative height", 1, 0xFFFFFFFF, false, false, 0},
        {"grid past the cell cap", 2, 0x7FFFFFFF, false, false, 0},
        {"run count past the chunk", 7, 0x10000000, true, false, 0},
        {"runs too long", 8, 1000, false, false, 0},
        {"runs too short", 10, 1, false, false, 0},
        {"voxel count past the chunk", 11, 0x40000000, true, true, 0},
        {"voxel id past the grid", 12, 4096, false, true, 0},
        {"voxel on a clear cell", 12, 0, false, true, 0},
        {"voxel position not a number", 13, nanBits, false, true, 0},
        {"cell size not a number", 6, nanBits, false, true, 1},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = bytes;
        put(b, c.field, c.value);
        CEditSolid into;
        EXPECT_EQ(Load(b, into), !c.refused) << c.what;
        EXPECT_EQ(into.GetSolid().Bits() != nullptr, c.gridKept) << c.what;
        EXPECT_EQ(into.GetSolid().Voxels().Size(), c.voxelsKept) << c.what;
        EXPECT_TRUE(std::isfinite(into.GetCellSize()) && into.GetCellSize() > 0) << c.what;
    }
    // Cut short anywhere: never a crash.
    for (size_t n = 0; n < bytes.size(); n += 3) {
        std::vector<unsigned char> b(bytes.begin(), bytes.begin() + long(n));
        CEditSolid into;
        Load(b, into);
    }
}

// The voxeliser counts a grid as it is stored, its width rounded up to whole
// bytes, so what it makes near the cell limit saves and opens again equal.
TEST_F(SolidItemFile, GridsNearTheCellLimitOpenAgainEqual)
{
    struct Case {
        const char* what;
        CVec3 span;     // of the items, at cells of size 1
        float cellSize; // once voxelised
    } const cases[] = {
        // 336 x 344 x 345 cells: 39,876,480.
        {"just below the limit", CVec3(324.5f, 332.5f, 333.5f), 1.0f},
        // 337 x 344 x 345 is 39,993,960, but stored 344 wide it is 40,825,920.
        {"below it only before rounding", CVec3(325.5f, 332.5f, 333.5f), 2.0f},
    };
    for (const Case& c : cases) {
        ScriptedAnswers answers({"ok"});
        // A small triangle at each end of the span: the grid is large, its
        // voxels few.
        CVec3 const e = c.span;
        SoupItem soup;
        soup.positions = {CVec3(0, 0, 0), CVec3(0.5f, 0, 0), CVec3(0, 0.5f, 0),
                          e,              e - CVec3(0.5f, 0, 0), e - CVec3(0, 0.5f, 0)};
        soup.triangles = {0, 1, 2, 3, 4, 5};
        auto a = Voxelise(&soup, 1.0f);
        const CSolid& g = a->GetSolid();
        ASSERT_NE(g.Bits(), nullptr) << c.what;
        EXPECT_EQ(a->GetCellSize(), c.cellSize) << c.what;
        EXPECT_LE(double(g.Width()) * g.Height() * g.Depth(), kSolidCellLimit) << c.what;

        CEditSolid b;
        ASSERT_TRUE(Load(Save(*a), b)) << c.what;
        const CSolid& h = b.GetSolid();
        ASSERT_NE(h.Bits(), nullptr) << c.what;
        EXPECT_EQ(CVec3(float(h.Width()), float(h.Height()), float(h.Depth())),
                  CVec3(float(g.Width()), float(g.Height()), float(g.Depth())))
            << c.what;
        ASSERT_EQ(h.TotalBytes(), g.TotalBytes()) << c.what;
        EXPECT_EQ(std::memcmp(h.Bits(), g.Bits(), size_t(g.TotalBytes())), 0) << c.what;
        EXPECT_TRUE(h.Voxels() == g.Voxels()) << c.what;
        EXPECT_EQ(b.GetOffset(), a->GetOffset()) << c.what;
        EXPECT_EQ(b.GetCellSize(), a->GetCellSize()) << c.what;
    }
}

// A few bytes can ask for a flat grid within the cell limit, 8000 x 5000 x 1,
// whose plane tables would take gigabytes to mesh: the reader refuses it,
// and the mesher refuses such a plane however the solid came to be.
TEST_F(SolidItemFile, FlatGridsAreRefused)
{
    CEditSolid a;
    CSolid& g = a.GetSolid();
    g.Init(16, 4, 4);
    g.Set(3, 1, 1);
    std::vector<unsigned char> bytes = Save(a);
    size_t const core = SolidCore(bytes);
    ASSERT_GT(core, 0u);
    // Fields: w h d, offset, cell, run count, then the runs clear, set, clear.
    uint32_t const fields[][2] = {{0, 8000}, {1, 5000}, {2, 1}, {7, 3}, {8, 8000 * 5000 - 2}, {9, 1}, {10, 1}};
    for (auto const& f : fields)
        std::memcpy(&bytes[core + 4 * f[0]], &f[1], 4);
    TraceRecorder trace;
    CEditSolid into;
    EXPECT_TRUE(Load(bytes, into));
    EXPECT_EQ(into.GetSolid().Bits(), nullptr);
    EXPECT_EQ(trace.Count("stored grid (8000 x 5000 x 1) is not usable"), 1);

    CEditSolid flat;
    flat.GetSolid().Init(8000, 5000, 1);
    ASSERT_NE(flat.GetSolid().Bits(), nullptr);
    flat.GetSolid().Set(3, 3, 0);
    EXPECT_EQ(flat.NumExportVerts(), 0);
    EXPECT_EQ(trace.Count("plane of 8000 x 5000 cells is too large to mesh"), 1);
    // The largest plane a grid within the limit may have still meshes.
    CEditSolid wide;
    wide.GetSolid().Init(3333328, 1, 12);
    ASSERT_NE(wide.GetSolid().Bits(), nullptr);
    wide.GetSolid().Set(5, 0, 5);
    wide.NumExportVerts();
    EXPECT_EQ(trace.Count("too large to mesh"), 1);
}

TEST_F(SolidItemFile, DocumentWithASolidOpensAgain)
{
    RegisterSolidItems();
    Shapes shapes;
    CScene scene;
    auto a = Voxelise(shapes.ball.get(), 0.25f);
    a->GetGroup().SetItemID(1);
    scene.AddItem(a.get());
    std::string const path = (m_dir / "solid.mrv").string();
    ASSERT_TRUE(scene.SaveChunkerFile(path.c_str()));

    CScene opened;
    SFile file;
    ASSERT_TRUE(file.Open(path.c_str(), SFile::modeRead));
    ASSERT_TRUE(opened.LoadDocument(&file, CScene::ELoad::Open));
    auto* back = dynamic_cast<CEditSolid*>(opened.LookUpEditItem(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Cells(back->GetSolid()), Cells(a->GetSolid()));
    EXPECT_TRUE(back->GetSolid().Voxels() == a->GetSolid().Voxels());
    EXPECT_EQ(back->GetPointCloud().GetCount(), a->GetPointCloud().GetCount());
}
