// CMesh: the polygon mesh of the imported geometry item. Faces of three or
// four corners; half-edges derived from them mark borders and sharp edges;
// the corners around each vertex are grouped into shared normals and
// shared texture coordinates.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Vec.h"

#include <cstdint>
#include <vector>

class CMesh;

// An edge leaving a vertex, owned by the vertex's edge list.
struct CHalfEdge {
    enum : uint32_t {
        kBorder = 4,       // no opposite half-edge
        kSharp = 8,        // texture seam or marked sharp: breaks UV groups
        kNormalBreak = 16, // breaks normal groups
        kMark = 32,        // scratch of UpdateEdges
    };
    uint32_t target = 0;
    uint32_t face = 0;
    uint32_t flags = 0;
};

// ----------------------------------------------------------------------------

struct CModelVert {
    enum : uint32_t { kSelected = 1, kHidden = 2, kBorder = 8, kSharp = 16, kBackFacing = 32 };
    enum { kMaxWeights = 4 };

    CModelVert() = default;
    explicit CModelVert(const CVec3& p) : pos(p), drawPos(p) {}

    // Texture coordinate slot; a bad slot fails an assertion and gives (0, 0).
    const CVec2& UV(uint32_t slot) const;

    CVec3 pos;
    CVec3 drawPos;
    uint32_t flags = 0;
    float weights[kMaxWeights] = {};
    uint32_t bones[kMaxWeights] = {};
    uint32_t numWeights = 0;
    std::vector<CHalfEdge> edges;
    std::vector<CVec2> uvs;
};

// ----------------------------------------------------------------------------

struct CModelFace {
    enum { kMaxCorners = 4 };
    struct Corner {
        uint32_t id = 0;   // vertex
        uint32_t norm = 0; // into the mesh's normal list
        uint32_t uv = 0;   // into the vertex's UV list
    };

    CModelFace() = default;
    // Stores the ids and gives each corner a UV entry of its own on its
    // vertex (the given coordinate, or (0, 0) without a list). Ids outside
    // the mesh get no entry; AddFace refuses such a face.
    CModelFace(const uint32_t* ids, int count, CMesh& mesh, const CVec2* uvs = nullptr);

    // Corner k; a bad slot fails an assertion and gives corner 0.
    Corner& Vert(int k);
    const Corner& Vert(int k) const;
    // Slot of vertex v; an assertion and 0 when the face does not use it.
    int LookupVertID(uint32_t v) const;
    // Slot of v, or -1.
    int FindVert(uint32_t v) const;

    Corner corners[kMaxCorners];
    CVec3 normal;
    uint8_t count = 0;
};

// A face corner: face id and slot.
struct CFaceVert {
    uint32_t face = 0;
    int slot = 0;
};

// ----------------------------------------------------------------------------

class CMesh {
public:
    CMesh() = default;
    CMesh(const CMesh&) = default;
    CMesh& operator=(const CMesh&) = default;
    virtual ~CMesh();

    virtual void AddVert(const CModelVert& v);
    // Refuses (assertion, false) a corner count other than 3 or 4 or an id
    // outside the vertices, so later passes never index past them.
    virtual bool AddFace(const CModelFace& f);
    virtual void AddEdge(uint32_t from, uint32_t to, uint32_t face, uint32_t flags);
    virtual void DeleteVert(uint32_t v);
    virtual void DeleteFace(uint32_t f);
    virtual void DeleteEdge(uint32_t from, uint32_t to);

    // Checked access: a bad index fails an assertion and gives element 0
    // (or a scratch element when the list is empty).
    CModelVert& Vert(uint32_t i);
    const CModelVert& Vert(uint32_t i) const;
    CModelFace& Face(uint32_t i);
    const CModelFace& Face(uint32_t i) const;
    const CVec3& GetNorm(uint32_t i) const;
    const CVec2& UV(uint32_t vertex, uint32_t slot) const { return Vert(vertex).UV(slot); }
    CModelFace::Corner& FaceVert(const CFaceVert& fv) { return Face(fv.face).Vert(fv.slot); }
    const CVec2& UV(const CFaceVert& fv) const;

