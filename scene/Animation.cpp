/*
 * Lays out the named animations on one frame line, turns a clock into a frame of a rule, and poses
 * the scene tree from stored keys or from a simulated body. BuildInterpRules has to run before the
 * find functions can return a rule. SetKeyFrame and SetFrame walk the tree from parent to child,
 * because a child's world matrix is built from its parent's finished one. BindBody goes the other
 * way and takes the bones' bind ends from the scene's items.
 */
#include "scene/Animation.h"

#include "scene/BoneData.h"
#include "scene/EditBone.h"
#include "scene/EditItem.h"
#include "scene/Scene.h"
#include "scene/SceneTree.h"
#include "scene/Walk.h"

#include <cmath>

namespace {

// The end is inclusive: start 12 with count 3 ends at 14. The caller owns the rule; once in a
// list, it is freed by DeleteInterpRules.
CInterpRule* NewRule(int32_t start, int32_t count, int32_t mode, char const* name)
{
    CInterpRule* rule = new CInterpRule;
    rule->start = start;
    rule->end = start + count - 1;
    rule->count = count;
    rule->mode = mode;
    rule->name = name;
    return rule;
}

// A rule that starts after the last one.
void AddAB(InterpRules& rules, int32_t n, char const* name)
{
    // The list must not be empty here. The next start comes from start + count and not from end,
    // because the walk ends at 0 yet fills frames 0 to 11; Idle therefore starts at 12.
    CInterpRule const* last = rules.back();
    rules.push_back(NewRule(last->start + last->count, n, INTERP_PINGPONG, name));
}

// A rule whose first frame is the last one's last frame.
void AddaB(InterpRules& rules, int32_t n, char const* name)
{
    CInterpRule const* last = rules.back();
    rules.push_back(NewRule(last->start + last->count - 1, n, INTERP_PINGPONG, name));
}

}  // namespace

// Pointers obtained earlier from the find functions dangle after this, and so also after each
// BuildInterpRules.
void DeleteInterpRules(InterpRules& rules)
{
    for (CInterpRule* rule : rules)
        delete rule;
    rules.clear();
}

// Returns the number of frames used. Attack3A covers 25 to 29, Attack3B shares 29 and runs to 32,
// and Attack3C shares 32 and runs to 36; Die covers 55 to 58, so the result is 59.
int32_t BuildInterpRules(InterpRules& rules)
{
    DeleteInterpRules(rules);
    // The walk is one key at frame 0 whose cycle fills twelve frames.
    CInterpRule* walk = NewRule(0, 12, INTERP_WALK, "Walk");
    walk->end = 0;
    rules.push_back(walk);
    AddAB(rules, 3, "Idle");
    AddAB(rules, 4, "Attack1");
    AddAB(rules, 6, "Attack2");
    AddAB(rules, 5, "Attack3A");
    AddaB(rules, 4, "Attack3B");
    AddaB(rules, 5, "Attack3C");
    AddAB(rules, 7, "Jump");
    AddaB(rules, 6, "Fall");
    AddAB(rules, 1, "Recover");
    AddAB(rules, 5, "Fling");
    AddAB(rules, 4, "Die");
    return rules.back()->start + rules.back()->count;
}

CInterpRule* FindInterpRule(InterpRules const& rules, int32_t frame)
{
    for (CInterpRule* rule : rules) {
        // Tested by count, so the walk is found for all its twelve frames. A shared frame belongs
        // to the earlier rule: 29 finds Attack3A. The sum is taken in 64 bits so that it cannot
        // overflow.
        if (rule->start <= frame && int64_t(frame) < int64_t(rule->start) + rule->count)
            return rule;
    }
    return nullptr;
}

// Matches only the first and last frame of a rule: 0 finds Walk, while 5 and 13 find nothing.
CInterpRule* FindInterpKey(InterpRules const& rules, int32_t frame)
{
    for (CInterpRule* rule : rules) {
        if (rule->start == frame || rule->end == frame)
            return rule;
    }
    return nullptr;
}

InterpStep InterpFrameAt(CInterpRule const& rule, float clock)
{
    // A ping-pong shows its two end frames once per cycle: 3 frames give a period of 4, as in 0,
    // 1, 2, 1.
    int64_t period = rule.mode == INTERP_PINGPONG ? 2 * int64_t(rule.count) - 2 : int64_t(rule.count);
    // A one-frame ping-pong has no period: its frame cannot move.
    if (period <= 0 || !std::isfinite(clock))
        return {rule.start, rule.start};
    // Signed remainder of the whole frames, in double so that a long-running
    // clock never overflows an integer.
    double f = std::trunc(static_cast<double>(clock));
    int64_t offset = static_cast<int64_t>(std::fmod(f, static_cast<double>(period)));
    int32_t raw = static_cast<int32_t>(rule.start + offset);
    int32_t shown = raw;
    // Frames past the end are mirrored back. For Idle, 12 to 14, a clock of 3 gives raw 15 and
    // shows 2 * 14 - 15 = 13.
    if (rule.mode == INTERP_PINGPONG && raw > rule.end)
        shown = 2 * rule.end - raw;
    return {raw, shown};
}

