// The render mesh as 3DS mesh objects: chunk layout and lengths, the frame
// mapping, face records other readers understand, and meshes too large for
// one object.
#include "scene/TriMesh.h"

#include "foundation/ByteOrder.h"
#include "foundation/SFile.h"
#include "mesh/Chunk3DS.h"
#include "support/AssimpInfo.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// A chunk header takes six bytes, a 16-bit id and then a 32-bit length. The length counts the
// header itself, so `End()` is also where the next sibling starts. `start` is an offset into the
// whole byte vector, also for nested chunks.
struct Chunk {
    uint16_t id = 0;
    size_t start = 0;  // of the header
    size_t length = 0;
    size_t Body() const { return start + 6; }
    size_t End() const { return start + length; }
};

// The chunks laid one after another from `at` to `end`; every length must
// fit inside.
std::vector<Chunk> Chunks(const Bytes& b, size_t at, size_t end)
{
    std::vector<Chunk> out;
    while (at < end) {
        // EXPECT only records a failure and carries on, so the same condition is tested again
        // below and ends the loop before a header is read past `end`.
        EXPECT_LE(at + 6, end);
        if (at + 6 > end)
            break;
        Chunk c;
        c.id = S_LoadLE16(&b[at]);
        c.start = at;
        c.length = S_LoadLE32(&b[at + 2]);
        EXPECT_GE(c.length, 6u);
        EXPECT_LE(c.End(), end) << std::hex << c.id;
        // A length under six would leave `at` inside the same header, and a length of zero would
        // repeat it for ever, so a bad chunk is dropped and ends the walk.
        if (c.length < 6 || c.End() > end)
            break;
        out.push_back(c);
        at = c.End();
    }
    return out;
}

float F(const Bytes& b, size_t at) { return S_BitsFloat(S_LoadLE32(&b[at])); }

// One 0x4000 object read back.
struct Object {
    std::string name;
    std::vector<CVec3> points;
    std::vector<CVec2> uvs;
    std::vector<uint16_t> faces;  // four words per face
    std::vector<uint32_t> smoothing;
};

// Follows the nesting 0x4000, name, 0x4100, then exactly three lists in fixed order. A wrong chunk
// count returns the object as far as it was filled, because the code after it indexes `inner` and
// `parts` directly.
Object ReadObject(const Bytes& b, const Chunk& named)
{
    Object o;
    EXPECT_EQ(named.id, 0x4000);
    size_t at = named.Body();
    // Bounded by the chunk end, so a name without its closing zero can't run into the next object.
    // In that case `at + 1` lies past the end, `Chunks` returns nothing and the size check below
    // fails.
    while (at < named.End() && b[at] != 0)
        o.name += char(b[at++]);
    std::vector<Chunk> inner = Chunks(b, at + 1, named.End());
    EXPECT_EQ(inner.size(), 1u);
    if (inner.size() != 1)
        return o;
    EXPECT_EQ(inner[0].id, 0x4100);
    std::vector<Chunk> parts = Chunks(b, inner[0].Body(), inner[0].End());
    EXPECT_EQ(parts.size(), 3u);
    if (parts.size() != 3)
        return o;
    EXPECT_EQ(parts[0].id, 0x4110);
    EXPECT_EQ(parts[1].id, 0x4140);
    EXPECT_EQ(parts[2].id, 0x4120);

    size_t n = S_LoadLE16(&b[parts[0].Body()]);
    // Header, 16-bit count and three floats per point: four points make 6 + 2 + 48 = 56 bytes.
    EXPECT_EQ(parts[0].length, 6 + 2 + 12 * n);
    for (size_t i = 0; i < n; ++i) {
        size_t p = parts[0].Body() + 2 + 12 * i;
        o.points.emplace_back(F(b, p), F(b, p + 4), F(b, p + 8));
    }
    // Faces index points and uvs with the same number, so both lists must be equally long.
    EXPECT_EQ(S_LoadLE16(&b[parts[1].Body()]), n);
    EXPECT_EQ(parts[1].length, 6 + 2 + 8 * n);
    for (size_t i = 0; i < n; ++i) {
        size_t p = parts[1].Body() + 2 + 8 * i;
        o.uvs.emplace_back(F(b, p), F(b, p + 4));
    }
    size_t m = S_LoadLE16(&b[parts[2].Body()]);
    for (size_t i = 0; i < 4 * m; ++i)
        o.faces.push_back(S_LoadLE16(&b[parts[2].Body() + 2 + 2 * i]));
    // The smoothing chunk is nested in the face list, behind the 16-bit count and eight bytes per
    // face, so the search starts there and not at the body.
    std::vector<Chunk> smoothing = Chunks(b, parts[2].Body() + 2 + 8 * m, parts[2].End());
    EXPECT_EQ(smoothing.size(), 1u);
    if (smoothing.size() == 1) {
        EXPECT_EQ(smoothing[0].id, 0x4150);
        // This chunk carries no count of its own; its length has to agree with the `m` of the face
        // list around it.
        EXPECT_EQ(smoothing[0].length, 6 + 4 * m);
        for (size_t i = 0; i < m; ++i)
            o.smoothing.push_back(S_LoadLE32(&b[smoothing[0].Body() + 4 * i]));
    }
    return o;
}

