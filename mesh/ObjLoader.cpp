#include "mesh/ObjLoader.h"

#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/ObjText.h"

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

bool CObjLoader::ReadCorners(ObjLine line)
{
    m_corners.clear();
    ObjCorner c;
    while (!line.Empty() && ReadVert(line, c)) {
        OBJVert const v{ObjIndex(c.v, positions.size()), ObjIndex(c.vt, uvs.size()), ObjIndex(c.vn, normals.size())};
        if (v.position < 0 || (v.uv < 0 && c.vt != 0) || (v.normal < 0 && c.vn != 0))
            return false;
        m_corners.push_back(v);
    }
    return true;
}

bool CObjLoader::Full()
{
    if (!m_full && (positions.size() >= kMaxRecords || normals.size() >= kMaxRecords ||
                    uvs.size() >= kMaxRecords || verts.size() >= kMaxRecords || tris.size() >= kMaxRecords)) {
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
            positions.push_back(ReadVector3(line));
        } else if (IsAction(action, "vn")) {
            normals.push_back(ReadVector3(line));
        } else if (IsAction(action, "vt")) {
            uvs.push_back(ReadVector2(line));
        } else if (IsAction(action, "f")) {
            line.TrimRight();
            // A face naming a record the file does not hold comes in not at
            // all, so every index handed out is valid.
            if (!ReadCorners(line)) {
                ++facesLeftOut;
                continue;
            }
            if (m_corners.size() < 3)
                continue;
            // A fan from the first corner.
            long const a = AddOBJVert(m_corners[0]);
            long b = AddOBJVert(m_corners[1]);
            // One long face line must not pass the limit either.
            for (size_t k = 2; k < m_corners.size() && !Full(); ++k) {
                long const c = AddOBJVert(m_corners[k]);
                tris.push_back(Triangle{{a, b, c}});
                b = c;
            }
        }
    }
}
