/*
 * Holds an editable half-edge mesh as a scene item, together with a triangle buffer derived from
 * it for drawing and surface picking. Changes to the mesh set m_rebuild, and Rebuild then refills
 * the buffer; while the flag is clear it returns at once. A transform of the whole item instead
 * applies the matrix to both copies. Vertex selection is a flag bit on the vertices themselves,
 * and it decides whether a transform moves a part or the whole. The bounding box is not part of
 * Rebuild, so code that moves vertices has to update it too.
 */
#include "mesh/EditGeom.h"

#include "app/Misc.h"
#include "app/SelectContext.h"
#include "foundation/FilePaths.h"
#include "foundation/NumberText.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "gui/FileDialog.h"
#include "gui/GUIRectManager.h"
#include "mesh/ObjExport.h"
#include "mesh/ObjLoader.h"
#include "platform/FileDialog.h"
#include "render/FramePasses.h"
#include "render/LineDraw.h"
#include "scene/Scene.h"
#include "scene/UndoManager.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace {

long g_constructed = 0;

// A ray selects every vertex whose squared distance from its line is below
// this.
constexpr float SELECT_DIST = 0.1f;
// TestRay: a ray passing no vertex nearer than this reports the surface.
constexpr float kSurfaceDistance = 0.09f;

constexpr uint32_t kSelectedColour = 0x08FFFF00;
constexpr uint32_t kBoxColour = 0xFF0080FF;
constexpr uint32_t kVertexColour = 0x08FF8000;
constexpr uint32_t kSharpColour = 0x0800FF00;
constexpr uint32_t kBreakColour = 0x08AAAAAA;
constexpr uint32_t kBorderColour = 0x08FF8800;
constexpr uint32_t kEdgeColour = 0x08888800;
// The undo label of the geometry a test load adds, as its command names it.
char const kGeomTestLabel[] = "Geom Test";

char const kObjFilter[] = "OBJ (*.obj) |*.OBJ|All Files (*.*) |*.*||";
// g_FileDialogExtMode's OBJ files.
constexpr int kObjMode = 2;

// The order of the tests is the priority: an edge that is both sharp and on the border shows as
// sharp.
uint32_t HalfEdgeColour(uint32_t flags)
{
    if (flags & CHalfEdge::kSharp)
        return kSharpColour;
    if (flags & CHalfEdge::kNormalBreak)
        return kBreakColour;
    return (flags & CHalfEdge::kBorder) ? kBorderColour : kEdgeColour;
}

// A zero vector comes back unchanged instead of being divided by its length.
CVec3 Unit(CVec3 const& v)
{
    float const length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Takes away the part of v that runs along the ray and measures the rest, which is right only for
// a direction of length 1. From the origin along z, the point (3, 4, 10) leaves (3, 4, 0), so 25.
// The line has no start, so points behind the origin count as well.
float LineDistSq(CVec3 const& p, CRay const& unitRay)
{
    CVec3 const v = p - unitRay.origin;
    return LengthSq(v - unitRay.direction * Dot(v, unitRay.direction));
}

} // namespace

CEditGeom::CEditGeom()
{
    SetName(CScene::NewItemName("Geom", g_constructed));
}

CEditGeom::~CEditGeom() = default;

CEditItem* CEditGeom::Copy() const
{
    auto* geom = new CEditGeom;
    geom->MakeEqual(this);
    return geom;
}

// An item of another type passes on only its base data and the mesh here stays. The triangle
// buffer is not copied but built again from the mesh.
void CEditGeom::MakeEqual(CEditItem const* other)
{
    if (!SCHECK(other != nullptr) || other == this)
        return;
    if (auto const* geom = dynamic_cast<CEditGeom const*>(other))
        m_mesh = geom->m_mesh;
    CEditItem::MakeEqual(other);
    m_rebuild = true;
    Rebuild();
}

// ---------------------------------------------------------------------------
// Selection