std::vector<Object> ReadObjects(const Bytes& b)
{
    std::vector<Object> out;
    for (const Chunk& c : Chunks(b, 0, b.size()))
        out.push_back(ReadObject(b, c));
    return out;
}

SIMPLEVERTEX Vert(float x, float y, float z, float u, float v)
{
    SIMPLEVERTEX s(CVec3(x, y, z), CVec3(0, 0, 1));
    s.uv = CVec2(u, v);
    return s;
}

void MakeSquare(CTriMesh& mesh)
{
    mesh.AllocateInternalBuffers(4, 2);
    mesh.AddVert(Vert(0, 0, 0, 0.0f, 0.0f));
    mesh.AddVert(Vert(1, 0, 0, 1.0f, 0.0f));
    mesh.AddVert(Vert(0, 1, 0, 0.0f, 1.0f));
    // The last corner has a different value on each axis and a v of 0.25, so a swapped axis, a
    // missing scale or an unflipped v shows in the output.
    mesh.AddVert(Vert(1, 2, 3, 1.0f, 0.25f));
    mesh.AddQuad(CMorvaQuad(0, 1, 2, 3));
}

// The number after a "NoName" object name.
long NameNumber(const std::string& name)
{
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(name.rfind("NoName", 0), 0u) << name;
    return std::strtol(name.c_str() + 6, nullptr, 10);
}

// Gives each test its own temporary directory, so files of the same name from tests running side
// by side can't meet.
class TriMesh3DS : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `mkdtemp` writes the final name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/morva-3ds-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // The objects of one export, as bytes.
    Bytes Export(const CTriMesh& mesh, bool mirror, const SString& name, int* objects = nullptr)
    {
        std::string const path = Path("objects.bin");
        SFile file;
        EXPECT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        int const n = mesh.Export3DSChunk(file, mirror, name, nullptr);
        if (objects)
            *objects = n;
        // Closed before the file is opened for reading, so that buffered output has reached it.
        EXPECT_EQ(file.Close(), 0);
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path m_dir;
};

}  // namespace

TEST_F(TriMesh3DS, TwoTriangleObjectBytes)
{
    CTriMesh mesh;
    MakeSquare(mesh);
    int objects = 0;
    Bytes b = Export(mesh, false, "Lathe", &objects);
    EXPECT_EQ(objects, 1);

    // Object name, then a triangle object of vertex, uv and face lists.
    size_t const name = 5 + 1 + 1;  // "Lathe", one digit at least, zero
    std::vector<Chunk> top = Chunks(b, 0, b.size());
    ASSERT_EQ(top.size(), 1u);
    Object o = ReadObject(b, top[0]);
    ASSERT_EQ(o.name.size() + 1, name) << o.name;
    EXPECT_EQ(o.name.substr(0, 5), "Lathe");
    // With four vertices and two faces this gives 56, 40 and 38 bytes. The whole object is then 6
    // + 7 + 6 + 56 + 40 + 38 = 153.
    size_t const vertices = 6 + 2 + 4 * 12, uvs = 6 + 2 + 4 * 8, faces = 6 + 2 + 2 * 8 + 6 + 2 * 4;
    EXPECT_EQ(top[0].length, 6 + name + 6 + vertices + uvs + faces);
    EXPECT_EQ(b.size(), top[0].length);

    // x = 100x, y = 100z, z = 100y + 150; v flipped.
    ASSERT_EQ(o.points.size(), 4u);
    EXPECT_EQ(o.points[0], CVec3(0, 0, 150));
    // From (1, 2, 3): x is 100 * 1, y is 100 * 3 and z is 100 * 2 + 150.
    EXPECT_EQ(o.points[3], CVec3(100, 300, 350));
    ASSERT_EQ(o.uvs.size(), 4u);
    EXPECT_EQ(o.uvs[2], CVec2(0.0f, 0.0f));
    EXPECT_EQ(o.uvs[3], CVec2(1.0f, 0.75f));

    // Corners reversed, each face closed by its flags word.
    EXPECT_EQ(o.faces, (std::vector<uint16_t>{2, 1, 0, 7, 1, 2, 3, 7}));
    EXPECT_EQ(o.smoothing, (std::vector<uint32_t>{1, 1}));

    // Mirrored: x negated and the corners in their own order.
    Object m = ReadObjects(Export(mesh, true, "Lathe")).at(0);
    // Swapping y and z mirrors the shape, which is why the plain export reverses the corners.
    // Negating x mirrors it a second time, so the original order keeps the faces turned the right
    // way.
    EXPECT_EQ(m.points[3], CVec3(-100, 300, 350));
    EXPECT_EQ(m.faces, (std::vector<uint16_t>{0, 1, 2, 7, 3, 2, 1, 7}));
}

