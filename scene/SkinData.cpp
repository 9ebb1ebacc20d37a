/*
 * Binds points to nearby bones and later moves them with those bones. Build gathers a small bone
 * network, finds the bone or link nearest each point, and places a sphere there whose overlap with
 * the surrounding bones gives the weights. Apply then replaces each point with the weighted mean
 * of its positions under the bones' skin matrices. Build must come before Apply, and the bones
 * must stay alive in between because the influences hold pointers to them.
 */
#include "scene/SkinData.h"

#include "foundation/Geometry.h"
#include "foundation/Matrix.h"
#include "foundation/Trace.h"
#include "scene/BoneData.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"
#include "scene/Services.h"

#include <algorithm>
#include <cmath>

void CSkinPoint::AddInfluence(CSkinInfluence const& influence)
{
    for (CSkinInfluence& own : m_influences) {
        // A bone appears once per point; repeated contributions add up, which Build uses to merge
        // a bone's own share with that of its links.
        if (own.bone == influence.bone) {
            own.weight += influence.weight;
            return;
        }
    }
    m_influences.push_back(influence);
}

void CSkinPoint::AddInfluences(CSkinPoint const& other)
{
    for (CSkinInfluence const& influence : other.m_influences)
        AddInfluence(influence);
}

void CSkinPoint::Normalise()
{
    float sum = 0.0f;
    for (CSkinInfluence const& influence : m_influences)
        sum += influence.weight;
    // An empty list or a zero sum leaves the weights as they are, avoiding a division by zero.
    if (sum == 0.0f)
        return;
    for (CSkinInfluence& influence : m_influences)
        influence.weight /= sum;
}

// Squaring favours the stronger bones. Weights 3 and 1 become 0.75 and 0.25, then 0.5625 and
// 0.0625, and finally 0.9 and 0.1.
void CSkinPoint::Sharpen()
{
    Normalise();
    for (CSkinInfluence& influence : m_influences)
        influence.weight *= influence.weight;
    Normalise();
}

// Returns the fraction of segment ab inside the sphere at c, from the roots of a quadratic in t
// along the segment. For a segment from x = 0 to 10, c at 8 and r = 4, the roots are 0.4 and 1.2;
// clipping to 0..1 leaves 0.6. A sphere wholly past either end clips to 0.
float LenSegSphere(CVec3 const& a, CVec3 const& b, CVec3 const& c, float r)
{
    CVec3 d = b - a;
    float A = Dot(d, d);
    float B = 2.0f * Dot(a - c, d);
    float C = Dot(c, c) + Dot(a, a) - 2.0f * Dot(a, c) - r * r;
    float disc = B * B - 4.0f * A * C;
    // A point segment has A = B = 0 and so no positive discriminant.
    if (!(disc > 0.0f))
        return 0.0f;
    float root = static_cast<float>(std::sqrt(static_cast<double>(disc)));
    float t1 = (-B - root) / (2.0f * A);
    float t2 = (-B + root) / (2.0f * A);
    return std::max(0.0f, std::min(1.0f, t2) - std::max(0.0f, t1));
}

namespace {

// The stride is in bytes, so points can sit inside larger vertex records.
CVec3 const& PointAt(CVec3 const* points, long i, long strideBytes)
{
    return *reinterpret_cast<CVec3 const*>(reinterpret_cast<char const*>(points) + i * strideBytes);
}

CVec3& PointAt(CVec3* points, long i, long strideBytes)
{
    return *reinterpret_cast<CVec3*>(reinterpret_cast<char*>(points) + i * strideBytes);
}

// The bone element (a bone, or the link from its parent's end to its start)
// nearest a point, as the sphere that weighs the bones around it.
struct SNearest {
    // Needed because distance starts at 0, which no first element could beat.
    bool chosen = false;
    float distance = 0.0f;
    CVec3 centre;
    float radius = 0.0f;

    // Takes the element when it is strictly nearer than the best so far, so
    // of equally near elements the earliest stays.
    void Offer(CVec3 const& a, CVec3 const& b, float length, float ra, float rb, CVec3 const& p, bool radiusAlong)
    {
        float d, s;
        ClosestApproachPointToSegment(d, s, a, b, p);
        if (chosen && !(d < distance))
            return;
        chosen = true;
        distance = d;
        // A link whose child starts at its parent's end has no length.
        float f = length > 0.0f ? s / length : 0.0f;
        centre = a * (1.0f - f) + b * f;
        // With radiusAlong the radius blends like the centre: radii 2 and 4 at f = 0.25 give 2.5.
        // Otherwise ra holds along the whole element and rb is unused.
        radius = radiusAlong ? ra * (1.0f - f) + rb * f : ra;
    }
};

} // namespace