void CEditGeom::ClearSelection()
{
    for (size_t i = 0; i < m_mesh.NumVerts(); ++i)
        m_mesh.Vert(uint32_t(i)).flags &= ~uint32_t(CModelVert::kSelected);
}

// Adds to the selection and clears nothing. The limit is on the square: a vertex 0.3 from the line
// (0.09) is taken, one 0.32 away (0.1024) is not.
void CEditGeom::SelectEditItem(CRay const& ray)
{
    CRay const unit(ray.origin, Unit(ray.direction));
    for (size_t i = 0; i < m_mesh.NumVerts(); ++i) {
        CModelVert& v = m_mesh.Vert(uint32_t(i));
        if (LineDistSq(v.pos, unit) < SELECT_DIST)
            v.flags |= CModelVert::kSelected;
    }
}

void CEditGeom::SelectEditItem(CSelectContext const& context)
{
    bool any = false;
    for (size_t i = 0; i < m_mesh.NumVerts(); ++i) {
        CModelVert& v = m_mesh.Vert(uint32_t(i));
        if (context.Inside(v.pos)) {
            v.flags |= CModelVert::kSelected;
            any = true;
        }
    }
    // Vertices inside join those already selected; a region that holds none drops the whole
    // selection.
    if (!any)
        ClearSelection();
}

bool CEditGeom::IsSubObjectSelected()
{
    for (CModelVert const& v : m_mesh.Verts())
        if (v.flags & CModelVert::kSelected)
            return true;
    return false;
}

