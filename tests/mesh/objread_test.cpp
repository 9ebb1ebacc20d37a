// OBJ text: the quad mesh's reader and writer, and the index loader.
#include "mesh/EditMesh.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjLoader.h"

#include "app/Misc.h"
#include "foundation/SFile.h"
#include "scene/EditBase.h"
#include "mesh/ObjText.h"
#include "support/ItemFolderTest.h"
#include "support/ObjOracle.h"
#include "support/QMeshGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Four zero-based point numbers of one face, in the mesh's own corner order, which is the reverse
// of the file's. A triangle still fills all four, its third number standing again as the fourth:
// the file's "f 1 2 3" shows as 2, 1, 0, 0 and "f 4 2 1" as 0, 1, 3, 3.
struct P4 {
    long a, b, c, d;
};

// Copies just the corner points, in face order, so a test can hold a whole mesh against a literal
// list. UV numbers and other face fields are left aside and need checks of their own.
std::vector<P4> FacePoints(CEditQMesh const& mesh)
{
    std::vector<P4> out;
    for (QFace const& f : mesh.Faces())
        out.push_back({f.p0, f.p1, f.p2, f.p3});
    return out;
}

// Has to stand in P4's own namespace: the comparison of two std::vector<P4> finds it through its
// argument's type, not through the scope of the test that compares.
bool operator==(P4 const& x, P4 const& y) { return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d; }
// With this, GoogleTest prints a failing face as (2,1,0,0); without it the message would show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, P4 const& p)
{
    return os << "(" << p.a << "," << p.b << "," << p.c << "," << p.d << ")";
}

// Every face corner names a point and a UV point bound to that point.
void ExpectConsistent(CEditQMesh const& mesh)
{
    long const np = mesh.Points().GetSize();
    long const nu = mesh.UVPoints().GetSize();
    for (QUVPoint const& uv : mesh.UVPoints()) {
        EXPECT_GE(uv.index, 0);
        EXPECT_LT(uv.index, np);
    }
    for (QFace const& f : mesh.Faces()) {
        // All four slots are read whatever the face's shape, so a triangle's spare fourth corner
        // must name a valid point and UV point too.
        long const p[4] = {f.p0, f.p1, f.p2, f.p3};
        long const t[4] = {f.uv0, f.uv1, f.uv2, f.uv3};
        for (int i = 0; i < 4; ++i) {
            // The ranges are asserted because the numbers index arrays just below. A failed ASSERT
            // leaves this helper only; the calling test runs on.
            ASSERT_GE(p[i], 0);
            ASSERT_LT(p[i], np);
            ASSERT_GE(t[i], 0);
            ASSERT_LT(t[i], nu);
            EXPECT_EQ(mesh.UVPoints()[t[i]].index, p[i]);
        }
    }
    for (QPoint const& p : mesh.Points())
        EXPECT_TRUE(std::isfinite(p.base.x) && std::isfinite(p.base.y) && std::isfinite(p.base.z));
}

