#include "solid/EditSolid.h"

#include "foundation/Trace.h"
#include "platform/MessageBox.h"
#include "render/GLDevice.h"
#include "render/LineDraw.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"
#include "solid/DialogSolid.h"
#include "solid/SolidModel.h"
#include "solid/SolidPrim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

double g_SolidCellLimit = kSolidCellLimit;

namespace {

// Room around the items, in cells, so both shells the fill starts from stay
// clear of the surface.
constexpr double kGridMargin = double(kSolidMargin);
// Each halving divides the cells by about eight: far more than any finite
// box can need.
constexpr int kMaxHalvings = 160;
// The colour of a selected solid's bounds.
constexpr D3DCOLOR kBoundsColour = 0xFF004488;

char const kTooComplex[] = "Solid too Complex\n\nTrying with lower resolution";

long g_constructed = 0;

// One item's export triangles; triangles with a corner that is not finite or
// an index out of range are dropped.
struct Soup {
    std::vector<CVec3> corners; // three a triangle
    std::vector<CVec3> normals; // the corners' shading normals
};

Soup FetchTriangles(CEditItem* item)
{
    Soup soup;
    long const nVerts = item->NumExportVerts();
    long const nTris = item->NumExportTris();
    if (nVerts < 3 || nTris < 1)
        return soup;
    std::vector<uint32_t> indices(static_cast<size_t>(nTris) * 3, 0);
    std::vector<PN_UV_VERTEX> verts(static_cast<size_t>(nVerts), PN_UV_VERTEX{});
    item->FillBuffers(indices.data(), verts.data(), 0, false);
    soup.corners.reserve(indices.size());
    soup.normals.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        CVec3 tri[3], normals[3];
        bool usable = true;
        for (int k = 0; k < 3 && usable; ++k) {
            uint32_t const i = indices[t + k];
            usable = i < static_cast<uint32_t>(nVerts);
            if (usable) {
                tri[k] = CVec3(verts[i].x, verts[i].y, verts[i].z);
                normals[k] = CVec3(verts[i].nx, verts[i].ny, verts[i].nz);
                usable = IsFinite(tri[k]);
            }
        }
        if (usable) {
            soup.corners.insert(soup.corners.end(), tri, tri + 3);
            soup.normals.insert(soup.normals.end(), normals, normals + 3);
        }
    }
    return soup;
}

unsigned long PackColour(const CVec3& c)
{
    auto channel = [](float f) {
        float const v = f * 255.0f;
        // Not a number reads as 0.
        return !(v > 0.0f) ? 0ul : v >= 255.0f ? 255ul : static_cast<unsigned long>(v);
    };
    return 0xFF000000ul + channel(c.x) * 65536ul + channel(c.y) * 256ul + channel(c.z);
}

} // namespace

// ---------------------------------------------------------------------------
// CEditSolid

CEditSolid::CEditSolid()
    : m_solid(new CSolid), m_cellSize(gDialogSolid.m_solidCellSize), m_chunk(*m_solid, m_offset, m_cellSize)
{
    SetName(CScene::NewItemName("Solid", g_constructed));
}

CEditSolid::~CEditSolid() = default;

CEditItem* CEditSolid::Copy() const
{
    auto* solid = new CEditSolid;
    solid->MakeEqual(this);
    return solid;
}

void CEditSolid::MakeEqual(CEditItem const* other)
{
    auto const* o = dynamic_cast<CEditSolid const*>(other);
    if (!o || o == this) {
        CEditItem::MakeEqual(other);
        return;
    }
    m_solid->CopyFrom(*o->m_solid);
    // Copies and undo states stay where the source stands.
    m_offset = o->m_offset;
    m_cellSize = o->m_cellSize;
    CEditItem::MakeEqual(other);
    // The source's flag is usually clear by now; the copy still needs its
    // points.
    m_rebuild = true;
    Rebuild();
}

void CEditSolid::Rebuild()
{
    if (!m_rebuild)
        return;
    m_rebuild = false;
    m_mesh.reset();
    m_bounds = AABB3();
    const CVoxMap& voxels = m_solid->Voxels();
    auto* points = static_cast<NORMALVERTEX*>(m_cloud.Lock(static_cast<long>(voxels.Size())));
    if (!points)
        return;
    NORMALVERTEX* p = points;
    for (const auto* e : voxels.Sorted()) {
        const CVox& v = e->second;
        CVec3 const pos = (v.position + m_offset) * m_cellSize;
        *p++ = NORMALVERTEX{pos.x, pos.y, pos.z, v.normal.x, v.normal.y, v.normal.z,
                            static_cast<D3DCOLOR>(PackColour(v.colour))};
        m_bounds.Include(pos);
    }
    m_cloud.Unlock();
}

void CEditSolid::PrepareForRender()
{
    if (IsSelected() && !m_bounds.IsEmpty())
        g_DebugDraw.BBox(m_bounds.min, m_bounds.max, kBoundsColour);
}

nsSolid::CMesh& CEditSolid::Mesh()
{
    if (!m_mesh) {
        m_mesh = std::make_unique<nsSolid::CMesh>();
        m_mesh->BuildSolid(*m_solid, 1.0f);
    }
    return *m_mesh;
}

long CEditSolid::NumExportVerts() { return static_cast<long>(Mesh().Points().size()); }

long CEditSolid::NumExportTris() { return static_cast<long>(Mesh().Faces().size() * 2); }

void CEditSolid::FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool)
{
    Mesh().FillBuffers(indices, vertices, base, m_offset, m_cellSize);
    m_mesh.reset();
}