// Closing takes two steps while vertices are selected: the first call only drops the selection and
// returns false, the next returns true.
bool CEditGeom::CloseObject()
{
    if (IsSubObjectSelected()) {
        ClearSelection();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Render mesh

void CEditGeom::Rebuild()
{
    if (!m_rebuild)
        return;
    m_rebuild = false;
    m_mesh.UpdateMeshState();
    m_render.Reset();
    long const tris = long(m_mesh.NumTris());
    // Triangles share no vertices here, so corners that meet at one position can keep their own
    // normal and UV. Two triangles take six vertices, with indices 0 to 2 and 3 to 5.
    m_render.AllocateInternalBuffers(3 * tris, tris);
    if (!m_render.IsAllocated())
        return;
    CItAllTris it(m_mesh);
    uint32_t next = 0;
    while (it.Next()) {
        for (int k = 0; k < 3; ++k) {
            SIMPLEVERTEX v(it.Pos(k), it.Norm(k));
            v.uv = it.UV(k);
            m_render.AddVert(v);
        }
        m_render.AddTri(CMorvaTri(next, next + 1, next + 2));
        next += 3;
    }
    m_render.SetDirty();
}

void CEditGeom::UpdateBoundingBox()
{
    m_bbox.Init();
    for (CModelVert const& v : m_mesh.Verts())
        m_bbox.ExtendToPoint(v.pos);
}

void CEditGeom::PrepareForRender()
{
    CScene const* scene = CScene::Get();
    bool const selected = IsSelected();
    if (scene && scene->IsSelecting())
        RenderBoundingBoxLines(selected ? kSelectedColour : kBoxColour);
    if (selected) {
        for (size_t i = 0; i < m_mesh.NumVerts(); ++i) {
            CModelVert const& v = m_mesh.Verts()[i];
            uint32_t const colour = (v.flags & CModelVert::kSelected) ? kSelectedColour : kVertexColour;
            g_LineDraw.Point(WorldPos(v.pos), g_ZeroVector, colour);
            // Half-edges are stored at their starting vertex, so an edge with both halves is drawn
            // once from each end.
            for (CHalfEdge const& e : v.edges) {
                // A target beyond the vertex array would be read out of bounds below.
                if (e.target >= m_mesh.NumVerts())
                    continue;
                uint32_t const edgeColour = HalfEdgeColour(e.flags);
                g_LineDraw.Line(v.pos, m_mesh.Verts()[e.target].pos, g_ZeroVector, g_ZeroVector, edgeColour,
                                edgeColour);
            }
        }
    }
    m_render.PrepareForRender();
}

// ---------------------------------------------------------------------------
// Picking and transforms

bool CEditGeom::TestRay(CRay const& ray, float* distance, float* along)
{
    // The search compares squared distances; the root is taken once at the end, and only if a
    // vertex was found, since VERY_HIGH is no squared distance.
    float bestDist = VERY_HIGH, bestAlong = VERY_HIGH;
    CRay const unit(ray.origin, Unit(ray.direction));
    bool found = false;
    for (CModelVert const& v : m_mesh.Verts()) {
        float const d = LineDistSq(v.pos, unit);
        if (d < bestDist) {
            bestDist = d;
            bestAlong = Dot(v.pos - unit.origin, unit.direction);
            found = true;
        }
    }
    if (found)
        bestDist = std::sqrt(bestDist);
    // A vertex within 0.09 wins over the surface. With the nearest vertex 0.5 away, a surface hit
    // reports 0.09 and a miss leaves 0.5. The result is thus true even when the ray passes far
    // from the mesh, and a caller has to judge by the distance.
    if (bestDist > kSurfaceDistance) {
        CVec3 hit;
        float hitDistance = 0.0f;
        if (m_render.RayTracePoint(unit, &hit, &hitDistance)) {
            bestAlong = Dot(hit - unit.origin, unit.direction);
            bestDist = kSurfaceDistance;
            found = true;
        }
    }
    if (distance)
        *distance = bestDist;
    if (along)
        *along = bestAlong;
    return found;
}

void CEditGeom::Transform(CMat4* points, CMat4* normals)
{
    if (!SCHECK(points != nullptr))
        return;
    // Triangles with only some corners selected change shape, which one matrix over the triangle
    // buffer could not reproduce, so the buffer is built again. The normals matrix goes unused on
    // this path.
    if (IsSubObjectSelected()) {
        for (size_t i = 0; i < m_mesh.NumVerts(); ++i) {
            CModelVert& v = m_mesh.Vert(uint32_t(i));
            if (v.flags & CModelVert::kSelected)
                D3DXVec3TransformCoord(&v.pos, &v.pos, points);
        }
        m_rebuild = true;
        Rebuild();
        UpdateBoundingBox();
        return;
    }
    // Both copies get the same matrix, which keeps them in step without a rebuild. Without a
    // normals matrix the mesh's normals stay as they are.
    m_render.Transform(points, normals);
    for (size_t i = 0; i < m_mesh.NumVerts(); ++i) {
        CModelVert& v = m_mesh.Vert(uint32_t(i));
        D3DXVec3TransformCoord(&v.pos, &v.pos, points);
    }
    if (normals)
        m_mesh.TransformNormals(*normals);
    UpdateBoundingBox();
}

// ---------------------------------------------------------------------------
// OBJ

void CEditGeom::LoadObj(CObjLoader const& loader)
{
    // Replaces the old mesh at once. Corners use the loader's position index as their vertex id,
    // so all positions go in first and in order, including those no triangle uses.
    m_mesh = CMesh();
    for (CVec3 const& p : loader.positions)
        m_mesh.AddVert(CModelVert(p));
    long refused = 0;
    for (CObjLoader::Triangle const& t : loader.tris) {
        uint32_t ids[3];
        CVec2 uvs[3];
        for (int k = 0; k < 3; ++k) {
            OBJVert const& corner = loader.verts[size_t(t.v[k])];
            ids[k] = uint32_t(corner.position);
            // A corner without a texture index sits at the origin of the map.
            uvs[k] = corner.uv >= 0 ? loader.uvs[size_t(corner.uv)] : CVec2(0.0f, 0.0f);
        }
        // A corner repeated makes an edge from a vertex to itself, which no
        // half-edge walk can follow.
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[2] == ids[0]) {
            ++refused;
            continue;
        }
        CModelFace const face(ids, 3, m_mesh, uvs);
        m_mesh.AddFace(face);
    }
    if (refused > 0)
        CX_Trace("EditGeom.cpp: %ld triangles with a repeated corner left out", refused);
    m_mesh.UpdateEdges();
    m_mesh.GuessSharpEdges();
    UpdateBoundingBox();
    // Only marks the triangle buffer as out of date; the caller has to run Rebuild.
    m_rebuild = true;
}

bool CEditGeom::LoadObj(char const* path)
{
    CObjLoader loader;
    loader.Load(path);
    LoadObj(loader);
    // Success means at least one vertex, even without triangles. On failure the previous mesh is
    // already gone.
    return m_mesh.NumVerts() > 0;
}

void CEditGeom::Test()
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    g_FileDialogExtMode = kObjMode;
    SFileDialog dialog(true, "obj", g_filepaths.GetLastPath(CFilePaths::FP_OBJ), 0, kObjFilter);
    if (dialog.DoModal() != 1)
        return;
    auto geom = std::make_unique<CEditGeom>();
    // A file that gives no vertex adds no empty item.
    if (!geom->LoadObj(dialog.GetPathName().c_str())) {
        CX_Trace("EditGeom.cpp: \"%s\" gave no vertex; nothing added", dialog.GetPathName().c_str());
        return;
    }
    geom->GetGroup().SetItemID(scene->GetNewUniqueID());
    geom->SetRebuild(true);
    geom->Rebuild();
    // The count before the append is the index the new item will get, and the undo step below
    // starts from it.
    long const first = scene->GetNumItems();
    scene->AppendItem(geom.release());
    // Its own step: Undo takes the geometry, not the item made before it.
    if (gpUndoManager)
        gpUndoManager->SaveItemsAddedSince(first, kGeomTestLabel);
    if (gpMisc)
        gpMisc->FillTree();
    DirtyGui(kPassAll);
}

