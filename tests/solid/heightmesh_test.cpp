/*
 * Builds meshes from small height images and checks their shape, the work spent on them and what
 * is saved or drawn from them. Helpers make a dome image, count how often each edge is used and
 * hold a temporary file. The build tests set the shared inflate settings gDInf before BuildQuad
 * reads them, under a guard that puts them back afterwards. The save and render tests mostly push
 * points by hand, so that the expected text and pixels can be worked out exactly.
 */
#include "mesh/DialogInflate.h"
#include "render/Image.h"
#include "solid/SolidMesh.h"
#include "SolidTestItems.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Dome of the given radius (heights up to the radius) centred in the image.
CImageFN<1> Dome(int side, float radius)
{
    CImageFN<1> img;
    img.Init(CPoint(side, side));
    // A half sphere about pixel (side/2, side/2). With side 128 and radius 40, pixel (64,64) is 40
    // high and (104,64), exactly on the radius, is 0. A radius past the corners, such as 100 on
    // side 64, leaves no pixel at zero.
    float const c = side / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float const r2 = (x - c) * (x - c) + (y - c) * (y - c);
            *img.Pixel(x, y) = r2 < radius * radius ? std::sqrt(radius * radius - r2) : 0.0f;
        }
    return img;
}

// The inflate settings restored after each test.
struct Settings {
    // Copied when the guard is made, so it must be declared before a test changes gDInf. The
    // destructor also runs when an ASSERT leaves the test early.
    CInflateSettings saved = gDInf;
    ~Settings() { gDInf.Settings() = saved; }
};

// Undirected edges between distinct corners, with how many faces use them.
std::map<std::pair<int32_t, int32_t>, int> EdgeUses(const std::vector<nsSolid::CFace>& faces)
{
    std::map<std::pair<int32_t, int32_t>, int> uses;
    for (const auto& f : faces) {
        int32_t const k[4] = {f.a, f.b, f.c, f.d};
        for (int i = 0; i < 4; ++i) {
            // A triangle is a face with two neighbouring corners equal, and that empty edge is
            // skipped: 3,3,7,9 gives 3-7, 7-9 and 3-9. Sorting the ends makes both directions
            // count under one key.
            int32_t a = k[i], b = k[(i + 1) & 3];
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            ++uses[{a, b}];
        }
    }
    return uses;
}


// Counts the corners that differ from the next one round the face: 4 for a quad, 3 for a triangle
// such as 3,3,7,9, fewer for a face with no area.
int Distinct(const nsSolid::CFace& f)
{
    int32_t const k[4] = {f.a, f.b, f.c, f.d};
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += k[i] != k[(i + 1) & 3];
    return n;
}

std::string Read(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// mkstemp fills in the X's in place and creates the file. Only the name is needed, so the
// descriptor is closed at once.
struct TempPath {
    char path[32] = "/tmp/morva-hmesh-XXXXXX";
    TempPath()
    {
        int const fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
    }
    ~TempPath() { std::remove(path); }
};

} // namespace

// ---------------------------------------------------------------------------

TEST(HeightMeshBuild, RefusesImagesAndCellsItCannotMesh)
{
    nsSolid::CMesh m;
    CImageFN<1> empty;
    EXPECT_FALSE(m.BuildQuad(empty, 4.0f));
    CImageFN<3> rgb;
    rgb.Init(CPoint(8, 8));
    EXPECT_FALSE(m.BuildQuad(rgb, 4.0f));
    CImageFN<1> dome = Dome(16, 6.0f);
    // At 1e-4 the 16 pixel side spans 160,000 cells, about 25.6 billion over the image.
    for (float cell : {0.0f, -1.0f, NAN, INFINITY, 1e-4f}) // the last makes a grid of billions
        EXPECT_FALSE(m.BuildQuad(dome, cell)) << cell;
    EXPECT_EQ(m.BuildOct(dome, 0.0f), 0);
    EXPECT_TRUE(m.Points().empty());
    EXPECT_TRUE(m.Faces().empty());

    CImageFN<1> flat;
    flat.Init(CPoint(16, 16));
    // An image with no height is not refused: the build succeeds and gives an empty mesh.
    EXPECT_TRUE(m.BuildQuad(flat, 4.0f));
    EXPECT_TRUE(m.Points().empty());
    EXPECT_TRUE(m.Faces().empty());
}

