// The quad mesh's own OBJ lines. Both directions negate z, flip v and
// reverse the faces, so a mesh written and read back keeps its shape and
// winding.
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjExport.h"
#include "mesh/ObjFace.h"
#include "mesh/ObjText.h"
#include "scene/EditBase.h"
#include "app/Misc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Far beyond any mesh that can be sculpted, and it bounds what a hostile
// file can make us allocate.
constexpr size_t kMaxRecords = size_t{1} << 24;
// UV slot codes while reading: -1 none, kCopyOf - c the copy c (a "vt"
// another point has, for this one).
constexpr long kNoUV = -1;
constexpr long kCopyOf = -2;

// Every statement of the OBJ format, read or not: a line starting with
// anything else is damage the user hears of.
char const* const kObjStatements[] = {
    "v", "vt", "vn", "vp", "f", "l", "p", "g", "o", "s", "mg", "usemtl", "mtllib", "cstype", "deg", "bmat",
    "step", "curv", "curv2", "surf", "parm", "trim", "hole", "scrv", "sp", "end", "con", "lod", "maplib",
    "usemap", "c_interp", "d_interp", "trace_obj", "ctech", "stech", "shadow_obj", "bevel", "call", "csh"};

bool IsObjStatement(ObjLine line)
{
    line.TrimRight();
    if (line.Empty() || *line.p == '#')
        return true;
    ObjLine word = line;
    word.end = word.p;
    while (word.end < line.end && *word.end != ' ' && *word.end != '\t')
        ++word.end;
    for (char const* statement : kObjStatements)
        if (IsAction(word, statement))
            return true;
    return false;
}

// The program's own meshes (image inflation, solids) reach the importer as
// a temporary file that opens with "m v: <points> f: <faces>".
bool IsOwnHeader(ObjLine line)
{
    line.TrimRight();
    auto take = [&line](char const* text) {
        size_t const n = std::strlen(text);
        if (line.Length() < n || std::memcmp(line.p, text, n) != 0)
            return false;
        line.p += n;
        return true;
    };
    auto number = [&line] {
        char const* const start = line.p;
        while (!line.Empty() && *line.p >= '0' && *line.p <= '9')
            ++line.p;
        return line.p > start;
    };
    return take("m v: ") && number() && take(" f: ") && number() && line.Empty();
}

// A face corner once its numbers are read: its point, and the file's UV
// point or kNoUV. Record numbers fit: the records are fewer than
// kMaxRecords.
struct Corner {
    int32_t point;
    int32_t uv;
};

// A UV point made for a point whose corner names a "vt" another point has:
// one for each such pair, listed per point.
struct UVCopy {
    int32_t source; // the "vt"
    int32_t point;
    int32_t next;   // the point's previous copy, -1 ends the list
};

struct Reader {
    Reader(std::vector<QPoint>& p, std::vector<QUVPoint>& u, std::vector<QFace>& f) : points(p), uvs(u), faces(f) {}

    std::vector<QPoint>& points;
    std::vector<QUVPoint>& uvs;
    std::vector<QFace>& faces;
    // The "f" lines counted ahead; 0 for a file that could not be counted.
    size_t expectedFaces = 0;
    // Per point its lowest "vt"; -1 for none.
    std::vector<int32_t> firstUVs;
    // Per point its newest copy, -1 for none; only once a copy is made,
    // for the points read by then.
    std::vector<int32_t> lastCopies;
    // Placed after the "vt" lines once the file is read; slots name them
    // as kCopyOf - copy until then.
    std::vector<UVCopy> copies;
    // What the file numbers its "v" and "vt" lines, refused ones included.
    ObjRecordNumbers pointNumbers;
    ObjRecordNumbers uvNumbers;
    std::vector<Corner> corners; // of the face line being read
    std::vector<int32_t> slots;
    // At most so many more faces of the line being read.
    size_t piecesLeft = 0;
    ObjFaceSplitter splitter;
    long noUVCorners = 0;
    bool full = false;
    ObjReadReport report;

