/*
 * Holds the playback state, stopped at first; the speed is constant.
 */
#include "app/ScriptPlay.h"

bool gPlayingScript = false;
float g_ScriptSpeed = 0.0f;

float GetPlaybackSpeed()
{
    return 1.0f;
}