// The one fixture behind all the suites here. The aliases ObjRead, ObjWrite and ObjLoader name
// this same class, so their tests differ in suite name alone and share its helpers.
class ObjText : public ItemFolderTest {
protected:
    // Unless a name is given, each call overwrites the same in.obj, so a path returned earlier
    // then leads to the newer text.
    std::string Write(std::string const& text, char const* name = "in.obj")
    {
        std::string const path = (m_dir / name).string();
        // Binary mode keeps "\r\n", lone "\r" and UTF-16 bytes exactly as the test spelled them.
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Goes through InitFromFile, which rebuilds the mesh after reading and hands back no report;
    // tests that look at the counts of refused lines use ReadOBJ. It returns void because
    // ASSERT_TRUE needs that, and a failed open ends this helper, not the test.
    void Read(CEditQMesh& mesh, std::string const& text)
    {
        SStdioFile file;
        ASSERT_TRUE(file.Open(Write(text).c_str(), SStdioFile::modeRead));
        mesh.InitFromFile(file);
    }
    // The reader alone, without the rebuild, and what it reports.
    ObjReadReport ReadText(CEditQMesh& mesh, std::string const& text)
    {
        SStdioFile file;
        // EXPECT rather than ASSERT, as this function returns a value and ASSERT can only return
        // void.
        EXPECT_TRUE(file.Open(Write(text).c_str(), SStdioFile::modeRead));
        return mesh.ReadOBJ(file);
    }
    // counters must point at three longs: the numbers the next records written will get. ExportOBJ
    // moves them on in place, which lets several meshes share one file without their numbers
    // clashing.
    std::string Export(CEditQMesh& mesh, long* counters)
    {
        std::string const path = (m_dir / "out.obj").string();
        {
            SStdioFile file;
            EXPECT_TRUE(file.Open(path.c_str(), SStdioFile::modeWrite));
            mesh.ExportOBJ(file, &counters[0], &counters[1], &counters[2]);
            // The file has to be closed before it is opened again for reading, or buffered text
            // could still be missing from it. The result is checked because a write error may show
            // only here.
            EXPECT_EQ(file.Close(), 0);
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CMisc misc; // option bytes
};

// ---------------------------------------------------------------------------
using ObjRead = ObjText;

TEST_F(ObjRead, TriangleIsReversedWithZNegatedAndUVPointsFromPoints)
{
    CEditQMesh mesh;
    Read(mesh, "v 0 0 0\nv 1 0 0\nv\t1 1 0.5\nf 1 2 3\n");
    ASSERT_EQ(mesh.Points().GetSize(), 3);
    EXPECT_FLOAT_EQ(mesh.Points()[2].base.z, -0.5f);
    // The file's corners 1, 2, 3 are points 0, 1, 2. Negating z mirrors the shape, so the corner
    // order is reversed to keep the face's outer side outside.
    ASSERT_EQ(FacePoints(mesh), (std::vector<P4>{{2, 1, 0, 0}}));
    ASSERT_EQ(mesh.UVPoints().GetSize(), 3);
    long point = 0; // made in the file's order of corners
    for (QUVPoint const& uv : mesh.UVPoints()) {
        EXPECT_EQ(uv.index, point++);
        EXPECT_EQ(uv.flags, uint32_t{QUVF_FROM_POINT});
        EXPECT_EQ(uv.uv.x, 0.0f);
        EXPECT_EQ(uv.uv.y, 0.0f);
    }
    ExpectConsistent(mesh);
}

TEST_F(ObjRead, FaceLinesTable)
{
    std::string const five = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 1 0\n";
    // Each row is a file over the same five points, with the faces it must give as reversed,
    // zero-based numbers.
    struct Case {
        char const* name;
        std::string text;
        std::vector<P4> faces;
        // One UV point for each point that a kept face uses, and none left behind by a dropped
        // face. In the last row "vt" 1 goes to point 0, while the numbers 7 and 0 name nothing, so
        // points 1 and 2 get made ones: 3 in all.
        long uvPoints;
    } const cases[] = {
        {"five corners: quad then fan triangle", five + "f 1 2 3 4 5\n", {{3, 2, 1, 0}, {4, 3, 0, 0}}, 5},
        {"normal numbers ignored", five + "vn 0 0 1\nf 1//1 2//1 3//1\n", {{2, 1, 0, 0}}, 3},
        {"tabs between words", five + "f\t1\t2\t3\t4\n", {{3, 2, 1, 0}}, 4},
        {"corner naming no position makes no face", five + "f 1 2 6\nf 1 2 3 4 9\nf 1 2 3\n", {{2, 1, 0, 0}}, 3},
        {"comment after corners: corners read count", five + "f 1 2 3 #4\n", {{2, 1, 0, 0}}, 3},
        {"dot and high byte end the line", five + "f 1 2 .3\nf 1 2 3 \xc3\xa9\n", {{2, 1, 0, 0}}, 3},
        {"two corners make nothing", five + "f 1 2\n", {}, 0},
        {"texture number out of range counts as absent", five + "vt 0.5 0.5\nf 1/1 2/7 3/0\n", {{2, 1, 0, 0}}, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CEditQMesh mesh;
        Read(mesh, c.text);
        EXPECT_EQ(FacePoints(mesh), c.faces);
        EXPECT_EQ(mesh.UVPoints().GetSize(), c.uvPoints);
        ExpectConsistent(mesh);
    }
}

TEST_F(ObjRead, SharedTextureNumbersAndUnusedOnes)
{
    CEditQMesh mesh;
    Read(mesh, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
               "vt 0.25 0.75\nvt 1 0\nvt 0 1\nvt 0.5 0.5\n"
               "f 1/1 2/2 3/3\nf 4/1 3/3 2/2\n");
    // vt 4 is used by no face: bound to point 0. vt 1 is bound to point 0 by
    // the first face, so the second face's corner on point 3 gets a copy.
    ASSERT_EQ(mesh.UVPoints().GetSize(), 5);
    // The four "vt" lines hold places 0 to 3, so the copy is appended as number 4. A UV point
    // belongs to one point only; sharing number 0 here would break the binding that
    // ExpectConsistent checks.
    QUVPoint const& copy = mesh.UVPoints()[4];
    EXPECT_EQ(copy.index, 3);
    EXPECT_FLOAT_EQ(copy.uv.x, 0.25f);
    EXPECT_FLOAT_EQ(copy.uv.y, 0.25f); // v flipped
    EXPECT_EQ(mesh.UVPoints()[3].index, 0);
    EXPECT_EQ(mesh.Faces()[1].uv2, 4); // reversed: the file's first corner is last
    ExpectConsistent(mesh);

    // Point 4 holds no "vt" of its own but two copies, of vt 1 and then of
    // vt 2: its corner without a texture number takes the first.
    CEditQMesh copies;
    Read(copies, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.1 0.1\nvt 0.2 0.2\nvt 0.3 0.3\n"
                 "f 1/1 2/2 3/3\nf 4/1 1/1 3/3\nf 4/2 2/2 3/3\nf 4 2 1\n");
    ASSERT_EQ(copies.UVPoints().GetSize(), 5);
    EXPECT_EQ(copies.UVPoints()[3].index, 3);
    EXPECT_FLOAT_EQ(copies.UVPoints()[3].uv.x, 0.1f);
    // "f 4 2 1" reversed is points 0, 1, 3. The file's first corner is therefore the third here,
    // and its UV point is read from uv2.
    ASSERT_EQ(FacePoints(copies)[3], (P4{0, 1, 3, 3}));
    EXPECT_EQ(copies.Faces()[3].uv2, 3);
    ExpectConsistent(copies);
}

TEST_F(ObjRead, NumbersNoFloatHoldsRefuseTheirLineAndTheRecordsAfterKeepTheirNumbers)
{
    // The size of a number decides differently at the two ends: beyond the largest float the line
    // is refused (1e39), while below the smallest the number is kept and reads as 0 (1e-50) or as
    // a denormal (-1e-40).
    struct Case {
        char const* number;
        bool refused;
        float reads; // when kept
    } const cases[] = {
        {"nan", true, 0},       {"-nan", true, 0},          {"NaN", true, 0},      {"inf", true, 0},
        {"-inf", true, 0},      {"infinity", true, 0},      {"1e39", true, 0},     {"-3.5e38", true, 0},
        {"1e400", true, 0},     {"-0.5e400", true, 0},      {"1.#QNAN", true, 0},  {"-1.#IND", true, 0},
        {"1.#INF", true, 0},    {"3.4028235e38", false, 3.4028235e38f},            {"1e-50", false, 0},
        {"1e-400", false, 0},   {"-1e-40", false, -1e-40f}, {"abc", true, 0},       {"+7.25", false, 7.25f},
        // More of the word after a number makes it none.
        {"3.1+e2", true, 0},    {"2,5", true, 0},           {"12abc", true, 0},    {"1.5.3", true, 0},
        {"1e", true, 0},        {"0x10", true, 0},          {"+-3", true, 0}, 
        // Every other form of a decimal.
        {"1e5", false, 1e5f},   {"-.5", false, -0.5f},      {"+3", false, 3},      {"1.", false, 1},
        {"1E-3", false, 1e-3f}, {"-0", false, 0},           {"007.50", false, 7.5f}, {"6.02e+23", false, 6.02e23f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.number);
        // The third point's x, then a texture coordinate's u; the faces
        // name the point after it and the coordinate after it by number.
        std::string const n = c.number;
        // The first face avoids both doubtful records, the second stands on point 3 and the third
        // uses "vt" 2. With a refused number this gives one face lost to its point and one corner
        // that loses its coordinate, leaving two faces of three.
        std::string const text = "v 0 0 0\nv 1 0 0\nv " + n + " 1 0\nv 0 1 0\nvt 0 0\nvt " + n +
                                 " 0.5\nvt 1 1\nf 1/1 2/3 4/3\nf 2/1 3/1 4/1\nf 1/2 2/1 4/1\n";
        CEditQMesh mesh;
        SStdioFile file;
        ASSERT_TRUE(file.Open(Write(text).c_str(), SStdioFile::modeRead));
        ObjReadReport const report = mesh.ReadOBJ(file);
        ObjFileText const oracle = ReadObjFileText(text);
        ASSERT_EQ(oracle.refusedLines, c.refused ? 2 : 0);
        // The oracle parses the same text on its own, so the mesh is checked against the file and
        // not merely against the counts in this table.
        ExpectQMeshIsFile(mesh, oracle);
        EXPECT_EQ(report.badNumberLines, c.refused ? 2 : 0);
        EXPECT_EQ(report.facesOnRefusedPoints, c.refused ? 1 : 0);
        EXPECT_EQ(report.uvCornersRefused, c.refused ? 1 : 0);
        EXPECT_EQ(report.Whole(), !c.refused);
        EXPECT_EQ(mesh.Faces().GetSize(), c.refused ? 2 : 3);
        // The fourth point is the file's fourth "v" whatever came before it.
        EXPECT_EQ(mesh.Points()[mesh.Points().GetSize() - 1].base.y, 1.0f);
        if (!c.refused) {
            // Compared exactly, not within a tolerance: the word must become the very float that
            // the literal in the table is.
            EXPECT_EQ(mesh.Points()[2].base.x, c.reads);
        } else {
            // A corner on a refused coordinate takes its point's UV point,
            // the first face's (0, 0) flipped.
            QFace const& last = mesh.Faces()[1];
            EXPECT_EQ(mesh.UVPoints()[last.uv2].uv.y, 1.0f);
        }
        ExpectConsistent(mesh);

        CObjLoader loader;
        loader.Load(Write(text).c_str());
        ExpectLoaderIsFile(loader, oracle);
        EXPECT_EQ(loader.badNumberLines, c.refused ? 2 : 0);
        // The loader is stricter than the quad mesh. It leaves out the face on the refused point
        // and also the one whose corner names the refused coordinate, hence 2 where the mesh
        // reader reports 1 and mends the other.
        EXPECT_EQ(loader.facesLeftOut, c.refused ? 2 : 0);
        EXPECT_EQ(loader.uvs.size(), c.refused ? 2u : 3u);
    }
}

TEST_F(ObjRead, WhatMayFollowTheNumbersOfALine)
{
    // After the numbers may come blanks, a carriage return, further numbers or a comment set off
    // by a blank. A sign or letter touching the number belongs to its word and spoils it, so "310
    // # a note" is read and "3.1e2#" is not.
    struct Case {
        char const* line;
        bool refused;
    } const cases[] = {
        {"v 0 1 3.1+e2", true},   {"v 0 1 3.1e2#", true},     {"v 0 1 310 # a note", false},
        {"v 0 1 310   \t", false}, {"v 0 1 310\r", false},    {"v 0 1 310 1", false}, // with a weight
        {"v\t0\t1\t310", false},  {"vt 0 1 310", false},      {"vt 0 1x", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        CEditQMesh mesh;
        SStdioFile file;
        // The leading point is needed by the "vt" rows: in a file without points texture lines are
        // dropped, and there would be no UV point to look at.
        ASSERT_TRUE(file.Open(Write("v 0 0 0\n" + std::string(c.line) + "\n").c_str(), SStdioFile::modeRead));
        ObjReadReport const report = mesh.ReadOBJ(file);
        EXPECT_EQ(report.badNumberLines, c.refused ? 1 : 0);
        // The second character tells the two statements apart: 't' in "vt", a blank or a tab after
        // "v".
        bool const vertex = c.line[1] != 't';
        EXPECT_EQ(report.badPointLines, c.refused && vertex ? 1 : 0);
        // A refused line adds no record, so there is no value to compare.
        if (c.refused)
            continue;
        if (vertex) {
            ASSERT_EQ(mesh.Points().GetSize(), 2);
            EXPECT_EQ(mesh.Points()[1].base.z, -310.0f);
        } else {
            ASSERT_EQ(mesh.UVPoints().GetSize(), 1);
            EXPECT_EQ(mesh.UVPoints()[0].uv.y, 0.0f); // v flipped
        }
    }
}

TEST_F(ObjRead, AWordWithNoNumberInItRefusesItsLine)
{
    // In any place of a point or texture line. The face on the refused
    // point is left out and counted, never a triangle on a point at 0.
    char const* const words[] = {"+-1", "-", "+", ".", "-.", "e", "E5", "-e1", "..", "--1", "+-", "abc", "x1"};
    for (char const* word : words)
        for (int place = 0; place < 3; ++place) {
            std::string numbers[3] = {"0.5", "1", "0"};
            // The word takes each of the three places in turn, the other two staying good numbers,
            // so no place can be skipped by the check.
            numbers[place] = word;
            std::string const point = "v " + numbers[0] + " " + numbers[1] + " " + numbers[2];
            // A texture line has two numbers for the three places: the word is u in rounds 0 and 2
            // and v in round 1.
            std::string const uv = place % 2 == 0 ? "vt " + std::string(word) + " 0.5" : "vt 0.5 " + std::string(word);
            SCOPED_TRACE(point + " | " + uv);
            // Point 3 and "vt" 2 are the bad records. The first face stands on that point and is
            // lost, the second is sound, and the third keeps its shape but has one corner on the
            // refused coordinate.
            std::string const text = "v 0 0 0\nv 2 0 0\n" + point + "\nv 0 2 0\nvt 0 0\n" + uv +
                                     "\nf 1 2 3\nf 1 2 4\nf 1/1 2/2 4/1\n";
            CEditQMesh mesh;
            ObjReadReport const report = ReadText(mesh, text);
            // Counts both bad lines, the point's and the coordinate's; badPointLines below counts
            // the first of them alone.
            EXPECT_EQ(report.badNumberLines, 2);
            EXPECT_EQ(report.badPointLines, 1);
            EXPECT_EQ(report.facesOnRefusedPoints, 1);
            EXPECT_EQ(report.uvCornersRefused, 1);
            EXPECT_EQ(report.flatFaces, 0);
            EXPECT_FALSE(report.Whole());
            ASSERT_EQ(mesh.Points().GetSize(), 3);
            // The file's fourth "v" moves up to place 2 because the refused one takes no room, yet
            // faces that say 4 must still reach it.
            EXPECT_EQ(mesh.Points()[2].base, CVec3(0, 2, 0));
            ASSERT_EQ(mesh.Faces().GetSize(), 2);
            for (QFace const& f : mesh.Faces()) {
                CVec3 const a = mesh.Points()[f.p0].base, b = mesh.Points()[f.p1].base, c = mesh.Points()[f.p2].base;
                // The cross product's length is twice the triangle's area. Both kept faces have
                // sides of 2 and 2 at a right angle, giving 4; a corner put at the origin in place
                // of the refused point would give 0.
                EXPECT_GT(Length(Cross(b - a, c - a)), 1.0f);
            }
            ExpectConsistent(mesh);
            ObjFileText const oracle = ReadObjFileText(text);
            EXPECT_EQ(oracle.refusedLines, 2);
            ExpectQMeshIsFile(mesh, oracle);

            CObjLoader loader;
            loader.Load(Write(text).c_str());
            ExpectLoaderIsFile(loader, oracle);
            EXPECT_EQ(loader.badNumberLines, 2);
        }
}

// The row "v # 1 2 3" is the extreme case: no number at all is left, the line still counts as a
// good point and lands on the origin.
TEST_F(ObjRead, ACommentEndsTheNumbersOfALine)
{
    // The numbers a comment leaves out are 0, as at the line's end.
    struct Case {
        char const* line;
        CVec3 point; // as the file gives it
    } const cases[] = {
        {"v 1 2 # 3", CVec3(1, 2, 0)},
        {"v 1 #2 3", CVec3(1, 0, 0)},
        {"v 1 2 3 # 4", CVec3(1, 2, 3)},
        {"v 1 2", CVec3(1, 2, 0)},
        {"v # 1 2 3", CVec3(0, 0, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        CEditQMesh mesh;
        ObjReadReport const report = ReadText(mesh, std::string(c.line) + "\n");
        EXPECT_EQ(report.badNumberLines, 0);
        ASSERT_EQ(mesh.Points().GetSize(), 1);
        // The table holds the file's coordinates, so z changes sign here as it does in the reader.
        EXPECT_EQ(mesh.Points()[0].base, CVec3(c.point.x, c.point.y, -c.point.z));
        ObjFileText const oracle = ReadObjFileText(std::string(c.line) + "\n");
        EXPECT_EQ(oracle.refusedLines, 0);
        ExpectQMeshIsFile(mesh, oracle);
    }
}

// The fast reading of plain decimals against the C library, on numbers
// written every way a program writes them, and on those nearest the points
// halfway between two floats, where a second rounding would show.
TEST_F(ObjRead, NumbersReadAsTheCLibraryReadsThem)
{
    // The fixed seed gives the same words on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Cases near the limits of exact arithmetic: 9007199254740991 is 2^53 - 1 and fits a double
    // exactly, while 9007199254740993 is 2^53 + 1 and does not.
    std::vector<std::string> words = {"0", "-0.0", "0.000020", "1e-12", "9007199254740991", "9007199254740993",
                                      "123456789012345678", "1234567890123456789", "0.1234567890123"};
    char text[64];
    for (int i = 0; i < 50000; ++i) {
        // A float from anywhere in the range a model uses, and the point
        // halfway to the next one.
        float const f = std::ldexp(float(random() % (1 << 24)), int(random() % 60) - 40);
        // The halfway point needs just one bit more than a float has, so the double holds it
        // without rounding.
        double const half = 0.5 * (double(f) + double(std::nextafter(f, INFINITY)));
        int const digits = 1 + int(random() % 17);
        double const value = i % 2 ? double(f) : half;
        // The three remainders mix the forms independently: odd rounds take the float and even
        // ones the halfway value, every third is written with an exponent, every fifth is
        // negative.
        std::snprintf(text, sizeof text, i % 3 ? "%.*g" : "%.*e", digits, i % 5 ? value : -value);
        words.push_back(text);
        // The largest value is below 2^43, thirteen digits, so with a point and twelve decimals it
        // stays well inside the 64 characters.
        std::snprintf(text, sizeof text, "%.*f", int(random() % 13), value);
        words.push_back(text);
    }
    for (std::string const& word : words) {
        // The tail gives ReadFloat something to stop at. The last check of the loop sees that it
        // consumed the word and nothing after it.
        std::string const line = word + " 1";
        ObjLine in(line.data(), line.size());
        float got = -1.0f;
        ASSERT_TRUE(ReadFloat(in, got)) << word;
        float const expected = std::strtof(word.c_str(), nullptr);
        // Comparing bytes tells -0 from 0, which == would call equal, and so holds the reading to
        // the C library's last bit and sign.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << word << " read as " << got << ", not " << expected;
        ASSERT_EQ(std::string(in.p, in.end), " 1") << word;
    }
}

// A UV point must be bound to a point. With no points there is nothing to bind to, so the
// coordinates go and the face, whose corners name no position, goes with them.
TEST_F(ObjRead, TextureLinesWithoutPointsAreDropped)
{
    CEditQMesh mesh;
    Read(mesh, "vt 0 0\nvt 1 1\nf 1/1 2/2 3/2\n");
    EXPECT_EQ(mesh.Points().GetSize(), 0);
    EXPECT_EQ(mesh.UVPoints().GetSize(), 0);
    EXPECT_EQ(mesh.Faces().GetSize(), 0);
}

// ---------------------------------------------------------------------------
// Faces of every shape, against the file's own lines: each piece lies in its
// face, faces its way and together they cover it.

std::string ObjPoints(std::vector<CVec3> const& points)
{
    std::ostringstream text;
    // Nine significant digits are enough for any float to come back unchanged, so the shapes in
    // the file are exactly those built in memory.
    text.precision(9);
    for (CVec3 const& p : points)
        text << "v " << p.x << " " << p.y << " " << p.z << "\n";
    return text.str();
}

// One face over the points in order, numbered from first.
std::string ObjFace(size_t count, size_t first = 1, bool backwards = false)
{
    std::string face = "f";
    for (size_t k = 0; k < count; ++k)
        face += " " + std::to_string(first + (backwards ? count - 1 - k : k));
    return face + "\n";
}

std::vector<CVec3> Flat(std::vector<std::pair<float, float>> const& xy)
{
    std::vector<CVec3> points;
    for (auto const& p : xy)
        points.emplace_back(p.first, p.second, 0.0f);
    return points;
}

// N teeth over a base: every other corner turns the wrong way.
std::vector<CVec3> Comb(int teeth)
{
    // Two corners of the base, two for each tooth's top and two for each gap make 4 * teeth
    // corners, so twenty teeth need a face of 80.
    std::vector<std::pair<float, float>> xy = {{0, 0}, {2 * teeth - 1, 0}};
    // Teeth run from right to left because the base ran from left to right: the outline then goes
    // round counter-clockwise without crossing itself.
    for (int t = teeth - 1; t >= 0; --t) {
        xy.push_back({2 * t + 1, 10});
        xy.push_back({2 * t, 10});
        // There is no gap left of the leftmost tooth; its side runs from (0, 10) straight down to
        // the first corner.
        if (t > 0) {
            xy.push_back({2 * t, 2});
            xy.push_back({2 * t - 1, 2});
        }
    }
    return Flat(xy);
}

// Corners round a circle, every other one pulled in by inner.
std::vector<CVec3> Round(int corners, float inner)
{
    std::vector<CVec3> points;
    for (int k = 0; k < corners; ++k) {
        double const a = 2 * M_PI * k / corners;
        float const r = k % 2 ? inner : 1.0f;
        points.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)), 0.0f);
    }
    return points;
}

TEST_F(ObjRead, EveryFaceIsCoveredByPiecesThatFaceItsWay)
{
    std::vector<CVec3> const u = Flat({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    std::vector<CVec3> tilted;
    // The step in y becomes (0.6, 0.8) in y and z, which has length 1, so the slanted U keeps its
    // area of 7.
    for (CVec3 const& p : u) // the U on a slanted plane far from the origin
        tilted.emplace_back(100.0f + p.x, -50.0f + 0.6f * p.y, 7.0f + 0.8f * p.y);
    // The fourth corner lies inside the triangle of the other three: area 2 less the 0.5 it cuts
    // off gives 1.5. The table starts the same outline at each corner in turn, since a plain cut
    // from the first corner would suit only some of them.
    std::vector<CVec3> const dart = Flat({{0, 0}, {2, 1}, {0, 2}, {0.5f, 1}});
    // Points 1 to 4 are the outer square and 5 to 8 the hole, wound the other way. The face walks
    // from 1 to 5 and back again, so it names both twice; its area is 16 - 4 = 12.
    std::vector<CVec3> const keyhole = Flat({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}});
    std::vector<CVec3> const pair = Flat({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    std::vector<CVec3> const edges = Flat({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}});
    struct Case {
        char const* what;
        std::string text;
        // n corners cut wholly into triangles give n - 2, so the U's 8 give 6. Where the face
        // starts with a quad, that quad stands for two of them and n - 4 remain, as in 20,000
        // giving 19,996. The two triangles meeting at a corner are the exception: six corners, two
        // pieces.
        long quads, triangles; // of the quad mesh
        double area;           // of the first face, when known
    } const cases[] = {
        {"a U of eight corners", ObjPoints(u) + ObjFace(8), 0, 6, 7},
        {"the U wound the other way", ObjPoints(u) + ObjFace(8, 1, true), 0, 6, 7},
        {"the U on a slanted plane", ObjPoints(tilted) + ObjFace(8), 0, 6, 7},
        {"a quad turning the wrong way at its fourth corner", ObjPoints(dart) + "f 1 2 3 4\n", 0, 2, 1.5},
        {"at its first", ObjPoints(dart) + "f 4 1 2 3\n", 0, 2, 1.5},
        {"at its second", ObjPoints(dart) + "f 3 4 1 2\n", 0, 2, 1.5},
        {"at its third", ObjPoints(dart) + "f 2 3 4 1\n", 0, 2, 1.5},
        {"a convex quad stays a quad", ObjPoints(Flat({{0, 0}, {2, 0}, {2, 1}, {0, 1}})) + "f 1 2 3 4\n", 1, 0, 2},
        {"corners on the sides stay in the fan", ObjPoints(edges) + ObjFace(8), 1, 4, 4},
        {"a square with a square hole reached over a bridge", ObjPoints(keyhole) + "f 1 2 3 4 1 5 6 7 8 5\n", 0, 8,
         12},
        {"two triangles meeting at a corner", ObjPoints(pair) + "f 1 2 3 1 4 5\n", 0, 2, 1},
        {"a comb of twenty teeth", ObjPoints(Comb(20)) + ObjFace(80), 0, 78, 39 * 2 + 20 * 8},
        {"a convex face of 20,000 corners on one long line", ObjPoints(Round(20000, 1.0f)) + ObjFace(20000), 1,
         19996, 0},
        {"a star of 20,000 corners on one long line", ObjPoints(Round(20000, 0.9f)) + ObjFace(20000), 0, 19998, 0},
        {"faces after faces", ObjPoints(u) + ObjPoints(dart) + ObjFace(8) + ObjFace(4, 9) + ObjFace(8, 1, true), 0,
         14, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ObjFileText const file = ReadObjFileText(c.text);
        ASSERT_FALSE(file.faces.empty());
        // Zero marks an area that is not worked out in the table. The pieces are still compared
        // with the file's own face below.
        if (c.area > 0) {
            EXPECT_NEAR(file.faces[0].Area(), c.area, 1e-4 * c.area);
        }
        CEditQMesh mesh;
        SStdioFile in;
        ASSERT_TRUE(in.Open(Write(c.text).c_str(), SStdioFile::modeRead));
        // Whole is required here because each of these faces, however bent, must come in without
        // being left out or counted as bad.
        EXPECT_TRUE(mesh.ReadOBJ(in).Whole());
        ExpectQMeshIsFile(mesh, file);
        long quads = 0, triangles = 0;
        // Whatever does not have four corners is counted as a triangle.
        for (QFace const& f : mesh.Faces())
            ++(f.NumCorners() == 4 ? quads : triangles);
        EXPECT_EQ(quads, c.quads);
        EXPECT_EQ(triangles, c.triangles);
        ExpectConsistent(mesh);

        CObjLoader loader;
        loader.Load(Write(c.text).c_str());
        ExpectLoaderIsFile(loader, file);
    }
}

// ---------------------------------------------------------------------------
// The lines the readers see: whole, however they end, whatever their length,
// and in pieces that cut no word when they are long.

std::string Utf16(std::u16string const& text, bool big, bool mark)
{
    std::string bytes;
    auto put = [&](char16_t u) {
        // One 16-bit unit is split into its two bytes, and big decides which goes first: U+010A is
        // written 01 0A in big-endian order and 0A 01 in little-endian.
        char const lo = char(u & 0xFF), hi = char(u >> 8);
        bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    };
    // The mark goes through put like any other unit, so its own bytes come out in the chosen
    // order, which is how a reader can tell the two orders apart.
    if (mark)
        put(0xFEFF);
    for (char16_t u : text)
        put(u);
    return bytes;
}

TEST_F(ObjText, LinesComeWholeOrInPiecesThatCutNoWord)
{
    std::string words; // a face line of 30,000 corners, past two pieces
    for (int k = 0; k < 30000; ++k)
        words += std::to_string(k % 977 + 1) + "/" + std::to_string(k % 13 + 1) + " ";
    // Longer than a piece and without a single blank, so there is no good place to cut it. The
    // pieces must still join up to the same characters.
    std::string const noBlank(ObjLineReader::kPiece + 1000, '7');
    // The first line's carriage return ends the file's first block, its
    // line feed begins the second.
    std::string const first((size_t{1} << 16) - 1, 'x');
    std::vector<std::string> const lines = {first, "v 1 2 3", "", "f " + words, noBlank, "# last", "vt 1 1", "no end"};
    // One ending for each entry of lines, in step with it. All three kinds occur, and the last
    // line has none. The "\n" before the empty line followed by its "\r\n" must give exactly one
    // empty line, not two and not none.
    std::string const endings[] = {"\r\n", "\n", "\r\n", "\r", "\n", "\r\n", "\r", ""};
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + endings[i];

    // Widening character by character is a correct conversion only because the text is plain
    // ASCII.
    std::u16string wide(text.begin(), text.end());
    struct Case {
        char const* what;
        std::string bytes;
    } const cases[] = {
        {"UTF-8", text},
        {"UTF-16, little-endian, marked", Utf16(wide, false, true)},
        {"UTF-16, big-endian, marked", Utf16(wide, true, true)},
        {"UTF-16, little-endian, unmarked", Utf16(wide, false, false)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        SStdioFile file;
        ASSERT_TRUE(file.Open(Write(c.bytes).c_str(), SStdioFile::modeRead));
        ObjLineReader reader(file);
        std::vector<std::string> got;
        ObjLine piece;
        while (reader.Next(piece)) {
            std::string line(piece.p, piece.Length());
            // Next gives a line's first piece and More the following ones of the same line, until
            // it returns false. piece is overwritten each time, so what it held is already copied
            // into line.
            for (size_t parts = 1; reader.More(piece); ++parts) {
                ASSERT_LE(piece.Length(), ObjLineReader::kPiece);
                // Cut after a blank where the line has one.
                if (line.find(' ') != std::string::npos) {
                    // At this point line ends where the previous piece was cut, because the new
                    // piece is appended only afterwards.
                    ASSERT_EQ(line.back(), ' ') << "piece " << parts;
                }
                line.append(piece.p, piece.Length());
            }
            got.push_back(line);
        }
        ASSERT_EQ(got.size(), lines.size());
        // A plain truth test with lengths in the message, since EXPECT_EQ would print lines of
        // many thousands of characters on a failure.
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(got[i] == lines[i]) << "line " << i << " of " << lines[i].size() << " characters reads as "
                                            << got[i].size();
    }
}

TEST_F(ObjText, Utf16IsDecodedBeforeItIsSplitIntoLines)
{
    // U+760A and U+0A0A hold the byte of a line feed; U+010A that of a
    // line feed beside a control byte; U+1F600 is a pair of surrogates.
    std::u16string const text = u"# \u760A 9 9 9\r\nv 0 0 0\r\nv 1 0 0\r\no \u010Acube\r\ng \u0A0A\r\nv 1 1 0\r\n"
                                u"# \U0001F600 \u760A\r\nf 1 2 3\r\n";
    // All four forms must give the same mesh. In the unmarked ones nothing but the text's own
    // bytes shows which order they are in.
    for (bool big : {false, true})
        for (bool mark : {false, true}) {
            SCOPED_TRACE(std::string(big ? "big" : "little") + "-endian, " + (mark ? "marked" : "unmarked"));
            CEditQMesh mesh;
            SStdioFile file;
            ASSERT_TRUE(file.Open(Write(Utf16(text, big, mark)).c_str(), SStdioFile::modeRead));
            ObjReadReport const report = mesh.ReadOBJ(file);
            EXPECT_TRUE(report.Whole()) << report.linesLeftOut << " lines not OBJ";
            ASSERT_EQ(mesh.Points().GetSize(), 3);
            EXPECT_EQ(mesh.Points()[2].base.x, 1.0f);
            EXPECT_EQ(FacePoints(mesh), (std::vector<P4>{{2, 1, 0, 0}}));
        }
}

// What a reader sizes its arrays by: the lines that start with their
// statement, however the file's blocks cut them, and no line of another
// kind. The truth is the text split at its line feeds.
TEST_F(ObjText, CountsTheLinesThatStartWithTheirStatement)
{
    // Only six of these count: "v", "vt" and "f" each followed by a blank or by a tab. Longer
    // words such as "vn" and "fo", indented lines and bare statements do not, though the reader
    // may still accept some of them.
    char const* const kinds[] = {"v 1 2 3", "v\t1 2 3", "vt 0.5 0.5", "vt\t1 1", "vn 0 0 1", "f 1 2 3", "f\t1 2 3 4",
                                 "vp 1",    "fo 1",     "# v 1",      " v 1 2 3", "\tf 1 2 3", "v", "f", "vt",
                                 "g v",     "usemtl f", ""};
    std::mt19937 random(11);
    std::string body = "v 1 2 3"; // first after the cut below
    for (int i = 0; i < 9000; ++i)
        body += std::string(random() % 3 == 0 ? "\r\n" : "\n") + kinds[random() % std::size(kinds)];
    // Lines are split at line feeds alone, so one that ended in "\r\n" keeps its carriage return.
    // A bare "v" then reads "v\r", and as that is neither blank nor tab it is not counted.
    auto starts = [](std::string const& line, char const* statement) {
        size_t const n = std::strlen(statement);
        return line.compare(0, n, statement) == 0 && line.size() > n && (line[n] == ' ' || line[n] == '\t');
    };
    ObjLineCounts truth;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        truth.points += starts(line, "v");
        truth.uvs += starts(line, "vt");
        truth.faces += starts(line, "f");
    }
    // A comment line first whose line feed ends d bytes before the first
    // block does: the next line's first bytes fall on either side.
    constexpr size_t kBlock = size_t{1} << 16;
    for (size_t d : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE("line feed " + std::to_string(d) + " bytes before the block's end");
        // The line feed sits at offset 65536 - d, leaving d - 1 bytes of the block for the next
        // line. With d = 1 "v 1 2 3" starts the second block, with d = 2 its "v" and the blank
        // after it are parted, with d = 3 both lie in the first.
        std::string const text = "#" + std::string(kBlock - d - 1, 'x') + "\n" + body;
        SStdioFile file;
        ASSERT_TRUE(file.Open(Write(text).c_str(), SStdioFile::modeRead));
        ObjLineReader reader(file);
        ObjLineCounts const counts = reader.Count();
        EXPECT_EQ(counts.points, truth.points);
        EXPECT_EQ(counts.uvs, truth.uvs);
        EXPECT_EQ(counts.faces, truth.faces);
        // The count reads ahead: the lines still come from the start.
        ObjLine line;
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(std::string(line.p, std::min<size_t>(line.Length(), 2)), "#x");
    }
}

// The arrays are sized once by the lines counted; where the count falls
// short of the file (lines starting with blanks, lone carriage returns,
// UTF-16) they grow as the lines come, and the mesh is the same.
TEST_F(ObjRead, ArraysSizedByTheCountAndGrownPastIt)
{
    // A grid of 30 by 30 quads: 31 * 31 = 961 points, as many coordinates, and 900 faces.
    constexpr int n = 30;
    std::vector<std::string> lines;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            lines.push_back("v " + std::to_string(c) + " " + std::to_string(r) + " " + std::to_string((r * c) % 3));
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            lines.push_back("vt " + std::to_string(c) + " " + std::to_string(r));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            auto corner = [](int k) { return std::to_string(k) + "/" + std::to_string(k); };
            // a and b are neighbours in a row, d and e the two above them in the next. The first
            // square has 1, 2, 32 and 33, and its face is written in the order 1, 2, 33, 32 to go
            // round it.
            int const a = r * (n + 1) + c + 1, b = a + 1, d = a + n + 1, e = d + 1;
            lines.push_back("f " + corner(a) + " " + corner(b) + " " + corner(e) + " " + corner(d));
        }
    auto join = [&](char const* end, bool indent) {
        std::string text;
        // With indent every odd line begins with a blank, so the count misses about half of the
        // lines while the reader still takes them all.
        for (size_t i = 0; i < lines.size(); ++i)
            text += (indent && i % 2 ? " " : "") + lines[i] + end;
        return text;
    };
    std::string const counted = join("\n", false);
    CEditQMesh expected;
    Read(expected, counted);
    ASSERT_EQ(expected.Faces().GetSize(), n * n);
    ExpectConsistent(expected);
    // Capacity equal to size shows that the array was reserved once at the counted size; arrays
    // that grew as records came would usually have room to spare.
    EXPECT_EQ(expected.Points().Vector().capacity(), expected.Points().Vector().size());
    EXPECT_EQ(expected.UVPoints().Vector().capacity(), expected.UVPoints().Vector().size());
    EXPECT_EQ(expected.Faces().Vector().capacity(), expected.Faces().Vector().size());

    std::string const crlf = join("\r\n", false);
    struct Case {
        char const* what;
        std::string text;
    } const cases[] = {
        {"every other line indented", join("\n", true)},
        {"lone carriage returns", join("\r", false)},
        {"UTF-16", Utf16(std::u16string(crlf.begin(), crlf.end()), false, true)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CEditQMesh mesh;
        Read(mesh, c.text);
        ASSERT_EQ(mesh.Points().GetSize(), expected.Points().GetSize());
        ASSERT_EQ(mesh.UVPoints().GetSize(), expected.UVPoints().GetSize());
        ASSERT_EQ(mesh.Faces().GetSize(), expected.Faces().GetSize());
        for (long i = 0; i < mesh.Points().GetSize(); ++i)
            ASSERT_TRUE(mesh.Points()[i].base == expected.Points()[i].base) << "point " << i;
        for (long i = 0; i < mesh.UVPoints().GetSize(); ++i) {
            QUVPoint const &got = mesh.UVPoints()[i], &want = expected.UVPoints()[i];
            ASSERT_TRUE(got.uv == want.uv && got.index == want.index && got.flags == want.flags) << "UV point " << i;
        }
        for (long i = 0; i < mesh.Faces().GetSize(); ++i) {
            QFace const &got = mesh.Faces()[i], &want = expected.Faces()[i];
            // The whole face is compared byte for byte, so every field is covered, not just the
            // points and UV points.
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "face " << i;
        }
    }
}

// ---------------------------------------------------------------------------
using ObjWrite = ObjText;

TEST_F(ObjWrite, WrittenAndReadBackKeepsShapeFacesAndWinding)
{
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 3);
    for (long i = 0; i < mesh.Points().GetSize(); ++i)
        mesh.Points()[i].base.z = 0.125f * float(i % 5);
    QFace triangle(0, 5, 1, 0, 5, 1);
    mesh.Faces().Add(triangle);
    // Points and faces were changed directly, and the rebuild brings the data derived from them,
    // such as the display positions, up to date before the export.
    mesh.Rebuild();
    long counters[3] = {1, 1, 1};
    std::string const text = Export(mesh, counters);
    // A grid of 3 by 3 quads has 16 points and 16 UV points, so the next free number is 17 for
    // both. The third counter does not move.
    EXPECT_EQ(counters[0], 1 + 16);
    EXPECT_EQ(counters[1], 1 + 16);
    EXPECT_EQ(counters[2], 1);

    CEditQMesh back;
    Read(back, text);
    ASSERT_EQ(back.Points().GetSize(), mesh.Points().GetSize());
    for (long i = 0; i < mesh.Points().GetSize(); ++i) {
        EXPECT_NEAR(back.Points()[i].base.x, mesh.Points()[i].base.x, 1e-4f);
        EXPECT_NEAR(back.Points()[i].base.y, mesh.Points()[i].base.y, 1e-4f);
        EXPECT_NEAR(back.Points()[i].base.z, mesh.Points()[i].base.z, 1e-4f);
    }
    // Equal without any adjustment: the writer undoes the reader's reversal of corners and change
    // of sign in z, so a round trip leaves the winding as it was.
    EXPECT_EQ(FacePoints(back), FacePoints(mesh));
    ASSERT_EQ(back.UVPoints().GetSize(), mesh.UVPoints().GetSize());
    for (long i = 0; i < mesh.UVPoints().GetSize(); ++i) {
        EXPECT_NEAR(back.UVPoints()[i].uv.x, mesh.UVPoints()[i].uv.x, 1e-3f);
        EXPECT_NEAR(back.UVPoints()[i].uv.y, mesh.UVPoints()[i].uv.y, 1e-3f);
    }
    ExpectConsistent(back);
}

TEST_F(ObjWrite, PositionsReadBackBitForBit)
{
    // Points one step of a float apart, and numbers of every size.
    std::mt19937 random(85);
    std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 7);
    float const special[] = {0.1f,    1.0f / 3.0f, std::nextafter(1.0f, 2.0f), 1e-30f, 1e-40f, 3e38f,
                             -3e38f, 123456.79f,   -0.0f,                      16777217.0f};
    long const n = mesh.Points().GetSize();
    for (long i = 0; i < n; ++i) {
        CVec3& p = mesh.Points()[i].base;
        // The first ten points carry the special values. After them each odd point is the one
        // before it moved by a single float step, x up and z down, and each even one is random;
        // too few digits in the file would merge such neighbours.
        if (size_t(i) < std::size(special))
            p = CVec3(special[i], -special[i], special[i] * 0.5f);
        else if (i % 2)
            p = mesh.Points()[i - 1].base, p.x = std::nextafter(p.x, INFINITY), p.z = std::nextafter(p.z, -INFINITY);
        else
            p = CVec3(any(random), any(random) * 1e-3f, any(random) * 1e3f);
    }
    mesh.Rebuild();
    for (long i = 0; i < n; ++i)
        ASSERT_EQ(std::memcmp(&mesh.Points()[i].display, &mesh.Points()[i].base, sizeof(CVec3)), 0);
    long counters[3] = {1, 1, 1};
    std::string const text = Export(mesh, counters);
    CEditQMesh back;
    Read(back, text);
    ASSERT_EQ(back.Points().GetSize(), n);
    for (long i = 0; i < n; ++i) {
        CVec3 const a = mesh.Points()[i].base, b = back.Points()[i].base;
        // -0 is written as 0.
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && (a.x != 0 || !std::signbit(b.x)))
            << i << ": (" << a.x << ", " << a.y << ", " << a.z << ") came back as (" << b.x << ", " << b.y << ", "
            << b.z << ")";
    }
}

// The single quad has 4 points and is written as two objects, so the counters move by 8. The
// copies take points 5 to 8 and 9 to 12, and UV points 7 to 10 and 11 to 14.
TEST_F(ObjWrite, SymmetricalMeshIsWrittenTwiceMirroredInX)
{
    CEditQMesh mesh;
    MakeQMeshGrid(mesh, 1);
    mesh.Rebuild();
    mesh.SetFlag(EF_SYMMETRICAL, true);
    long counters[3] = {5, 7, 9};
    std::string const text = Export(mesh, counters);
    EXPECT_EQ(counters[0], 5 + 8);
    EXPECT_EQ(counters[1], 7 + 8);
    EXPECT_EQ(counters[2], 9);
    std::string const o = "o " + std::string(mesh.GetName().c_str()) + "\n\n";
    size_t const first = text.find(o);
    size_t const second = text.find(o, first + 1);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(text.find("f 7/9 8/10 6/8 5/7\n\n"), std::string::npos) << text;
    // Seen from each object's first number, the first face runs 2, 3, 1, 0 and this one 0, 1, 3,
    // 2. Mirroring in x turns a face over, and the reversed order turns it back.
    EXPECT_NE(text.find("f 9/11 10/12 12/14 11/13\n\n", second), std::string::npos) << text;
    EXPECT_NE(text.find("v -1 0 0\n", second), std::string::npos) << text;
}

// Not even an object line is written, and the counters stay put, so an empty mesh between others
// does not disturb the numbering.
TEST_F(ObjWrite, EmptyMeshWritesNothing)
{
    CEditQMesh mesh;
    long counters[3] = {3, 4, 5};
    EXPECT_EQ(Export(mesh, counters), "");
    EXPECT_EQ(counters[0], 3);
    EXPECT_EQ(counters[1], 4);
    EXPECT_EQ(counters[2], 5);
}

// ---------------------------------------------------------------------------
using ObjLoader = ObjText;

TEST_F(ObjLoader, FacesTable)
{
    std::string const four = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvt 0 0\n";
    struct Case {
        char const* name;
        std::string text;
        // Triangles keep the file's corner order here, unlike the quad mesh, which reverses it.
        std::vector<std::vector<long>> tris; // position indices
        // The five bad faces name point 5, "vt" 2, "vn" 4, point 0 and point -5, none of which
        // exists. A missing texture number costs the whole face in this loader, while the quad
        // mesh reader treats it as absent.
        long leftOut = 0;
    } const cases[] = {
        {"fan", four + "f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}},
        {"tab", four + "f\t1\t2\t3\n", {{0, 1, 2}}},
        {"a face naming a record not read comes in not at all",
         four + "f 1 2 3 5 4\nf 1/2 2 3\nf 1//4 2 3\nf 0 1 2\nf -5 1 2\nf 1 2 3\n", {{0, 1, 2}}, 5},
        {"relative corners count back from the last record read", four + "f -4/-1/-1 -3//-2 -2/1 -1\n",
         {{0, 1, 2}, {0, 2, 3}}},
        {"byte-order mark", "\xEF\xBB\xBF" + four + "f 1 2 3\n", {{0, 1, 2}}},
        {"comment ends the face", four + "f 1 2 3 # 4\n", {{0, 1, 2}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CObjLoader loader;
        loader.Load(Write(c.text).c_str());
        std::vector<std::vector<long>> got;
        for (auto const& t : loader.tris) {
            std::vector<long> tri;
            // A triangle holds numbers into verts, not positions. Each entry there is a
            // combination of position, uv and normal, so one more step leads to the point the file
            // named.
            for (long v : t.v) {
                EXPECT_GE(v, 0);
                EXPECT_LT(v, long(loader.verts.size()));
                tri.push_back(loader.verts[size_t(v)].position);
            }
            got.push_back(tri);
        }
        EXPECT_EQ(got, c.tris);
        EXPECT_EQ(loader.facesLeftOut, c.leftOut);
    }
}

TEST_F(ObjLoader, CornerFormsAndLongLines)
{
    CObjLoader loader;
    std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvt 0.5 0.25 7\n"
                       "f 1//3 2/1/1 3/1\nf";
    // The line's 300 corners make a fan of 298 triangles round the first, which is point 1. In
    // each group of five only the pair 2, 3 avoids repeating a point, so 60 remain.
    for (int i = 0; i < 60; ++i)
        text += " 1 2 3 1 2"; // a 601-character face line: one line, one fan
    loader.Load(Write(text + "\n").c_str());
    // Its pieces that repeat a point have no area: 60 triangles 1, 2, 3.
    ASSERT_GE(loader.verts.size(), 3u);
    EXPECT_EQ(loader.verts[0].uv, -1);
    EXPECT_EQ(loader.verts[0].normal, 2);
    EXPECT_EQ(loader.verts[1].uv, 0);
    EXPECT_EQ(loader.verts[1].normal, 0);
    EXPECT_EQ(loader.verts[2].normal, -1);
    // The loader keeps v as the file gives it; the quad mesh would have turned this 0.25 into
    // 0.75. The third number on the "vt" line is ignored.
    EXPECT_FLOAT_EQ(loader.uvs[0].y, 0.25f);
    EXPECT_EQ(loader.tris.size(), 1u + 60u);
}

TEST_F(ObjLoader, CornerWindowShareWithinLast500)
{
    CObjLoader loader;
    long const first = loader.AddOBJVert(OBJVert{0, -1, -1});
    for (long i = 1; i <= 499; ++i)
        loader.AddOBJVert(OBJVert{i, -1, -1});
    // Found again, so no entry is added and verts still holds 500. The next two calls make entries
    // 500 and 501, and the one after finds the first out of reach and appends a second copy as
    // number 502.
    EXPECT_EQ(loader.AddOBJVert(OBJVert{0, -1, -1}), first); // 499 corners later
    loader.AddOBJVert(OBJVert{500, -1, -1});
    loader.AddOBJVert(OBJVert{501, -1, -1});
    EXPECT_EQ(loader.AddOBJVert(OBJVert{0, -1, -1}), 502); // 501 corners later
    // The new copy is now the one within reach, so it is shared in its turn.
    EXPECT_EQ(loader.AddOBJVert(OBJVert{0, -1, -1}), 502);
}

TEST_F(ObjLoader, PlainMeshReadsTheSameCorners)
{
    // A quad with a uv past the map and one normal given: the fan's two
    // triangles over four corners.
    std::string const text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1.5 0.25\nvn 0 1 0\n"
                             "f 1/1 2/2 3/1/1 4\n";
    CEditMesh mesh;
    SStdioFile file;
    ASSERT_TRUE(file.Open(Write(text).c_str(), SStdioFile::modeRead));
    mesh.InitFromFile(file);
    CFreeMesh const& m = mesh.GetFreeMesh();
    ASSERT_EQ(m.GetVertexCount(), 4);
    ASSERT_EQ(m.GetTriangleCount(), 2);
    EXPECT_EQ(m.GetTris()[1], CMorvaTri(0, 2, 3));
    // v is flipped, so the file's (0, 0) becomes (0, 1). The corner without a coordinate gets a
    // plain (0, 0), which is not flipped.
    EXPECT_EQ(m.GetVertices()[0].uv, CVec2(0, 1));
    EXPECT_EQ(m.GetVertices()[1].uv, CVec2(1, 0.75f)); // u clamped
    EXPECT_EQ(m.GetVertices()[3].uv, CVec2(0, 0));     // none given
    EXPECT_EQ(m.GetVertices()[2].normal, CVec3(0, 1, 0));
    // Made from the triangles where the file gave none.
    EXPECT_NEAR(m.GetVertices()[0].normal.z, 1.0f, 1e-6f);
    // The square lies flat in z and winds counter-clockwise, so the normal made from its triangles
    // points along +z. Corner 2 keeps the file's normal instead.
    EXPECT_NEAR(m.GetVertices()[3].normal.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(mesh.GetBBox()->max.x, 1.0f);
}

} // namespace
