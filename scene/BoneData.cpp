/*
 * Keeps a bone's sizes fit to divide by, turns its pose about its start, and finds the bone part
 * and frame keys behind a scene item.
 */
#include "scene/BoneData.h"

#include "scene/EditItem.h"

#include <algorithm>

void CBoneData::SetShape(CVec3 const& start, CVec3 const& end, float startRadius, float endRadius)
{
    m_start = start;
    m_end = end;
    // The negated test also lifts a radius that is not a number.
    m_startRadius = !(startRadius >= VERY_SMALL) ? VERY_SMALL : startRadius;
    m_endRadius = !(endRadius >= VERY_SMALL) ? VERY_SMALL : endRadius;
    m_length = std::max(Length(end - start), VERY_SMALL);
}

void CBoneData::UpdateLinkLength()
{
    // A stored measurement: moving either bone or changing the parent leaves it stale until the
    // next call.
    m_linkLength = m_parentBone ? Length(m_parentBone->GetEnd() - m_start) : 0.0f;
}

CMat4 RotationPart(CMat4 const& m)
{
    CMat4 r = m;
    for (int i : {3, 7, 11, 12, 13, 14})
        r.m[i] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

CMat4 RotatePoseAbout(CMat4 const& pose, CMat4 const& b, CVec3 const& s, CMat4 const* parentWorld)
{
    CMat4 r = b;
    if (parentWorld) {
        CMat4 p = RotationPart(*parentWorld);
        CMat4 inverse;
        if (D3DXMatrixInverse(&inverse, nullptr, &p))
            r = p * b * inverse;
    }
    CMat4 toOrigin, back;
    D3DXMatrixTranslation(&toOrigin, -s.x, -s.y, -s.z);
    D3DXMatrixTranslation(&back, s.x, s.y, s.z);
    // The leftmost matrix applies first, so s itself stays put. With s = (2,0,0), an identity pose
    // and a half turn about Z, (3,0,0) becomes (1,0,0), (-1,0,0), then (1,0,0).
    return toOrigin * RotationPart(pose) * r * back;
}

CBoneData* GetBoneData(CEditItem* item)
{
    return item ? dynamic_cast<CBoneData*>(item) : nullptr;
}

CKeyFrame* GetItemKey(CEditItem* item, long frame)
{
    CBoneData* bone = GetBoneData(item);
    return bone ? bone->GetKey(frame) : nullptr;
}