void FindBoneNetwork(CSceneTree* node, std::vector<CBoneData*>& bones, CBoneData* parentBone)
{
    CEditItem* item = node ? node->GetItem() : nullptr;
    if (!item || !item->Poseable())
        return;
    CBoneData* bone = GetBoneData(item);
    if (!bone)
        return;
    // Rewrites the bone's parent link on every call; the top bone gets null even if another bone
    // lies above it in the tree.
    bone->SetParentBone(parentBone);
    bones.push_back(bone);
    // Stops after one level, so the network is the top bone followed by its direct child bones.
    if (parentBone)
        return;
    for (long i = 0; i < node->GetNumChildren(); ++i)
        FindBoneNetwork(node->GetChild(i), bones, bone);
}

bool CSkinData::Build(CEditItem* item, CVec3 const* points, long count, long strideBytes)
{
    std::vector<CBoneData*> network;
    CScene* scene = CScene::Get();
    // The search starts at the item's parent node. If that holds no poseable bone the network
    // stays empty and the points get no influences.
    if (scene && item)
        FindBoneNetwork(scene->GetSceneTree()->FindSceneTreeParent(item), network, nullptr);
    return Build(network, points, count, strideBytes);
}

bool CSkinData::Build(std::vector<CBoneData*> const& network, CVec3 const* points, long count, long strideBytes)
{
    // Order counts in this comparison. Beyond the bone list only the point count is checked, so
    // moved points or reshaped bones do not cause a rebuild while m_valid is set.
    if (network != m_bones) {
        m_bones = network;
        m_valid = false;
    }
    if (count < 0 || !points)
        count = 0;
    if (count > 0 && !SCHECK(strideBytes >= static_cast<long>(sizeof(CVec3))))
        count = 0;
    if (m_valid && m_points.size() == static_cast<size_t>(count))
        return false;

    m_points.assign(static_cast<size_t>(count), CSkinPoint());
    // Link lengths are read in the loop below, both to place the sphere and to scale the weights.
    for (CBoneData* bone : m_bones)
        bone->UpdateLinkLength();

    for (long i = 0; i < count; ++i) {
        CVec3 const& p = PointAt(points, i, strideBytes);
        CSkinPoint& skin = m_points[static_cast<size_t>(i)];

        SNearest nearest;
        for (CBoneData const* bone : m_bones) {
            CBoneData const* parent = bone->GetParentBone();
            // A child bone starts with its parent's end radius, so the radius does not jump where
            // bone and link meet.
            float r0 = parent ? parent->GetEndRadius() : bone->GetStartRadius();
            nearest.Offer(bone->GetStart(), bone->GetEnd(), bone->GetLength(), r0, bone->GetEndRadius(), p, true);
            if (parent)
                nearest.Offer(parent->GetEnd(), bone->GetStart(), bone->GetLinkLength(), parent->GetEndRadius(), 0.0f,
                              p, false);
        }
        if (!nearest.chosen)
            continue;

        for (CBoneData* bone : m_bones) {
            // The fraction times the length gives the length inside the sphere, so long and short
            // bones compare fairly.
            float w = LenSegSphere(bone->GetStart(), bone->GetEnd(), nearest.centre, nearest.radius) * bone->GetLength();
            if (w > 0.0f)
                skin.AddInfluence({bone, w});
            if (CBoneData* parent = bone->GetParentBone()) {
                w = LenSegSphere(parent->GetEnd(), bone->GetStart(), nearest.centre, nearest.radius) *
                    bone->GetLinkLength();
                // The link's share goes to the parent. With 3 from the parent, 1 from the link and
                // 2 from the child, the totals 4 and 2 sharpen to 0.8 and 0.2.
                if (w > 0.0f)
                    skin.AddInfluence({parent, w});
            }
        }
        skin.Sharpen();
    }
    m_valid = true;
    return true;
}

void CSkinData::Apply(CVec3* points, long count, long strideBytes) const
{
    SASSERT(m_valid);
    if (!gEditor || !gEditor->IsPosing())
        return;
    if (!points || count <= 0 || !SCHECK(strideBytes >= static_cast<long>(sizeof(CVec3))))
        return;
    long n = std::min(count, static_cast<long>(m_points.size()));
    for (long i = 0; i < n; ++i) {
        auto const& influences = m_points[static_cast<size_t>(i)].Influences();
        // Without this skip, a point with no influences would be moved to the origin by the empty
        // sum.
        if (influences.empty())
            continue;
        CVec3& p = PointAt(points, i, strideBytes);
        CVec3 sum(0.0f, 0.0f, 0.0f);
        for (CSkinInfluence const& influence : influences) {
            CVec3 moved;
            Vec3Transform(&moved, p, influence.bone->GetSkinMatrix());
            sum += moved * influence.weight;
        }
        // Written only after the loop, since every influence must transform the original position.
        p = sum;
    }
}

void CSkinData::Apply(CEditItem*, CVec3* points, long count, long strideBytes) const
{
    Apply(points, count, strideBytes);
}