bool CEditGeom::RunTest()
{
    CObjLoader loader;
    loader.Load(kTestPath);
    // Checked before LoadObj, which would already have emptied the current mesh.
    if (loader.positions.empty()) {
        CX_Trace("EditGeom.cpp: \"%s\" gave no vertex; the model stays", kTestPath);
        return false;
    }
    LoadObj(loader);
    Rebuild();
    return true;
}

// OBJ indices count from 1 through the whole file, so the bases start at 1 and grow by this item's
// counts at the end. After a first item of 8 vertices, vertex 0 of the next is written as 9. An
// item without vertices writes nothing and leaves the bases alone.
void CEditGeom::ExportOBJ(SStdioFile& file, long* vertexBase, long* uvBase, long* normalBase)
{
    if (m_mesh.NumVerts() == 0 || !vertexBase || !uvBase || !normalBase)
        return;
    // Each text carries its own line feeds besides the one WriteString adds.
    auto write = [&file](SString const& text) { file.WriteString(text.c_str()); };
    write("o " + (GetName().IsEmpty() ? SString("NoName") : GetName()) + "\n\n");
    ObjLineWriter out;
    auto numbers = [&](char const* key, float const* values, int count) {
        out.Clear();
        out.Text(key);
        for (int i = 0; i < count; ++i)
            out.Char(' ').Float(values[i]);
        file.WriteString(out.Char('\n').Line());
    };
    for (CModelVert const& v : m_mesh.Verts()) {
        // Negating z mirrors the model; the faces below list their corners backwards to make up
        // for the reversed winding.
        float const xyz[3] = {v.pos.x, v.pos.y, -v.pos.z};
        numbers("v", xyz, 3);
    }
    write("# Num Verts: " + ToString(long(m_mesh.NumVerts())) + "\n\n");

    // Each vertex's UV entries are numbered in writing order.
    std::vector<long> firstUV(m_mesh.NumVerts(), 0);
    long uvCount = 0;
    for (size_t i = 0; i < m_mesh.NumVerts(); ++i) {
        firstUV[i] = uvCount;
        for (CVec2 const& uv : m_mesh.Verts()[i].uvs) {
            // The vertical texture coordinate is flipped: 0.25 is written as 0.75.
            float const st[2] = {uv.x, 1.0f - uv.y};
            numbers("vt", st, 2);
            ++uvCount;
        }
    }
    write("# Num UVs  : " + ToString(uvCount) + "\n\n");

    for (size_t i = 0; i < m_mesh.NumNorms(); ++i) {
        CVec3 const& n = m_mesh.GetNorm(uint32_t(i));
        float const xyz[3] = {n.x, n.y, -n.z};
        numbers("vn", xyz, 3);
    }
    write("# Num Norms: " + ToString(long(m_mesh.NumNorms())) + "\n\n");

    for (CModelFace const& f : m_mesh.Faces()) {
        SString line = "f";
        for (int k = f.count - 1; k >= 0; --k) {
            CModelFace::Corner const& c = f.corners[k];
            // Vertices with 1, 2 and 1 UVs have firstUV 0, 1 and 3. With a UV base of 1, the
            // second UV of vertex 1 becomes 1 + 1 + 1 = 3, the third vt line of the item.
            line += " " + ToString(long(c.id) + *vertexBase) + "/" + ToString(firstUV[c.id] + long(c.uv) + *uvBase) +
                    "/" + ToString(long(c.norm) + *normalBase);
        }
        write(line + "\n");
    }
    write("# Num Faces: " + ToString(long(m_mesh.NumFaces())) + "\n\n");

    *vertexBase += long(m_mesh.NumVerts());
    *uvBase += uvCount;
    *normalBase += long(m_mesh.NumNorms());
}

