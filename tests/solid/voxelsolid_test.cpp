/*
 * Exercises the voxel solid: a bit grid of cells, a map of surface voxels keyed by cell id, and
 * the primitives that add to, subtract from or intersect a solid. The grid and map tests run the
 * class beside a plain model, a vector of bools or a std::map, and compare the two after seeded
 * random operations. The primitive tests work out which cells a shape should hold from its
 * geometry at each cell's lower corner, then compare cells and voxels. The rule checked again and
 * again is that voxels sit on exactly the ids BoundaryCellIds returns. Special floats, refused
 * sizes and shapes outside the grid are tried as well.
 */
#include "solid/Solid.h"
#include "solid/SolidPrim.h"
#include "SolidShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The cells of a solid as a plain array, indexed like cell ids.
std::vector<bool> CellsOf(const CSolid& s)
{
    // The size comes from Width() after Init has rounded it up, so the padding columns are part of
    // the array and get compared too. An array sized from the requested width would be too short
    // for the ids.
    std::vector<bool> cells(static_cast<size_t>(s.Width()) * s.Height() * s.Depth());
    // Cells are read through Inside and LID rather than from the raw bytes, so a comparison
    // doesn't depend on how bits are ordered within a byte.
    for (long z = 0; z < s.Depth(); ++z)
        for (long y = 0; y < s.Height(); ++y)
            for (long x = 0; x < s.Width(); ++x)
                cells[s.LID(x, y, z)] = s.Inside(x, y, z);
    return cells;
}

// The point at which a primitive is tested for cell (x, y, z): the cell's lower corner, not its
// middle.
CVec3 Corner(long x, long y, long z) { return CVec3(float(x), float(y), float(z)); }

} // namespace

// ---------------------------------------------------------------------------
// The grid

TEST(VoxelSolidGrid, InitRoundsTheWidthAndZeroesTheBits)
{
    // A solid that was never initialised has no width and no bit storage.
    CSolid s;
    EXPECT_EQ(s.Width(), 0);
    EXPECT_EQ(s.Bits(), nullptr);
    // 13 cells round up to 16, a whole number of bytes. That gives 16 / 8 = 2 bytes a row, 2 * 4 =
    // 8 a layer and 8 * 2 = 16 in all.
    s.Init(13, 4, 2);
    EXPECT_EQ(s.Width(), 16);
    EXPECT_EQ(s.Height(), 4);
    EXPECT_EQ(s.Depth(), 2);
    EXPECT_EQ(s.RowBytes(), 2);
    EXPECT_EQ(s.LayerBytes(), 8);
    EXPECT_EQ(s.TotalBytes(), 16);
    ASSERT_NE(s.Bits(), nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.Bits()[i], 0);
}

TEST(VoxelSolidGrid, RefusedInitLeavesAnEmptySolidThatEveryOperationSurvives)
{
    // Sizes Init must refuse: zero, negative, and products too large for the ids. The last one is
    // 2^33 cells, more than the 32-bit ids of the voxel map can number. The shifts by 40 need a
    // 64-bit long.
    struct Case {
        long w, h, d;
    } const cases[] = {{0, 4, 4}, {4, -1, 4}, {4, 4, 0}, {1L << 40, 1, 1}, {1L << 20, 1L << 20, 1L << 20},
                       {65536, 65536, 2}};
    for (const Case& c : cases) {
        CSolid s;
        // The solid first gets real contents, so the refused Init has to drop an existing grid and
        // its voxels, not merely fail to create new ones.
        s.Init(8, 8, 8);
        s.Set(1, 1, 1);
        s.AddVox(1, 1, 1, CVec3(), CVec3(0, 0, 1));
        s.Init(c.w, c.h, c.d);
        SCOPED_TRACE(c.w);
        EXPECT_EQ(s.Bits(), nullptr);
        // The OR of the six figures is zero only if each of them is zero.
        EXPECT_EQ(s.Width() | s.Height() | s.Depth() | s.RowBytes() | s.LayerBytes() | s.TotalBytes(), 0);
        EXPECT_TRUE(s.Voxels().Empty());
        // From here on the solid has no storage, so each call must notice that before it touches a
        // bit. The unpacked coordinates aren't checked; the call only has to return although a row
        // has no cells to divide by.
        s.Set(0, 0, 0);
        s.Set(CVec3(0, 0, 0));
        EXPECT_FALSE(s.Inside(0, 0, 0));
        EXPECT_EQ(s.Environ(0, 0, 0), 0);
        s.AddVox(0, 0, 0, CVec3(), CVec3());
        EXPECT_TRUE(s.Voxels().Empty());
        long x = 1, y = 1, z = 1;
        s.UnpackLID(5, x, y, z);
        DoBall(s, CVec3(1, 1, 1), 2, kSolidAdd);
        CSolid other;
        other.Init(8, 8, 8);
        other.Set(1, 1, 1);
        // The empty solid is used first as the target and then as the tool. As a tool it contains
        // no point, so intersecting with it clears cell (1, 1, 1) of the other solid.
        Do(s, CPrimSolid(&other, CVec3(), 1.0f), kSolidAnd);
        Do(other, CPrimSolid(&s, CVec3(), 1.0f), kSolidAnd);
        EXPECT_FALSE(other.Inside(1, 1, 1));
    }
}

