// The items made of drawn curves. CEditMultiLineBase holds the curves and
// their selection and answers the curve commands (bones and sketches build
// on it too); CEditMultiLine adds a curve primitive, rebuilt from the curves
// and reshaped by the item's properties. The leaves (lathe, line, loft) say
// how their curves become the primitive's input.
#pragma once

#include "foundation/SArray.h"
#include "scene/Actions.h"
#include "scene/EditCurve.h"
#include "scene/EditItem.h"
#include "scene/PolyLine.h"
#include "scene/SkinData.h"

#include <cstdint>
#include <memory>

// Bits of the property flags word ("SetTMF") that the curve items read.
enum : uint32_t {
    TMF_SKINNED = 16,
    TMF_CAP_ENDS = 32, // lathe only: both ends closed
};

class CEditMultiLineBase : public CEditItem {
public:
    CEditMultiLineBase() = default;
    ~CEditMultiLineBase() override;

    // Handlers the tools add; offered every command before the curve words.
    static ACTIONS<CEditMultiLineBase>& EditMultiLineActions();

    // -- chunk ---------------------------------------------------------------
    // The item's sub-chunks, then one curve chunk per curve in order.
    void InternalSaveSubChunks(SFile* file) override;
    // Each curve chunk appends a curve.
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;
    // Builds from the loaded curves.
    void PostRestoreAction() override;
    // Curves, selection and scratch polyline, then the item part.
    void MakeEqual(CEditItem const* other) override;

    // -- curve selection and editing -----------------------------------------
    void OnBeautifyExplicit(BEAUTIFY_MODE mode) override;
    CEditCurve* GetActiveEditCurve() override;
    using CEditItem::SelectEditItem;
    // Selects the curve nearest the ray, if one passes within 0.1.
    void SelectEditItem(CRay const& ray) override;
    // Removes the selected curve; true when no curve is left.
    bool DeleteSelectedCurve() override;
    bool IsSubObjectSelected() override { return m_selected >= 0; }
    // A selected curve is let go first (false); then the item closes.
    bool CloseObject() override;
    CSMessageListener* GetSelectedCurveMessageListener() override;
    SString GetListenerID() const override { return "MiscMultiLine"; }
    SString GetActivity() const override;
    void DoActivity(CPoint& point) override;
    CTriMesh* GetTriMesh() override { return nullptr; }
    void Rebuild() override { UpdateBoundingBox(); }
    void PrepareForRender() override;
    void InitForRender() override {}
    void DrawPrims() override {}
    // The nearest curve.
    bool TestRay(CRay const& ray, float* distance, float* along) override;
    // Unselected and without curves.
    bool IsInactive() override;
    void ExecuteAction(SString const& action, SString const& args) override;

    void DeselectCurve() { m_selected = -1; }
    // Resamples and smooths the selected curve, then rebuilds.
    void OnEditCurveSmooth();
    // Adds a drawn stroke (prefiltered; the caller's stroke stays as it is).
    // A lathe that already has a surface fits the stroke to its axis.
    // Strokes of fewer than two points are ignored: false.
    bool AddNewCurve(CEditCurve& stroke);
    // Copies the selected curve, placed where the item can take it, and
    // selects the copy.
    void CloneCurve();
    // Copies the selected curve, mirrored, and selects the copy.
    void MirrorCloneCurve();
    void ExpandBBox(CBoundingBox* box) const;

    long GetNumCurves() const { return m_curves.GetSize(); }
    // Null for an index outside the curves.
    CEditCurve* GetCurve(long i) { return m_curves.IsValidIndex(i) ? &m_curves[i] : nullptr; }
    long GetSelectedCurve() const { return m_selected; }
    // An index outside the curves selects none.
    void SelectCurve(long i) { m_selected = m_curves.IsValidIndex(i) ? static_cast<int32_t>(i) : -1; }
    SArray<CEditCurve, CEditCurve&>& GetCurves() { return m_curves; }

protected:
    // Where a clone of curve `original` goes: where the original is, unless
    // the item would lose its surface to two curves in one place.
    virtual void PlaceClone(long /*original*/, CEditCurve& /*clone*/) {}
    // The plane the lathe mirrors in, from curves 0 and 1: through the
    // midpoint of their ends and middles, normal to both the run from their
    // starts to their ends and the step from one middle to the other.
    static void MirrorPlane(CPolyLine const& c0, CPolyLine const& c1, CVec3* normal, CVec3* centre);
    // The curves' polylines, in order.
    void CopyPolyLines(SArray<CPolyLine, CPolyLine&>& out) const;

    CPolyLine m_scratch; // copied with the item; nothing reads it
    SArray<CEditCurve, CEditCurve&> m_curves;
    int32_t m_selected = -1;
};

class CEditMultiLine : public CEditMultiLineBase {
public:
    CEditMultiLine() = default;
    ~CEditMultiLine() override;

    // The leaf's primitive.
    CMorvaPrimBase* GetMorvaPrim() override = 0;
    virtual CMorvaPrimBase const* GetConstMorvaPrim() const = 0;
    // Builds the primitive from the curves.
    virtual void CreateMorvaPrim() = 0;
    // Evens out freshly built skin weights; the grid needs none yet.
    virtual void SmoothSkin() {}

    void MakeEqual(CEditItem const* other) override;
    CTriMesh* GetTriMesh() override;
    // The primitive from the curves when the rebuild flag is set, otherwise
    // from its unmapped grid; then mapping, smoothing, skinning, normals.
    void Rebuild() override;
    void UpdateBoundingBox() override;
    void Transform(CMat4* points, CMat4* normals) override;
    void PrepareForRender() override;
    void InitForRender() override;
    void DrawPrims() override;
    // While posing, a skinned item's points follow its bones (the weights
    // made on first need); otherwise any weights are marked out of date.
    // True when the points were moved.
    bool CalcSkinning(CVec3* points, long count, long stride);
    CSkinData* GetSkinData() { return m_skin.get(); }
    // The primitive and the curves are what the box is made of.
    bool BoxHoldsDrawing() const override { return true; }

    // Walks a dims.x x dims.y lattice of texture coordinates over the surface.
    void BeginIterateUVPoints(CPoint& dims, UV_POINT_CALLBACK callback) override;
    bool IterateUVPoints(CPoint& ij, CVec3& position, CVec3& normal) override;
    bool LookupFromUV(CVec2 const& uv, CVec3* position, CVec3* normal) override;

    // The item once, and mirrored in x once more when symmetrical, with the
    // material it renders with.
    void Export3DSChunk(SFile& file) override;
    void ExportOBJ(SStdioFile& file, long* vertexBase, long* uvBase, long* normalBase) override;
    // One "o" block; the counters advance by what it wrote. A curve item
    // writes through a temporary quad mesh, and nothing when it yields none.
    virtual void _ExportOBJ(SStdioFile& file, long& vertexCounter, long& uvCounter, long& normalCounter,
                            bool mirrored, SString const& name, CMaterial const* material);
    long GetNumTris() override;
    void FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool mirror) override;
    long NumExportTris() override;
    long NumExportVerts() override;

    // "SetTexture" (map kind, image index); the rest goes to the base.
    void ExecuteAction(SString const& action, SString const& args) override;

private:
    std::unique_ptr<CSkinData> m_skin; // never copied: it belongs to this item's points
};
