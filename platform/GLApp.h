// The application's second base: the 3D side of the frame loop.
#pragma once

class CChildView;
class CMainFrame;
class SString;

// Set to 10 whenever the window size changes; the application's idle step
// clears it once it has handled the change.
extern int g_onsize;
// The height from the last reshape (tooltips are placed against it).
extern int g_WindowHeight;

class CGLApp {
public:
    // Publishes the one rendering device in gD3D.
    CGLApp();
    virtual ~CGLApp();
    virtual long Render() = 0;

    // The frame loop's calls on the application, which overrides them.
    // Once, on the first frame, before anything is drawn.
    virtual long InitDeviceObjects() { return 0; }
    virtual void OnInitialUpdate(CChildView*) {}
    // Every frame; true when more work is pending at once.
    virtual bool OnIdle(long) { return false; }
    // Asks for one render at the next idle step; the reason only names it.
    virtual void RenderAuto(SString const&) {}
    // Renders what is asked for at once, outside the idle step.
    virtual void RenderImmediate() {}

    // Renders through Render, counting the render as not yet shown.
    long Render3DEnvironment();
    // Whether a render is asked for and not yet made.
    virtual bool HasPendingRender() const { return false; }

    // With MORVA_TRACE_FRAMES set, the frame loop traces what tests wait on:
    // "Window: busy" as input arrives or a render starts after a rest, "Window: idle" once
    // the last frame is shown and nothing more is pending, and the window
    // shown again and drawn whole. "Window: busy", "Window: presented"
    // (each present) and "Window: idle" carry the steady clock's
    // microseconds, which another process reads alike, so that a driver can
    // time a present, or a rest, from the moment it sent the input.
    static bool TraceFrames();
    static void TraceFrameMoment(char const* what);
    // Input arrived, a render started or an overlay asked for a present:
    // after a rest the window is busy from here, so the work an event's
    // handler does counts towards the frame that shows it.
    static void NoteInput();
    void NoteBusy();
    // Traces the rest once the frame loop has nothing left to do.
    void NoteRest(bool moreWork);
    // Whether the last frame left nothing to draw.
    bool Resting() const { return m_resting; }
    long Resize3DEnvironment() { return 0; }
    // Reads the window size from GLUT and reacts to a change.
    void UpdateParams();
    // Stores the size; when it differs from the stored one, runs the
    // size-change steps and returns true.
    bool SetWindowSize(int width, int height);
    // What every size change does: RedrawAll and g_onsize set to 10.
    void OnWindowSizeChanged();
    // The kept frame is no longer good: the next render draws it whole.
    void RedrawAll();
    // Draws the frame whole at once, at the window's size, outside the idle
    // step (before the program blocks on a question); false inside a render,
    // which it never enters twice.
    bool DrawWholeNow();

    int m_width = 0;
    int m_height = 0;
    // Seconds of one frame, read by the keyboard orbit and the animation.
    float m_frameTime = 0.05f;
    bool m_bActive = true;
    bool m_bReady = true;  // held false while the device is resized
    bool m_bWindowed = true;
    // The document or script to open at start-up: the first command-line
    // argument, absolute; empty when there is none.
    char const* m_startupDocument = "";
    CMainFrame* m_pMainFrame = nullptr;

private:
    bool m_resting = true;
    bool m_rendering = false;

public:

    CGLApp(CGLApp const&) = delete;
    CGLApp& operator=(CGLApp const&) = delete;
};
