// CObjLoader: OBJ text into plain index arrays, for items that keep the
// file's triangles as they are.
#pragma once

#include "foundation/Vec.h"
#include "mesh/ObjFace.h"
#include "mesh/ObjText.h"

#include <unordered_map>
#include <vector>

class SStdioFile;

// 0-based indices; -1 where the corner gives none.
struct OBJVert {
    long position = -1;
    long uv = -1;
    long normal = -1;
    bool operator==(OBJVert const& o) const { return position == o.position && uv == o.uv && normal == o.normal; }
};

class CObjLoader {
public:
    struct Triangle {
        long v[3];
    };

    // Nothing when the file does not open.
    void Load(char const* path);
    // Appends the file's records. Corners count records back from the last
    // one read with negative numbers; a face naming a record not read
    // before it is left out whole, so every index handed out is valid.
    void InitFromFile(SStdioFile& file);
    // The same corner seen within the last kCornerWindow corners is shared;
    // further back it becomes a new vertex.
    long AddOBJVert(OBJVert const& corner);

    static constexpr long kCornerWindow = 500;

    std::vector<CVec3> positions;
    std::vector<CVec3> normals;
    std::vector<CVec2> uvs;
    std::vector<OBJVert> verts;
    std::vector<Triangle> tris;
    // Faces left out for naming records the file does not hold, or lines
    // refused for their numbers; "v", "vt" and "vn" lines refused for a
    // number no float holds.
    long facesLeftOut = 0;
    long badNumberLines = 0;

private:
    struct CornerHash {
        size_t operator()(OBJVert const& v) const
        {
            return static_cast<size_t>(v.position) * 73856093u ^ static_cast<size_t>(v.uv) * 19349663u ^
                   static_cast<size_t>(v.normal) * 83492791u;
        }
    };
    // The corners of one face line, resolved; false when one names no
    // record kept.
    bool ReadCorners(ObjLine line, ObjLineReader& lines);
    template <class Vector, class Read>
    void ReadRecord(ObjLine& line, std::vector<Vector>& records, ObjRecordNumbers& numbers, Read read);

    ObjRecordNumbers m_positionNumbers, m_uvNumbers, m_normalNumbers;
    ObjFaceSplitter m_splitter;
    std::vector<long> m_ids; // the face's corners as vertices

    // Each corner's newest vertex.
    std::unordered_map<OBJVert, long, CornerHash> m_newest;
    std::vector<OBJVert> m_corners;
    // Whether a table holds as many records as a file may give; the first
    // time it does, says so.
    bool Full();
    bool m_full = false;
};