TEST(VoxelSolidGrid, SetClearInsideMatchAPlainArray)
{
    CSolid s;
    s.Init(13, 5, 3);
    // Sized with the rounded width, 16 rather than 13, to match the ids LID returns.
    std::vector<bool> want(16 * 5 * 3);
    std::mt19937 rng(7);
    // Coordinates start at -2 and go past the grid on each axis: x reaches 17, y reaches 6 and z
    // reaches 4 in a grid of 16 x 5 x 3. Both sides of each face are therefore hit. Operations 4
    // and 5 share the default branch, so a third of the steps are queries.
    std::uniform_int_distribution<int> coord(-2, 17), op(0, 5);
    for (int i = 0; i < 5000; ++i) {
        long x = coord(rng), y = coord(rng) % 7, z = coord(rng) % 5;
        bool const in = s.InGrid(x, y, z);
        // An id is computed only for a cell in the grid. The 0 used otherwise is a placeholder
        // that is never looked up, because each use tests in first.
        size_t const id = in ? s.LID(x, y, z) : 0;
        switch (op(rng)) {
        case 0:
            s.Set(x, y, z);
            if (in)
                want[id] = true;
            break;
        case 1:
            s.Clear(x, y, z);
            if (in)
                want[id] = false;
            break;
        case 2: {
            // Fractions, including -0.5, truncate toward zero.
            CVec3 const p(x + 0.5f, y - 0.25f, z + 0.75f);
            s.Set(p);
            // The model's cell is worked out again from the float point, since it can differ from
            // (x, y, z). With x = -1 the point has x = -0.5, which truncates to 0, so an integer
            // cell outside the grid becomes one inside it.
            long cx = static_cast<long>(p.x), cy = static_cast<long>(p.y), cz = static_cast<long>(p.z);
            if (s.InGrid(cx, cy, cz))
                want[s.LID(cx, cy, cz)] = true;
            break;
        }
        case 3: {
            // Here x = 1 gives 0.5 and x = 0 gives -0.5, and both land in column 0. Truncation
            // makes column 0 wider than the others, and Clear has to agree with Set about that.
            CVec3 const p(x - 0.5f, y + 0.5f, z);
            s.Clear(p);
            long cx = static_cast<long>(p.x), cy = static_cast<long>(p.y), cz = static_cast<long>(p.z);
            if (s.InGrid(cx, cy, cz))
                want[s.LID(cx, cy, cz)] = false;
            break;
        }
        default:
            EXPECT_EQ(s.Inside(x, y, z), in && want[id]);
        }
    }
    EXPECT_EQ(CellsOf(s), want);

    // Points that are not cells: never set, never inside.
    std::vector<bool> const before = CellsOf(s);
    // The last point rounds to 2^32 as a float, whose low 32 bits are zero, so a conversion that
    // wrapped to 32 bits would wrongly hit column 0. Likewise -3e9 lies below the 32-bit range.
    for (CVec3 p : {CVec3(kNaN, 0, 0), CVec3(0, kInf, 0), CVec3(0, 0, -kInf), CVec3(1e30f, 0, 0),
                    CVec3(-3e9f, 1, 1), CVec3(4294967296.0f + 3, 0, 0)}) {
        s.Set(p);
        EXPECT_FALSE(s.Inside(p));
    }
    EXPECT_EQ(CellsOf(s), before);
    // -0.5 lies in cell 0.
    s.Set(0, 0, 0);
    EXPECT_TRUE(s.Inside(CVec3(-0.5f, 0, 0)));
}

