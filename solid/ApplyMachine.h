// The machines that answer the texture bakes' ray queries. A bake makes one
// apply machine, adds the items whose surfaces are to be hit, prepares it,
// sets the segment length and asks one ForwardRayTrace per texel sample:
// does a surface of those items lie on this segment, and how far along.
#pragma once

#include "foundation/Geometry.h"
#include "scene/EditItemList.h"
#include "solid/ApplyPacket.h"
#include "solid/SpatialHash.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEditItem;

// Triangles met again in another cell of the same query and skipped;
// statistics only.
extern uint32_t g_NUM_DUPLICATES;

// A hit as the machines report it; the apply machine writes t only.
struct CHit {
    float u = 0.0f;
    float v = 0.0f;
    float t = 0.0f;
    int32_t index = -1;
    unsigned char backFace = 0;
};

// The common base of the bakes' machines.
class CMachineBase {
public:
    // More triangles than this are not taken (the records alone would pass
    // 4 GB).
    static constexpr long kMaxTriangles = 100000000;

    CMachineBase() = default;
    virtual ~CMachineBase() = default;
    CMachineBase(CMachineBase const&) = delete;
    CMachineBase& operator=(CMachineBase const&) = delete;

    // Items added after preparation are ignored.
    virtual void AddItem(CEditItem* item);
    virtual void PrepareForRayIntersection() = 0;
    // Whether a surface lies within the segment; t is its parameter, 0 when
    // there is none.
    virtual bool ForwardRayTrace(CRay const&, float*) { return false; }

    // The segment examined, in units of the ray direction's length.
    void SetRayLength(float length) { m_RayLength = length; }
    float GetRayLength() const { return m_RayLength; }
    int32_t GetTriangleCount() const { return m_TriangleCount; }

protected:
    // Marks the machine prepared; false (with an assertion) the second time.
    bool BeginPrepare();
    // The triangles of the items' tessellated primitives that take part,
    // bounded by the most a machine holds (traced when cut). who names the
    // machine in the trace.
    long CountTriangles(char const* who, bool (*takes)(CEditItem const*)) const;

    // A new query stamp; on wrap-around every record's stamp is cleared
    // first, so an old stamp never looks current.
    template <class Tri>
    uint32_t NextStamp(Tri* tris, int32_t count)
    {
        if (++m_Stamp == 0) {
            for (int32_t i = 0; i < count; ++i)
                tris[i].stamp = 0;
            m_Stamp = 1;
        }
        return m_Stamp;
    }

    int32_t m_TriangleCount = 0;
    int32_t m_FilledCount = 0;
    SEditItemList m_Items;  // not owned
    float m_RayLength = 0.0f;
    uint32_t m_Stamp = 0;
    bool m_Prepared = false;
};

class CApplyMachine : public CMachineBase, public CHashMap<SApplyTri> {
public:
    // Grid divisions along the items' longest extent.
    static constexpr long kDivisions = 35;

    CApplyMachine() = default;
    ~CApplyMachine() override = default;

    // Copies the items' triangles and files each in the cells it crosses.
    // Once only.
    void PrepareForRayIntersection() override;
    // True when a triangle of the items is crossed by the segment from the
    // origin to origin + direction x length, at 0 < t <= length. Walking
    // from the far end, the first cell that gives such a hit decides, and t
    // is the largest of its hits. Non-finite input answers false.
    bool ForwardRayTrace(CRay const& ray, float* t) override;
    // Every triangle tested: the nearest hit in front of the origin, at any
    // distance.
    virtual bool RayTrace(CRay const& ray, CHit* hit);

    // For the items' meshes while the machine is prepared: grows the bounds
    // by a corner, and writes one triangle. A triangle with a non-finite
    // corner, or one past the room prepared, is not written (false).
    void GrowBounds(CVec3 const& p);
    bool AddTriangle(CVec3 const& a, CVec3 const& b, CVec3 const& c);

    SApplyTri const* GetTriangles() const { return m_Tris.get(); }

private:
    void File(SApplyTri* tri);
    // Lays each cell's chain out as packets; without the memory for them
    // the queries read the chains.
    void BuildPackets();
    // Tests the triangles of one cell not yet met by this query: whether one
    // is crossed at 0 < t <= length, and the largest such t in best.
    bool TestCell(SPoint3 const& cell, CRay const& ray, float length, uint32_t stamp, float* best);
    // The stamp of a new query.
    uint32_t NextQuery();
    // Whether this query meets the triangle for the first time (counted).
    bool Meet(int32_t index, uint32_t stamp);
    // Whether the segment crosses the triangle at best < t <= length; best
    // becomes that t.
    bool Crosses(int32_t index, CRay const& ray, float length, float* best) const;

    std::unique_ptr<SApplyTri[]> m_Tris;
    long m_Room = 0;  // records allocated
    // Per triangle, the query that last tested it: dense, so that the
    // mailbox check does not bring in the whole record.
    std::unique_ptr<uint32_t[]> m_Stamps;
    std::unique_ptr<SApplyPacket[]> m_Packets;
    std::vector<uint32_t> m_CellPackets;  // bucket b's packets: [b], [b + 1])
};
