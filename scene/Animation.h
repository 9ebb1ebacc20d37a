// Frame ranges of the animation line and the playback step over them.
// CMisc owns the rule list, the current frame and the clock; these are the
// helpers it runs them with.
#pragma once

#include "foundation/SString.h"

#include <cstdint>
#include <vector>

enum INTERP_MODE : int32_t {
    INTERP_WALK = 0,      // posed by the built-in walk cycle
    INTERP_PINGPONG = 1,  // keyed, played forward then backward
};

struct CInterpRule {
    int32_t start = 0;
    int32_t end = 0;
    int32_t count = 0;
    int32_t mode = INTERP_WALK;
    SString name;
};

using InterpRules = std::vector<CInterpRule*>;

// Deletes the rules and builds the standard list ("Walk", "Idle", the
// attacks, "Jump", "Fall", "Recover", "Fling", "Die"). Returns the frame
// total: the frame after the last rule.
int32_t BuildInterpRules(InterpRules& rules);
void DeleteInterpRules(InterpRules& rules);

// The first rule whose frames hold frame, or null.
CInterpRule* FindInterpRule(InterpRules const& rules, int32_t frame);
// The first rule that starts or ends at frame, or null.
CInterpRule* FindInterpKey(InterpRules const& rules, int32_t frame);

// One playback step within rule at the clock (in frames). raw is the frame
// the clock reaches before a ping-pong rule folds it back; the shown frame
// is the one to display. A rule whose frames cannot move shows its start.
struct InterpStep {
    int32_t raw;
    int32_t shown;
};
InterpStep InterpFrameAt(CInterpRule const& rule, float clock);

// Frame t of the walk cycle for frame of a walk rule.
float WalkCycleFrame(CInterpRule const& rule, int32_t frame, float cycleLength);

class Body;
class CEditItem;
class CScene;
class CSceneTree;

// Poses the items of the tree below node (node's own item included) from
// their keys at frame; an item that cannot be posed gets the identity.
// Each item's world matrix is its pose times its parent item's world.
// Called on the root with the root as parent.
void SetKeyFrame(CSceneTree* node, CSceneTree* parent, int32_t frame);
// The same from the walk skeleton: an item takes the joint rotation of the
// skeleton bone of its name (the Torso its bob as well); every other item
// gets the identity.
void SetFrame(CSceneTree* node, CSceneTree* parent, Body const& body);
// Every poseable item's key at frame `to` becomes its key at `from`.
void CloneKeys(CScene const& scene, int32_t from, int32_t to);
// Binds the skeleton to the scene's bones by name (RebuildIK's binding).
void BindBody(Body& body, CScene const* scene);