TEST(VoxelSolidGrid, UnpackLIDInvertsTheId)
{
    CSolid s;
    s.Init(8, 2, 3);
    long x, y, z;
    // With rows of 8 and layers of 8 * 2 = 16 cells, id 21 is 1 * 16 + 0 * 8 + 5.
    s.UnpackLID(21, x, y, z);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1);
    // The width of 19 becomes 24, and the x loop runs over all 24 columns so the padding ids are
    // inverted as well.
    s.Init(19, 7, 5);
    for (long cz = 0; cz < 5; ++cz)
        for (long cy = 0; cy < 7; ++cy)
            for (long cx = 0; cx < 24; ++cx) {
                s.UnpackLID(s.LID(cx, cy, cz), x, y, z);
                ASSERT_EQ(x, cx);
                ASSERT_EQ(y, cy);
                ASSERT_EQ(z, cz);
            }
}

TEST(VoxelSolidGrid, EnvironCodes)
{
    CSolid s;
    s.Init(8, 8, 8);
    for (long z = 0; z < 8; ++z)
        for (long y = 0; y < 8; ++y)
            for (long x = 0; x < 8; ++x)
                s.Set(x, y, z);
    // One hole in a full grid. Its neighbours along x show which bit stands for which direction.
    s.Clear(5, 4, 4);
    // Bit 0 is the cell itself and the six higher bits are its face neighbours, so a filled
    // interior cell gives 127. The hole at x = 5 is the x + 1 neighbour of cell 4, which loses bit
    // 1 (127 - 2 = 125), and the x - 1 neighbour of cell 6, which loses bit 2 (127 - 4 = 123).
    struct Case {
        long x, y, z;
        int code;
    } const cases[] = {
        {3, 3, 3, 127},                    // interior
        {4, 4, 4, 127 & ~2},               // x + 1 clear
        {6, 4, 4, 127 & ~4},               // x - 1 clear
        {5, 4, 4, 126},                    // the clear cell itself
        {0, 3, 3, 1},  {7, 3, 3, 1},       // outermost shell: own bit only
        {3, 0, 3, 1},  {3, 3, 7, 1},       //
        {-1, 0, 0, 0}, {8, 0, 0, 0},       // outside
        {0, -1, 0, 0}, {0, 0, 8, 0},       //
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Environ(c.x, c.y, c.z), c.code) << c.x << "," << c.y << "," << c.z;
    // Once its own bit is gone a shell cell reports 0, although the cell next to it at x = 1 is
    // still set: neighbours don't count on the shell.
    s.Clear(0, 3, 3);
    EXPECT_EQ(s.Environ(0, 3, 3), 0);
}

TEST(VoxelSolidGrid, VoxelsOutsideTheGridAreIgnoredAndLookupHasADefault)
{
    CSolid s;
    s.Init(16, 2, 2);
    s.AddVox(0, 1, 0, CVec3(1, 2, 3), CVec3(1, 0, 0));
    // Without a range check, (16, 0, 0) would get id 16, the same as cell (0, 1, 0) in a row of
    // 16. That would overwrite the voxel just added while the count stayed at 1, which is why the
    // position is checked below as well.
    s.AddVox(16, 0, 0, CVec3(9, 9, 9), CVec3(0, 1, 0));
    s.AddVox(-1, 0, 0, CVec3(9, 9, 9), CVec3(0, 1, 0));
    ASSERT_EQ(s.Voxels().Size(), 1u);
    EXPECT_EQ(s.GetVox(0, 1, 0)->position, CVec3(1, 2, 3));
    EXPECT_EQ(s.GetVox(16, 0, 0), nullptr);
    EXPECT_TRUE(s.Boundary(0, 1, 0));

    // A cell with no voxel yields a made-up one: its position is the cell's own corner, its normal
    // points along +z and its colour is white.
    CVox const d = s.LookupVox(3, 1, 1);
    EXPECT_EQ(d.position, CVec3(3, 1, 1));
    EXPECT_EQ(d.normal, CVec3(0, 0, 1));
    EXPECT_EQ(d.colour, CVec3(1, 1, 1));

    s.RemoveVox(0, 1, 0);
    EXPECT_TRUE(s.Voxels().Empty());
}

