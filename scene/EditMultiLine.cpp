/*
 * Holds a list of drawn curves and makes a primitive's mesh from them. Edits arrive largely as
 * word pairs in ExecuteAction; a handler that changes the curves sets m_rebuild and calls Rebuild,
 * which creates the primitive anew, or with the flag clear restores the saved grid, and then
 * applies mapping, smoothing and skinning on top. m_selected is an index into the curves, -1 for
 * none, so code that adds or removes curves must keep it in step. Drawing and bounds use both
 * curves and primitive, ray tests use the curves, and export uses the primitive.
 */
#include "scene/EditMultiLine.h"

#include "foundation/Trace.h"
#include "foundation/XCompat.h"
#include "render/FramePasses.h"
#include "scene/MessageData.h"
#include "scene/MorvaPrimBase.h"
#include "scene/Scene.h"
#include "scene/Services.h"
#include "scene/UndoManager.h"

#include <algorithm>

namespace {

// A curve is picked only this close to the ray.
constexpr float kPickDistance = 0.1f;
// A smoothed curve keeps at least this many points.
constexpr long kMinSmoothPoints = 64;
// Windows' virtual key of the left Shift key.
constexpr int kLeftShift = 0xA0;

// A profile this close to x = 0 lies on the lathe's own mirror plane.
constexpr float kOnMirrorPlane = 0.01f;

// Curve drawing colours.
constexpr unsigned long kSelectingColour = 0xFF0080FF;
constexpr unsigned long kSelectedCurveColour = 0xFFFFAA00;
constexpr unsigned long kWidgitGrabColour = 0xFF80FFFF;
constexpr unsigned long kWidgitRestColour = 0xFF0000FF;
// Each channel is about half that of kOtherCurveColour; used for the other curves while one is
// selected.
constexpr unsigned long kOtherCurveDimColour = 0xFF802200;
constexpr unsigned long kOtherCurveColour = 0xFFFF4400;
constexpr unsigned long kCentreAxisColour = 0xFF4444A0;

// What Undo offers after a map was chosen from the panel.
char const kChooseMapLabel[] = "Choose Map";

// With no option table every option counts as off.
bool OptionOn(int n) { return g_options && g_options[n]; }

void DirtyViews() { g_DirtyViewManager.SetDirtyViewFlags(); }

} // namespace

// ---------------------------------------------------------------------------
// CEditMultiLineBase

CEditMultiLineBase::~CEditMultiLineBase() = default;

// One table serves all items. Being local to the function it is built on the first call, so code
// that registers words during static initialisation need not care about the order of files.
// ExecuteAction tries it before its own words, so a registered word takes precedence.
ACTIONS<CEditMultiLineBase>& CEditMultiLineBase::EditMultiLineActions()
{
    static ACTIONS<CEditMultiLineBase> actions;
    return actions;
}

// Curves are written in list order and GetSubChunkReader appends them in reading order, so each
// keeps its index. That matters because a curve's place can decide its role, as with a loft's path
// and sections.
void CEditMultiLineBase::InternalSaveSubChunks(SFile* file)
{
    CEditItem::InternalSaveSubChunks(file);
    for (long i = 0; i < m_curves.GetSize(); ++i)
        m_curves[i].SaveChunk(file);
}

CChunker* CEditMultiLineBase::GetSubChunkReader(uint32_t id, uint32_t version)
{
    // The base class gets the first say; each curve chunk it does not claim adds one more curve to
    // the list.
    if (CChunker* reader = CEditItem::GetSubChunkReader(id, version))
        return reader;
    if (id != CEditCurve::CHUNK_ID)
        return nullptr;
    // The reader is used before the next curve is appended, so the array
    // may grow afterwards.
    CEditCurve empty;
    long const i = m_curves.Add(empty);
    return &m_curves[i];
}

// Loading only fills the curve list, so the mesh is made here once, after the curves are in.
void CEditMultiLineBase::PostRestoreAction()
{
    m_selected = -1;
    m_rebuild = true;
    Rebuild();
}

