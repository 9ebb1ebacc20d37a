/*
 * Derives a bone's ends and radii from its curves, applies transforms to the curves or to the
 * pose, and draws the bone as debug lines. Rebuild is the step from curves to shape, so Transform
 * ends with it. Posing changes m_pose instead and, on a key frame, copies the result into that
 * frame's key. Pose and keys are saved and loaded through two chunkers bound to the bone's own
 * members.
 */
#include "scene/EditBone.h"

#include "foundation/Trace.h"
#include "render/LineDraw.h"
#include "scene/MorvaLine.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"
#include "scene/Services.h"

#include <cmath>

namespace {

long g_boneCount = 0;

// Bone colours (ARGB).
constexpr uint32_t kHighlight = 0xFFFFAA00;
constexpr uint32_t kNormal = 0xFFFF4400;
constexpr uint32_t kSelecting = 0xFF0080FF;
constexpr uint32_t kUnselected = 0xFF004488;
constexpr uint32_t kStartColour = 0xFF000000;
constexpr uint32_t kEndColour = 0xFFFFFFFF;
constexpr uint32_t kLinkEndColour = 0xFF888888;
// Where along the bone the line changes colour, showing which way it points.
constexpr float kMarkFraction = 0.333f;

bool OptionOn(int n) { return g_options && g_options[n]; }

bool SceneSelecting()
{
    CScene const* scene = CScene::Get();
    return scene && scene->IsSelecting();
}

CEditItem* TreeParent(CEditItem const* item)
{
    CScene* scene = CScene::Get();
    return scene ? scene->GetSceneTree()->FindParent(item) : nullptr;
}

} // namespace

void RegisterBoneItems()
{
    CEditItemFactory::RegisterItem(CEditBone::kChunkID, []() -> CEditItem* { return new CEditBone; });
}

CEditBone::CEditBone()
{
    SetName(CScene::NewItemName("Bone", g_boneCount));
    m_startRadius = m_endRadius = kDefaultRadius;
}

CEditBone::~CEditBone() = default;

void CEditBone::InternalSaveSubChunks(SFile* file)
{
    CEditMultiLineBase::InternalSaveSubChunks(file);
    m_poseReader.SaveChunk(file);
    m_keyReader.SaveChunk(file);
}

CChunker* CEditBone::GetSubChunkReader(uint32_t id, uint32_t version)
{
    // The base class is asked first, so an id it accepts never reaches the pose or key reader.
    if (CChunker* reader = CEditMultiLineBase::GetSubChunkReader(id, version))
        return reader;
    if (id == CBoneChunker::kChunkID)
        return &m_poseReader;
    if (id == CKeyframeChunker::kChunkID)
        return &m_keyReader;
    return nullptr;
}

CEditItem* CEditBone::Copy() const
{
    // The new bone's chunkers are already bound to its own pose and keys; MakeEqual then fills in
    // the contents.
    auto* copy = new CEditBone;
    copy->MakeEqual(this);
    return copy;
}

void CEditBone::MakeEqual(CEditItem const* other)
{
    CEditMultiLineBase::MakeEqual(other);
    auto const* o = dynamic_cast<CEditBone const*>(other);
    if (o && o != this) {
        // Undo keeps bones as copies, and the scene adds copies: a copy
        // without the keys would lose the animation on the first undo.
        m_keys = o->m_keys;
        m_selectedEnd = o->m_selectedEnd;
        // The shape is copied as well, so the copy has valid ends and radii without waiting for a
        // Rebuild.
        SetShape(o->m_start, o->m_end, o->m_startRadius, o->m_endRadius);
    }
}

void CEditBone::Rebuild()
{
    CVec3 start, end;
    float r0 = m_startRadius, r1 = m_endRadius;
    long const curves = GetNumCurves();
    // The radius curves are optional: a bone with one curve passes null for both, a bone with two
    // passes null for the second.
    CMorvaLine::GetRadii(r0, r1, kDefaultRadius, curves >= 2 ? &m_curves[1].GetPolyLine() : nullptr,
                         curves >= 3 ? &m_curves[2].GetPolyLine() : nullptr);
    if (curves >= 1) {
        CPolyLine const& line = m_curves[0].GetPolyLine();
        if (line.NumPoints() > 1) {
            start = line.GetPoint(0);
            end = line.GetPoint(line.NumPoints() - 1);
        }
    }
    SetShape(start, end, r0, r1);
    CEditMultiLineBase::Rebuild();
}

void CEditBone::FindBoneWorldspaceStartEnd(CVec3& start, CVec3& end) const
{
    // Reads the curve itself, not the stored ends. A curve of one point gives that point for both
    // outputs, where Rebuild would leave both ends at their defaults.
    if (m_curves.GetSize() < 1)
        return;
    CPolyLine const& line = m_curves[0].GetPolyLine();
    if (line.NumPoints() < 1)
        return;
    start = line.GetPoint(0);
    end = line.GetPoint(line.NumPoints() - 1);
}

