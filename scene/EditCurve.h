// CEditCurve: one user-drawn curve as the scene keeps it, a polyline and
// the direction it was drawn along. Curve items hold them; "Misc" holds one
// more, the scratch curve, that the drawing tools record each stroke into.
// A curve listens for the commands that record, redraw, trim, rule, rotate
// and bend it.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Matrix.h"
#include "foundation/Vec.h"
#include "foundation/WinGeometry.h"
#include "scene/Actions.h"
#include "scene/EditBase.h"
#include "scene/PolyLine.h"

class CEditCurve : public CEditBase {
public:
    static constexpr uint32_t CHUNK_ID = 0xED170004;
    // Drawn in this colour while prepared for rendering.
    static constexpr unsigned long CURVE_COLOUR = 0xFFFF00FF;

    // Empty, drawn along x, planar.
    CEditCurve();
    // A copy of line drawn along dir (normalised), planar.
    CEditCurve(CPolyLine const& line, CVec3 const& dir);
    CEditCurve(CEditCurve const& other);
    CEditCurve& operator=(CEditCurve const& other);
    ~CEditCurve() override;

    // Chunk: core u8 planar flag, f32 x3 free direction, f32 kept value;
    // one polyline sub-chunk.
    uint32_t GetChunkID() const override { return CHUNK_ID; }
    uint32_t GetVersion() const override { return 1; }
    void InternalSaveCore(SFile* file) override;
    void InternalRestoreCore(SFile* file) override;
    void InternalSaveSubChunks(SFile* file) override;
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;
    // A curve that loaded with no points is kept (empty) after an assertion.
    void PostRestoreAction() override;

    void ExecuteAction(SString const& action, SString const& args) override;
    SString GetListenerID() const override { return "MiscEditCurve"; }

    // Handlers that the tools add; offered every command first.
    static ACTIONS<CEditCurve>& CurveActions();

    CPolyLine& GetPolyLine() { return m_polyline; }
    CPolyLine const& GetPolyLine() const { return m_polyline; }
    CVec3 const& GetFreeDir() const { return m_freeDir; }
    void SetFreeDir(CVec3 const& dir) { m_freeDir = dir; }
    // True while the curve still lies in the plane it was drawn in.
    bool IsProjectedMapping() const { return m_projectedMapping; }
    void SetProjectedMapping(bool on) { m_projectedMapping = on; }
    float GetKeptValue() const { return m_keptValue; }
    void SetKeptValue(float value) { m_keptValue = value; }

    // The stroke clean-up, twice, while the smooth-lines option is on.
    void Prefilter();
    // Drawing, unless hidden (flag 64) or shorter than two points.
    void Render2D(CVec2 const& offset, float scale, unsigned long colour);
    void PrepareForRender();
    void TestRay(CRay const& ray, float* dist, float* t) const;
    void DoActivity(CPoint& point);
    SString GetActivity() const { return "Edit Curve"; }
    // Drawn in the plane across the free direction.
    void OnBeautifyExplicit(BEAUTIFY_MODE mode) { m_polyline.Beautify(mode, m_freeDir); }
    // Moves the points by m; the curve is no longer planar. The second
    // (direction) matrix is not needed for points.
    void Transform(CMat4* m, CMat4* normals);
    // The free direction from the shape: the normal of the plane the curve
    // turns in, oriented by its sense of turning; zero for a straight curve.
    void CalcNormals();

    // Merges a stroke drawn along its own free direction into this curve:
    // each point takes its position across the stroke's view from the
    // stroke and its depth along that view from this curve. With detail the
    // stroke replaces only the stretch it covers.
    void ApplyCurve(CEditCurve const& stroke, bool smooth, bool detail);
    // The redraw: merges the stroke, and for a planar curve redrawn from
    // another view merges the old curve back, so the result matches both
    // views. Then the selected item is rebuilt.
    void InternalApplyEditCurve(CEditCurve const& stroke, bool detail);

private:
    void CopyFields(CEditCurve const& other);

    CPolyLine m_polyline;
    CVec3 m_freeDir{1.0f, 0.0f, 0.0f};
    bool m_projectedMapping = true;
    float m_keptValue = 0.0f; // stored and copied, read by nothing
};

// Whether the stroke being recorded comes from a 2D view.
extern bool gDrawing2D;
// The first point picked by a ruler drag.
extern long lRuleStart;