    bool Room(size_t n)
    {
        if (n < kMaxRecords)
            return true;
        if (!full)
            CX_Trace("QMeshOBJ.cpp: more than %zu records, the rest of the file is ignored", kMaxRecords);
        full = true;
        report.cut = true;
        return false;
    }

    void Reserve(ObjLineCounts const& counts);
    void AddPoint(CVec3 const& v);
    void ReadFace(ObjLine line, ObjLineReader& lines);
    bool ReadCorners(ObjLine line, ObjLineReader& lines);
    long Slot(Corner const& corner);
    long CopyFor(long uv, long point);
    bool AddFace(int32_t const* ids, int n);
    void ResolveUVs();
};

// Each array in one allocation of the size it ends at, so that none is
// grown and copied, nor mapped twice. A count short of the file (lines
// starting with blanks) leaves the rest to grow as it comes.
void Reader::Reserve(ObjLineCounts const& counts)
{
    points.reserve(std::min(counts.points, kMaxRecords));
    uvs.reserve(std::min(counts.uvs, kMaxRecords));
    expectedFaces = std::min(counts.faces, kMaxRecords);
}

void Reader::AddPoint(CVec3 const& v)
{
    QPoint point;
    point.base = CVec3(v.x, v.y, -v.z);
    point.display = point.base;
    point.normal = CVec3(0.0f, 0.0f, -1.0f);
    points.push_back(point);
}

// The corner's UV slot code; the first corner to use a "vt" binds it.
long Reader::Slot(Corner const& corner)
{
    if (corner.uv == kNoUV) {
        ++noUVCorners;
        return kNoUV;
    }
    QUVPoint& uv = uvs[static_cast<size_t>(corner.uv)];
    if (uv.index < 0) {
        uv.index = corner.point;
        int32_t& first = firstUVs[static_cast<size_t>(corner.point)];
        if (first < 0 || corner.uv < first)
            first = static_cast<int32_t>(corner.uv);
    }
    if (uv.index == corner.point)
        return corner.uv;
    long const copy = CopyFor(corner.uv, corner.point);
    return copy < 0 ? kNoUV : kCopyOf - copy;
}

long Reader::CopyFor(long uv, long point)
{
    if (lastCopies.size() < firstUVs.size())
        lastCopies.resize(firstUVs.size(), -1);
    int32_t& last = lastCopies[static_cast<size_t>(point)];
    for (int32_t c = last; c >= 0; c = copies[static_cast<size_t>(c)].next)
        if (copies[static_cast<size_t>(c)].source == uv)
            return c;
    if (!Room(copies.size()))
        return -1;
    auto const copy = static_cast<int32_t>(copies.size());
    copies.push_back(UVCopy{static_cast<int32_t>(uv), static_cast<int32_t>(point), last});
    last = copy;
    return copy;
}

// A face of three or four of the line's corners, given by their places in
// it; one that repeats a point has no area and is left out. The file's
// winding is the reverse of ours: stored backwards.
bool Reader::AddFace(int32_t const* ids, int n)
{
    long p[4], t[4];
    for (int i = 0; i < n; ++i) {
        p[i] = corners[static_cast<size_t>(ids[i])].point;
        t[i] = slots[static_cast<size_t>(ids[i])];
        for (int k = 0; k < i; ++k)
            if (p[k] == p[i])
                return false;
    }
    if (!Room(faces.size()))
        return false;
    if (faces.size() == faces.capacity()) {
        // The first face expects a face a line, or without a count about a
        // face a point, as a quad mesh has; a long face's pieces come in one
        // allocation, not a doubling each.
        size_t const expected =
            !faces.empty() ? 2 * faces.capacity() : expectedFaces > 0 ? expectedFaces : points.size();
        faces.reserve(std::min(kMaxRecords, std::max(faces.size() + piecesLeft, expected)));
    }
    piecesLeft -= piecesLeft > 0;
    if (n == 3)
        faces.emplace_back(p[2], p[1], p[0], t[2], t[1], t[0]);
    else
        faces.emplace_back(p[3], p[2], p[1], p[0], t[3], t[2], t[1], t[0]);
    return true;
}

