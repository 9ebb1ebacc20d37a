// The quad mesh's own OBJ lines. Both directions negate z, flip v and
// reverse the faces, so a mesh written and read back keeps its shape and
// winding.
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjExport.h"
#include "mesh/ObjText.h"
#include "scene/EditBase.h"
#include "app/Misc.h"

#include <algorithm>
#include <vector>

namespace {

// Far beyond any mesh that can be sculpted, and it bounds what a hostile
// file can make us allocate.
constexpr size_t kMaxRecords = size_t{1} << 24;
// UV slot codes while reading: -1 none, kCopyOf - t a new UV point with
// UV point t's coordinate (t was already bound to another point).
constexpr long kNoUV = -1;
constexpr long kCopyOf = -2;

struct Reader {
    std::vector<QPoint>& points;
    std::vector<QUVPoint>& uvs;
    std::vector<QFace>& faces;
    // Lowest UV point bound to each point, -1 for none: finds a point's
    // first UV point without a scan.
    std::vector<long> firstUV;
    bool full = false;

    void Bind(long uv, long point)
    {
        uvs[static_cast<size_t>(uv)].index = point;
        long& first = firstUV[static_cast<size_t>(point)];
        if (first < 0 || uv < first)
            first = uv;
    }

    bool Room(size_t n)
    {
        if (n < kMaxRecords)
            return true;
        if (!full)
            CX_Trace("QMeshOBJ.cpp: more than %zu records, the rest of the file is ignored", kMaxRecords);
        full = true;
        return false;
    }

    void ReadFace(ObjLine line);
    void ResolveUVs();
};

void Reader::ReadFace(ObjLine line)
{
    line.TrimRight();
    long p[4] = {0, 0, 0, 0};
    long uv[4] = {kNoUV, kNoUV, kNoUV, kNoUV};
    int count = 0;
    size_t const before = faces.size();
    ObjCorner corner;
    // A corner word we cannot read ends the line: what came before counts.
    while (!line.Empty() && ReadVert(line, corner)) {
        if (corner.v == 0)
            continue;
        if (corner.v < 0 || static_cast<size_t>(corner.v) > points.size()) {
            faces.resize(before); // names no position read: the line makes no face
            return;
        }
        long const point = corner.v - 1;
        long slot = kNoUV;
        if (corner.vt > 0 && static_cast<size_t>(corner.vt) <= uvs.size()) {
            long const t = corner.vt - 1;
            long const bound = uvs[static_cast<size_t>(t)].index;
            if (bound < 0)
                Bind(t, point);
            slot = bound < 0 || bound == point ? t : kCopyOf - t;
        }
        int const k = count < 4 ? count : 3;
        if (count >= 4) {
            // Fan: the triangle (c0, previous, this).
            if (!Room(faces.size()))
                return;
            faces.emplace_back(p[0], p[3], point, uv[0], uv[3], slot);
            p[3] = point;
            uv[3] = slot;
        } else {
            p[k] = point;
            uv[k] = slot;
            if (k == 3) {
                if (!Room(faces.size()))
                    return;
                faces.emplace_back(p[0], p[1], p[2], p[3], uv[0], uv[1], uv[2], uv[3]);
            }
        }
        ++count;
    }
    if (count == 3 && Room(faces.size()))
        faces.emplace_back(p[0], p[1], p[2], uv[0], uv[1], uv[2]);
}

// Corners without a UV point take their point's first one (or a new one at
// the origin); a UV point shared by two points is copied for the second.
void Reader::ResolveUVs()
{
    for (QFace& face : faces) {
        long* const ps[4] = {&face.p0, &face.p1, &face.p2, &face.p3};
        long* const us[4] = {&face.uv0, &face.uv1, &face.uv2, &face.uv3};
        for (int i = 0; i < 4; ++i) {
            long const point = *ps[i];
            long& slot = *us[i];
            if (slot == kNoUV) {
                long const first = firstUV[static_cast<size_t>(point)];
                if (first >= 0) {
                    slot = first;
                } else {
                    slot = static_cast<long>(uvs.size());
                    uvs.push_back(QUVPoint{CVec2(0.0f, 0.0f), -1, QUVF_FROM_POINT});
                    Bind(slot, point);
                }
            } else if (slot <= kCopyOf) {
                QUVPoint const copy{uvs[static_cast<size_t>(kCopyOf - slot)].uv, -1, 0};
                slot = static_cast<long>(uvs.size());
                uvs.push_back(copy);
                Bind(slot, point);
            }
        }
    }
}

// The file's winding is the reverse of ours.
void ReverseFace(QFace& f)
{
    if (f.p2 == f.p3 && f.uv2 == f.uv3) {
        f = QFace(f.p2, f.p1, f.p0, f.uv2, f.uv1, f.uv0);
    } else {
        f = QFace(f.p3, f.p2, f.p1, f.p0, f.uv3, f.uv2, f.uv1, f.uv0);
    }
}

} // namespace

void CEditQMesh::InitFromFile(SStdioFile& file)
{
    ReadOBJ(file);
    Rebuild();
    UpdateBoundingBox();
}

void CEditQMesh::ReadOBJ(SStdioFile& file)
{
    std::vector<QPoint>& points = m_points.Vector();
    std::vector<QUVPoint>& uvs = m_uvPoints.Vector();
    std::vector<QFace>& faces = m_faces.Vector();
    points.clear();
    uvs.clear();
    faces.clear();
    Reader reader{points, uvs, faces, {}};

    SString text;
    while (!reader.full && file.ReadString(text)) {
        ObjLine line(text.c_str(), static_cast<size_t>(text.GetLength()));
        ObjLine const action = ReadAction(line);
        if (IsAction(action, "v")) {
            if (!reader.Room(points.size()))
                break;
            CVec3 const v = ReadVector3(line);
            QPoint point;
            point.base = CVec3(v.x, v.y, -v.z);
            point.display = point.base;
            point.normal = CVec3(0.0f, 0.0f, -1.0f);
            points.push_back(point);
            reader.firstUV.push_back(-1);
        } else if (IsAction(action, "vt")) {
            if (!reader.Room(uvs.size()))
                break;
            CVec2 const t = ReadVector2(line);
            uvs.push_back(QUVPoint{CVec2(t.x, 1.0f - t.y), -1, 0});
        } else if (IsAction(action, "f")) {
            reader.ReadFace(line);
        }
    }

    reader.ResolveUVs();
    for (QFace& face : faces)
        ReverseFace(face);
    // A "vt" no face used still needs a point; without points it has none.
    if (points.empty()) {
        uvs.clear();
    } else {
        for (QUVPoint& uv : uvs)
            if (uv.index < 0)
                uv.index = 0;
    }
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
    // Adding 0 turns a negated 0 into 0: no "-0" in the file.
    auto writeVertex = [&](CVec3 const& p) {
        line.Clear();
        line.Text("v ").Float(p.x * xSign + 0.0f, 5).Char(' ').Float(p.y, 5).Char(' ');
        line.Float(-p.z + 0.0f, 5).Char('\n');
        file.WriteString(line.Line());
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
        line.Text("vt ").Float(uv.uv.x, 3).Char(' ').Float(1.0f - uv.uv.y, 3).Char('\n');
        file.WriteString(line.Line());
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
    vertexCounter += sculptie ? static_cast<long>(uvs.size()) : pointCount;
    uvCounter += static_cast<long>(uvs.size());
}
