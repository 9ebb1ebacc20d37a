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
    m_linkLength = m_parentBone ? Length(m_parentBone->GetEnd() - m_start) : 0.0f;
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