TEST(HeightMeshBuild, MirroredDomeIsAClosedPillowOnItsOutline)
{
    Settings keep;
    gDInf.Settings() = CInflateSettings();
    float const radius = 40.0f, cell = 4.0f;
    CImageFN<1> dome = Dome(128, radius);
    nsSolid::CMesh m;
    ASSERT_TRUE(m.BuildQuad(dome, cell));
    ASSERT_FALSE(m.Faces().empty());
    for (const auto& e : EdgeUses(m.Faces()))
        ASSERT_EQ(e.second, 2) << e.first.first << "-" << e.first.second;
    EXPECT_TRUE(Watertight(m.Faces()));

    // Points off the z = 0 plane come in mirrored pairs; those on it lie on the outline.
    std::map<std::tuple<float, float, float>, int> at;
    // The keys are exact floats, so a mirrored point must have the same x and y and exactly the
    // negated z. A count of 1 also rules out doubled points.
    for (const CVec3& p : m.Points())
        ++at[{p.x, p.y, p.z}];
    // With a cell of 4 the step is 0.2, so an outline point may lie 1.3 pixels from the true
    // radius.
    float const step = cell / 20.0f;
    int border = 0;
    for (const CVec3& p : m.Points()) {
        if (p.z == 0.0f) {
            ++border;
            float const r = std::hypot(p.x - 64.0f, p.y - 64.0f);
            EXPECT_NEAR(r, radius, 1.5f * step + 1.0f) << p.x << "," << p.y;
        } else {
            EXPECT_EQ((at[{p.x, p.y, -p.z}]), 1) << p.x << "," << p.y << "," << p.z;
        }
    }
    // Keeps the outline check above from passing on a mesh with hardly any point at z = 0.
    EXPECT_GT(border, 20);
}

TEST(HeightMeshBuild, UnmirroredDomeIsAnOpenRelief)
{
    Settings keep;
    gDInf.Settings() = CInflateSettings();
    gDInf.m_mirror = false;
    CImageFN<1> dome = Dome(128, 40.0f);
    nsSolid::CMesh m;
    ASSERT_TRUE(m.BuildQuad(dome, 4.0f));
    int open = 0;
    // An edge used by one face is a rim, which the closed pillow must not have.
    for (const auto& e : EdgeUses(m.Faces()))
        open += e.second == 1;
    EXPECT_GT(open, 0);
    for (const CVec3& p : m.Points())
        EXPECT_GE(p.z, 0.0f);
}