// The corners of one face line, piece by piece: false when one names no
// point the mesh holds, and the face comes in not at all. A corner that
// repeats the one before it is one corner. Corners beyond what the mesh
// can still take are not kept: the face ends there and so does the read.
bool Reader::ReadCorners(ObjLine line, ObjLineReader& lines)
{
    corners.clear();
    long missingUVs = 0, refusedUVs = 0;
    size_t const room = kMaxRecords - std::min(kMaxRecords, faces.size()) + 2;
    ObjCorner corner;
    do {
        line.TrimRight();
        // A corner word we cannot read (a comment) ends the line.
        while (!line.Empty() && ReadVert(line, corner)) {
            long const point = pointNumbers.Kept(corner.v);
            if (point < 0) {
                ++(point == ObjRecordNumbers::kRefused ? report.facesOnRefusedPoints : report.facesLeftOut);
                return false;
            }
            if (!corners.empty() && corners.back().point == point)
                continue;
            long uv = kNoUV;
            if (corner.vt != 0) {
                uv = uvNumbers.Kept(corner.vt);
                if (uv < 0) {
                    ++(uv == ObjRecordNumbers::kRefused ? refusedUVs : missingUVs);
                    uv = kNoUV;
                }
            }
            if (corners.size() >= room) {
                Room(kMaxRecords);
                return true;
            }
            corners.push_back(Corner{static_cast<int32_t>(point), static_cast<int32_t>(uv)});
        }
    } while (line.Empty() && lines.More(line));
    report.uvCornersLeftOut += missingUVs;
    report.uvCornersRefused += refusedUVs;
    return true;
}

// The face's corners make pieces that cover it without folds (see
// ObjFaceSplitter): a convex face the quad of its first four corners and
// fan triangles after it, any other triangles. A face naming a point the
// file does not hold comes in not at all.
void Reader::ReadFace(ObjLine line, ObjLineReader& lines)
{
    long const uvsLeftOut = report.uvCornersLeftOut, uvsRefused = report.uvCornersRefused;
    if (!ReadCorners(line, lines))
        return;
    // The points read so far, at once: files give them before their faces.
    if (firstUVs.size() < points.size()) {
        firstUVs.reserve(points.capacity());
        firstUVs.resize(points.size(), -1);
    }
    while (corners.size() > 1 && corners.back().point == corners.front().point)
        corners.pop_back();
    size_t const n = corners.size();
    bool made = false;
    if (n >= 3) {
        slots.resize(n);
        for (size_t i = 0; i < n; ++i)
            slots[i] = static_cast<int32_t>(Slot(corners[i]));
        piecesLeft = n - 2;
        auto const at = [this](size_t k) { return points[static_cast<size_t>(corners[k].point)].base; };
        splitter.Split(n, at, true, [&](ObjPiece const& piece) {
            if (AddFace(piece.corner, piece.count)) {
                made = true;
            } else if (piece.count == 4) {
                // A quad that repeats a point may still hold a triangle.
                int32_t const first[3] = {piece.corner[0], piece.corner[1], piece.corner[2]};
                int32_t const second[3] = {piece.corner[0], piece.corner[2], piece.corner[3]};
                made = AddFace(first, 3) || made;
                made = AddFace(second, 3) || made;
            }
        });
    }
    if (!made) {
        // Nothing of it came in: its texture numbers are not told twice.
        report.uvCornersLeftOut = uvsLeftOut;
        report.uvCornersRefused = uvsRefused;
        if (!full)
            ++report.flatFaces;
    }
}