CEditItem::ESavedMatch CEditSolid::CompareOwnSaved(CEditItem const& other) const
{
    auto const& o = static_cast<CEditSolid const&>(other);
    CSolid const &a = *m_solid, &b = *o.m_solid;
    bool const sameGrid = a.Width() == b.Width() && a.Height() == b.Height() && a.Depth() == b.Depth() &&
                          a.TotalBytes() == b.TotalBytes() && (a.Bits() == nullptr) == (b.Bits() == nullptr);
    if (!sameGrid || std::memcmp(&m_offset, &o.m_offset, sizeof m_offset) != 0 ||
        std::memcmp(&m_cellSize, &o.m_cellSize, sizeof m_cellSize) != 0 ||
        (a.Bits() && std::memcmp(a.Bits(), b.Bits(), size_t(a.TotalBytes())) != 0) ||
        a.Voxels().Size() != b.Voxels().Size())
        return ESavedMatch::Differs;
    return ESavedMatch::Unknown;
}

void CEditSolid::InternalSaveSubChunks(SFile* file)
{
    CEditItem::InternalSaveSubChunks(file);
    m_chunk.SaveChunk(file);
}

CChunker* CEditSolid::GetSubChunkReader(uint32_t id, uint32_t version)
{
    if (CChunker* reader = CEditItem::GetSubChunkReader(id, version))
        return reader;
    return id == CSolidChunk::kChunkID ? &m_chunk : nullptr;
}

void CEditSolid::PostRestoreAction()
{
    m_rebuild = true;
    Rebuild();
}

void CEditSolid::SolidFromItems(std::list<CEditItem*> items)
{
    m_solid->Free();
    m_offset = CVec3();
    if (!std::isfinite(m_cellSize) || !(m_cellSize > 0.0f)) {
        CX_Trace("Solid: cell size %g cannot make a grid", double(m_cellSize));
        return;
    }
    std::vector<Soup> soups;
    for (CEditItem* item : items)
        if (item)
            soups.push_back(FetchTriangles(item));

    double scale = 1.0 / m_cellSize;
    bool warned = false;
    for (int halvings = 0;; ++halvings) {
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const Soup& s : soups)
            for (const CVec3& c : s.corners)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], c[a] * scale);
                    hi[a] = std::max(hi[a], c[a] * scale);
                }
        if (lo[0] > hi[0])
            return; // no usable triangle
        double size[3];
        for (int a = 0; a < 3; ++a) {
            // From the extent: far from the origin the margin would vanish
            // in hi + margin - (lo - margin), leaving a side of 0 cells.
            size[a] = std::trunc(hi[a] - lo[a] + 2.0 * kGridMargin);
            lo[a] -= kGridMargin;
        }
        // Counted as stored: the width rounded up to whole bytes, so what is
        // saved is never larger than a reader takes.
        double const cells = std::ceil(size[0] / 8.0) * 8.0 * size[1] * size[2];
        CVec3 const offset{float(lo[0]), float(lo[1]), float(lo[2])};
        if (cells <= g_SolidCellLimit && IsFinite(offset)) {
            m_offset = offset;
            m_solid->Init(long(size[0]), long(size[1]), long(size[2]));
            if (!m_solid->Bits())
                return;
            break;
        }
        if (halvings >= kMaxHalvings || !std::isfinite(m_cellSize * 2.0f)) {
            CX_Trace("Solid: the items are too large for any grid");
            return;
        }
        if (!warned)
            SMessageBox(kTooComplex, MB_OK, static_cast<unsigned>(-1));
        warned = true;
        scale *= 0.5;
        m_cellSize *= 2.0f;
    }
    for (const Soup& s : soups)
        for (size_t i = 0; i + 2 < s.corners.size(); i += 3) {
            CVec3 t[3];
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    t[k][a] = float(s.corners[i + k][a] * scale - m_offset[a]);
            DoTri(*m_solid, t[0], t[1], t[2], s.normals[i], s.normals[i + 1], s.normals[i + 2]);
        }
    AntiFloodFill(*m_solid);
    m_rebuild = true;
    Rebuild();
}

void CEditSolid::BooleanOp(CEditSolid* other, bool intersect)
{
    if (!other)
        return;
    // Maps this solid's cells into the other's through scene units, so a
    // solid whose cells the limit enlarged still lands in place.
    bool const usable = std::isfinite(other->m_cellSize) && other->m_cellSize > 0.0f && std::isfinite(m_cellSize) &&
                        m_cellSize > 0.0f;
    CSolid none;
    float const scale = usable ? m_cellSize / other->m_cellSize : 1.0f;
    CVec3 const offset = usable ? other->m_offset * (other->m_cellSize / m_cellSize) - m_offset : CVec3();
    CPrimSolid prim(usable ? other->m_solid.get() : &none, offset, scale);
    Do(*m_solid, prim, intersect ? kSolidAnd : kSolidSub);
    m_rebuild = true;
    Rebuild();
}

void CEditSolid::SolidOp(bool intersect)
{
    std::list<CEditItem*> items;
    MakeMeshList(items, this);
    CEditSolid temporary;
    temporary.SolidFromItems(items);
    // In place, unlike the other items' result that is added: the solid as
    // it was is the step Undo takes back.
    CScene* scene = CScene::Get();
    if (gpUndoManager && scene && scene->ContainsItem(this))
        gpUndoManager->SaveEditItemForModify(this, SolidOpLabel(intersect));
    BooleanOp(&temporary, intersect);
}

void CEditSolid::BuildTest()
{
    MakeTestSolid(*m_solid);
    m_rebuild = true;
    Rebuild();
}