TEST(HeightMeshBuild, PureQuadSwitchChoosesTheBorderFaceKinds)
{
    Settings keep;
    CImageFN<1> dome = Dome(128, 40.0f);
    // Triangles are expected just when pure is off, mirrored or not. Faces with fewer than three
    // corners are wrong in all four cases.
    struct Case {
        bool mirror, pure;
        bool triangles;
    } const cases[] = {{true, false, true}, {true, true, false}, {false, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        gDInf.Settings() = CInflateSettings();
        gDInf.m_mirror = c.mirror;
        gDInf.m_pureQuad = c.pure;
        nsSolid::CMesh m;
        ASSERT_TRUE(m.BuildQuad(dome, 4.0f));
        int tris = 0, bad = 0;
        for (const auto& f : m.Faces()) {
            int const n = Distinct(f);
            tris += n == 3;
            bad += n < 3;
        }
        EXPECT_EQ(bad, 0) << c.mirror << c.pure;
        EXPECT_EQ(tris > 0, c.triangles) << c.mirror << c.pure;
        if (c.mirror) {
            EXPECT_TRUE(Watertight(m.Faces())) << c.pure;
        }
    }
}

// The relief's work follows the cells the image can give, not the grid its
// cell size spans.
TEST(HeightMeshBuild, WorkFollowsTheCellsTheImageCanGive)
{
    Settings keep;
    gDInf.Settings() = CInflateSettings();
    gDInf.m_mirror = false;
    nsSolid::CMesh m;

    // Nothing positive: no cell, and not one sample, whatever the grid.
    CImageFN<1> blank;
    blank.Init(CPoint(54, 1));
    ASSERT_TRUE(m.BuildQuad(blank, 0.002f)); // a grid of 14 million points
    EXPECT_TRUE(m.Faces().empty());
    EXPECT_EQ(m.SamplesTaken(), 0u);

    // Blobs anywhere, the image's edges too: every cell the whole grid holds
    // with a positive corner is made, and the samples stay near the blobs.
    CImageFN<1> blobs;
    blobs.Init(CPoint(64, 48));
    std::mt19937 random(6);
    std::uniform_int_distribution<int> x(0, 63), y(0, 47);
    // Random blobs may share a pixel. The two fixed ones are set afterwards, so the last corner
    // and the left edge keep their heights.
    for (int b = 0; b < 5; ++b)
        *blobs.Pixel(x(random), y(random)) = 3.0f;
    *blobs.Pixel(63, 47) = 2.0f;
    *blobs.Pixel(0, 30) = 1.0f;
    for (float cell : {0.37f, 1.0f, 1.3f, 4.0f}) {
        SCOPED_TRACE(cell);
        // The whole grid is tapped here to count the cells independently of the build. A cell of 4
        // gives 17 by 13 points, hence 16 by 12 cells.
        long const W = long(64 / cell) + 1, H = long(48 / cell) + 1;
        std::vector<float> h(size_t(W * H));
        for (long j = 0; j < H; ++j)
            for (long i = 0; i < W; ++i)
                blobs.TapF(&h[size_t(j * W + i)], i * cell, j * cell);
        size_t cells = 0;
        for (long j = 0; j + 1 < H; ++j)
            for (long i = 0; i + 1 < W; ++i) {
                size_t const s = size_t(j * W + i);
                cells += h[s] > 0 || h[s + 1] > 0 || h[s + size_t(W)] > 0 || h[s + size_t(W) + 1] > 0;
            }
        ASSERT_TRUE(m.BuildQuad(blobs, cell));
        EXPECT_EQ(m.Faces().size(), cells);
        // Seven small boxes of samples and the edge searches, not the grid.
        size_t const searches = 2 * m.Points().size() * 441;
        // Five random blobs and two fixed ones make the seven boxes. At cell 1 a box is 12 samples
        // a side, 1008 for all seven, where the grid has 65 by 49 points, or 3185.
        EXPECT_LE(m.SamplesTaken(), size_t(7 * std::pow(2 * (2 / cell + 4), 2)) + searches + 3 * m.Points().size());
    }

    // Past what any inflation may wait for: refused before the grid is
    // sampled when its box is too big, after when its searches are.
    CImageFN<1> full = Dome(64, 100.0f);
    // The dome is positive at every pixel, so no part of the grid can be left out: about 3201
    // points a side, ten million in all.
    EXPECT_FALSE(m.BuildQuad(full, 0.02f));
    EXPECT_EQ(m.SamplesTaken(), 0u);
    CImageFN<1> comb;
    comb.Init(CPoint(64, 64));
    // Every second column is filled, which puts borders all over the image. At 0.1 the grid is
    // only 641 points a side, yet the edges to search are very many.
    for (int yy = 0; yy < 64; ++yy)
        for (int xx = 0; xx < 64; xx += 2)
            *comb.Pixel(xx, yy) = 1.0f;
    EXPECT_FALSE(m.BuildQuad(comb, 0.1f));
    EXPECT_LE(m.SamplesTaken(), 650u * 650u);
    EXPECT_TRUE(m.Faces().empty());
    EXPECT_TRUE(m.BuildQuad(comb, 1.0f));
    EXPECT_FALSE(m.Faces().empty());

    // The terraced mesh climbs no higher than the highest sample.
    CImageFN<1> low = Dome(64, 2.0f);
    // Cells of 0.25 give 257 points a side, so the limit is one sample for each grid point,
    // however many levels are climbed.
    EXPECT_GT(m.BuildOct(low, 0.25f), 0);
    EXPECT_LE(m.SamplesTaken(), 257u * 257u);
}

// ---------------------------------------------------------------------------

TEST(HeightMeshSave, WritesGoldenTextInAnyLocale)
{
    CImageFN<1> img;
    img.Init(CPoint(8, 4)); // source width 8, height 4
    nsSolid::CMesh m;
    // The blank image adds no points but gives the mesh the source size that Save needs. The
    // points are then pushed by hand.
    ASSERT_TRUE(m.BuildQuad(img, 4.0f));
    for (int i = 0; i < 10; ++i)
        m.Points().push_back(CVec3(float(i), 2.0f, 0.5f));
    m.AddFace(3, 3, 7, 9);
    m.AddFaceR(0, 1, 2, 3);
    std::string golden = "m v: 10 f: 2\n";
    for (int i = 0; i < 10; ++i) {
        char line[64];
        // Positions are divided by the width, 8, in all three axes: 2 becomes 0.25 and 0.5 becomes
        // 0.0625. The x is printed from whole numbers, so no locale can alter the expected text; i
        // = 9 gives 1.1250.
        std::snprintf(line, sizeof line, "v %d.%04d 0.2500 0.0625\n", i / 8, (i % 8) * 1250);
        golden += line;
    }
    for (int i = 0; i < 10; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "vt %d.%04d 0.5000\n", i / 8, (i % 8) * 1250);
        golden += line;
    }
    // Corners count from 1 and are written in reverse: 3,3,7,9 comes out as 10, 8, 4 with the
    // repeated corner dropped.
    golden += "f 10/10 8/8 4/4\nf 1/1 2/2 3/3 4/4\n";

    TempPath c;
    ASSERT_TRUE(m.Save(c.path));
    EXPECT_EQ(Read(c.path), golden);

    // setlocale gives null where the German locale is not installed, and this part is then passed
    // over. German writes a decimal comma, which must not reach the file.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE")) {
        TempPath de;
        ASSERT_TRUE(m.Save(de.path));
        EXPECT_EQ(Read(de.path), golden);
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_FALSE(m.Save("/nonexistent-folder/x.obj"));
}

