#include "scene/EditCurve.h"

#include "foundation/SArchive.h"
#include "foundation/SFile.h"
#include "foundation/Trace.h"
#include "foundation/VecArchive.h"
#include "render/FrameDamage.h"
#include "render/FramePasses.h"
#include "scene/MessageData.h"
#include "scene/Services.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool gDrawing2D = false;
long lRuleStart = 0;

namespace {

// Cross products of free directions shorter than this mean the same view.
constexpr float SAME_VIEW = 0.1f;

// Without the application's option bytes, the option's default: on.
bool SmoothLines() { return g_options ? g_options[OP_SMOOTH_LINES] != 0 : true; }

CEditCurve* ScratchCurve() { return gpMisc ? gpMisc->scratchCurve : nullptr; }

void InvalidateSelected()
{
    if (gpMisc)
        gpMisc->InvalidateMeshSelectedObject();
}

// After a transform: the item's mesh is stale and the views redraw.
void CommonTail()
{
    InvalidateSelected();
    if (gEditor)
        gEditor->DynamicUpdate();
}

// The widget falloff of a brush record (x run, z softness).
bool WidgitFalloff(long brush, CVec3* falloff)
{
    if (!SCHECK(gpPaintBox != nullptr))
        return false;
    CVec4 const& b = gpPaintBox->brushes[brush];
    *falloff = CVec3(b.x, b.y, b.z);
    return true;
}

// Samples a polyline at non-decreasing measures in one walk, where each
// GetAtProjectedLength call would walk from the start: a merge stays linear
// in the points. Answers are those of the polyline's own sampling.
template <class MEASURE>
class ForwardSampler {
public:
    ForwardSampler(CPolyLine const& line, MEASURE measure)
        : m_p(line.GetPoints().GetData()), m_n(line.NumPoints()), m_measure(measure)
    {
    }

    CVec3 At(float L)
    {
        if (m_n < 2)
            return CVec3(0.0f, 0.0f, 0.0f);
        for (; m_i + 1 < m_n; ++m_i, m_counted = false) {
            if (!m_counted) {
                m_len = m_measure(m_p[m_i + 1] - m_p[m_i]);
                m_acc += m_len;
                m_counted = true;
            }
            if (m_acc >= L) {
                if (m_len < VERY_SMALL)
                    return m_p[m_i];
                float const t = (m_acc - L) / m_len;
                return m_p[m_i + 1] * (1.0f - t) + m_p[m_i] * t;
            }
        }
        return m_p[m_n - 1];
    }

private:
    CVec3 const* m_p;
    long m_n;
    MEASURE m_measure;
    long m_i = 0;
    float m_acc = 0.0f; // measure up to the end of segment m_i, once counted
    float m_len = 0.0f;
    bool m_counted = false;
};

template <class MEASURE>
ForwardSampler<MEASURE> Sampler(CPolyLine const& line, MEASURE measure)
{
    return ForwardSampler<MEASURE>(line, measure);
}

} // namespace

CEditCurve::CEditCurve() = default;

CEditCurve::CEditCurve(CPolyLine const& line, CVec3 const& dir) : m_polyline(line), m_freeDir(Normalised(dir)) {}

CEditCurve::CEditCurve(CEditCurve const& other) : CEditBase(other) { CopyFields(other); }

CEditCurve& CEditCurve::operator=(CEditCurve const& other)
{
    if (this != &other) {
        CEditBase::operator=(other);
        CopyFields(other);
    }
    return *this;
}

CEditCurve::~CEditCurve() = default;

void CEditCurve::CopyFields(CEditCurve const& other)
{
    m_polyline = other.m_polyline;
    m_freeDir = other.m_freeDir;
    m_projectedMapping = other.m_projectedMapping;
    m_keptValue = other.m_keptValue;
}

ACTIONS<CEditCurve>& CEditCurve::CurveActions()
{
    static ACTIONS<CEditCurve> actions;
    return actions;
}

// ---------------------------------------------------------------------------
// Chunk

void CEditCurve::InternalSaveCore(SFile* file)
{
    SArchive ar(file, SArchive::store);
    unsigned char const flag = m_projectedMapping ? 1 : 0;
    ar.Write(&flag, 1);
    ar << m_freeDir;
    ar << m_keptValue;
}

void CEditCurve::InternalRestoreCore(SFile* file)
{
    // What the file holds replaces the curve, points included.
    m_polyline.Clear();
    SArchive ar(file, SArchive::load);
    unsigned char flag = 1;
    ar.Read(&flag, 1);
    m_projectedMapping = flag != 0;
    ar >> m_freeDir;
    ar >> m_keptValue;
    if (!std::isfinite(m_keptValue)) {
        m_keptValue = 0.0f;
        CX_Trace("Edit curve: a stored value that is not a number read as 0");
        file->NoteRepair();
    }
}