void CEditMultiLineBase::MakeEqual(CEditItem const* other)
{
    // An item of another class gives a null cast: the curves then stay as they are, but the base
    // class still copies its share. Nothing is rebuilt here.
    auto const* o = dynamic_cast<CEditMultiLineBase const*>(other);
    if (o && o != this) {
        m_scratch = o->m_scratch;
        m_curves = o->m_curves;
        m_selected = o->m_selected;
    }
    CEditItem::MakeEqual(other);
}

void CEditMultiLineBase::OnBeautifyExplicit(BEAUTIFY_MODE mode)
{
    if (CEditCurve* curve = GetActiveEditCurve()) {
        curve->OnBeautifyExplicit(mode);
        m_rebuild = true;
        Rebuild();
    }
}

CEditCurve* CEditMultiLineBase::GetActiveEditCurve()
{
    return GetCurve(m_selected);
}

void CEditMultiLineBase::SelectEditItem(CRay const& ray)
{
    // Cleared first, so a ray that hits nothing deselects.
    m_selected = -1;
    float best = kPickDistance;
    for (long i = 0; i < m_curves.GetSize(); ++i) {
        float dist = VERY_HIGH, t = VERY_HIGH;
        m_curves[i].TestRay(ray, &dist, &t);
        // The comparison is strict: a curve at exactly kPickDistance is not picked, and on a tie
        // the lower index stays. Distances 0.08, 0.05 and 0.05 select index 1.
        if (dist < best) {
            best = dist;
            m_selected = static_cast<int32_t>(i);
        }
    }
}

bool CEditMultiLineBase::DeleteSelectedCurve()
{
    if (m_curves.IsValidIndex(m_selected)) {
        m_curves.RemoveAt(m_selected);
        m_selected = -1;
        m_rebuild = true;
        Rebuild();
    }
    // Tells the caller whether any curve is left, not whether one was deleted: an item that was
    // already empty gives true as well.
    return m_curves.IsEmpty();
}

// Closing takes two steps while a curve is selected: the first call drops the selection and
// returns false, the next returns true.
bool CEditMultiLineBase::CloseObject()
{
    DirtyViews();
    if (m_selected >= 0) {
        m_selected = -1;
        return false;
    }
    return true;
}

CSMessageListener* CEditMultiLineBase::GetSelectedCurveMessageListener()
{
    return GetActiveEditCurve();
}

SString CEditMultiLineBase::GetActivity() const
{
    if (m_curves.IsValidIndex(m_selected))
        return m_curves[m_selected].GetActivity();
    // A CEditLine with no curve selected gives "Edit Line".
    return SString("Edit ") + GetTypeName();
}

void CEditMultiLineBase::DoActivity(CPoint& point)
{
    if (CEditCurve* curve = GetActiveEditCurve())
        curve->DoActivity(point);
    else
        DoPopup(0);
}

void CEditMultiLineBase::PrepareForRender()
{
    CScene const* scene = CScene::Get();
    // While the scene is selecting, the curves show for unselected items too, so this comes before
    // the IsSelected test.
    if (scene && scene->IsSelecting()) {
        for (long i = 0; i < m_curves.GetSize(); ++i)
            m_curves[i].GetPolyLine().Render(kSelectingColour);
    }
    if (!IsSelected())
        return;
    bool const anySelected = m_curves.IsValidIndex(m_selected);
    for (long i = 0; i < m_curves.GetSize(); ++i) {
        CPolyLine& line = m_curves[i].GetPolyLine();
        if (i == m_selected) {
            // The two-colour drawing needs the brush position from gpPaintBox; without it the
            // selected curve falls back to its plain colour. The option for showing curves governs
            // only the other curves.
            if (gpMisc && gpMisc->widgitPreparing && gpPaintBox) {
                CVec4 const& b = gpPaintBox->brushes[BRUSH_WIDGIT_MOVE];
                line.RenderWithWidgit(kWidgitGrabColour, kWidgitRestColour, gpMisc->widgitGrab,
                                      CVec3(b.x, b.y, b.z));
            } else {
                line.Render(kSelectedCurveColour);
            }
        } else if (OptionOn(OP_SHOW_EDIT_CURVES)) {
            line.Render(anySelected ? kOtherCurveDimColour : kOtherCurveColour);
        }
    }
}