// The copies follow the "vt" lines. A corner without a UV point takes its
// point's first one, or a new one at the origin that is then the point's
// first; they are made in the file's order of faces and corners. A
// triangle's repeated corner is its third.
void Reader::ResolveUVs()
{
    if (noUVCorners == 0 && copies.empty())
        return; // every slot names its "vt"
    long const base = static_cast<long>(uvs.size());
    // Each point without a UV point makes at most one.
    size_t const fromPoints = std::min(static_cast<size_t>(noUVCorners), points.size());
    uvs.reserve(uvs.size() + copies.size() + fromPoints);
    for (UVCopy const& copy : copies)
        uvs.push_back(QUVPoint{uvs[static_cast<size_t>(copy.source)].uv, copy.point, 0});
    for (QFace& face : faces) {
        int32_t* const us[4] = {&face.uv0, &face.uv1, &face.uv2, &face.uv3};
        long const ps[4] = {face.p0, face.p1, face.p2, face.p3};
        int const n = face.NumCorners();
        // Stored backwards: the file's first corner is the last.
        for (int i = n - 1; i >= 0; --i) {
            int32_t& slot = *us[i];
            if (slot <= kCopyOf) {
                slot = base + (kCopyOf - slot);
            } else if (slot == kNoUV) {
                auto const point = static_cast<size_t>(ps[i]);
                int32_t& first = firstUVs[point];
                if (first < 0) {
                    // The point's first copy ends its list.
                    int32_t copy = point < lastCopies.size() ? lastCopies[point] : -1;
                    while (copy >= 0 && copies[static_cast<size_t>(copy)].next >= 0)
                        copy = copies[static_cast<size_t>(copy)].next;
                    first = static_cast<int32_t>(copy >= 0 ? base + copy : static_cast<long>(uvs.size()));
                    if (copy < 0)
                        uvs.push_back(QUVPoint{CVec2(0.0f, 0.0f), ps[i], QUVF_FROM_POINT});
                }
                slot = first;
            }
        }
        if (n == 3)
            face.uv3 = face.uv2;
    }
}

} // namespace

void CEditQMesh::InitFromFile(SStdioFile& file)
{
    ImportOBJ(file);
}

ObjReadReport CEditQMesh::ImportOBJ(SStdioFile& file)
{
    ObjReadReport const report = ReadOBJ(file);
    Rebuild();
    UpdateBoundingBox();
    return report;
}

ObjReadReport CEditQMesh::ReadOBJ(SStdioFile& file)
{
    std::vector<QPoint>& points = m_points.Vector();
    std::vector<QUVPoint>& uvs = m_uvPoints.Vector();
    std::vector<QFace>& faces = m_faces.Vector();
    points.clear();
    uvs.clear();
    faces.clear();
    Reader reader(points, uvs, faces);

    ObjLineReader lines(file);
    reader.Reserve(lines.Count());
    ObjLine line;
    while (!reader.full && lines.Next(line)) {
        ObjLine const text = line;
        ObjLine const action = ReadAction(line);
        if (IsAction(action, "v")) {
            if (!reader.Room(reader.pointNumbers.Count()))
                break;
            CVec3 v;
            if (reader.pointNumbers.Take(ReadVector3(line, v))) {
                reader.AddPoint(v);
            } else {
                ++reader.report.badNumberLines;
                ++reader.report.badPointLines;
            }
        } else if (IsAction(action, "vt")) {
            if (!reader.Room(reader.uvNumbers.Count()))
                break;
            CVec2 t;
            if (reader.uvNumbers.Take(ReadVector2(line, t)))
                uvs.push_back(QUVPoint{CVec2(t.x, 1.0f - t.y), -1, 0});
            else
                ++reader.report.badNumberLines;
        } else if (IsAction(action, "f")) {
            reader.ReadFace(line, lines);
        } else if (IsAction(text, "f")) {
            reader.ReadFace(ObjLine(), lines); // a face without corners
        } else if (IsAction(action, "l")) {
            ++reader.report.lineElements;
        } else if (IsAction(action, "p")) {
            ++reader.report.pointElements;
        } else if (!IsObjStatement(text) && !(lines.First() && IsOwnHeader(text))) {
            ++reader.report.linesLeftOut;
        }
    }

    reader.ResolveUVs();
    // Far fewer faces than points (a cloud with a face or two) leave the
    // first guess mostly empty.
    if (faces.capacity() > 2 * faces.size() + 1024)
        faces.shrink_to_fit();
    // A "vt" no face used still needs a point; without points it has none.
    if (points.empty()) {
        uvs.clear();
    } else {
        for (QUVPoint& uv : uvs)
            if (uv.index < 0)
                uv.index = 0;
    }
    return reader.report;
}

