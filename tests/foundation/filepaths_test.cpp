/*
 * Checks which file name is offered for each kind of path, how the working root is recorded and
 * entered again, and which values the noise functions give. Each path test fills its own
 * CFilePaths, so a last path set in one cannot reach another. The root test instead changes
 * process-wide state: the current folder, which it puts back at its end, and two global strings,
 * which it leaves set.
 */
#include "foundation/FilePaths.h"
#include "foundation/Noise.h"
#include "foundation/Vec.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using E = CFilePaths::EFilePaths;

TEST(FilePaths, DefaultNamesTable)
{
    char const* const expected[] = {
        "objects_default.mrv",   "baselights_default.BMP", "highlights_default.BMP",
        "maps_white.BMP",        "maps_default.BMP",       "maps_defaultmorva.BMP",
        "maps_default.BMP",      "maps_sketch.bmp",        "objects_default.obj",
    };
    CFilePaths paths;
    for (int i = 0; i < CFilePaths::FP_COUNT; ++i) {
        EXPECT_STREQ(paths.GetDefaultFilePath(E(i)).c_str(), expected[i]) << i;
        EXPECT_STREQ(paths.GetLastPath(E(i)).c_str(), expected[i]) << i;
    }
}

TEST(FilePaths, LastPathFallsBackToDefaultWhenEmpty)
{
    CFilePaths paths;
    paths.SetLastPath(CFilePaths::FP_SCENE, "/x/a.mrv");
    EXPECT_STREQ(paths.GetLastPath(CFilePaths::FP_SCENE).c_str(), "/x/a.mrv");
    EXPECT_STREQ(paths.GetLastPath(CFilePaths::FP_OBJ).c_str(), "objects_default.obj");
    paths.SetLastPath(CFilePaths::FP_SCENE, "");
    EXPECT_STREQ(paths.GetLastPath(CFilePaths::FP_SCENE).c_str(), "objects_default.mrv");
}

TEST(FilePaths, KindOutsideTableTracesAndGivesNothing)
{
    CFilePaths paths;
    TraceRecorder trace;
    // The table holds nine names, at 0 to 8, so 9 is the first kind past its end. The three calls
    // in a round must report once each, which makes 3.
    for (int bad : {-1, 9, 1000}) {
        trace.Clear();
        EXPECT_TRUE(paths.GetDefaultFilePath(E(bad)).IsEmpty());
        EXPECT_TRUE(paths.GetLastPath(E(bad)).IsEmpty());
        paths.SetLastPath(E(bad), "/x");
        EXPECT_EQ(trace.Asserts(), 3) << bad;
    }
    for (int i = 0; i < CFilePaths::FP_COUNT; ++i)
        EXPECT_STRNE(paths.GetLastPath(E(i)).c_str(), "/x");
}

// The root keeps its case, so changing into it works on a case-sensitive
// file system.
TEST(FilePaths, WorkingRootKeepsCaseAndCanBeEntered)
{
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    std::string dir = ::testing::TempDir() + "MorvaRoot_XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    RecordWorkingRoot();
    ASSERT_NE(gp_working_root, nullptr);
    ASSERT_NE(gp_working_root_prog, nullptr);
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Compared with getcwd rather than dir, because getcwd gives the path with symbolic links
    // resolved.
    EXPECT_STREQ(gp_working_root->c_str(), here);
    EXPECT_STREQ(gp_working_root_prog->c_str(), here);

    // Leaves the root first, so ChangeToWorkingRoot cannot pass by doing nothing.
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_TRUE(ChangeToWorkingRoot());
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_STREQ(here, gp_working_root->c_str());

    ASSERT_EQ(chdir(old), 0);
    rmdir(dir.c_str());
}

TEST(Noise, ReferenceValuesAndLattice)
{
    // A value the reference implementation gives; it pins the whole table.
    EXPECT_NEAR(Noise3D(3.14, 42, 7), 0.13691995878400012, 1e-12);
    for (double x : {0.0, 1.0, -3.0, 255.0, 1000.0})
        EXPECT_EQ(Noise3D(x, -x, 2 * x), 0.0) << x;
    // The lattice wraps every 256 units.
    EXPECT_NEAR(Noise3D(0.3, 0.6, 0.9), Noise3D(256.3, -255.4, 512.9), 1e-9);
    InitNoise3D();
    EXPECT_NEAR(Noise3D(3.14, 42, 7), 0.13691995878400012, 1e-12);
}

TEST(Noise, StaysInRangeAndIsDefinedEverywhere)
{
    double lo = 0, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        double const n = Noise3D(i * 0.173, i * 0.311 - 700, i * 0.057 + 3);
        lo = std::fmin(lo, n);
        hi = std::fmax(hi, n);
    }
    EXPECT_LT(lo, -0.5);
    EXPECT_GT(hi, 0.5);
    EXPECT_GE(lo, -1.1);
    EXPECT_LE(hi, 1.1);
    // Doubles as large as 1e300 are whole multiples of 256, so they must wrap to lattice point 0
    // instead of overflowing an integer conversion.
    EXPECT_EQ(Noise3D(-1e300, 1e300, 0.5), Noise3D(0, 0, 0.5));
}

TEST(Noise, PerlinBandsStayBelowOne)
{
    // The bounds start swapped, so the first sample replaces both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        CVec3 const v(i * 1.37f - 9000, i * 0.71f, 300 - i * 2.03f);
        float const a = PerlinAt(v);
        // Besides repeatability this catches a NaN, which is unequal even to itself and which fmin
        // and fmax would pass over.
        EXPECT_EQ(a, PerlinAt(v));
        lo = std::fmin(lo, a);
        hi = std::fmax(hi, a);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.8f);  // the bands cover the range
    // At a point where all octaves sit on lattice points every n is 0.5, so
    // s = 0.5 and t = 2.5: the fraction is exactly 0.5.
    EXPECT_FLOAT_EQ(PerlinAt(CVec3(0, 512, -1024)), 0.5f);
}

} // namespace