TEST(HeightMeshSave, WithoutSourceSizeWritesNothing)
{
    nsSolid::CMesh m;
    m.Points().push_back(CVec3(1, 2, 3));
    TempPath t;
    // TempPath has already created the file, so it is removed first; otherwise the failed open
    // below would prove nothing.
    std::remove(t.path);
    EXPECT_FALSE(m.Save(t.path));
    EXPECT_EQ(std::fopen(t.path, "r"), nullptr);
}

// ---------------------------------------------------------------------------

TEST(HeightMeshExtras, SteppedPyramidOctMeshIsWatertight)
{
    CImageFN<1> img;
    img.Init(CPoint(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The ring is the distance to the nearest image edge, and whole-number division makes
            // the terraces: rings 5 to 7 are 4 high, 8 to 10 are 8, and 14 and 15 are 16. Each
            // step is one cell high.
            int const ring = std::min(std::min(x, y), std::min(31 - x, 31 - y));
            *img.Pixel(x, y) = ring >= 4 ? float((ring - 2) / 3 * 4) : 0.0f;
        }
    nsSolid::CMesh m;
    long const n = m.BuildOct(img, 4.0f);
    EXPECT_EQ(n, long(m.Points().size()));
    ASSERT_FALSE(m.Faces().empty());
    EXPECT_TRUE(Watertight(m.Faces()));
    for (const auto& e : EdgeUses(m.Faces()))
        EXPECT_EQ(e.second % 2, 0);
}

TEST(HeightMeshExtras, SmoothLowersTheSpreadOfANoisyRelief)
{
    Settings keep;
    gDInf.Settings() = CInflateSettings();
    gDInf.m_mirror = false;
    CImageFN<1> img;
    img.Init(CPoint(64, 64));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(5.0f, 15.0f);
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            *img.Pixel(x, y) = noise(rng);
    nsSolid::CMesh m;
    ASSERT_TRUE(m.BuildQuad(img, 1.0f));
    auto spread = [&] {
        // The standard deviation of the heights, taken well inside the noisy block, so its steep
        // drop to zero at 8 and 56 does not count.
        double sum = 0, sq = 0;
        int n = 0;
        for (const CVec3& p : m.Points())
            if (p.x > 16 && p.x < 48 && p.y > 16 && p.y < 48)
                sum += p.z, sq += double(p.z) * p.z, ++n;
        return std::sqrt(sq / n - (sum / n) * (sum / n));
    };
    double const before = spread();
    m.Smooth();
    EXPECT_LT(spread(), 0.5 * before);
}

TEST(HeightMeshExtras, RenderPaintsRedOnlyInsideTheImage)
{
    nsSolid::CMesh m;
    // Only the first and last points lie inside. Their coordinates are cut to whole pixels, (2,3)
    // and (7,7); x or y of 8 is already one past the end.
    for (CVec3 p : {CVec3(2.5f, 3.2f, 0), CVec3(-1, 3, 0), CVec3(8, 3, 0), CVec3(3, 8, 0), CVec3(NAN, 2, 0),
                    CVec3(7.9f, 7.9f, 1)})
        m.Points().push_back(p);
    CImageRGB img;
    img.Init(CPoint(8, 8));
    m.Render(img);
    int red = 0;
    for (long i = 0; i < img.PixelCount(); ++i)
        red += img.RBuf()[i * 3] == 255;
    EXPECT_EQ(red, 2);
    // Row 3, column 2 is pixel 26, at three bytes a pixel.
    EXPECT_EQ(img.RBuf()[(3 * 8 + 2) * 3], 255);
    EXPECT_EQ(img.GBuf()[(3 * 8 + 2) * 3], 0);
    EXPECT_EQ(img.RBuf()[(7 * 8 + 7) * 3], 255);
}