void CEditQMesh::_ExportOBJ(SStdioFile& file, long& vertexCounter, long& uvCounter, long& /*normalCounter*/,
                            bool mirrored, SString const& name, CMaterial const* material)
{
    std::vector<QPoint> const& points = m_points.Vector();
    std::vector<QUVPoint> const& uvs = m_uvPoints.Vector();
    if (points.empty())
        return;
    SString objectName = name.IsEmpty() ? SString("NoName") : name;
    // A line break in a name would end the line and start a stray one.
    objectName.Replace('\n', '_');
    objectName.Replace('\r', '_');
    // Each line carries its own "\n" besides the one WriteString adds.
    file.WriteString(("o " + objectName + "\n").c_str());
    AddOBJMtl(file, material);

    bool const sculptie = g_options && g_options[OP_SCULPTIE_MODE];
    float const xSign = mirrored ? -1.0f : 1.0f;
    ObjLineWriter line;
    // A value no float holds is written as 0, and said.
    long nonFinite = 0;
    auto number = [&](float v) {
        nonFinite += !std::isfinite(v);
        line.Float(v);
    };
    auto writeVertex = [&](CVec3 const& p) {
        line.Clear();
        line.Text("v ");
        number(p.x * xSign);
        line.Char(' ');
        number(p.y);
        line.Char(' ');
        number(-p.z);
        file.WriteString(line.Char('\n').Line());
    };
    long const pointCount = static_cast<long>(points.size());
    if (sculptie) {
        for (QUVPoint const& uv : uvs)
            if (uv.index >= 0 && uv.index < pointCount)
                writeVertex(points[static_cast<size_t>(uv.index)].display);
            else
                writeVertex(CVec3(0.0f, 0.0f, 0.0f)); // keeps the numbering
    } else {
        for (QPoint const& point : points)
            writeVertex(point.display);
    }
    for (QUVPoint const& uv : uvs) {
        line.Clear();
        line.Text("vt ");
        number(uv.uv.x);
        line.Char(' ');
        number(1.0f - uv.uv.y);
        file.WriteString(line.Char('\n').Line());
    }

    static int const kBackward[4] = {3, 2, 1, 0};
    static int const kForward[4] = {0, 1, 2, 3};
    for (QFace const& face : m_faces.Vector()) {
        long const p[4] = {face.p0, face.p1, face.p2, face.p3};
        long const t[4] = {face.uv0, face.uv1, face.uv2, face.uv3};
        bool const triangle = sculptie ? face.uv2 == face.uv3 : face.p2 == face.p3;
        int const n = triangle ? 3 : 4;
        int const* order = mirrored ? kForward : kBackward + (4 - n);
        line.Clear();
        line.Char('f');
        for (int i = 0; i < n; ++i) {
            int const s = order[i];
            long const vertex = (sculptie ? t[s] : p[s]) + vertexCounter;
            line.Char(' ').Long(vertex).Char('/').Long(t[s] + uvCounter);
        }
        file.WriteString(line.Char('\n').Line());
    }
    if (nonFinite > 0)
        CX_Trace("QMeshOBJ.cpp: %s: %ld numbers that are not finite written as 0", objectName.c_str(), nonFinite);
    vertexCounter += sculptie ? static_cast<long>(uvs.size()) : pointCount;
    uvCounter += static_cast<long>(uvs.size());
}
