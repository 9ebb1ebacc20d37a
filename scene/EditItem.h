// CEditItem: the base of every scene object (lathes, lines, lofts, meshes,
// quad meshes, solids, imported geometry, bones, sketches), with its group
// record CEditGroup. An item is saved as a chunk (its flags word as the core,
// then its properties, group and material) and answers the generic item
// commands; each class overrides the virtual operations it needs.
#pragma once

#include "foundation/Chunk.h"
#include "foundation/Geometry.h"
#include "foundation/Matrix.h"
#include "foundation/SString.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "scene/Actions.h"
#include "scene/EditBase.h"
#include "scene/Material.h"
#include "scene/ObjProperties.h"

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

class CEditCurve;
class CMorvaPrimBase;
class CSelectContext;
class CTriMesh;
class SFile;
class SStdioFile;
struct PN_UV_VERTEX;

// The fits of a drawn curve; defined with the curve fitting.
enum BEAUTIFY_MODE : int32_t;

// The render passes, as the properties' GetERPass names them.
enum ER_PASS : int32_t { ER_OPAQUE = 0, ER_CUTOUT = 1, ER_ADDITIVE = 2 };

// Fallback names for callers that have none.
extern SString const gNullName;  // "NO NAME"
extern SString const gEmptyName; // ""

// The item's place in the hierarchy: its own ID and its parent's, -1 for
// none. Saved as chunk 0x3D010002: the two IDs as 32-bit integers.
class CEditGroup : public CChunker {
public:
    enum : uint32_t { kChunkID = 0x3D010002 };

    CEditGroup() = default;
    CEditGroup(CEditGroup const&) = default;
    CEditGroup& operator=(CEditGroup const&) = default;

    long GetItemID() const { return m_itemID; }
    void SetItemID(long id) { m_itemID = id; }
    long GetParentID() const { return m_parentID; }
    void SetParentID(long id) { m_parentID = id; }

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;

private:
    long m_itemID = -1;
    long m_parentID = -1;
};

// Called for each texel a UV sweep covers, with the surface point there.
using UV_POINT_CALLBACK = void (*)(CPoint const& texel, CVec3 const& position, CVec3 const& normal);

class CEditItem : public CEditBase {
public:
    CEditItem() = default;
    // Items are duplicated with Copy() and MakeEqual(), which the classes
    // override; a plain copy would lose what a derived class holds.
    CEditItem(CEditItem const&) = delete;
    ~CEditItem() override;

    // Handlers that the tools add ("Move", "Rotate", "Scale"), offered every
    // item command before the generic words.
    static ACTIONS<CEditItem>& ItemActions();

    // -- chunk ---------------------------------------------------------------
    uint32_t GetChunkID() const override = 0;
    uint32_t GetVersion() const override = 0;
    // The flags word.
    void InternalSaveCore(SFile* file) override;
    // The flags word, without the scene's working marks, layer at most 31.
    void InternalRestoreCore(SFile* file) override;
    // Properties, group, material.
    void InternalSaveSubChunks(SFile* file) override;
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;

    // -- copies --------------------------------------------------------------
    // A new item of the same class, made equal to this one; the caller owns it.
    virtual CEditItem* Copy() const = 0;
    // Runs MakeEqual, which the classes override.
    CEditItem& operator=(CEditItem const& other);
    // Copies group, bounding box, rebuild flag, pose matrix, properties,
    // material and flags; the world matrix stays, since the scene derives
    // it from this item's place in the tree.
    virtual void MakeEqual(CEditItem const* other);
    // Whether making this item equal to other would change nothing of it: of
    // the same class, other saves the very bytes this item saves and holds
    // the same pose. What differs is found without saving where the classes
    // can compare their own records; the rest is judged by the saved bytes.
    bool SavesSameAs(CEditItem& other);