TEST_F(TriMesh3DS, ObjectNamesCountAcrossExportsAndStopAtTenCharacters)
{
    CTriMesh mesh;
    MakeSquare(mesh);
    long const first = NameNumber(ReadObjects(Export(mesh, false, "")).at(0).name);
    long const second = NameNumber(ReadObjects(Export(mesh, false, "")).at(0).name);
    // Only the difference is checked, since the counter outlives a mesh and its start depends on
    // the exports that ran earlier in the process.
    EXPECT_EQ(second, first + 1);
    // Twelve letters are cut to ten, which leaves no room for a number.
    EXPECT_EQ(ReadObjects(Export(mesh, false, "TwelveLetter")).at(0).name, "TwelveLett");

    // Nothing without vertices.
    CTriMesh empty;
    // Starts at -1 so that the 0 below must come from the export's return value.
    int objects = -1;
    EXPECT_TRUE(Export(empty, false, "x", &objects).empty());
    EXPECT_EQ(objects, 0);
}

// Counts in the file are 16-bit, so one object ends at 65,535 points or faces. The first case
// passes both limits, the second only the face limit.
TEST_F(TriMesh3DS, LargeMeshesSplitIntoObjectsThatHoldEveryTriangle)
{
    struct Case {
        const char* what;
        long vertices;
        long triangles;
    };
    // A strip over many vertices, and a few vertices under many faces.
    for (Case c : {Case{"many vertices", 70000, 69998}, Case{"many faces", 300, 70000}}) {
        SCOPED_TRACE(c.what);
        CTriMesh mesh;
        mesh.AllocateInternalBuffers(c.vertices, c.triangles);
        // x carries the vertex number, exact through the * 100 scaling.
        for (long i = 0; i < c.vertices; ++i)
            mesh.AddVert(Vert(float(i), 0.0f, float(i % 3), 0.5f, 0.5f));
        for (long i = 0; i < c.triangles; ++i) {
            // Stays at or below `vertices - 3`, so `a + 2` is still a valid vertex. With 300
            // vertices the triangles start over at 0 from i = 298.
            auto const a = uint32_t(i % (c.vertices - 2));
            mesh.AddTri(CMorvaTri(a, a + 2, a + 1));
        }

        int written = 0;
        std::vector<Object> objects = ReadObjects(Export(mesh, false, "Big", &written));
        ASSERT_GE(objects.size(), 2u);
        EXPECT_EQ(size_t(written), objects.size());

        // Reading the objects in order gives back every triangle in order.
        long next = 0;
        for (const Object& o : objects) {
            EXPECT_LE(o.points.size(), 65535u);
            ASSERT_LE(o.faces.size() / 4, 65535u);
            EXPECT_EQ(o.smoothing.size(), o.faces.size() / 4);
            for (size_t f = 0; f < o.faces.size() / 4; ++f, ++next) {
                ASSERT_LT(next, c.triangles);
                const CMorvaTri& t = mesh.GetTris()[next];
                // The export isn't mirrored, so the corners come back reversed.
                uint32_t const expected[3] = {t.c, t.b, t.a};
                for (int k = 0; k < 3; ++k) {
                    uint16_t const corner = o.faces[4 * f + size_t(k)];
                    // Corner numbers are local to their object. The mesh's vertex is recognised by
                    // the x of the point they lead to.
                    ASSERT_LT(corner, o.points.size());
                    // The largest value, 6,999,900, is below 2^24, so the float comparison can be
                    // exact.
                    EXPECT_EQ(o.points[corner].x, 100.0f * float(expected[k]));
                }
            }
        }
        // The check inside the loop catches surplus triangles, this one catches missing ones.
        EXPECT_EQ(next, c.triangles);
    }
}