TEST(VoxelSolidGrid, VoxelWalkIsInAscendingId)
{
    CSolid s;
    s.Init(40, 30, 20);
    std::mt19937 rng(3);
    // Cells may be drawn more than once. A repeat must not create a second entry, and the strict
    // comparison below would catch two entries with the same id.
    for (int i = 0; i < 2000; ++i)
        s.AddVox(rng() % 40, rng() % 30, rng() % 20, CVec3(), CVec3());
    auto const sorted = s.Voxels().Sorted();
    ASSERT_EQ(sorted.size(), s.Voxels().Size());
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(sorted[i - 1]->first, sorted[i]->first);
}

TEST(VoxelSolidGrid, VoxelMapMatchesAnOrderedMapThroughSetsAndErases)
{
    // Ids from a narrow range collide and wrap around the index; a wide one
    // grows it. Erases come as often as sets, so gaps close all the time.
    for (uint32_t range : {40u, 1000u, 4000000000u}) {
        SCOPED_TRACE(range);
        std::mt19937 rng(range);
        CVoxMap map;
        std::map<uint32_t, CVec3> truth;
        for (int step = 0; step < 20000; ++step) {
            uint32_t const id = static_cast<uint32_t>(rng() % range);
            if (rng() % 2) {
                // The position carries the step number, so a lookup that returned a stale value
                // for a reused id would show up.
                CVec3 const p(float(step), float(id % 97), 1.0f);
                map.Set(id, CVox(p, CVec3(0, 0, 1)));
                truth[id] = p;
            } else {
                map.Erase(id);
                truth.erase(id);
            }
            // The probe is drawn separately from the id just changed, so damage done to other
            // entries by a set or an erase is found too, and absent ids are looked up as well as
            // present ones.
            uint32_t const probe = static_cast<uint32_t>(rng() % range);
            const CVox* v = map.Find(probe);
            auto const it = truth.find(probe);
            ASSERT_EQ(v != nullptr, it != truth.end()) << "step " << step << " id " << probe;
            if (v)
                ASSERT_EQ(v->position, it->second) << "step " << step;
        }
        ASSERT_EQ(map.Size(), truth.size());
        auto const sorted = map.Sorted();
        auto it = truth.begin();
        // Both sequences ascend by id, so they can be walked in step. The sizes were compared
        // first, which keeps the iterator from running past the end.
        for (const CVoxMap::Entry* e : sorted) {
            ASSERT_EQ(e->first, it->first);
            EXPECT_EQ(e->second.position, it->second);
            ++it;
        }
        size_t walked = 0;
        // The order of this walk isn't examined. An entry whose id the truth lacks adds nothing to
        // the sum.
        map.ForAny([&](const CVoxMap::Entry& e) { walked += truth.count(e.first); });
        EXPECT_EQ(walked, truth.size());
        // The copy holds what the truth holds; a map built from the truth
        // in the other order equals both.
        CVoxMap const copy = map;
        ASSERT_EQ(copy.Size(), truth.size());
        for (auto const& [id, position] : truth) {
            const CVox* v = copy.Find(id);
            ASSERT_NE(v, nullptr) << "id " << id;
            EXPECT_EQ(v->position, position);
        }
        // This map has seen no erases and was filled from the highest id down, so equality must
        // depend on the entries alone and not on where past operations left them.
        CVoxMap built;
        for (auto t = truth.rbegin(); t != truth.rend(); ++t)
            built.Set(t->first, CVox(t->second, CVec3(0, 0, 1)));
        EXPECT_TRUE(map == built);
        EXPECT_TRUE(built == copy);
        map.Clear();
        EXPECT_TRUE(map.Empty());
        EXPECT_EQ(map.Find(0), nullptr);
    }
}