// Unlike SelectEditItem this sets no distance limit: any curve that reports a distance below
// VERY_HIGH makes it true, and the caller judges how near is near enough. The value along the ray
// belongs to the nearest curve, and either output may be null.
bool CEditMultiLineBase::TestRay(CRay const& ray, float* distance, float* along)
{
    float bestDist = VERY_HIGH, bestT = VERY_HIGH;
    for (long i = 0; i < m_curves.GetSize(); ++i) {
        float d = VERY_HIGH, t = VERY_HIGH;
        m_curves[i].TestRay(ray, &d, &t);
        if (d < bestDist) {
            bestDist = d;
            bestT = t;
        }
    }
    if (distance)
        *distance = bestDist;
    if (along)
        *along = bestT;
    return bestDist < VERY_HIGH;
}

bool CEditMultiLineBase::IsInactive()
{
    return !IsSelected() && m_curves.IsEmpty();
}

void CEditMultiLineBase::OnEditCurveSmooth()
{
    CEditCurve* curve = GetActiveEditCurve();
    if (!curve)
        return;
    CPolyLine& line = curve->GetPolyLine();
    // A quarter of the points goes each time, down to the floor of 64: 200 points become 150, 80
    // become 64 rather than 60, and a curve of 40 is raised to 64.
    line.Resample(std::max(kMinSmoothPoints, (3 * line.NumPoints()) / 4));
    // The high bit of GetAsyncKeyState says the key is down at this moment; holding left Shift
    // smooths ten times instead of once.
    int const passes = (GetAsyncKeyState(kLeftShift) & 0x8000) ? 10 : 1;
    for (int i = 0; i < passes; ++i)
        line.Smooth();
    m_rebuild = true;
    Rebuild();
}

bool CEditMultiLineBase::AddNewCurve(CEditCurve& stroke)
{
    // A single point has no direction to build on. The false return lets ExecuteAction keep the
    // current selection.
    if (stroke.GetPolyLine().NumPoints() < 2)
        return false;
    // Filtering works on a local curve, so the caller's stroke is not the object being changed.
    CEditCurve curve(stroke);
    curve.Prefilter();

    CMorvaPrimBase const* prim = GetMorvaPrim();
    bool fitted = false;
    // A lathe reshapes its own axis by the stroke, so the new profile keeps
    // the depth of the surface it is drawn over. An axis that was never
    // built has nothing to give.
    if (!m_curves.IsEmpty() && prim && !prim->AlwaysFreeLines() && prim->GetCentreAxis().NumPoints() >= 2) {
        CEditCurve axis(prim->GetCentreAxis(), g_UpVector);
        CEditCurve reversed(curve);
        reversed.GetPolyLine().Reverse(curve.GetPolyLine());
        CPolyLine const& a = axis.GetPolyLine();
        // The stroke may have been drawn against the axis's direction, so both directions are
        // compared with the axis and the nearer one is applied. On a tie the stroke stays as
        // drawn.
        bool const useReversed = a.Difference(curve.GetPolyLine()) > a.Difference(reversed.GetPolyLine());
        axis.ApplyCurve(useReversed ? reversed : curve, false, false);
        m_curves.Add(axis);
        fitted = true;
    }
    // The first curve of an item always comes this way, since there is no surface yet to fit it
    // to.
    if (!fitted) {
        m_curves.Add(curve);
        m_selected = -1;
    }
    m_rebuild = true;
    Rebuild();
    return true;
}

// The plane runs through the middle of the two profiles, along them and across from one to the
// other. For upright profiles at x = -1 and x = 1, with y from 0 to 2 and the middle point at y =
// 1, run is (0, 2, 0) and step (2, 0, 0), so the normal is (0, 0, -1) and the centre (0, 1, 0):
// mirroring swaps front and back.
void CEditMultiLineBase::MirrorPlane(CPolyLine const& c0, CPolyLine const& c1, CVec3* normal, CVec3* centre)
{
    long const n0 = c0.NumPoints(), n1 = c1.NumPoints();
    // An empty profile has no end points to read, so the plane x = 0 stands in.
    if (n0 < 1 || n1 < 1) {
        *normal = CVec3(1.0f, 0.0f, 0.0f);
        *centre = g_ZeroVector;
        return;
    }
    CVec3 const p = (c0.GetPoint(0) + c1.GetPoint(0)) * 0.5f;
    CVec3 const q = (c0.GetPoint(n0 - 1) + c1.GetPoint(n1 - 1)) * 0.5f;
    CVec3 const m0 = c0.GetPoint(n0 / 2);
    CVec3 const m1 = c1.GetPoint(n1 / 2);
    CVec3 const run = q - p;
    CVec3 const step = m1 - m0;
    CVec3 cross;
    D3DXVec3Cross(&cross, &run, &step);
    // Parallel profiles give no plane; x stays the mirror then.
    if (D3DXVec3Length(&cross) > VERY_SMALL)
        D3DXVec3Normalize(normal, &cross);
    else
        *normal = CVec3(1.0f, 0.0f, 0.0f);
    *centre = (p + q + m0 + m1) * 0.25f;
}

