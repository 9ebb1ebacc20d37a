/*
 * Reads OBJ text line by line into position, normal and uv arrays, and turns its faces into
 * triangles over shared vertices. A face's corners are first resolved from file numbers to array
 * indices, then entered as vertices, and only then cut up by the splitter, whose pieces name
 * places in the corner list. The number tables, the vertex map and the full flag last as long as
 * the loader, so a second read appends, and once the flag is set nothing more is read.
 */
#include "mesh/ObjLoader.h"

#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/ObjText.h"

#include <algorithm>

namespace {

// Bounds what a hostile file can make us allocate.
constexpr size_t kMaxRecords = size_t{1} << 24;

} // namespace

void CObjLoader::Load(char const* path)
{
    SStdioFile file;
    if (file.Open(path, SStdioFile::modeRead))
        InitFromFile(file);
}

// The map keeps just the newest index of a corner, so a repeat beyond the window replaces the old
// entry. With 1000 vertices, a corner last stored at 500 is shared, while one at 499 is stored
// again as 1000.
long CObjLoader::AddOBJVert(OBJVert const& corner)
{
    long const count = static_cast<long>(verts.size());
    auto const found = m_newest.find(corner);
    if (found != m_newest.end() && found->second >= count - kCornerWindow)
        return found->second;
    verts.push_back(corner);
    m_newest[corner] = count;
    return count;
}

bool CObjLoader::ReadCorners(ObjLine line, ObjLineReader& lines)
{
    m_corners.clear();
    // Beyond what the triangles can still take the face ends, and the read.
    size_t const room = kMaxRecords - std::min(kMaxRecords, tris.size()) + 2;
    ObjCorner c;
    do {
        line.TrimRight();
        while (!line.Empty() && ReadVert(line, c)) {
            OBJVert const v{m_positionNumbers.Kept(c.v), m_uvNumbers.Kept(c.vt), m_normalNumbers.Kept(c.vn)};
            // A uv or normal number of 0 means the corner gives none and may stay negative; a
            // position is required.
            if (v.position < 0 || (v.uv < 0 && c.vt != 0) || (v.normal < 0 && c.vn != 0))
                return false;
            // A face of n corners yields at most n - 2 triangles, hence the 2 added to room. The
            // corners gathered so far still become a face.
            if (m_corners.size() >= room) {
                m_full = true;
                CX_Trace("ObjLoader.cpp: a face of more than %zu corners; the rest of the file is ignored", room);
                return true;
            }
            m_corners.push_back(v);
        }
    } while (line.Empty() && lines.More(line));
    return true;
}

// Take is told of refused lines as well, so later numbers do not shift: if the second of three "v"
// lines is refused, 3 in a face still means the third, held at positions[1].
template <class Vector, class Read>
void CObjLoader::ReadRecord(ObjLine& line, std::vector<Vector>& records, ObjRecordNumbers& numbers, Read read)
{
    Vector v;
    if (numbers.Take(read(line, v)))
        records.push_back(v);
    else
        ++badNumberLines;
}

bool CObjLoader::Full()
{
    // Refused lines count too: each is remembered, so a file of nothing
    // else must not grow without end.
    if (!m_full && (m_positionNumbers.Count() >= kMaxRecords || m_normalNumbers.Count() >= kMaxRecords ||
                    m_uvNumbers.Count() >= kMaxRecords || verts.size() >= kMaxRecords || tris.size() >= kMaxRecords)) {
        CX_Trace("ObjLoader.cpp: more than %zu records, the rest of the file is ignored", kMaxRecords);
        m_full = true;
    }
    return m_full;
}

void CObjLoader::InitFromFile(SStdioFile& file)
{
    ObjLineReader lines(file);
    ObjLine line;
    while (!m_full && lines.Next(line)) {
        ObjLine const action = ReadAction(line);
        if (Full())
            break;
        if (IsAction(action, "v")) {
            ReadRecord(line, positions, m_positionNumbers, ReadVector3);
        } else if (IsAction(action, "vn")) {
            ReadRecord(line, normals, m_normalNumbers, ReadVector3);
        } else if (IsAction(action, "vt")) {
            ReadRecord(line, uvs, m_uvNumbers, ReadVector2);
        } else if (IsAction(action, "f")) {
            // A face naming a record the file does not hold comes in not at
            // all, so every index handed out is valid.
            if (!ReadCorners(line, lines)) {
                ++facesLeftOut;
                continue;
            }
            size_t const n = m_corners.size();
            if (n < 3)
                continue;
            m_ids.resize(n);
            // m_ids runs parallel to m_corners, so one place in a piece finds both the position
            // and the vertex.
            for (size_t k = 0; k < n; ++k)
                m_ids[k] = AddOBJVert(m_corners[k]);
            auto const at = [this](size_t k) { return positions[static_cast<size_t>(m_corners[k].position)]; };
            // Pieces that repeat a point have no area.
            m_splitter.Split(n, at, false, [&](ObjPiece const& piece) {
                // Indices are compared, not coordinates: two records at the same point still make
                // a triangle.
                OBJVert const& a = m_corners[static_cast<size_t>(piece.corner[0])];
                OBJVert const& b = m_corners[static_cast<size_t>(piece.corner[1])];
                OBJVert const& c = m_corners[static_cast<size_t>(piece.corner[2])];
                if (a.position == b.position || b.position == c.position || a.position == c.position ||
                    tris.size() >= kMaxRecords)
                    return;
                tris.push_back(Triangle{{m_ids[static_cast<size_t>(piece.corner[0])],
                                         m_ids[static_cast<size_t>(piece.corner[1])],
                                         m_ids[static_cast<size_t>(piece.corner[2])]}});
            });
        }
    }
}