TEST(VoxelSolidGrid, VoxelMapsDifferWhereverAnEntryDoes)
{
    // Builds a fresh map with each call, so a change made in one case can't reach the next.
    auto const three = [] {
        CVoxMap m;
        for (uint32_t id : {3u, 70u, 100000u})
            m.Set(id, CVox(CVec3(float(id), 1, 2), CVec3(0, 0, 1)));
        return m;
    };
    struct Case {
        char const* change;
        std::function<void(CVoxMap&)> make;
    } const cases[] = {
        {"a position", [](CVoxMap& m) { m.Find(70)->position.y = 1.5f; }},
        {"a normal", [](CVoxMap& m) { m.Find(3)->normal = CVec3(0, 1, 0); }},
        {"a colour", [](CVoxMap& m) { m.Find(100000)->colour.x += 0.25f; }},
        {"an entry missing", [](CVoxMap& m) { m.Erase(70); }},
        {"an entry more", [](CVoxMap& m) { m.Set(71, *m.Find(70)); }},
        {"an entry under another id", [](CVoxMap& m) {
             // The voxel is copied out before the erase because Find returns a pointer into the
             // map. The count stays at 3 here, so comparing sizes alone wouldn't reveal the
             // difference.
             CVox const v = *m.Find(70);
             m.Erase(70);
             m.Set(71, v);
         }},
    };
    EXPECT_TRUE(three() == three());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.change);
        CVoxMap changed = three();
        c.make(changed);
        // Compared both ways round. With an entry more, each entry of the smaller map is found in
        // the larger one, so a comparison that only walked its left side would miss it in one
        // direction.
        EXPECT_FALSE(changed == three());
        EXPECT_FALSE(three() == changed);
    }
}

// ---------------------------------------------------------------------------
// Primitives and layer Booleans

TEST(VoxelSolidPrim, BallAndBoxSetTheCellsWhoseLowerCornerTheyContain)
{
    // For a box, size is half the edge length. The fourth case reaches out through the x = 0 face,
    // and the last ball lies wholly outside the 24 x 22 x 23 grid, so it must set nothing.
    struct Case {
        bool ball;
        CVec3 centre;
        float size;
    } const cases[] = {
        {true, CVec3(10, 10, 10), 5.0f},  {true, CVec3(3.3f, 12.7f, 1.5f), 6.2f}, {false, CVec3(10, 9, 8), 4.0f},
        {false, CVec3(-1, 2.5f, 20), 7.5f}, {true, CVec3(30, 30, 30), 2.0f},
    };
    for (const Case& c : cases) {
        CSolid s;
        s.Init(21, 22, 23);
        if (c.ball)
            DoBall(s, c.centre, c.size, kSolidAdd);
        else
            DoBox(s, c.centre, c.size, kSolidAdd);
        for (long z = 0; z < s.Depth(); ++z)
            for (long y = 0; y < s.Height(); ++y)
                for (long x = 0; x < s.Width(); ++x) {
                    CVec3 const d = Corner(x, y, z) - c.centre;
                    // The limit counts as inside. For the first ball, cell (15, 10, 10) lies at
                    // distance 5 exactly and must be set.
                    bool const in = c.ball ? Length(d) <= c.size
                                           : std::max(std::fabs(d.x), std::max(std::fabs(d.y), std::fabs(d.z))) <= c.size;
                    ASSERT_EQ(s.Inside(x, y, z), in) << x << "," << y << "," << z;
                }
        EXPECT_EQ(VoxelIdsOf(s), BoundaryCellIds(s));
    }
}