void CEditMultiLineBase::CloneCurve()
{
    if (!m_curves.IsValidIndex(m_selected))
        return;
    CEditCurve copy(m_curves[m_selected]);
    // The clone is placed before it joins the list, while m_selected still names the original. A
    // derived class such as the lathe overrides PlaceClone to choose the spot.
    PlaceClone(m_selected, copy);
    m_selected = static_cast<int32_t>(m_curves.Add(copy));
    m_rebuild = true;
    Rebuild();
}

void CEditMultiLineBase::MirrorCloneCurve()
{
    if (!m_curves.IsValidIndex(m_selected))
        return;
    CEditCurve copy(m_curves[m_selected]);
    long const index = m_curves.Add(copy);
    m_selected = static_cast<int32_t>(index);
    // Taken only after Add, since growing the array may move its curves.
    CPolyLine& line = m_curves[index].GetPolyLine();
    // The count already includes the clone, so this means more than two curves beforehand. With
    // three originals the size is 4 and the plane of the first two is used; with two it is 3 and
    // the polyline's default mirror applies.
    if (m_curves.GetSize() > 3) {
        CVec3 normal, centre;
        MirrorPlane(m_curves[0].GetPolyLine(), m_curves[1].GetPolyLine(), &normal, &centre);
        line.Mirror(normal, centre);
    } else {
        line.Mirror();
    }
    m_rebuild = true;
    Rebuild();
}

void CEditMultiLineBase::ExpandBBox(CBoundingBox* box) const
{
    if (!SCHECK(box != nullptr))
        return;
    for (long i = 0; i < m_curves.GetSize(); ++i) {
        CPolyLine const& line = m_curves[i].GetPolyLine();
        for (long k = 0; k < line.NumPoints(); ++k)
            box->ExtendToPoint(line.GetPoint(k));
    }
}

void CEditMultiLineBase::CopyPolyLines(SArray<CPolyLine, CPolyLine&>& out) const
{
    out.RemoveAll();
    // The cast is needed because this array type takes its elements by non-const reference.
    for (long i = 0; i < m_curves.GetSize(); ++i)
        out.Add(const_cast<CPolyLine&>(m_curves[i].GetPolyLine()));
}

