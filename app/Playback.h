// The pace of script playback: paused or not, and the speed at which the
// scripted redraw counts lines.
#pragma once

class CPlayback {
public:
    char const* GetToolTip() const { return "Playback"; }

    void OnButtonPlay()
    {
        paused = false;
        speed = 1.0f;
    }
    void OnButtonPause() { paused = true; }
    void OnButtonFaster() { speed = 50.0f; }
    void OnButtonSlower() { speed = 0.1f; }

    bool paused = false;
    float speed = 1.0f;
};

extern CPlayback gPlayback;
