// Incremental Delaunay triangulation of 2D points. Each point is lifted onto
// the paraboloid z = x² + y²; the triangles are the lower hull's faces, and a
// face "sees" a new point exactly when the point lies inside its
// circumcircle. Inserting removes every face that sees the point and fans the
// hole's boundary to it.
#pragma once

#include "foundation/Predicates.h"
#include "foundation/Vec.h"

#include <cstdint>
#include <vector>

// One triangle: its vertex indices and the plane of its lifted corners.
struct SFace {
    long a = 0, b = 0, c = 0;
    CVec3 normal;
    float offset = 0.0f;

    // Sets the plane through the lifted corners; returns the length of the
    // unnormalised normal (0 for coincident corners).
    float InitTri(const CVec3& a, const CVec3& b, const CVec3& c);
    // Whether q lies on the normal's side of the plane. A float test, kept
    // for callers that hold only the plane; insertion decides exactly.
    bool CanSee(const CVec3& q) const;
};

// The boundary of the faces an insertion removes: an edge added while its
// reverse is held cancels it, so shared edges vanish and the outline stays.
class CEdgeStack {
public:
    void Clear() { count = 0; }
    void AddEdge(long a, long b);

    int32_t count = 0;
    // Grows as needed: many co-circular points can outline a large hole.
    std::vector<long> first;
    std::vector<long> second;
};
extern CEdgeStack gEdgeStack;

class CSDelaunay {
public:
    CSDelaunay();
    ~CSDelaunay();
    CSDelaunay(const CSDelaunay&) = delete;
    CSDelaunay& operator=(const CSDelaunay&) = delete;

    // Replaces both arrays by new ones of the given capacities; the counts
    // stay as they were.
    void AllocateBuffers(long vertices, long faces);
    void ExpandVertBuffer();
    void ExpandTriBuffer();
    // Empties the triangulation; the arrays stay.
    void Reset();

    // Stores a point without making faces (the corners of the first faces).
    // A point that is not finite is refused.
    void AddInitialPoint(const CVec2& p);
    // Appends the face (a, b, c); a face whose corners are collinear is
    // written past the end but not counted.
    void AddTri(long a, long b, long c);
    // Empties the triangulation and lays one counter-clockwise first face on
    // the three points, whichever way they were given; false (and nothing
    // laid) for collinear or non-finite points.
    bool AddSeedTri(const CVec2& a, const CVec2& b, const CVec2& c);
    // Inserts a point; false when no face sees it (outside the triangulated
    // area, on its border or a copy of a vertex) or it is not finite.
    bool AddPoint(const CVec2& p);
    // The triangulation is kept Delaunay by every insertion.
    void ComputeDelaunay() {}

    long VertexCount() const { return m_vertexCount; }
    long FaceCount() const { return m_faceCount; }
    long VertexCapacity() const { return m_vertexCapacity; }
    long FaceCapacity() const { return m_faceCapacity; }
    const CVec3& Vertex(long i) const { return m_vertices[i]; }
    const SFace& Face(long i) const { return m_faces[i]; }

private:
    // Whether face i's circumcircle holds p strictly inside (outside, for a
    // clockwise face): the exact form of the face's plane test.
    bool Sees(long i, const CVec2& p) const { return m_circles[i].Test(p.x, p.y) > 0; }
    // Removes the faces listed in m_seen (ascending), as a scan from face 0
    // that moves the last face into each freed slot would.
    void RemoveSeen();
    void PushEdges(const SFace& f);
    void FreeBuffers();

    // The arrays are malloc'd so that growing them in steps can often
    // extend them where they are.
    CVec3* m_vertices = nullptr;
    SFace* m_faces = nullptr;
    // Per face, the in-circle test of its corners and the box around its
    // circle (points outside it cannot be seen), one array per bound so that
    // the scan runs several faces per instruction.
    CInCircleFilter* m_circles = nullptr;
    float* m_box[4] = {nullptr, nullptr, nullptr, nullptr};
    // Per face, whether the point being inserted lies in its box.
    std::vector<unsigned char> m_inBox;
    // The faces the point being inserted is seen by, ascending.
    std::vector<long> m_seen;
    long m_vertexCount = 0;
    long m_faceCount = 0;
    long m_vertexCapacity = 0;
    long m_faceCapacity = 0;
};