void FindBoneWorldspaceStartEnd(CEditItem* item, CVec3& start, CVec3& end)
{
    if (auto* bone = dynamic_cast<CEditBone*>(item))
        bone->FindBoneWorldspaceStartEnd(start, end);
}

void CEditBone::Transform(CMat4* points, CMat4* normals)
{
    if (!SCHECK(points != nullptr))
        return;
    for (long i = 0; i < m_curves.GetSize(); ++i)
        m_curves[i].Transform(points, normals);
    Rebuild();
}

void CEditBone::TransformPose(CMat4* points, CMat4* normals)
{
    if (GetParentID() != -1) {
        // Without normals or a first point to turn about, the pose stays as it is, but the rebuild
        // and the key update below still run.
        if (normals && m_curves.GetSize() > 0 && m_curves[0].GetPolyLine().NumPoints() > 0) {
            CEditItem* parent = TreeParent(this);
            m_pose = RotatePoseAbout(m_pose, *normals, m_curves[0].GetPolyLine().GetPoint(0),
                                     parent ? &parent->GetWorldMatrix() : nullptr);
        }
    } else {
        CEditItem::TransformPose(points, normals);
    }
    Rebuild();
    SString rule;
    // This must follow the pose change, since the key takes the finished m_pose. On other frames
    // the pose changes and no key does. GetKey may return null for a frame out of range, hence the
    // second test.
    if (gpMisc && gpMisc->IsInterpKey(gpMisc->currentFrame, rule)) {
        if (CKeyFrame* key = GetKey(gpMisc->currentFrame))
            *key = m_pose;
    }
}

void CEditBone::PrepareForRender()
{
    bool const selecting = SceneSelecting();
    // The hide option yields to a selected bone and to a scene that is selecting. Otherwise it
    // skips the curves too, while EF_HIDDEN skips just the balls and line here.
    if (OptionOn(OP_HIDE_BONES) && !IsSelected() && !selecting)
        return;
    if (!GetFlag(EF_HIDDEN))
        PrepareBoneRender();
    CEditMultiLineBase::PrepareForRender();
}

void CEditBone::PrepareBoneRender()
{
    bool const selected = IsSelected();
    uint32_t highlight, normal;
    if (selected) {
        highlight = kHighlight;
        normal = kNormal;
    } else {
        highlight = normal = SceneSelecting() ? kSelecting : kUnselected;
    }
    if (selected) {
        Draw3DBall(m_start, m_startRadius, m_selectedEnd == kStartEnd ? highlight : normal);
        Draw3DBall(m_end, m_endRadius, m_selectedEnd == kEndEnd ? highlight : normal);
    }
    CVec3 const mark = m_start + (m_end - m_start) * kMarkFraction;
    // The highlight marks one thing at a time. On a selected bone with its start picked, the start
    // ball gets kHighlight while the end ball and line get kNormal; with no end picked, the line
    // gets kHighlight and both balls kNormal.
    uint32_t const line = m_selectedEnd != kNoEnd ? normal : highlight;
    g_DebugDraw.LineDynamic(m_start, mark, kStartColour, line);
    g_DebugDraw.LineDynamic(mark, m_end, line, kEndColour);

    CEditItem* parent = TreeParent(this);
    if (auto* parentBone = dynamic_cast<CEditBone*>(parent)) {
        CMat4 const* saved = g_DebugDraw.GetWorldMatrix();
        if (saved)
            g_DebugDraw.SetWorldMatrix(&parent->GetWorldMatrix());
        // Halves each colour channel for a dimmer link. The mask clears the lowest bit of each
        // channel so that the shift cannot spill into the next one, and full alpha is put back:
        // 0xFFFF4400 becomes 0xFF7F2200.
        g_DebugDraw.LineDynamic(m_start, parentBone->m_end, ((line & 0xFEFEFEu) >> 1) | 0xFF000000u, kLinkEndColour);
        // Puts back the matrix found on entry, null included; otherwise later lines would be drawn
        // with the parent's.
        g_DebugDraw.SetWorldMatrix(saved);
    }
}

void Draw3DBall(CVec3 const& centre, float radius, uint32_t colour)
{
    constexpr int kSegments = 8;
    constexpr float kStep = 2.0f * 3.14159265358979f / float(kSegments);
    // Each circle as (u, v) in its plane: XY, YZ, XZ.
    auto point = [&](int plane, int k) {
        float const u = std::cos(kStep * float(k)) * radius, v = std::sin(kStep * float(k)) * radius;
        switch (plane) {
        case 0:
            return centre + CVec3(u, v, 0.0f);
        case 1:
            return centre + CVec3(0.0f, u, v);
        default:
            return centre + CVec3(u, 0.0f, v);
        }
    };
    // The last segment runs from k = 7 to k = 8, a full turn, which closes the circle. One ball
    // costs 24 lines.
    for (int plane = 0; plane < 3; ++plane)
        for (int k = 0; k < kSegments; ++k)
            g_DebugDraw.LineDynamic(point(plane, k), point(plane, k + 1), colour);
}
