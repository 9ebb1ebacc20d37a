#include "app/Playback.h"

CPlayback gPlayback;
