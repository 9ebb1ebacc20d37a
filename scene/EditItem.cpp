/*
 * Gives scene items the behaviour they share: saving and restoring, copying, comparing, answering
 * the generic commands, and turning an item into a mesh or a solid. ExecuteAction offers a command
 * to the handlers in ItemActions first and then matches the built-in words, where edits of shape
 * end in Rebuild and the merges go through UpProgress. A merge collects items with MakeMeshList,
 * voxelises them in CEditSolid and hands the resulting mesh to AddMergedMesh, which stores a copy
 * in the scene and records the undo step. Shared state links some steps: the scene's own
 * iteration, the g_UseCubes switch and the pair of globals that carry a progress job, so these
 * runs must not be nested.
 */
#include "scene/EditItem.h"

#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "render/FramePasses.h"
#include "render/GLDevice.h"
#include "scene/MessageData.h"
#include "scene/Scene.h"
#include "scene/Services.h"
#include "scene/UndoManager.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

// The extern declarations in the header must be in view here: a const object at namespace scope is
// otherwise private to its source file, and users elsewhere would fail to link.
SString const gNullName("NO NAME");
SString const gEmptyName("");

// ---------------------------------------------------------------------------
// CEditGroup

void CEditGroup::InternalSaveCore(SFile* file)
{
    // The casts fix each ID at 32 bits whatever the width of long. The order, item then parent,
    // has to match InternalRestoreCore.
    SArchive ar(file, SArchive::store);
    ar << static_cast<int32_t>(m_itemID) << static_cast<int32_t>(m_parentID);
}

void CEditGroup::InternalRestoreCore(SFile* file)
{
    SArchive ar(file, SArchive::load);
    int32_t itemID = -1, parentID = -1;
    ar >> itemID >> parentID;
    // -1 is the only "none"; other negative IDs would pass for real ones.
    if (itemID < -1 || parentID < -1) {
        CX_Trace("Edit group: IDs %d, %d read as none", itemID, parentID);
        file->NoteRepair();
    }
    // Each ID is repaired on its own: a stored pair 7, -5 becomes 7, -1, so the item keeps its
    // identity and only loses its parent.
    m_itemID = itemID < -1 ? -1 : itemID;
    m_parentID = parentID < -1 ? -1 : parentID;
}

// ---------------------------------------------------------------------------
// CEditItem: chunk

CEditItem::~CEditItem() = default;

// One table serves all items. As a local static it is built on the first call, so a handler can be
// registered during static initialisation of another source file without depending on the order in
// which files are initialised.
ACTIONS<CEditItem>& CEditItem::ItemActions()
{
    static ACTIONS<CEditItem> actions;
    return actions;
}

void CEditItem::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    ar << m_flags;
}

void CEditItem::InternalRestoreCore(SFile* file)
{
    SArchive ar(file, SArchive::load);
    uint32_t flags = 0;
    ar >> flags;
    // The merge and delete marks belong to operations in progress; taken
    // from a file they would let it steer a merge or delete items.
    if (flags & EF_TRANSIENT_MARKS) {
        CX_Trace("Edit item: working marks %08x in a stored flags word dropped", flags & EF_TRANSIENT_MARKS);
        flags &= ~EF_TRANSIENT_MARKS;
    }
    // The layer field is eight bits wide, so a stored word can name a layer past the limit. With
    // 0x28 (40) in bits 16 to 23, the field is rewritten as 0x1F (31) and the other bits stay as
    // read.
    uint32_t const layer = (flags & EF_LAYER_MASK) >> EF_LAYER_SHIFT;
    if (layer > static_cast<uint32_t>(kMaxLayer)) {
        CX_Trace("Edit item: layer %u read as %ld", layer, kMaxLayer);
        file->NoteRepair();
        flags = (flags & ~EF_LAYER_MASK) | (static_cast<uint32_t>(kMaxLayer) << EF_LAYER_SHIFT);
    }
    m_flags = flags;
}

