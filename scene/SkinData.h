// Skin weights: how strongly each point of a skinned item follows each bone
// of the bone network it hangs under, and moving the points by the bones'
// world matrices while posing.
#pragma once

#include "foundation/Vec.h"

#include <vector>

class CBoneData;
class CEditItem;
class CSceneTree;

struct CSkinInfluence {
    CBoneData* bone = nullptr; // not owned
    float weight = 0.0f;
};

class CSkinPoint {
public:
    // Adds w to the bone's weight when the bone is listed, else appends it.
    void AddInfluence(CSkinInfluence const& influence);
    // Every influence of other in turn.
    void AddInfluences(CSkinPoint const& other);
    // Divides every weight by their sum; unchanged when the sum is exactly 0.
    void Normalise();
    // Normalise, square every weight, normalise again: the nearest bone's
    // share grows at the expense of the others.
    void Sharpen();
    void Clear() { m_influences.clear(); }

    std::vector<CSkinInfluence> const& Influences() const { return m_influences; }

private:
    std::vector<CSkinInfluence> m_influences;
};

// Appends the node's item when it is a poseable bone, its parent bone set to
// parentBone; for the first bone of a network (parentBone null) the same for
// each child node. So a network is one bone and its child bones: deeper
// bones belong to networks of their own.
void FindBoneNetwork(CSceneTree* node, std::vector<CBoneData*>& bones, CBoneData* parentBone);

// The fraction of segment a-b inside the sphere (c, r), 0 to 1.
float LenSegSphere(CVec3 const& a, CVec3 const& b, CVec3 const& c, float r);

class CSkinData {
public:
    // Weights for count points read at a byte stride, towards the bones of
    // the network (a bone and its child bones, each child's parent bone set
    // to the first). When the data is valid, the network is the one it was
    // built for and the point count is unchanged, nothing is rebuilt and the
    // result is false; otherwise the weights are rebuilt and the result is
    // true.
    bool Build(std::vector<CBoneData*> const& network, CVec3 const* points, long count, long strideBytes);
    // The same for the item's points, towards the network of the scene-tree
    // node the item hangs under.
    bool Build(CEditItem* item, CVec3 const* points, long count, long strideBytes);
    // Moves every point with influences to the weighted sum of its positions
    // under its bones' skin matrices, only while the editor is posing.
    // Invalid data is reported and applied anyway; points beyond those built
    // for are left alone.
    void Apply(CVec3* points, long count, long strideBytes) const;
    void Apply(CEditItem* item, CVec3* points, long count, long strideBytes) const;

    bool IsValid() const { return m_valid; }
    void Invalidate() { m_valid = false; }
    std::vector<CBoneData*> const& Bones() const { return m_bones; }
    std::vector<CSkinPoint> const& Points() const { return m_points; }
    // For the owner's smoothing of freshly built weights.
    std::vector<CSkinPoint>& EditPoints() { return m_points; }

private:
    bool m_valid = false;
    std::vector<CBoneData*> m_bones; // not owned
    std::vector<CSkinPoint> m_points;
};