// Words are tried in a fixed order: the gesture brackets, the registered table, the chain below,
// and last the base class. A word handled early never reaches the later ones.
void CEditMultiLineBase::ExecuteAction(SString const& action, SString const& args)
{
    // A gesture's brackets change nothing; the words between them say what
    // they change.
    if (action == "START" || action == "END")
        return;
    DirtyGui(kPassActive);
    if (EditMultiLineActions().Try(this, action, args))
        return;
    // The selection is cleared here even for a stroke fitted to the axis, where AddNewCurve itself
    // leaves it alone.
    if (action == "Curve") {
        // A stroke that makes no curve leaves the selection as it was too.
        if (args == "New" && gpMisc && gpMisc->scratchCurve && AddNewCurve(*gpMisc->scratchCurve))
            m_selected = -1;
    } else if (action == "AddMeshPoint" || action == "SelectMeshPoint" || action == "MoveMeshPoint" ||
               action == "MeshPt") {
        // Mesh points belong to the quad mesh; reaching a curve item is a
        // caller's mistake.
        SASSERT(false);
    } else if (action == "Trans") {
        if (args == "Update") {
            // m_rebuild is not set here, so unless a rebuild is already pending this restores the
            // saved grid and only applies the mapping and the later steps again.
            Rebuild();
            if (pTheApp)
                pTheApp->RequestBaseRender();
        }
    } else if (action == "Smooth") {
        if (args == "Curve")
            OnEditCurveSmooth();
    } else if (action == "Beautify") {
        struct Word {
            char const* name;
            BEAUTIFY_MODE mode;
        };
        static Word const words[] = {
            {"Straight Line", B_LINE},         {"Semi-Circle", B_SEMI_CIRCLE},  {"Semi-Ellipse", B_SEMI_ELIPSE},
            {"Circle-Arc", B_CIRCLE_SEGMENT}, {"Ellipse-Arc", B_ELIPSE_SEGMENT}, {"Bezier-Curve", B_BEZIER_CURVE},
        };
        for (Word const& w : words)
            if (args == w.name) {
                OnBeautifyExplicit(w.mode);
                break;
            }
    } else if (action == "Clone") {
        if (args == "Curve") {
            CloneCurve();
        } else if (args == "MirrorCurve") {
            MirrorCloneCurve();
        }
    } else if (action == "LocalMirror") {
        // The local mirror adds curves to the primitive's input, so the mesh must be made anew.
        // "Symmetrical" below only repeats the finished mesh when drawing and exporting, and needs
        // no rebuild.
        SetFlag(EF_LOCAL_MIRROR, DataToBool(args));
        m_rebuild = true;
        Rebuild();
    } else if (action == "SetTMF") {
        CPoint const p = DataToCPoint(args);
        // The flags word has 32 bits; any other bit number names none.
        if (!SCHECK(p.x >= 0 && p.x < 32))
            return;
        // p.x is the bit number and p.y its new state: 3 and 1 set the bit of value 8, 3 and 0
        // clear it.
        uint32_t const bit = 1u << p.x;
        uint32_t flags = m_properties.GetRenderFlags();
        flags = p.y != 0 ? (flags | bit) : (flags & ~bit);
        m_properties.SetRenderFlags(flags);
        // Of the flags, these two affect the shape that Rebuild makes; the others leave the mesh
        // alone.
        if (bit == TMF_SKINNED || bit == TMF_CAP_ENDS) {
            m_rebuild = true;
            Rebuild();
        }
        DirtyGui(kPassActiveGui);
    } else if (action == "Symmetrical") {
        SetFlag(EF_SYMMETRICAL, DataToBool(args));
    } else {
        CEditItem::ExecuteAction(action, args);
    }
}

// ---------------------------------------------------------------------------
// CEditMultiLine

CEditMultiLine::~CEditMultiLine() = default;

void CEditMultiLine::MakeEqual(CEditItem const* other)
{
    CEditMultiLineBase::MakeEqual(other);
    // Only marks the mesh as out of date; the next Rebuild makes it from the copied curves.
    m_rebuild = true;
}

CTriMesh* CEditMultiLine::GetTriMesh()
{
    return GetMorvaPrim();
}

void CEditMultiLine::Rebuild()
{
    CMorvaPrimBase* prim = GetMorvaPrim();
    if (!SCHECK(prim != nullptr))
        return;
    if (m_rebuild) {
        m_rebuild = false;
        CreateMorvaPrim();
        // The backup must be taken before mapping, smoothing and skinning. They change the grid in
        // place, and starting again from the backup keeps their effects from piling up over
        // repeated calls.
        prim->BackupMeshData();
    } else {
        prim->RestoreMeshData();
    }
    // The normals are made once, at the end, unless nothing moved the grid
    // the factory's normals were made for.
    bool moved = prim->ApplyMorvaMapping(&m_properties, GetMaterial(), false);
    prim->ApplySmoothing(&m_properties);
    moved = moved || m_properties.GetWord2() > 0;
    // CalcSkinning stands on the left of the || on purpose: with moved first, a true value would
    // skip the skinning altogether. The stride lets it step from one position to the next inside
    // the vertex records.
    if (prim->GetVertexCount() > 0)
        moved = CalcSkinning(&prim->GetVertices()->position, prim->GetVertexCount(), sizeof(SIMPLEVERTEX)) || moved;
    if (moved || !prim->BackupNormalsFit())
        prim->RegularQuadCalcNormals(true);
    // Comes after the last step that moves vertices, so the box fits the final shape.
    UpdateBoundingBox();
    // An item no view shows yet (one being made) is drawn where it lands
    // when the scene takes it.
    CScene const* scene = CScene::Get();
    // With no scene at all the views are still marked.
    if (scene && !scene->ContainsItem(this))
        return;
    DirtyViews();
    DirtyGui(kPassActive);
}