void CEditCurve::InternalSaveSubChunks(SFile* file) { m_polyline.SaveChunk(file); }

CChunker* CEditCurve::GetSubChunkReader(uint32_t id, uint32_t)
{
    return id == CPolyLine::CHUNK_ID ? &m_polyline : nullptr;
}

void CEditCurve::PostRestoreAction()
{
    // Kept: every user of a curve copes with an empty one.
    SASSERT(m_polyline.NumPoints() > 0);
}

// ---------------------------------------------------------------------------
// Drawing and queries

void CEditCurve::Prefilter()
{
    if (!SmoothLines())
        return;
    m_polyline.Beautify();
    m_polyline.Beautify();
}

void CEditCurve::Render2D(CVec2 const& offset, float scale, unsigned long colour)
{
    if (GetFlag(EF_HIDDEN) || m_polyline.NumPoints() < 2)
        return;
    m_polyline.Render2D(offset, scale, colour);
}

void CEditCurve::PrepareForRender()
{
    if (GetFlag(EF_HIDDEN) || m_polyline.NumPoints() < 2)
        return;
    m_polyline.Render(CURVE_COLOUR);
}

void CEditCurve::TestRay(CRay const& ray, float* dist, float* t) const { m_polyline.TestRay(ray, dist, t); }

void CEditCurve::DoActivity(CPoint&) { DoPopup(0); }

void CEditCurve::Transform(CMat4* m, CMat4*)
{
    m_polyline.Transform(m);
    m_projectedMapping = false;
    InvalidateSelected();
}

// ---------------------------------------------------------------------------
// Shape and merging

void CEditCurve::CalcNormals()
{
    // The curvature of the curve resampled to a quarter of its points (plus
    // the ends), summed over each run of three, without storing them.
    long const q = m_polyline.NumPoints() / 4;
    CVec3 sum(0.0f, 0.0f, 0.0f);
    CVec3 window[2];
    long seen = 0;
    m_polyline.ForEachResampled(q + 2, [&](CVec3 const& p) {
        if (seen >= 2)
            sum += UniformPointsCurvature(window[0], window[1], p);
        window[0] = window[1];
        window[1] = p;
        ++seen;
    });
    m_freeDir = Normalised(sum);
}

void CEditCurve::ApplyCurve(CEditCurve const& stroke, bool smooth, bool detail)
{
    // The curve is read from a copy kept for reuse, and the merged points
    // written over its own array: a redraw allocates nothing once the
    // arrays have grown to the curve's size.
    CPolyLine const* b = &stroke.m_polyline;
    CVec3 const ns = stroke.m_freeDir;
    CVec3 const nc = m_freeDir;
    if (b->NumPoints() < 2)
        return; // nothing drawn: nothing to merge
    static thread_local CPolyLine s_before;
    s_before.GetPoints() = m_polyline.GetPoints();
    CPolyLine const& a = s_before;
    if (b == &m_polyline) // a curve merged with itself
        b = &s_before;
    CPolyLine mapped;
    if (detail) {
        mapped = *b;
        mapped.FindMappingClone(a, mapped, ns, smooth, false);
        b = &mapped;
    }

    // A curve with no course yet simply takes the stroke.
    if (a.NumPoints() < 2) {
        m_polyline = *b;
        CalcNormals();
        return;
    }

    long const k = std::max(a.NumPoints(), b->NumPoints());
    SArray<CVec3, CVec3&>& out = m_polyline.GetPoints();
    CVec3 axis = Cross(nc, ns);
    // Position across the stroke's view from b, depth along it from a.
    auto merge = [&](CVec3 const& pa, CVec3 const& pb) { return pb - ns * Dot(pb, ns) + ns * Dot(pa, ns); };

    if (m_projectedMapping) {
        if (Length(axis) >= SAME_VIEW) {
            // Still planar: match the two by their extent along the views'
            // common axis.
            axis = Normalised(axis);
            float const la = a.ProjectedLength1D(axis);
            float const lb = b->ProjectedLength1D(axis);
            auto along = [&axis](CVec3 const& d) { return ProjectedVectorLength1D(d, axis); };
            auto sa = Sampler(a, along);
            auto sb = Sampler(*b, along);
            out.SetSize(k);
            for (long i = 0; i < k; ++i) {
                float const f = float(i) / float(k - 1);
                out[i] = merge(sa.At(f * la), sb.At(f * lb));
            }
            m_projectedMapping = false;
        } else {
            m_polyline = *b; // the same view: the stroke replaces the curve
        }
    } else {
        // Matched by their extent across the stroke's view.
        float const la = a.ProjectedLength(ns);
        float const lb = b->ProjectedLength(ns);
        auto across = [&ns](CVec3 const& d) { return ProjectedVectorLength(d, ns); };
        auto sa = Sampler(a, across);
        auto sb = Sampler(*b, across);
        out.SetSize(k);
        for (long i = 0; i < k; ++i) {
            float const f = float(i) / float(k - 1);
            out[i] = merge(sa.At(f * la), sb.At(f * lb));
        }
    }
    CalcNormals();
}