void CEditItem::InternalSaveSubChunks(SFile* file)
{
    m_properties.SaveChunk(file);
    m_group.SaveChunk(file);
    m_material.SaveChunk(file);
}

// The answer points at a member that the item still owns, so reading fills the item in place. The
// three IDs must stay the ones InternalSaveSubChunks writes.
CChunker* CEditItem::GetSubChunkReader(uint32_t id, uint32_t)
{
    switch (id) {
    case CEditGroup::kChunkID:
        return &m_group;
    case CMaterial::kChunkID:
        return &m_material;
    case CObjProperties::kChunkID:
        return &m_properties;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Copies

CEditItem& CEditItem::operator=(CEditItem const& other)
{
    if (&other != this)
        MakeEqual(&other);
    return *this;
}

// The item ID travels inside m_group, so the target ends up with the same ID as its source; one
// that is to live beside it needs a new ID, as AddMergedMesh gives. m_world and
// m_activeTextureLayer keep the target's values.
void CEditItem::MakeEqual(CEditItem const* other)
{
    if (!SCHECK(other != nullptr) || other == this)
        return;
    m_group = other->m_group;
    m_bbox = other->m_bbox;
    m_rebuild = other->m_rebuild;
    m_pose = other->m_pose;
    m_properties = other->m_properties;
    m_material = other->m_material;
    CEditBase::MakeEqual(*other);
}

namespace {

// The bytes a save writes for the chunker.
std::vector<unsigned char> SavedBytes(CChunker& chunker)
{
    // Going through SaveChunk covers whatever the class writes without a list of fields to
    // maintain here, at the cost of a full save into memory on each call.
    SFile file;
    file.OpenMemoryWrite();
    chunker.SaveChunk(&file);
    return file.CloseMemory();
}

} // namespace

// The pose is compared separately because the base's save functions do not write it. The
// comparison is of raw bytes, so 0.0 against -0.0 counts as a difference: the answer leans towards
// "changed". The parameter is not const because saving a chunk is not a const operation.
bool CEditItem::SavesSameAs(CEditItem& other)
{
    if (&other == this)
        return true;
    // The small records first: an edit of them, or a move that left the
    // pose, is told without going through the class's bulk.
    if (typeid(*this) != typeid(other) || m_flags != other.m_flags ||
        std::memcmp(&m_pose, &other.m_pose, sizeof m_pose) != 0 ||
        SavedBytes(m_properties) != SavedBytes(other.m_properties) ||
        SavedBytes(m_group) != SavedBytes(other.m_group) || SavedBytes(m_material) != SavedBytes(other.m_material))
        return false;
    // By now the class, flags, pose and the three common records are known to match, so an
    // override may cast other to its own class and need only compare what that class adds. Unknown
    // leaves the switch and pays for saving both items whole.
    switch (CompareOwnSaved(other)) {
    case ESavedMatch::Differs:
        return false;
    case ESavedMatch::Same:
        return true;
    case ESavedMatch::Unknown:
        break;
    }
    return SavedBytes(*this) == SavedBytes(other);
}

CEditItem::ESavedMatch CEditItem::CompareOwnSaved(CEditItem const&) const
{
    return ESavedMatch::Unknown;
}

void CEditItem::CloneIdentity(CEditItem const* other)
{
    if (!SCHECK(other != nullptr))
        return;
    m_flags = other->m_flags;
    m_group = other->m_group;
}

void CEditItem::PasteProperties(CEditItem const* other)
{
    if (!SCHECK(other != nullptr) || other == this)
        return;
    m_material = other->m_material;
    // These have to be copies and not references, since the assignment below replaces the strings
    // inside m_properties.
    SString const name = m_properties.GetName();
    SString const link = m_properties.GetMaterialName();
    m_properties = other->m_properties;
    m_properties.SetName(name);
    m_properties.SetMaterialName(link);
}

void CEditItem::PasteMaterial(CEditItem const* other)
{
    if (!SCHECK(other != nullptr) || other == this)
        return;
    // MM_MORVA is not in the list, so the target keeps its own Morva map; such a map is laid out
    // for one item's surface and would not fit another's.
    for (long slot : {MM_DETAIL, MM_BASELIGHT, MM_HIGHLIGHT})
        m_material.SetMap(slot, other->m_material.GetMap(slot));
    for (long j = 0; j < NUM_MATERIAL_COLOURS; ++j)
        m_material.SetColour(j, other->m_material.GetColour(j));
    // The loop takes in whatever constants lie between these two, so one inserted there later is
    // pasted as well.
    for (long i = OPF_BASELIGHT_ANGLE; i <= OPF_DETAIL_VSCALE; ++i)
        m_properties.SetOPF(i, other->m_properties.GetOPF(i));
    m_properties.SetRenderFlags(other->m_properties.GetRenderFlags());
}

// The link is followed one step only: if A names B and B names C, A gets B's own material. Items
// that name each other therefore cannot cause endless lookup. The pointer may lead into another
// item, so it must not be kept beyond that item's life.
CMaterial* CEditItem::GetMaterial()
{
    SString const& link = m_properties.GetMaterialName();
    if (link.IsEmpty() || link == m_properties.GetName())
        return &m_material;
    CScene* scene = CScene::Get();
    CEditItem* owner = scene ? scene->LookupItemFromName(link) : nullptr;
    return owner ? &owner->m_material : &m_material;
}

bool CEditItem::GetMaterial(CMaterial* out)
{
    if (SCHECK(out != nullptr))
        *out = *GetMaterial();
    return true;
}

void CEditItem::SetMaterial(CMaterial& source, bool all)
{
    m_material.PrivateSetMaterial(source, all);
    // m_rebuild is raised before the call so that Rebuild sees it. Without all, neither the flag
    // nor the geometry is touched.
    if (all) {
        m_rebuild = true;
        Rebuild();
    }
}

void CEditItem::SetMorvaResolution(float resolution)
{
    m_properties.PrivateSetMorvaResolution(resolution);
    m_rebuild = true;
    Rebuild();
}

// m_rebuild is left as it stands, unlike in SetMorvaResolution: a whole rebuild is asked for where
// the resolution or the maps may have changed, and a new displacement changes neither.
void CEditItem::SetMorvaDisplacement(float displacement)
{
    m_properties.SetOPF(OPF_DISPLACEMENT, displacement);
    Rebuild();
}

// ---------------------------------------------------------------------------
// Base behaviour of the virtual operations

void CEditItem::OnBeautifyExplicit(BEAUTIFY_MODE) {}
CEditCurve* CEditItem::GetActiveEditCurve() { return nullptr; }
void CEditItem::SelectEditItem(CRay const&) {}
void CEditItem::SelectEditItem(CSelectContext const&) {}
CBoundingBox CEditItem::WithMirroredCopy(CBoundingBox const& box) const
{
    // Mirroring in x swaps the roles of the two sides, so the mirrored minimum is the negated
    // maximum. A box from x = 2 to 5 mirrors to -5 to -2, and the joined box runs from -5 to 5,
    // the gap between the copies included.
    CBoundingBox drawn = box;
    if (MayDrawMirrored())
        drawn.ExtendToBox(
            CBoundingBox(CVec3(-box.max.x, box.min.y, box.min.z), CVec3(-box.min.x, box.max.y, box.max.z)));
    return drawn;
}

bool CEditItem::DrawnSpace(CBoundingBox* box)
{
    // A posed item may draw outside its box, so no answer is given then. On a false return *box
    // has not been written and must not be read.
    CEditor const* editor = CEditor::Get();
    if (!BoxHoldsDrawing() || (editor && editor->IsPosing()))
        return false;
    // An empty box is a known answer, so it gives true. It is settled before the steps below,
    // which negate and join corners that mean something only in a filled box.
    if (m_bbox.IsEmpty()) {
        *box = m_bbox;
        return true;
    }
    if (!IsFinite(m_bbox.min) || !IsFinite(m_bbox.max))
        return false;
    *box = WithMirroredCopy(m_bbox);
    return true;
}

bool CEditItem::DeleteSelectedCurve() { return false; }
bool CEditItem::DeleteSelectedSubObject() { return false; }
void CEditItem::BeginIterateUVPoints(CPoint&, UV_POINT_CALLBACK) {}
bool CEditItem::IterateUVPoints(CPoint&, CVec3&, CVec3&) { return false; }
bool CEditItem::LookupFromUV(CVec2 const&, CVec3*, CVec3*) { return false; }
CMorvaPrimBase* CEditItem::GetMorvaPrim() { return nullptr; }
bool CEditItem::IsSubObjectSelected() { return false; }
bool CEditItem::IsMesh() const { return false; }
SString CEditItem::GetClassID() const { return "BASECLAS"; }
void CEditItem::RestoreTexture(unsigned char*, long) {}
// The base has no geometry to measure and leaves the box empty. A class that answers true from
// BoxHoldsDrawing must fill it, or DrawnSpace reports that the item draws nothing.
void CEditItem::UpdateBoundingBox() { m_bbox.Init(); }
bool CEditItem::VisitTexturedTriangles(TexturedTriangleVisitor const&) const { return false; }
void CEditItem::FlipFaceNormals() {}
void CEditItem::Transform(CMat4*, CMat4*) {}

// With D3DX's row vectors, pose * m applies m after the pose already there. D3DXMatrixMultiply
// allows its output to be one of its inputs.
void CEditItem::TransformPose(CMat4* m, CMat4*)
{
    if (SCHECK(m != nullptr))
        D3DXMatrixMultiply(&m_pose, &m_pose, m);
}

bool CEditItem::CloseObject() { return true; }
bool CEditItem::IsInactive() { return false; }
bool CEditItem::Poseable() const { return false; }
CSMessageListener* CEditItem::GetSelectedCurveMessageListener() { return nullptr; }
SString CEditItem::GetListenerID() const { return "MiscEditItem"; }
void CEditItem::Export3DSChunk(SFile&) {}
void CEditItem::ExportOBJ(SStdioFile&, long*, long*, long*) {}
// Items other than quad meshes export through a temporary quad mesh; one
// that yields no mesh writes nothing.
bool CEditItem::ExportSculptie(SString const& path)
{
    // The temporary mesh is freed on return. A null from ConvertToMesh stays null through the cast
    // and counts as success, since no write has failed.
    std::unique_ptr<CEditItem> converted(ConvertToMesh());
    auto* mesh = dynamic_cast<CEditQMesh*>(converted.get());
    return !mesh || mesh->ExportSculptie(path);
}

void CEditItem::ExportRMap()
{
    std::unique_ptr<CEditItem> converted(ConvertToMesh());
    if (auto* mesh = dynamic_cast<CEditQMesh*>(converted.get()))
        mesh->ExportRMap();
}
void CEditItem::DoActivity(CPoint&) {}
long CEditItem::GetNumTris() { return 0; }
void CEditItem::FillBuffers(uint32_t*, PN_UV_VERTEX*, long, bool) {}
// A class that exports geometry must override both counts and FillBuffers together:
// AppendExportBuffers sizes its buffers from the counts, and with these zeros it gives up before
// calling FillBuffers.
long CEditItem::NumExportTris() { return 0; }
long CEditItem::NumExportVerts() { return 0; }

void CEditItem::SetLayer(long layer)
{
    SASSERT(layer >= 0 && layer <= kMaxLayer);
    // The last mask keeps a layer that is too large from spilling into neighbouring flags: 5 is
    // stored as 0x00050000, while 300 would be cut to its low eight bits, 44.
    m_flags = (m_flags & ~EF_LAYER_MASK) | ((static_cast<uint32_t>(layer) << EF_LAYER_SHIFT) & EF_LAYER_MASK);
}

bool CEditItem::IsSelected() const
{
    CScene const* scene = CScene::Get();
    return scene && scene->IsEditItemSelected(this);
}

// ---------------------------------------------------------------------------
// Generic item commands

void CEditItem::ExecuteAction(SString const& action, SString const& args)
{
    // A gesture's brackets change nothing; the words between them say what
    // they change.
    if (action == "START" || action == "END")
        return;
    DirtyGui(kPassActive);
    // A handler that takes the word ends the command here, so the tools can replace a built-in
    // word as well as add new ones.
    if (ItemActions().Try(this, action, args))
        return;
    if (action == "SetName") {
        m_properties.SetName(args);
        DirtyGui(kPassGui);
    } else if (action == "SetMaterialName") {
        m_properties.SetMaterialName(args);
        DirtyGui(kPassGui);
    } else if (action == "SetLayer") {
        // This word and SetHide go through gpMisc and do not change this item directly.
        if (gpMisc)
            gpMisc->SetLayerSelected(DataToS32(args));
    } else if (action == "SetHide") {
        if (gpMisc)
            gpMisc->SetSelectedHide(DataToBool(args));
        DirtyGui(kPassActiveGui);
    } else if (action == "SetMorvaDisplacement") {
        SetMorvaDisplacement(DataToFloat(args));
        DirtyGui(kPassGui);
    } else if (action == "SetMorvaResolution") {
        SetMorvaResolution(DataToFloat(args));
        DirtyGui(kPassGui);
    } else if (action == "SetOPF") {
        // The index starts out of range so that one left unset fails the check below. It comes
        // from command text, so it has to be checked before it selects a value.
        long index = -1;
        float value = 0.0f;
        DataToS32andFloat(args, &index, &value);
        if (!SCHECK(index >= 0 && index < NUM_OPF))
            return;
        m_properties.SetOPF(index, value);
        DirtyGui(kPassActiveGui);
        // Only these change the surface's shape.
        if (index == OPF_DISPLACEMENT || index == OPF_SMOOTH || index == OPF_WARP_DISPLACEMENT)
            Rebuild();
    } else if (action == "ClosedGroup") {
        SetFlag(EF_CLOSED_GROUP, DataToBool(args));
        DirtyGui(kPassGui);
        // The groups tree hides a closed group's children.
        if (gpMisc)
            gpMisc->FillTree();
    } else if (action == "Mesh") {
        // An argument that matches none of the four leaves fn null: nothing runs, yet the command
        // counts as taken.
        void (CEditItem::*fn)() = nullptr;
        if (args == "QMerge")
            fn = &CEditItem::QMerge;
        else if (args == "SMerge")
            fn = &CEditItem::SMerge;
        else if (args == "SSub")
            fn = &CEditItem::SolidSub;
        else if (args == "SAnd")
            fn = &CEditItem::SolidAnd;
        if (fn) {
            UpProgress(fn);
            DirtyGui(kPassAll);
        }
    } else if (action == "Paste") {
        // From the first item on the clipboard; with none, nothing at all.
        CEditItem const* source = gpMisc ? gpMisc->GetClipboardBase() : nullptr;
        if (!source)
            return;
        if (args == "Material")
            PasteMaterial(source);
        else if (args == "Properties")
            PasteProperties(source);
        // The resolution and the maps may have changed: a whole rebuild.
        m_rebuild = true;
        Rebuild();
        DirtyGui(kPassActiveGui);
    } else {
        NotTaken();
    }
}

namespace {

// The job a progress run calls.
CEditItem* g_progressItem = nullptr;
void (CEditItem::*g_progressFunction)() = nullptr;

void RunStoredProgress()
{
    // Calling through a member pointer still dispatches virtually, so a class that overrides
    // SMerge or QMerge gets its own version.
    if (!SCHECK(g_progressItem != nullptr && g_progressFunction != nullptr))
        return;
    (g_progressItem->*g_progressFunction)();
}

} // namespace

void CEditItem::UpProgress(void (CEditItem::*fn)())
{
    // The callback takes no arguments, so the item and the function travel in the two globals.
    // RunProgress has to make the call before it returns, because both are cleared straight
    // afterwards.
    g_progressItem = this;
    g_progressFunction = fn;
    if (gpMisc)
        gpMisc->RunProgress(&RunStoredProgress, "Calculating Surfaces...");
    else
        RunStoredProgress();
    g_progressItem = nullptr;
    g_progressFunction = nullptr;
}

bool CEditItem::ParentSelected() const
{
    CScene const* scene = CScene::Get();
    return scene && scene->IsBelowSelection(this);
}

// ---------------------------------------------------------------------------
// Conversions

CEditItem* CEditItem::ConvertToMesh()
{
    std::vector<uint32_t> indices;
    std::vector<PN_UV_VERTEX> vertices;
    // A null result leaves this item as it was, without the rebuild at the end.
    if (!AppendExportBuffers(*this, indices, vertices))
        return nullptr;

    auto* mesh = new CEditQMesh;
    // The mesh carries the source's ID, which suits a replacement; to stand beside the source it
    // needs a new one.
    mesh->GetGroup().SetItemID(GetItemID());
    mesh->SetupFromBuffers(indices.data(), vertices.data(), static_cast<long>(vertices.size()),
                           static_cast<long>(indices.size() / 3));
    mesh->SetWorldMatrix(m_world);
    // The mesh keeps its own Morva map: the source's is laid out for the
    // source's surface, not the mesh's UVs.
    long const morva = mesh->GetOwnMaterial().GetMap(MM_MORVA);
    // PasteProperties overwrites the whole material, which is why the map is read before it and
    // put back after. It copies this item's own material, not a linked one, and leaves the mesh's
    // name and material link alone.
    mesh->PasteProperties(this);
    mesh->GetOwnMaterial().SetMap(MM_MORVA, morva);
    Rebuild();
    return mesh;
}

// Unlike ConvertToMesh this gives a solid back even when the item exports no triangles.
CEditItem* CEditItem::ConvertToSolid()
{
    auto* solid = new CEditSolid;
    solid->SolidFromItems(std::list<CEditItem*>{this});
    return solid;
}

bool AppendExportBuffers(CEditItem& item, std::vector<uint32_t>& indices, std::vector<PN_UV_VERTEX>& vertices)
{
    long const nTris = item.NumExportTris();
    long const nVerts = item.NumExportVerts();
    if (nVerts < 3 || nTris < 1)
        return false;
    // These sizes mark where the item's part begins. They serve to shift its indices and, on
    // failure, to cut the buffers back to what the caller passed in.
    size_t const firstIndex = indices.size();
    size_t const firstVertex = vertices.size();
    // An index that FillBuffers leaves unwritten stays 0 and so names the item's first vertex,
    // which passes the check below.
    indices.resize(firstIndex + static_cast<size_t>(nTris) * 3, 0);
    vertices.resize(firstVertex + static_cast<size_t>(nVerts), PN_UV_VERTEX{});
    // The pointers are taken after both resizes, which may move the storage. The base is 0 so that
    // each index can be checked against the item's own count before it is shifted. FillBuffers
    // receives no sizes and must keep to the two counts.
    item.FillBuffers(indices.data() + firstIndex, vertices.data() + firstVertex, 0, false);
    // With 100 vertices already present and an item of 8, index 7 becomes 107 and index 8 is
    // refused. Indices shifted before a bad one turns up go away with the cut back to firstIndex.
    for (size_t i = firstIndex; i < indices.size(); ++i) {
        if (indices[i] >= static_cast<uint32_t>(nVerts)) {
            CX_Trace("Export: %s names vertex %u of %ld; left out", item.GetName().c_str(), indices[i], nVerts);
            indices.resize(firstIndex);
            vertices.resize(firstVertex);
            return false;
        }
        indices[i] += static_cast<uint32_t>(firstVertex);
    }
    return true;
}

void MakeMeshList(std::list<CEditItem*>& list, CEditItem* except)
{
    CScene* scene = CScene::Get();
    if (!scene)
        return;
    // The position of the iteration is kept by the scene, so nothing else may restart it during
    // the loop. The list only borrows the items; the scene still owns them.
    scene->StartIterating();
    while (CEditItem* item = scene->GetNext())
        if (item != except)
            list.push_back(item);
}

CRay LocalRay(CMat4 const& matrix, CRay const& ray)
{
    if (!CEditor::Get() || !CEditor::Get()->IsPosing())
        return ray;
    CMat4 inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &matrix))
        return ray;
    // The matrix's translation moves the origin but not the direction, which is why the two are
    // carried over by different functions.
    CRay local(TransformCoord(ray.origin, inverse), TransformDirection(ray.direction, inverse));
    // A nearly singular matrix overflows rather than failing the inverse.
    for (float v : {local.origin.x, local.origin.y, local.origin.z, local.direction.x, local.direction.y,
                    local.direction.z})
        if (!std::isfinite(v))
            return ray;
    return local;
}

