// CBoneData: what a bone holds besides its curves: the ends and radii that
// skinning reads, its link to a parent bone in a bone network, and its
// animation keys. The bone item derives from it next to its curve base, so
// skinning and the animation work on bones without knowing about curves.
#pragma once

#include "foundation/Matrix.h"
#include "foundation/Vec.h"
#include "scene/KeyFrame.h"

#include <cstdint>

class CEditItem;

class CBoneData {
public:
    // The ball the bone tool has picked.
    enum : int32_t { kNoEnd = 0, kStartEnd = 1, kEndEnd = 2 };

    CBoneData() = default;
    CBoneData(CBoneData const&) = default;
    CBoneData& operator=(CBoneData const&) = default;
    virtual ~CBoneData() = default;

    // The matrix skinned points follow: the bone item's world matrix.
    virtual CMat4 const& GetSkinMatrix() const = 0;

    // Radii raised to at least VERY_SMALL; length |end - start|, at least
    // VERY_SMALL, so a bone of one point can still be divided by.
    void SetShape(CVec3 const& start, CVec3 const& end, float startRadius, float endRadius);
    CVec3 const& GetStart() const { return m_start; }
    CVec3 const& GetEnd() const { return m_end; }
    float GetStartRadius() const { return m_startRadius; }
    float GetEndRadius() const { return m_endRadius; }
    float GetLength() const { return m_length; }

    int32_t GetSelectedEnd() const { return m_selectedEnd; }
    void SetSelectedEnd(int32_t end) { m_selectedEnd = end; }

    // Set while a bone network is collected for skinning; not owned.
    CBoneData* GetParentBone() const { return m_parentBone; }
    void SetParentBone(CBoneData* parent) { m_parentBone = parent; }
    // |parent's end - start|, 0 without a parent bone.
    void UpdateLinkLength();
    float GetLinkLength() const { return m_linkLength; }

    // The key of the frame, the keys first grown to frame + 1 (new keys are
    // the identity). Null for a frame outside 0 .. kMaxKeyFrames - 1.
    CKeyFrame* GetKey(long frame) { return GetKeyFrame(m_keys, frame); }
    KEYFRAMES& GetKeys() { return m_keys; }
    KEYFRAMES const& GetKeys() const { return m_keys; }

protected:
    int32_t m_selectedEnd = kNoEnd;
    float m_startRadius = VERY_SMALL;
    float m_endRadius = VERY_SMALL;
    CVec3 m_start;
    CVec3 m_end;
    float m_length = VERY_SMALL;
    CBoneData* m_parentBone = nullptr;
    float m_linkLength = 0.0f;
    KEYFRAMES m_keys;
};

// The matrix without its translation and projective parts: elements 3, 7,
// 11, 12, 13 and 14 zero, element 15 one.
CMat4 RotationPart(CMat4 const& m);
// A bone's pose turned by the rotation b about its start s: the pose's own
// translation goes, and pose = T(-s) * pose * R * T(s). R is b, or, for a
// bone with a parent item whose world matrix is given, b seen through that
// matrix's rotation P (P * b * P^-1), so a rotation made in the view turns
// a child bone the same way. A parent rotation that cannot be inverted
// leaves R = b.
CMat4 RotatePoseAbout(CMat4 const& pose, CMat4 const& b, CVec3 const& s, CMat4 const* parentWorld);

// The item's bone part, or null when the item is no bone.
CBoneData* GetBoneData(CEditItem* item);

// The key of the frame for a poseable item (grown as GetKey does); null for
// an item that is no bone or a frame out of range.
CKeyFrame* GetItemKey(CEditItem* item, long frame);