void CEditCurve::InternalApplyEditCurve(CEditCurve const& strokeIn, bool detail)
{
    bool const smooth = SmoothLines();
    CEditCurve const stroke(strokeIn); // may be this curve
    CEditCurve const old(*this);
    ApplyCurve(stroke, smooth, detail);
    if (old.m_projectedMapping && Length(Cross(old.m_freeDir, stroke.m_freeDir)) > SAME_VIEW)
        ApplyCurve(old, smooth, detail);
    InvalidateSelected();
    if (gpMisc)
        gpMisc->RebuildSelectedObject();
}

// ---------------------------------------------------------------------------
// Commands

void CEditCurve::ExecuteAction(SString const& action, SString const& args)
{
    // A gesture's brackets change nothing; the words between them say what
    // they change.
    if (action == "START" || action == "END")
        return;
    // A stroke's curve goes: it was an overlay of the views, which draw
    // where it was (the map views whole, as they drew it otherwise).
    if (action == "Drawing" && args == "CleanUp") {
        gDrawing2D = false;
        SetFlag(EF_HIDDEN, true);
        gFrame.DamageOverlays();
        return;
    }
    DirtyGui(kPassActive);
    if (CurveActions().Try(this, action, args))
        return;

    if (action == "Drawing") {
        if (args == "Prepare" || args == "Prepare2D") {
            gDrawing2D = args == "Prepare2D";
            m_polyline.Clear();
            SetFlag(EF_HIDDEN, false);
        }
    } else if (action == "SetFreeDir") {
        m_freeDir = DataToSVector3(args);
        m_projectedMapping = true;
    } else if (action == "AddPoint") {
        m_polyline.AddPoint(DataToSVector3(args));
    } else if (action == "ReDraw" || action == "DetReDraw") {
        CEditCurve* scratch = ScratchCurve();
        if (!scratch)
            return;
        scratch->Prefilter();
        if (scratch->m_polyline.NumPoints() >= 2)
            InternalApplyEditCurve(*scratch, action == "DetReDraw");
    } else if (action == "Rotate") {
        if (!gpMisc)
            return;
        float const angle = DataToFloat(args);
        CMat4 m1, m2;
        GetRotateTransform(gpMisc->transformCentre, gpMisc->rotationAxis, angle, &m1);
        GetRotateTransform(g_ZeroVector, gpMisc->rotationAxis, angle, &m2);
        Transform(&m1, &m2);
        CommonTail();
    } else if (action == "WidgitMove") {
        CVec3 falloff;
        if (!gpMisc || !WidgitFalloff(BRUSH_WIDGIT_MOVE, &falloff))
            return;
        CMat4 m;
        GetMoveTransform(DataToMaskedMoveVector(args), &m);
        m_polyline.WidgitTransform(&m, gpMisc->widgitGrab, falloff);
        m_projectedMapping = false;
        CommonTail();
    } else if (action == "WidgitRotate") {
        CVec3 falloff;
        if (!gpMisc || !WidgitFalloff(BRUSH_WIDGIT_ROTATE, &falloff))
            return;
        // Each step rotates the curve as it was when the drag began.
        if (CEditCurve* scratch = ScratchCurve())
            m_polyline.GetPoints() = scratch->m_polyline.GetPoints();
        CMat4 m;
        GetRotateTransform(gpMisc->transformCentre, gpMisc->rotationAxis, DataToFloat(args), &m);
        m_polyline.WidgitTransform(&m, gpMisc->widgitGrab, falloff);
        m_projectedMapping = false;
        CommonTail();
    } else if (action == "Trim") {
        m_polyline.Trim(DataToS32(args));
        InvalidateSelected();
        DirtyGui(kPassAll);
    } else if (action == "RuleStart") {
        lRuleStart = DataToS32(args);
    } else if (action == "RuleEnd") {
        m_polyline.Rule(lRuleStart, DataToS32(args));
        InvalidateSelected();
        DirtyGui(kPassAll);
    } else {
        NotTaken();
    }
}