TEST(VoxelSolidPrim, UnusableSizesChangeNothing)
{
    CSolid s;
    s.Init(16, 16, 16);
    DoBall(s, CVec3(8, 8, 8), 4, kSolidAdd);
    std::vector<bool> const cells = CellsOf(s);
    size_t const voxels = s.Voxels().Size();
    // Intersection is tried along with the others because treating an unusable shape as an empty
    // one would wipe the solid instead of leaving it alone.
    for (float size : {0.0f, -3.0f, kNaN, kInf, -kInf})
        for (long mode : {kSolidAdd, kSolidSub, kSolidAnd}) {
            DoBall(s, CVec3(8, 8, 8), size, mode);
            DoBox(s, CVec3(8, 8, 8), size, mode);
        }
    // A usable size with a centre that isn't finite must be refused in the same way.
    DoBall(s, CVec3(kNaN, 8, 8), 3, kSolidAnd);
    DoBox(s, CVec3(8, kInf, 8), 3, kSolidAnd);
    EXPECT_EQ(CellsOf(s), cells);
    EXPECT_EQ(s.Voxels().Size(), voxels);
}

TEST(VoxelSolidPrim, RandomBooleansKeepVoxelsOnExactlyTheBoundaryCells)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-4.0f, 28.0f), size(1.0f, 9.0f), unit(0.0f, 1.0f);
    for (int run = 0; run < 4; ++run) {
        CSolid s;
        s.Init(21, 18, 24);
        // The solid is still empty here, so the model starts out all false at the rounded size.
        std::vector<bool> want(CellsOf(s));
        for (int step = 0; step < 14; ++step) {
            // This one draw picks the primitive (below 0.35 a ball, below 0.7 a box, otherwise
            // another solid) and also limits the mode. Both tests have to use the same 0.7, or a
            // bounded shape could be given an intersection that the model handles differently.
            float const pick = unit(rng);
            // Bounded shapes only touch cells near them: they add and
            // subtract; the unbounded other solid also intersects.
            long const mode = static_cast<long>(rng() % (pick < 0.7f ? 2 : 3));
            CVec3 const c(pos(rng), pos(rng), pos(rng));
            float const r = size(rng);
            // What the primitive holds at a cell's lower corner.
            std::function<bool(long, long, long)> holds;
            // Declared outside the branches because holds keeps a reference to it and is still
            // called in the cell loop further down.
            CSolid other;
            if (pick < 0.35f) {
                DoBall(s, c, r, mode);
                holds = [=](long x, long y, long z) { return Length(Corner(x, y, z) - c) <= r; };
            } else if (pick < 0.7f) {
                DoBox(s, c, r, mode);
                holds = [=](long x, long y, long z) {
                    CVec3 const d = Corner(x, y, z) - c;
                    return std::max(std::fabs(d.x), std::max(std::fabs(d.y), std::fabs(d.z))) <= r;
                };
            } else {
                // Another solid of another size, shifted and scaled.
                other.Init(17, 15, 19);
                DoBall(other, c * 0.5f, r, kSolidAdd);
                DoBox(other, c * 0.6f + CVec3(2, 0, 1), r * 0.6f, kSolidAdd);
                CVec3 const offset(unit(rng) * 6 - 3, unit(rng) * 6 - 3, unit(rng) * 6 - 3);
                float const scale = 0.5f + unit(rng);
                CPrimSolid prim(&other, offset, scale);
                Do(s, prim, mode);
                // A point p of the target corresponds to (p - offset) * scale in the other solid,
                // so a scale above 1 makes the other solid appear smaller.
                holds = [&other, offset, scale](long x, long y, long z) {
                    return other.Inside((Corner(x, y, z) - offset) * scale);
                };
            }
            for (long z = 0; z < s.Depth(); ++z)
                for (long y = 0; y < s.Height(); ++y)
                    for (long x = 0; x < s.Width(); ++x) {
                        size_t const id = s.LID(x, y, z);
                        bool const h = holds(x, y, z);
                        if (mode == kSolidAdd && h)
                            want[id] = true;
                        else if (mode == kSolidSub && h)
                            want[id] = false;
                        else if (mode == kSolidAnd && !h)
                            want[id] = false;
                    }
            // Checked after each step, so a failure names the first operation that went wrong
            // rather than the end of a run.
            ASSERT_EQ(CellsOf(s), want) << "run " << run << " step " << step;
            ASSERT_EQ(VoxelIdsOf(s), BoundaryCellIds(s)) << "run " << run << " step " << step;
        }
    }
}