    // -- editing -------------------------------------------------------------
    virtual void OnBeautifyExplicit(BEAUTIFY_MODE mode);
    // A new quad mesh of this item's export triangles, with its ID, world
    // matrix and properties; null when it exports no triangle. Caller owns it.
    virtual CEditItem* ConvertToMesh();
    // A new solid item voxelised from this item alone. Caller owns it.
    virtual CEditItem* ConvertToSolid();
    virtual CEditCurve* GetActiveEditCurve();
    virtual void SelectEditItem(CRay const& ray);
    virtual void SelectEditItem(CSelectContext const& context);
    virtual bool DeleteSelectedCurve();
    virtual bool DeleteSelectedSubObject();
    virtual void BeginIterateUVPoints(CPoint& size, UV_POINT_CALLBACK callback);
    virtual bool IterateUVPoints(CPoint& texel, CVec3& position, CVec3& normal);
    virtual bool LookupFromUV(CVec2 const& uv, CVec3* position, CVec3* normal);
    virtual CMorvaPrimBase* GetMorvaPrim();
    virtual CTriMesh* GetTriMesh() = 0;
    virtual bool IsSubObjectSelected();
    virtual bool IsMesh() const;
    virtual SString GetClassID() const;
    virtual void Rebuild() = 0;
    virtual void PrepareForRender() = 0;
    virtual void InitForRender() = 0;
    virtual void DrawPrims() = 0;
    // Painting is undone through the paint box; nothing calls this.
    virtual void RestoreTexture(unsigned char* pixels, long size);
    // Picking: the ray's distance from the item's geometry and how far along
    // the ray it is; false when the item cannot be hit.
    virtual bool TestRay(CRay const& ray, float* distance, float* along) = 0;
    virtual void UpdateBoundingBox();
    // The triangles the item draws with their texture coordinates, as last
    // built, unmirrored; false when it cannot give them.
    using TexturedTriangleVisitor = std::function<void(CVec3 const* corners, CVec2 const* texCoords)>;
    virtual bool VisitTexturedTriangles(TexturedTriangleVisitor const& visit) const;
    virtual void FlipFaceNormals();
    virtual void Transform(CMat4* points, CMat4* normals);
    // pose = pose * m.
    virtual void TransformPose(CMat4* m, CMat4* normals);
    // False when the item stays open (to finish a sub-object first).
    virtual bool CloseObject();
    virtual bool IsInactive();
    virtual SString GetTypeName() const = 0;
    virtual bool Poseable() const;
    virtual CSMessageListener* GetSelectedCurveMessageListener();

    // -- commands ------------------------------------------------------------
    // The words every item answers ("SetName", "SetOPF", "Mesh", "Paste",
    // ...); a word none of them is goes back untaken.
    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override;

    // -- drawing (EditItemRender.cpp) ---------------------------------------
    // Draws the item when pass is its properties' pass: a symmetrical item
    // its mirrored copy first, a two-sided one its back side first, each
    // drawing in two texture passes.
    virtual void Render(ER_PASS pass);
    // The two texture passes of one drawing: the base colour lit by the
    // base-light map, then the highlight added.
    void DrawGL();
    // The device's world := a mirror in x (kept in g_matWorld).
    static void SetMirrorTransform();
    // Effect set-up; changes nothing drawn while shaders are off.
    void PrepEffect(uint32_t flags);
    void SyncEffect(uint32_t flags);
    // Markings of the bounding box, colours ARGB: the twelve edges through
    // the device, the twelve edges as overlay lines, and only the fifth of
    // each edge next to each corner as overlay lines. An empty box draws
    // nothing.
    void RenderBoundingBox(uint32_t colour);
    void RenderBoundingBoxLines(uint32_t colour);
    void RenderBoundingBoxCorners(uint32_t colour);