namespace {

// What the user is told when a merge leaves nothing to add.
char const kEmptyMerge[] = "The result is empty: nothing was added.";

// Undo labels of the merges, as their menu items name them.
char const kMergeLabel[] = "Merge Group";
char const kSubtractLabel[] = "Subtract Children";
char const kIntersectLabel[] = "Boolean And";

// Gives a merge result a new ID and puts a copy of it in the scene, undone
// by deleting it: the items that went in stay as they were, so nothing of
// the user's is lost and the older undo states stay good. Tells the user
// when there is no result to add.
void AddMergedMesh(CEditItem* mesh, char const* label)
{
    // Ownership is taken at once, so the mesh is freed on every way out, including after AddItem,
    // which stores a copy of its own.
    std::unique_ptr<CEditItem> owned(mesh);
    CScene* scene = CScene::Get();
    if (!owned || !scene) {
        SMessageBox(kEmptyMerge, MB_OK, 0);
        return;
    }
    // The ID is set before AddItem so that the stored copy carries it; the undo step below finds
    // the item to delete by that ID.
    owned->GetGroup().SetItemID(scene->GetNewUniqueID());
    scene->AddItem(owned.get());
    // The scene selects the copy it stored.
    CEditItem const* added = scene->SelectedItem();
    if (added && gpUndoManager)
        gpUndoManager->SaveEditItemForCreate(added->GetItemID(), label);
}

} // namespace

