// The pace of script playback: paused or not, and the speed at which the
// scripted redraw counts lines.
#pragma once

#include "gui/Panel.h"

// No control is wired to the buttons and nothing shows the dialog: playback
// runs unpaused at speed 1 unless a caller presses one.
class CPlayback : public SDialog {
public:
    static constexpr long IDD = 183;

    CPlayback();

    SString GetToolTip() override { return "Playback"; }
    void DoDataExchange(void*) override {}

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