// The box covers the curves as well as the mesh, because a curve can lie off the surface. With
// neither it stays empty, and the box markings then draw nothing.
void CEditMultiLine::UpdateBoundingBox()
{
    m_bbox.Init();
    ExpandBBox(&m_bbox);
    if (CMorvaPrimBase const* prim = GetConstMorvaPrim())
        prim->ExpandBBox(&m_bbox);
}

void CEditMultiLine::Transform(CMat4* points, CMat4* normals)
{
    if (!SCHECK(points != nullptr))
        return;
    if (CMorvaPrimBase* prim = GetMorvaPrim()) {
        prim->Transform(points, normals);
        // The axis must follow the mesh: AddNewCurve shapes the next lathe profile from it, and a
        // stale one would put that profile where the lathe used to be.
        prim->GetCentreAxis().Transform(points);
    }
    for (long i = 0; i < m_curves.GetSize(); ++i)
        m_curves[i].Transform(points, normals);
    UpdateBoundingBox();
}

// Returns whether the points were moved, which Rebuild uses to decide on new normals. Outside
// posing the stored skin is invalidated, so a later pose does not go on with data from an older
// mesh.
bool CEditMultiLine::CalcSkinning(CVec3* points, long count, long stride)
{
    CEditor const* editor = CEditor::Get();
    bool const skinned = (m_properties.GetRenderFlags() & TMF_SKINNED) != 0;
    if (!skinned || !editor || !editor->IsPosing()) {
        if (m_skin)
            m_skin->Invalidate();
        return false;
    }
    if (!m_skin)
        m_skin = std::make_unique<CSkinData>();
    // SmoothSkin runs only when Build reports true, while Apply runs on every call.
    if (m_skin->Build(this, points, count, stride))
        SmoothSkin();
    m_skin->Apply(this, points, count, stride);
    return true;
}

void CEditMultiLine::PrepareForRender()
{
    CEditMultiLineBase::PrepareForRender();
    bool const selected = IsSelected();
    CMorvaPrimBase* prim = GetMorvaPrim();
    // Hiding the item hides its mesh only; the curves have been dealt with by then.
    if (prim && !GetFlag(EF_HIDDEN))
        prim->PrepareForRender();
    if (prim && selected && OptionOn(OP_SHOW_EDIT_CURVES) && OptionOn(OP_SHOW_CENTRE_LINES))
        prim->GetCentreAxis().Render(kCentreAxisColour);
}

void CEditMultiLine::InitForRender()
{
    if (CMorvaPrimBase* prim = GetMorvaPrim())
        prim->InitForRender();
}

void CEditMultiLine::DrawPrims()
{
    if (CMorvaPrimBase* prim = GetMorvaPrim())
        prim->DrawPrims();
}

namespace {

// One UV walk at a time, as the painting tools run them.
struct SUVIteration {
    CPoint dims{0, 0};
    long i = 0;
    long j = 0;
} g_uvIteration;

} // namespace

void CEditMultiLine::BeginIterateUVPoints(CPoint& dims, UV_POINT_CALLBACK)
{
    // The walk is shared by all items, so starting one drops whatever walk was under way. The
    // callback is ignored.
    g_uvIteration = SUVIteration{dims, 0, 0};
}

bool CEditMultiLine::IterateUVPoints(CPoint& ij, CVec3& position, CVec3& normal)
{
    SUVIteration& it = g_uvIteration;
    if (it.dims.x <= 0 || it.dims.y <= 0)
        return false;
    // The step to the next row is put off until the following call. Dimensions of 2 by 2 give (0,
    // 0), (1, 0), (0, 1), (1, 1), and then false until a new walk begins.
    if (it.i >= it.dims.x) {
        ++it.j;
        it.i = 0;
    }
    if (it.j >= it.dims.y)
        return false;
    // Dividing by the full size keeps u and v below 1: four columns give 0, 0.25, 0.5 and 0.75.
    CVec2 const uv(float(it.i) / float(it.dims.x), float(it.j) / float(it.dims.y));
    LookupFromUV(uv, &position, &normal);
    ij = CPoint(it.i, it.j);
    ++it.i;
    return true;
}