TEST(VoxelSolidPrim, SubtractionNegatesNewNormalsAndIntersectionKeepsThem)
{
    CSolid tool;
    tool.Init(40, 40, 40);
    // The ball spans x from 14 to 30 and the box below spans 6 to 22, so they overlap and either
    // mode cuts a new surface through the box.
    DoBall(tool, CVec3(22, 20, 20), 8, kSolidAdd);
    CPrimSolid prim(&tool, CVec3(), 1.0f);

    for (long mode : {kSolidSub, kSolidAnd}) {
        CSolid s;
        s.Init(40, 40, 40);
        DoBox(s, CVec3(14, 20, 20), 8, kSolidAdd);
        std::set<uint32_t> const old = VoxelIdsOf(s);
        // A copy taken before the operation, since Do changes the solid's own map.
        CVoxMap const oldMap = s.Voxels();
        Do(s, prim, mode);
        ASSERT_EQ(VoxelIdsOf(s), BoundaryCellIds(s));
        int fresh = 0;
        for (const CVoxMap::Entry* e : s.Voxels().Sorted()) {
            long x, y, z;
            s.UnpackLID(e->first, x, y, z);
            if (old.count(e->first)) {
                // Cells that stay boundary cells keep their voxel.
                EXPECT_EQ(e->second.normal, oldMap.Find(e->first)->normal);
                continue;
            }
            ++fresh;
            // The expected voxel is what the primitive itself reports at the cell's corner.
            // Subtraction leaves the wall of a hollow, whose outward side faces into the ball, so
            // the normal flips while the position stays.
            CVec3 pos, nrm;
            prim.PosNorm(Corner(x, y, z), pos, nrm);
            EXPECT_EQ(e->second.position, pos);
            EXPECT_EQ(e->second.normal, mode == kSolidSub ? -nrm : nrm);
        }
        // Makes sure the branch for new voxels really ran; with no new voxels the loop would pass
        // without testing anything.
        EXPECT_GT(fresh, 20);
    }
}

TEST(VoxelSolidPrim, ModeThreeAndOutOfGridBoundsChangeNothing)
{
    CSolid s;
    s.Init(24, 24, 24);
    DoBall(s, CVec3(12, 12, 12), 7, kSolidAdd);
    std::vector<bool> const cells = CellsOf(s);
    CVoxMap const voxels = s.Voxels();

    // Mode 3 is none of add, subtract or intersect. The shapes after it lie beyond the 24-cell
    // grid, and even an intersection with one of them leaves the solid as it was instead of
    // emptying it.
    Do(s, CPrimFn(&BallFn), 3);
    DoBall(s, CVec3(100, 12, 12), 5, kSolidAdd);
    DoBox(s, CVec3(12, -40, 12), 5, kSolidAnd);
    CPrimBar bar(CVec3(50, 50, 50), CVec3(60, 60, 60), 3, true);
    Do(s, bar, kSolidAnd);
    EXPECT_EQ(CellsOf(s), cells);
    EXPECT_TRUE(s.Voxels() == voxels);
}

TEST(VoxelSolidPrim, ApplyBoundsClampsAndEmptiesOnNaN)
{
    // Both limits are truncated and then clamped to the incoming range, so 2.7 to 9.5 becomes 2 to
    // 9. A shape wholly beyond one side gives equal limits, 16 and 16 or 0 and 0, which is an
    // empty range.
    struct Case {
        CVec3 lo, hi;
        long x0, x1;
    } const cases[] = {
        {CVec3(2.7f, 0, 0), CVec3(9.5f, 8, 8), 2, 9},
        {CVec3(-kInf, 0, 0), CVec3(kInf, 8, 8), 0, 16},
        {CVec3(-1e30f, 0, 0), CVec3(1e30f, 8, 8), 0, 16},
        {CVec3(1e30f, 0, 0), CVec3(1e31f, 8, 8), 16, 16},
        {CVec3(-1e30f, 0, 0), CVec3(-5, 8, 8), 0, 0},
    };
    for (const Case& c : cases) {
        long x0 = 0, y0 = 0, z0 = 0, x1 = 16, y1 = 8, z1 = 8;
        ApplyBounds(x0, y0, z0, x1, y1, z1, c.lo, c.hi);
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(x1, c.x1);
    }
    long x0 = 0, y0 = 0, z0 = 0, x1 = 16, y1 = 8, z1 = 8;
    // A single NaN on one axis must leave that axis without cells.
    ApplyBounds(x0, y0, z0, x1, y1, z1, CVec3(0, kNaN, 0), CVec3(16, 8, 8));
    EXPECT_GE(y0, y1);
}