    // -- export --------------------------------------------------------------
    virtual void Export3DSChunk(SFile& file);
    // The item's primitive writes itself; an item without one writes nothing.
    virtual void ExportOBJ(SStdioFile& file, long* vertexBase, long* uvBase, long* normalBase);
    // False when its sculpt map could not be written; an item that yields
    // no mesh has none to write.
    virtual bool ExportSculptie(SString const& path);
    virtual void ExportRMap();
    virtual SString GetActivity() const = 0;
    virtual void DoActivity(CPoint& point);
    virtual long GetNumTris();
    // Writes NumExportTris() triangles (three indices each, base added to
    // every index) and NumExportVerts() vertices.
    virtual void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool flag);
    virtual long NumExportTris();
    virtual long NumExportVerts();

    // -- merges --------------------------------------------------------------
    // The selection and the items below it become one mesh, added as a new item.
    virtual void SMerge();
    // SMerge with cell-aligned voxels.
    virtual void QMerge();
    // This item intersected with (or minus) the items below the selection,
    // added as a new mesh item.
    virtual void SolidOp(bool intersect);
    // SolidOp's undo label, as the Model menu names it.
    static char const* SolidOpLabel(bool intersect);
    void SolidAnd() { SolidOp(true); }
    void SolidSub() { SolidOp(false); }
    // Runs fn on this item under the progress display.
    void UpProgress(void (CEditItem::*fn)());

    // -- state ---------------------------------------------------------------
    // Copies only the flags word and the group record.
    void CloneIdentity(CEditItem const* other);
    // Copies the other's material, its four property words and its tuning
    // values; the names stay.
    void PasteProperties(CEditItem const* other);
    // Copies the detail, base-light and highlight maps, both colours, the
    // tuning values 3 to 6 and the render flags.
    void PasteMaterial(CEditItem const* other);

    CObjProperties& GetProperties() { return m_properties; }
    CObjProperties const& GetProperties() const { return m_properties; }
    SString const& GetName() const { return m_properties.GetName(); }
    void SetName(SString const& name) { m_properties.SetName(name); }

    // The material the item renders with: its own, or that of the scene
    // item its material name names (its own when none does).
    CMaterial* GetMaterial();
    // Copies that material into out; true.
    bool GetMaterial(CMaterial* out);
    // The item's own material.
    CMaterial& GetOwnMaterial() { return m_material; }
    CMaterial const& GetOwnMaterial() const { return m_material; }
    // Sets the own material from source (without all, the base-colour, Morva
    // and highlight-colour maps stay); with all the item is rebuilt.
    void SetMaterial(CMaterial& source, bool all);

    // Segments from the resolution, then a rebuild.
    void SetMorvaResolution(float resolution);
    // Tuning value 0, then a rebuild.
    void SetMorvaDisplacement(float displacement);

    CBoundingBox* GetBBox() { return &m_bbox; }
    // Whether the item may draw a copy of itself mirrored in x (symmetrical
    // or locally mirrored), and a box of its drawing with that copy's.
    bool MayDrawMirrored() const { return GetFlag(EF_SYMMETRICAL | EF_LOCAL_MIRROR); }
    CBoundingBox WithMirroredCopy(CBoundingBox const& box) const;
    // The box of world space the item draws in, its mirrored copy's
    // included, where its box is known to hold its drawing (the curve and
    // mesh items, unposed, a box of numbers; an empty one draws nothing);
    // false where it is not.
    bool DrawnSpace(CBoundingBox* box);
    // Whether the item's box holds all it draws while it is not posed.
    virtual bool BoxHoldsDrawing() const { return false; }
    CEditGroup& GetGroup() { return m_group; }
    CEditGroup const& GetGroup() const { return m_group; }
    long GetItemID() const { return m_group.GetItemID(); }
    long GetParentID() const { return m_group.GetParentID(); }

    CMat4& GetWorldMatrix() { return m_world; }
    CMat4 const& GetWorldMatrix() const { return m_world; }
    void SetWorldMatrix(CMat4 const& m) { m_world = m; }
    CMat4& GetPoseMatrix() { return m_pose; }
    CMat4 const& GetPoseMatrix() const { return m_pose; }
    void SetPoseMatrix(CMat4 const& m) { m_pose = m; }

    bool NeedsRebuild() const { return m_rebuild; }
    void SetRebuild(bool on) { m_rebuild = on; }
    long GetActiveTextureLayer() const { return m_activeTextureLayer; }
    void SetActiveTextureLayer(long layer) { m_activeTextureLayer = layer; }

    // Bits 16 to 23 of the flags word. A layer above 31 fails an assertion
    // and is stored anyway (the bits hold up to 255).
    void SetLayer(long layer);
    long GetLayer() const { return static_cast<long>((m_flags & EF_LAYER_MASK) >> EF_LAYER_SHIFT); }

    // Whether the scene's selection holds the item.
    bool IsSelected() const;
    // Whether the item lies below the selected item in the hierarchy.
    bool ParentSelected() const;

protected:
    // What a class saves beyond the flags word, properties, group and
    // material, against other of the same class: differs at the first
    // difference, same when all of it compared equal, unknown where the
    // saved bytes must decide (the base's answer).
    enum class ESavedMatch { Differs, Same, Unknown };
    virtual ESavedMatch CompareOwnSaved(CEditItem const& other) const;

    CMat4 m_world;
    CMat4 m_pose;
    CEditGroup m_group;
    CObjProperties m_properties;
    CMaterial m_material;
    CBoundingBox m_bbox;
    bool m_rebuild = true;
    long m_activeTextureLayer = 0;
};

// Appends the item's export triangles to the buffers, its indices shifted
// past the vertices already there. The buffers are sized from the item's own
// counts, and every index it writes must name one of its vertices: an item
// with fewer than three vertices or no triangle, or one that breaks that,
// adds nothing and gives false.
bool AppendExportBuffers(CEditItem& item, std::vector<uint32_t>& indices, std::vector<PN_UV_VERTEX>& vertices);
// Appends every item the scene's iteration yields (the selection and the
// items below it), leaving out except (none when null).
void MakeMeshList(std::list<CEditItem*>& list, CEditItem* except);
// While posing, the ray carried into the space of an item with that world
// matrix; otherwise, or when the matrix cannot be inverted, the ray itself.
CRay LocalRay(CMat4 const& matrix, CRay const& ray);