bool CEditMultiLine::LookupFromUV(CVec2 const& uv, CVec3* position, CVec3* normal)
{
    CMorvaPrimBase const* prim = GetConstMorvaPrim();
    return prim && prim->LookupFromUV(uv, position, normal);
}

void CEditMultiLine::Export3DSChunk(SFile& file)
{
    CMorvaPrimBase const* prim = GetConstMorvaPrim();
    if (!prim)
        return;
    CMaterial const* material = GetMaterial();
    prim->Export3DSChunk(file, false, GetName(), material);
    if (GetFlag(EF_SYMMETRICAL))
        prim->Export3DSChunk(file, true, GetName(), material);
}

void CEditMultiLine::ExportOBJ(SStdioFile& file, long* vertexBase, long* uvBase, long* normalBase)
{
    if (!SCHECK(vertexBase && uvBase && normalBase))
        return;
    CMaterial const* material = GetMaterial();
    // The counters go by reference and run on into the mirrored copy, since OBJ indices number the
    // vertices of the whole file and not of one object.
    _ExportOBJ(file, *vertexBase, *uvBase, *normalBase, false, GetName(), material);
    if (GetFlag(EF_SYMMETRICAL))
        _ExportOBJ(file, *vertexBase, *uvBase, *normalBase, true, GetName(), material);
}

void CEditMultiLine::_ExportOBJ(SStdioFile& file, long& vertexCounter, long& uvCounter, long& normalCounter,
                                bool mirrored, SString const& name, CMaterial const* material)
{
    // The converted mesh is temporary and freed on return. If the conversion gives anything but a
    // CEditQMesh, nothing is written and the counters stay.
    std::unique_ptr<CEditItem> converted(ConvertToMesh());
    if (auto* mesh = dynamic_cast<CEditQMesh*>(converted.get()))
        mesh->_ExportOBJ(file, vertexCounter, uvCounter, normalCounter, mirrored, name, material);
}

long CEditMultiLine::GetNumTris()
{
    CMorvaPrimBase const* prim = GetConstMorvaPrim();
    return prim ? prim->GetTriangleCount() : 0;
}

void CEditMultiLine::FillBuffers(uint32_t* indices, PN_UV_VERTEX* vertices, long base, bool mirror)
{
    if (CMorvaPrimBase* prim = GetMorvaPrim())
        prim->FillBuffers(indices, vertices, base, mirror);
}

long CEditMultiLine::NumExportTris()
{
    CMorvaPrimBase const* prim = GetConstMorvaPrim();
    return prim ? prim->NumExportTris() : 0;
}

long CEditMultiLine::NumExportVerts()
{
    CMorvaPrimBase const* prim = GetConstMorvaPrim();
    return prim ? prim->GetVertexCount() : 0;
}

void CEditMultiLine::ExecuteAction(SString const& action, SString const& args)
{
    if (action != "SetTexture") {
        CEditMultiLineBase::ExecuteAction(action, args);
        return;
    }
    // p.x is the map slot and p.y the index of the image in g_imageset; both are checked before
    // anything changes.
    CPoint const p = DataToCPoint(args);
    if (!SCHECK(p.x >= 0 && p.x < NUM_MATERIAL_MAPS))
        return;
    if (!SCHECK(p.y >= 0 && p.y < g_imageset.GetCount()))
        return;
    // Choosing the map already in place returns before the Undo step, so no step is recorded that
    // would change nothing.
    if (m_material.GetMap(p.x) == p.y)
        return;
    // The map it had may be painted: Undo gives it back.
    if (gpUndoManager)
        gpUndoManager->SaveMaterialMap(this, p.x, kChooseMapLabel);
    // The change goes through SetMaterial on a copy, so m_material still holds the old map while
    // Undo records it above.
    CMaterial copy = m_material;
    copy.SetMap(p.x, p.y);
    SetMaterial(copy, true);
}
