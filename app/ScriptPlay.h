// Script playback as the paint box's throttle sees it: whether a script is
// playing, the script speed and the playback dialog's speed.
#pragma once

extern bool gPlayingScript;
extern float g_ScriptSpeed;
// The playback dialog's speed; 1 while there is no dialog.
float GetPlaybackSpeed();
