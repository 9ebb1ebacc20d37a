// CMisc's key-frame helpers: the frame rules, playback and the walk.
#include "app/Misc.h"

#include "gui/GUIRectManager.h"
#include "render/FramePasses.h"
#include "scene/Scene.h"
#include "scene/Walk.h"

// Turns a frame number into a pose of the scene tree. CurrentFrame, for a given frame, and
// Advance, for running playback, both store currentFrame and end in DisplayFrame, which chooses
// between the walk cycle and the stored keys. The lookups read interpRules, which RebuildIK
// refills together with frameTotal.
CInterpRule* CMisc::GetInterpRule(int32_t frame) const
{
    return FindInterpRule(interpRules, frame);
}

bool CMisc::IsInterpKey(int32_t frame, SString& name) const
{
    CInterpRule const* rule = FindInterpKey(interpRules, frame);
    if (!rule)
        return false;
    name = rule->name;
    return true;
}

void CMisc::CurrentFrame(int32_t frame)
{
    currentFrame = frame;
    DisplayFrame(frame);
    DirtyGui(kPassAll);
}

void CMisc::Advance(float dt)
{
    DirtyGui(kPassAll);
    animationClock += 6.0f * dt;
    CInterpRule const* rule = GetInterpRule(currentFrame);
    if (!rule)
        return;
    InterpStep step = InterpFrameAt(*rule, animationClock);
    // raw decides whether playback has moved on and shown is what gets displayed; until raw
    // changes, the pose is not set again, though the clock keeps running.
    if (step.raw == lastFrame)
        return;
    lastFrame = step.raw;
    currentFrame = step.shown;
    DisplayFrame(step.shown);
}

void CMisc::DisplayFrame(int32_t frame)
{
    CSceneTree* root = GetSceneTreeRoot();
    CInterpRule const* rule = GetInterpRule(frame);
    // A walk rule without a body falls through to the plain keys.
    if (rule && rule->mode == INTERP_WALK && gBody) {
        gBody->anim->SetFrame(WalkCycleFrame(*rule, frame, gBody->anim->cycleLength));
        SetFrame(root, root, *gBody);
    } else {
        SetKeyFrame(root, root, frame);
    }
}

void CMisc::CloneMarked()
{
    if (CScene const* scene = CScene::Get())
        CloneKeys(*scene, markedFrame, currentFrame);
    CSceneTree* root = GetSceneTreeRoot();
    SetKeyFrame(root, root, currentFrame);
    DirtyGui(kPassAll);
}

void CMisc::RebuildIK()
{
    frameTotal = BuildInterpRules(interpRules);
    if (!gBody)
        return;
    BindBody(*gBody, CScene::Get());
}