TEST_F(TriMesh3DS, BadTrianglesAreLeftOut)
{
    CTriMesh mesh;
    mesh.AllocateInternalBuffers(3, 2);
    mesh.AddVert(Vert(0, 0, 0, 0, 0));
    mesh.AddVert(Vert(1, 0, 0, 0, 0));
    mesh.AddVert(Vert(0, 1, 0, 0, 0));
    // The bad triangle comes first, so the good one has to move up into its place in the face
    // list.
    mesh.AddTri(CMorvaTri(0, 1, 65539));
    mesh.AddTri(CMorvaTri(0, 1, 2));
    TraceRecorder trace;
    Object o = ReadObjects(Export(mesh, false, "x")).at(0);
    EXPECT_EQ(trace.Count("not exported"), 1);
    EXPECT_EQ(o.faces, (std::vector<uint16_t>{2, 1, 0, 7}));
}

TEST_F(TriMesh3DS, AnotherReaderCountsTheSameVerticesAndFaces)
{
    ASSERT_TRUE(HaveAssimp()) << MissingAssimp();

    // A mesh of two objects (past 65,535 faces) and a small one, in a whole
    // 3DS file: main chunk, version, editor with mesh version and scale.
    CTriMesh big;
    long const bigTris = 70000;
    big.AllocateInternalBuffers(400, bigTris);
    for (long i = 0; i < 400; ++i)
        big.AddVert(Vert(float(i % 20), float(i / 20), 0.0f, 0.0f, 0.0f));
    for (long i = 0; i < bigTris; ++i) {
        // At most 397, which keeps `a + 2` within the 400 vertices.
        auto const a = uint32_t(i % 398);
        big.AddTri(CMorvaTri(a, a + 1, a + 2));
    }
    CTriMesh square;
    MakeSquare(square);

    std::string const path = Path("scene.3ds");
    int objects = 0;
    {
        SFile file;
        ASSERT_TRUE(file.Open(path.c_str(), SFile::modeWrite));
        unsigned char word[4];
        // Chunks nest by the order of the calls: whatever is written between `Start` and `End`
        // belongs to the chunk, so inner ones end before outer ones and `main` ends last.
        CChunk main(&file, 0x4D4D);
        main.Start();
        CChunk version(&file, 0x0002);
        version.Start();
        S_StoreLE32(word, 3);
        file.WriteBytes(word, 4);
        EXPECT_TRUE(version.End());
        CChunk editor(&file, 0x3D3D);
        editor.Start();
        CChunk meshVersion(&file, 0x3D3E);
        meshVersion.Start();
        // `word` still holds the 3 stored for the version chunk.
        file.WriteBytes(word, 4);
        EXPECT_TRUE(meshVersion.End());
        CChunk scale(&file, 0x0100);
        scale.Start();
        S_StoreLE32(word, S_FloatBits(1.0f));
        file.WriteBytes(word, 4);
        EXPECT_TRUE(scale.End());
        // Written while `editor` is open, since the mesh objects belong inside it. Two objects
        // from the big mesh and one from the square make the three expected below.
        objects += big.Export3DSChunk(file, false, "Big", nullptr);
        objects += square.Export3DSChunk(file, true, "", nullptr);
        EXPECT_TRUE(editor.End());
        EXPECT_TRUE(main.End());
        ASSERT_EQ(file.Close(), 0);
    }
    ASSERT_EQ(objects, 3);

    std::string const report = Path("info.txt");
    // Error output goes into the same report, so a failing check can show it through the trace.
    std::string const command = "assimp info '" + path + "' > '" + report + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(text);
    // The run of spaces is part of the match and follows the column layout of the report.
    EXPECT_NE(text.find("Meshes:             3"), std::string::npos);
    EXPECT_NE(text.find("Faces:              " + std::to_string(bigTris + 2)), std::string::npos);
    // Per mesh: vertices / bones / faces. The split objects each hold the
    // 400 vertices their faces use.
    EXPECT_NE(text.find("[400 / 0 / 65535 |"), std::string::npos);
    // The rest after the first object: 70000 - 65535 = 4465 faces.
    EXPECT_NE(text.find("[400 / 0 / 4465 |"), std::string::npos);
    EXPECT_NE(text.find(" / 0 / 2 |"), std::string::npos);
}