// Spreads the cycle evenly over the rule's frames: with 12 frames and a cycle length of 24, frame
// 3 gives 6. The frame is not clamped to the rule.
float WalkCycleFrame(CInterpRule const& rule, int32_t frame, float cycleLength)
{
    if (rule.count <= 0)
        return 0.0f;
    return static_cast<float>(frame - rule.start) * cycleLength / static_cast<float>(rule.count);
}

namespace {

// world = pose * the parent item's world; the root passes nothing on.
void UpdateWorld(CEditItem* item, CSceneTree const* parent)
{
    CEditItem const* parentItem = parent ? parent->GetItem() : nullptr;
    if (parentItem)
        item->SetWorldMatrix(item->GetPoseMatrix() * parentItem->GetWorldMatrix());
    else
        item->SetWorldMatrix(item->GetPoseMatrix());
}

}  // namespace

// Poses a node from its key at the frame, then its children. An item that cannot be posed, or has
// no key, gets a default matrix, so no pose from an earlier frame remains.
void SetKeyFrame(CSceneTree* node, CSceneTree* parent, int32_t frame)
{
    if (!node)
        return;
    if (CEditItem* item = node->GetItem()) {
        CKeyFrame const* key = item->Poseable() ? GetItemKey(item, frame) : nullptr;
        item->SetPoseMatrix(key ? CMat4(*key) : CMat4());
        if (node != parent) {
            // For a bone this re-centres the rotation on its start.
            CMat4 identity;
            CMat4 normals;
            item->TransformPose(&identity, &normals);
        }
        // Comes after the pose is complete and before the children, which read this world matrix.
        UpdateWorld(item, parent);
    }
    for (long i = 0; i < node->GetNumChildren(); ++i)
        SetKeyFrame(node->GetChild(i), node, frame);
}

void SetFrame(CSceneTree* node, CSceneTree* parent, Body const& body)
{
    if (!node)
        return;
    if (CEditItem* item = node->GetItem()) {
        // Items are matched to bones by name; one without a bone gets zero angles and thus no
        // rotation.
        Bone const* bone = body.FindBone(item->GetName());
        float rx = bone ? bone->localRot : 0.0f;
        float ry = bone ? bone->twist : 0.0f;
        CMat4 rotX;
        CMat4 rotY;
        D3DXMatrixRotationX(&rotX, rx);
        D3DXMatrixRotationY(&rotY, ry);
        CMat4 m = rotX * rotY;
        if (bone && bone == body.torso) {
            CMat4 bob;
            // The body is simulated in a plane whose x and y are the scene's y and z. A torso
            // moved by (0.5, -0.2) from its rest position shifts by (0, 0.5, -0.2), and as the
            // shift is multiplied in last, the rotation does not turn it.
            D3DXMatrixTranslation(&bob, 0.0f, bone->pos.x - bone->restPos.x, bone->pos.y - bone->restPos.y);
            m = m * bob;
        }
        item->SetPoseMatrix(CMat4());
        CMat4 normals = m;
        item->TransformPose(&m, &normals);
        UpdateWorld(item, parent);
    }
    for (long i = 0; i < node->GetNumChildren(); ++i)
        SetFrame(node->GetChild(i), node, body);
}

// Items without a key at the source frame are skipped, so their target frame stays unchanged.
void CloneKeys(CScene const& scene, int32_t from, int32_t to)
{
    for (long i = 0; i < scene.GetNumItems(); ++i) {
        CEditItem* item = scene.GetItem(i);
        if (!item || !item->Poseable())
            continue;
        // Copied out first: growing the list for `to` may move the keys.
        CKeyFrame const* source = GetItemKey(item, from);
        if (!source)
            continue;
        CKeyFrame key = *source;
        if (CKeyFrame* target = GetItemKey(item, to))
            *target = key;
    }
}

// ResetBind and FinishBind enclose the whole loop and run even when the scene is null, so the body
// does not keep half of an older bind.
void BindBody(Body& body, CScene const* scene)
{
    body.ResetBind();
    for (long i = 0; scene && i < scene->GetNumItems(); ++i) {
        CEditItem* item = scene->GetItem(i);
        // Only a bone gives its ends; any other item leaves the bind as it is.
        if (Bone* bone = item ? body.FindBone(item->GetName()) : nullptr)
            FindBoneWorldspaceStartEnd(item, bone->bindStart, bone->bindEnd);
    }
    body.FinishBind();
}
