#include "mesh/ObjLoader.h"

#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "mesh/ObjText.h"

namespace {

// Bounds what a hostile file can make us allocate.
constexpr size_t kMaxRecords = size_t{1} << 24;

// A 1-based number checked against the records read: -1 when absent,
// -2 when it names a record that does not exist.
long ToIndex(long number, size_t count)
{
    if (number == 0)
        return -1;
    if (number < 0 || static_cast<size_t>(number) > count)
        return -2;
    return number - 1;
}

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

void CObjLoader::InitFromFile(SStdioFile& file)
{
    SString text;
    while (!m_full && file.ReadString(text)) {
        ObjLine line(text.c_str(), static_cast<size_t>(text.GetLength()));
        ObjLine const action = ReadAction(line);
        if (positions.size() >= kMaxRecords || normals.size() >= kMaxRecords || uvs.size() >= kMaxRecords ||
            verts.size() >= kMaxRecords || tris.size() >= kMaxRecords) {
            CX_Trace("ObjLoader.cpp: more than %zu records, the rest of the file is ignored", kMaxRecords);
            m_full = true;
            break;
        }
        if (IsAction(action, "v")) {
            positions.push_back(ReadVector3(line));
        } else if (IsAction(action, "vn")) {
            normals.push_back(ReadVector3(line));
        } else if (IsAction(action, "vt")) {
            uvs.push_back(ReadVector2(line));
        } else if (IsAction(action, "f")) {
            line.TrimRight();
            // -1 marks a corner that names no record: its triangles drop.
            auto readCorner = [&](long& out) {
                ObjCorner c;
                if (!ReadVert(line, c))
                    return false;
                OBJVert v{ToIndex(c.v, positions.size()), ToIndex(c.vt, uvs.size()), ToIndex(c.vn, normals.size())};
                out = v.position < 0 || v.uv == -2 || v.normal == -2 ? -1 : AddOBJVert(v);
                return true;
            };
            long a = -1, b = -1, c = -1;
            if (!readCorner(a) || !readCorner(b))
                continue;
            while (!line.Empty() && readCorner(c)) {
                if (a >= 0 && b >= 0 && c >= 0)
                    tris.push_back(Triangle{{a, b, c}});
                b = c;
            }
        }
    }
}
