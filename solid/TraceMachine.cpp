/*
 * Gathers the triangles of the scene items that take part and finds the nearest one a ray hits.
 * Preparation counts the triangles first to size m_Tris, lets the items fill it through
 * AddTriangle, then copies the records into the mesh, whose Finalize readies the mesh's own
 * queries. RayTrace goes through m_Tris directly and uses no octree.
 */
#include "solid/TraceMachine.h"

#include "app/Editor.h"
#include "foundation/Trace.h"
#include "scene/EditItem.h"
#include "scene/MorvaPrimBase.h"

#include <algorithm>
#include <new>

namespace {

// Items of these names steer the view or light the scene; they are not
// surfaces.
char const* const kHelperNames[] = {"LIGHT", "CAMERA", "LOOKAT", "FOV", "FOCUS"};

} // namespace

bool CTraceMachine::Takes(CEditItem const* item)
{
    if (!item)
        return false;
    for (char const* name : kHelperNames)
        if (item->GetName().CompareNoCase(name) == 0)
            return false;
    // Without an editor only the item's own hidden flag can be asked.
    return gEditor ? gEditor->IsVisible(item) : !item->GetFlag(EF_HIDDEN);
}

void CTraceMachine::PrepareForRayIntersection()
{
    if (!BeginPrepare())
        return;
    long const total = CountTriangles("TraceMachine", &Takes);
    // If the allocation fails, m_Room is 0 and AddTriangle turns every triangle away, so the mesh
    // ends up empty.
    m_Tris.reset(new (std::nothrow) STraceTri[size_t(std::max(total, 1L))]);
    m_Room = m_Tris ? total : 0;
    m_FilledCount = 0;
    m_Bounds.Init();
    for (long i = 0; i < m_Items.GetCount(); ++i) {
        CEditItem* item = m_Items.GetAt(i);
        if (CMorvaPrimBase* prim = Takes(item) ? item->GetMorvaPrim() : nullptr)
            prim->AddToTraceMachine(this, true);
    }
    SCHECK(m_FilledCount == total);
    // Triangles that AddTriangle refused take no slot, so from here on the filled count is the
    // limit, not total.
    m_TriangleCount = m_FilledCount;
    m_triangles.reserve(size_t(m_TriangleCount));
    for (int32_t i = 0; i < m_TriangleCount; ++i)
        AppendTriangle(m_Tris[size_t(i)]);
    Finalize();
}

void CTraceMachine::GrowBounds(CVec3 const& p)
{
    if (IsFinite(p))
        m_Bounds.ExtendToPoint(p);
}

bool CTraceMachine::AddTriangle(SIMPLEVERTEX const* a, SIMPLEVERTEX const* b, SIMPLEVERTEX const* c,
                                bool twoSided)
{
    if (m_FilledCount >= m_Room || !IsFinite(a->position) || !IsFinite(b->position) || !IsFinite(c->position))
        return false;
    // A record's corners are pointers, so the vertices must outlive it.
    m_Tris[size_t(m_FilledCount++)] = STraceTri(a, b, c, twoSided ? 1 : 0);
    return true;
}

bool CTraceMachine::RayTrace(CRay const& ray, CHit* hit)
{
    NextStamp(m_Tris.get(), m_TriangleCount);
    hit->t = VERY_HIGH;
    bool found = false;
    for (int32_t i = 0; i < m_TriangleCount; ++i) {
        float u, v, t;
        unsigned char back;
        // Strictly nearer: of two hits at the same t, the lower index stays.
        if (ray.IntersectTri(&m_Tris[size_t(i)], u, v, t, back) && t > 0.0f && t < hit->t) {
            *hit = CHit{u, v, t, i, back};
            found = true;
        }
    }
    return found;
}