TEST(VoxelSolidPrim, PosNormFallbacksAndTheCapsuleSurface)
{
    CSolid s;
    s.Init(16, 16, 16);
    // The primitive refers to the solid by pointer, so the voxel added further down is seen
    // without building the primitive again.
    CPrimSolid prim(&s, CVec3(1, 1, 1), 2.0f);
    CVec3 pos, nrm;
    // With no voxel nearby the queried point comes back as the position, with +y as the normal.
    prim.PosNorm(CVec3(3, 4, 5), pos, nrm);
    EXPECT_EQ(pos, CVec3(3, 4, 5));
    EXPECT_EQ(nrm, CVec3(0, 1, 0));
    prim.PosNorm(CVec3(kNaN, 4, 5), pos, nrm);
    EXPECT_EQ(nrm, CVec3(0, 1, 0));
    // A neighbour's voxel maps back through scale and offset: q = (4, 6, 8)
    // and its y + 1 neighbour holds one.
    s.AddVox(4, 7, 8, CVec3(4, 7, 8), CVec3(1, 0, 0));
    // The voxel at (4, 7, 8) maps back as q / scale + offset: 7 / 2 + 1 = 4.5 in y, while x and z
    // return to 3 and 5.
    prim.PosNorm(CVec3(3, 4, 5), pos, nrm);
    EXPECT_EQ(pos, CVec3(3, 4.5f, 5));
    EXPECT_EQ(nrm, CVec3(1, 0, 0));

    // A constant function has no slope to take a normal from, so the direction from the origin
    // serves instead: (3, 0, 4) / 5 = (0.6, 0, 0.8).
    CPrimFn flat([](const CVec3&) { return -1.0f; });
    flat.PosNorm(CVec3(3, 0, 4), pos, nrm);
    EXPECT_EQ(pos, CVec3(3, 0, 4));
    EXPECT_NEAR(nrm.x, 0.6f, 1e-6f);
    EXPECT_NEAR(nrm.z, 0.8f, 1e-6f);

    CPrimBar bar(CVec3(0, 0, 0), CVec3(10, 0, 0), 2, true);
    // Each point goes to the nearest point of the axis and from there 2 outward. (5, 0, -1) starts
    // inside and is pushed out to z = -2, while (14, 0, 0) is nearest to the end at x = 10 and
    // lands on x = 12.
    struct Case {
        CVec3 p, pos, nrm;
    } const cases[] = {
        {CVec3(5, 5, 0), CVec3(5, 2, 0), CVec3(0, 1, 0)},
        {CVec3(5, 0, -1), CVec3(5, 0, -2), CVec3(0, 0, -1)},
        {CVec3(14, 0, 0), CVec3(12, 0, 0), CVec3(1, 0, 0)},
        {CVec3(-3, 0, 0), CVec3(-2, 0, 0), CVec3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        bar.PosNorm(c.p, pos, nrm);
        EXPECT_LT(Length(pos - c.pos), 1e-5f);
        EXPECT_LT(Length(nrm - c.nrm), 1e-5f);
    }
    // x = 11.5 is 1.5 past the end of the axis: inside the rounded cap of radius 2, but outside
    // when the last argument turns the caps off.
    EXPECT_TRUE(bar.Inside(CVec3(11.5f, 0, 0)));
    EXPECT_FALSE(CPrimBar(CVec3(0, 0, 0), CVec3(10, 0, 0), 2, false).Inside(CVec3(11.5f, 0, 0)));
}