    size_t NumVerts() const { return m_verts.size(); }
    size_t NumFaces() const { return m_faces.size(); }
    size_t NumNorms() const { return m_norms.size(); }
    const std::vector<CModelVert>& Verts() const { return m_verts; }
    const std::vector<CModelFace>& Faces() const { return m_faces; }

    // The half-edge from -> to, or null.
    CHalfEdge* LookupEdge(uint32_t from, uint32_t to);
    const CHalfEdge* LookupEdge(uint32_t from, uint32_t to) const;
    // The face of a -> b with the slots of a and b in it; false (and an
    // assertion) when there is no such edge.
    bool LookupEdgeFVs(uint32_t a, uint32_t b, CFaceVert* fvA, CFaceVert* fvB) const;

    void UpdateEdges();
    void UpdateMeshFlags();
    void GuessSharpEdges();
    void CreateNormalGroups();
    void CreateUVGroups();
    void BuildNormals(bool useDrawPositions);
    void UpdateMeshState();
    void InitMeshState() { UpdateMeshState(); }

    void SetWeight(float weight, uint32_t vertex, uint32_t bone);
    float GetWeight(uint32_t vertex, uint32_t bone) const;

    size_t NumTris() const;
    CVec3 TriNorm(const uint32_t ids[3]) const;
    void CalcBackface(const CVec3& direction);
    void CalcDrawBackface(const CVec3& direction);
    // Skinning is not applied: the draw positions are the positions.
    void TransformPoints(const void* skeleton);
    // Every normal of the normal list through m (no translation wanted).
    void TransformNormals(const CMat4& m);

    // Face normal from positions or draw positions.
    CVec3 FaceNorm(uint32_t f, bool drawPositions) const;

protected:
    // The index in v's edge list of its half-edge in face f, or -1.
    int EdgeInFace(uint32_t v, uint32_t f) const;
    // Groups the half-edges of v: a group grows across edges without the
    // break flag. Returns the group of each half-edge.
    std::vector<int> GroupEdges(uint32_t v, uint32_t breakFlag) const;
    // Every corner of every face, listed by vertex.
    std::vector<std::vector<CFaceVert>> CornersByVertex() const;
    void CalcBackfaceFrom(const CVec3& direction, bool drawPositions);

    std::vector<CModelVert> m_verts;
    std::vector<CModelFace> m_faces;
    std::vector<CVec3> m_norms;
};

// ----------------------------------------------------------------------------

// Walks the faces of a mesh: construct, then Next() before the first face.
class CItFaces {
public:
    explicit CItFaces(const CMesh& mesh) : m_mesh(mesh) {}
    virtual ~CItFaces() = default;

    virtual bool Next();
    virtual int NumV() const;
    // Corner record of corner k of the current face (or triangle).
    const CModelFace::Corner& Vert(int k) const;
    const CVec3& Pos(int k) const;
    const CVec3& DrawPos(int k) const;
    const CVec3& Norm(int k) const;
    const CVec2& UV(int k) const;
    CVec3 Norm() const;
    CVec3 DrawNorm() const;
    bool Hidden() const;
    uint32_t GetCurFaceID() const;

protected:
    const CModelFace& Cur() const;
    virtual int Slot(int k) const { return k; }

    const CMesh& m_mesh;
    long m_face = -1;
};

// Walks triangles: a quad is visited twice, as corners (0, 1, 2) and (2, 3, 0).
class CItAllTris : public CItFaces {
public:
    explicit CItAllTris(const CMesh& mesh) : CItFaces(mesh) {}
    bool Next() override;
    int NumV() const override { return 3; }

protected:
    int Slot(int k) const override;

    int m_half = 0;
};