// Nothing of this item itself is read: the input is whatever the scene's iteration yields. The
// solid is a local, and only the mesh made from it outlives the call.
void CEditItem::SMerge()
{
    std::list<CEditItem*> items;
    MakeMeshList(items, nullptr);
    CEditSolid solid;
    solid.SolidFromItems(items);
    AddMergedMesh(solid.ConvertToMesh(), kMergeLabel);
}

void CEditItem::QMerge()
{
    // SMerge takes no argument, so the choice of cell-aligned voxels is passed through this
    // global. It must go back to 0 afterwards, or later merges would use the same mode.
    g_UseCubes = 1;
    SMerge();
    g_UseCubes = 0;
}

void CEditItem::SolidOp(bool intersect)
{
    CEditSolid a;
    a.SolidFromItems(std::list<CEditItem*>{this});
    std::list<CEditItem*> others;
    // This item is left out because it is already the first operand; subtracting a solid that
    // contained it would leave nothing. With this item A above B and C, the operands are A and B
    // joined with C.
    MakeMeshList(others, this);
    CEditSolid b;
    b.SolidFromItems(others);
    // The result is left in a, which is why a is the one converted.
    a.BooleanOp(&b, intersect);
    AddMergedMesh(a.ConvertToMesh(), SolidOpLabel(intersect));
}

char const* CEditItem::SolidOpLabel(bool intersect)
{
    return intersect ? kIntersectLabel : kSubtractLabel;
}
