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