// ---------------------------------------------------------------------------

void SetSharpFlags(CMesh& mesh, CObjLoader const& loader)
{
    // The file's normal at each end of each directed edge of its triangles.
    std::map<std::pair<uint32_t, uint32_t>, std::pair<long, long>> edgeNormals;
    // Two neighbours wound the same way run along their shared edge in opposite directions, so
    // each side gets its own entry. If a directed edge occurs twice, the later triangle replaces
    // the earlier.
    for (CObjLoader::Triangle const& t : loader.tris)
        for (int k = 0; k < 3; ++k) {
            OBJVert const& a = loader.verts[size_t(t.v[k])];
            OBJVert const& b = loader.verts[size_t(t.v[(k + 1) % 3])];
            edgeNormals[{uint32_t(a.position), uint32_t(b.position)}] = {a.normal, b.normal};
        }
    for (uint32_t v = 0; v < mesh.NumVerts(); ++v)
        for (CHalfEdge& e : mesh.Vert(v).edges) {
            // The lookup takes mesh vertex ids for the loader's position indices, so the mesh must
            // have been built from this same loader.
            auto const here = edgeNormals.find({v, e.target});
            auto const there = edgeNormals.find({e.target, v});
            // An edge with a triangle on one side only has no second pair of normals to compare.
            if (here == edgeNormals.end() || there == edgeNormals.end())
                continue;
            // Here v comes first; there it comes second.
            bool const differ =
                here->second.first != there->second.second || here->second.second != there->second.first;
            // Normals 2 and 3 along 5 to 7 match 3 and 2 along 7 to 5; 4 and 2 would be a break.
            // Indices are compared, not vectors, so equal normals listed twice in the file also
            // count as different.
            if (!differ)
                continue;
            e.flags |= CHalfEdge::kNormalBreak;
            // The other half is marked as well, so that the edge reads the same from either end.
            if (CHalfEdge* opposite = mesh.LookupEdge(e.target, v))
                opposite->flags |= CHalfEdge::kNormalBreak;
        }
}
