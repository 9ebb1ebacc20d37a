// CEditBone: a bone drawn from curves. Curve 0 runs from the bone's start to
// its end; curves 1 and 2, when drawn, give the radii of its start and end
// balls. Items hung under a bone in the scene tree can be skinned to it, and
// posing turns it about its start, keyed per animation frame.
#pragma once

#include "scene/BoneData.h"
#include "scene/EditMultiLine.h"
#include "scene/ItemFactory.h"

#include <cstdint>

class CEditBone : public CEditMultiLineBase, public CBoneData {
public:
    enum : uint32_t { kChunkID = CHUNK_EDIT_BONE };
    // The radius of a ball no curve gives.
    static constexpr float kDefaultRadius = 0.1f;

    // Named "Bone" and the count of bones made so far.
    CEditBone();
    ~CEditBone() override;

    uint32_t GetChunkID() const override { return kChunkID; }
    uint32_t GetVersion() const override { return 1; }
    // The curves' sub-chunks, then the pose, then the keys.
    void InternalSaveSubChunks(SFile* file) override;
    CChunker* GetSubChunkReader(uint32_t id, uint32_t version) override;
    // A new bone with the curves, the item part and the keys.
    CEditItem* Copy() const override;
    // The keys and the picked ball come along; the parent bone stays, as it
    // belongs to the network this bone was last collected into.
    void MakeEqual(CEditItem const* other) override;
    SString GetClassID() const override { return "EDITBONE"; }
    SString GetTypeName() const override { return "Bone"; }
    bool Poseable() const override { return true; }

    // Start and end from curve 0 (both at the origin unless it has two
    // points or more), radii from curves 1 and 2.
    void Rebuild() override;
    void PrepareForRender() override;
    // The curves, then a rebuild.
    void Transform(CMat4* points, CMat4* normals) override;
    // Under a parent the pose turns by normals about the bone's start;
    // at the top it is multiplied by points. On an animation key frame the
    // pose becomes that frame's key.
    void TransformPose(CMat4* points, CMat4* normals) override;

    CMat4 const& GetSkinMatrix() const override { return GetWorldMatrix(); }

    // The first and last points of curve 0; outputs untouched without them.
    void FindBoneWorldspaceStartEnd(CVec3& start, CVec3& end) const;
    // The bone's balls and its line, into the debug overlay.
    void PrepareBoneRender();

private:
    CBoneChunker m_poseReader{&m_pose};
    CKeyframeChunker m_keyReader{&m_keys};
};

// For a bone, its start and end (CEditBone::FindBoneWorldspaceStartEnd);
// outputs untouched for any other item.
void FindBoneWorldspaceStartEnd(CEditItem* item, CVec3& start, CVec3& end);

// A wire ball: three circles of eight segments, in the XY, YZ and XZ planes.
void Draw3DBall(CVec3 const& centre, float radius, uint32_t colour);

// Registers the bone (0xED17000B) with the item factory. The application
// calls it at start-up; calling it again changes nothing.
void RegisterBoneItems();
