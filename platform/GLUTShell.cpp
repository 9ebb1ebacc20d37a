#include "platform/GLUTShell.h"

#include "foundation/SString.h"
#include "foundation/Trace.h"
#include "foundation/XCompat.h"
#include "platform/ChildView.h"
#include "platform/DrawLoop.h"
#include "platform/FramePresent.h"
#include "platform/GLApp.h"
#include "platform/GLUTApp.h"
#include "platform/GLUTInput.h"
#include "platform/MenuStrip.h"
#include "platform/Services.h"
#include "platform/SyncRequest.h"
#include "platform/ToolTip.h"
#include "platform/WebLink.h"
#include "platform/WindowWatch.h"
#include "render/FrameDamage.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

CGLApp* gShellGLApp = nullptr;
CFramePresenter gPresenter;
SGLUTMouse gMouse;
bool gFirstFrame = true;
int gPreviousMs = 0;

using Clock = std::chrono::steady_clock;

// The rest between display steps, on the display's own waits; the gather
// of a drag's moves is traced with its moment.
CStepRest gStepRest(gPresenter.Pacer(),
                    {Clock::now,
                     [](Clock::time_point until) {
                         if (CGLApp::TraceFrames())
                             CX_Trace("Window: a drag's moves gathered until %lld us",
                                      static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                                 until.time_since_epoch())
                                                                 .count()));
                         GatherMoves(until);
                     },
                     WaitForEvents});

// The client area at start.
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;

// MORVA_CLIENT_SIZE=WxH opens the client area at that size: a window
// resized to it must show what one opened at it shows.
void StartSize(int* width, int* height)
{
    char const* asked = std::getenv("MORVA_CLIENT_SIZE");
    int w = 0, h = 0;
    char end = 0;
    if (!asked || std::sscanf(asked, "%dx%d%c", &w, &h, &end) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384)
        return;
    *width = w;
    *height = h;
}

void animate()
{
    glutPostRedisplay();
}

// A tooltip tells of the point the pointer rests on: when the pointer
// leaves, the window is hidden or its size changes, it goes, and its timer
// with it, as at any move away.
void HideTip()
{
    if (gpChildView)
        gpChildView->StopTimer(0);
    TipHide();
}

// Frames stop while the window cannot be seen. Coming back into sight, it is
// drawn whole from the model, kept frame or not: whatever covered it leaves
// nothing behind.
void WindowStatus(int state)
{
    bool visible = state != GLUT_HIDDEN && state != GLUT_FULLY_COVERED;
    glutIdleFunc(visible ? animate : nullptr);
    if (!visible) {
        HideTip();
        WindowsGUI_OnFocusLost();
    }
    if (visible && gShellGLApp) {
        if (CGLApp::TraceFrames())
            CX_Trace("Window: shown");
        gShellGLApp->RedrawAll();
    }
}

// The window is opened taller by the menu strip; the program below sees the
// client area only, with its points measured from the client area's top.
int ClientY(int y)
{
    return y - kMenuStripHeight;
}

void Entry(int state)
{
    if (state == GLUT_LEFT)
        PointerLeftWindow();
}

void resize(int width, int height)
{
    g_WindowHeight = std::max(height - kMenuStripHeight, 1);
    HideTip();
    // Before anything is drawn at the new size, the driver takes it.
    gPresenter.SizeChanged(width, height);
    if (gShellGLApp)
        gShellGLApp->OnWindowSizeChanged();
}

// A held key repeats while a field takes text (a held Backspace clears a
// name); elsewhere a held arrow must stay one press. With repeats ignored,
// GLUT also drops a press that follows a release of the same key within the
// same millisecond, which fast typing into a field can do.
void FollowTextEntry()
{
    glutIgnoreKeyRepeat(ModalMgr_TakesText() ? 0 : 1);
}

// Every key callback tells the modifier keys: the window GUI's key state and
// the motion that follows take them, whatever the pointer or a menu did
// while they changed.
void NoteModifiers(int modifiers)
{
    CacheModifiers(modifiers);
    NoteMouseModifiers(gMouse, modifiers);
    WindowsGUI_OnModifiers(static_cast<unsigned>(gMouse.flags));
}

void keyboard(unsigned char key, int, int)
{
    NoteModifiers(glutGetModifiers());
    if (!(gpMenuStrip && gpMenuStrip->OnKeyboard(key, glutGetModifiers())) && gpChildView)
        KeyEvent(*gpChildView, MapGLUTKey(key), key);
    FollowTextEntry();
}

// Arrows are held keys: down on press, up on release, so a view keeps
// turning while one is held.
void special(int key, int, int)
{
    NoteModifiers(ModifiersAfterKey(glutGetModifiers(), key, true));
    if (gpMenuStrip && gpMenuStrip->OnSpecial(key, glutGetModifiers()))
        return;
    if (!gpChildView)
        return;
    if (unsigned orbit = OrbitKeyCode(key)) {
        gpChildView->OnKeyDown(orbit, 0, 0);
        return;
    }
    unsigned code = MapGLUTSpecialKey(key);
    if (code)
        KeyEvent(*gpChildView, code);
    FollowTextEntry();
}

void specialUp(int key, int, int)
{
    NoteModifiers(ModifiersAfterKey(glutGetModifiers(), key, false));
    if (unsigned orbit = OrbitKeyCode(key); orbit && gpChildView)
        gpChildView->OnKeyUp(orbit, 0, 0);
}

void MouseButtonFn(int button, int state, int x, int y)
{
    CacheModifiers(glutGetModifiers());
    if (gpMenuStrip && gpMenuStrip->OnMouseButton(button, state, x, y))
        return;
    if (gpChildView)
        MouseButtonEvent(gMouse, *gpChildView, button, state, glutGetModifiers(), x, ClientY(y));
    FollowTextEntry();
}

void MouseMotionFn(int x, int y)
{
    if (gpMenuStrip && gpMenuStrip->OnMouseMotion(x, y))
        return;
    if (gpChildView)
        MouseMotionEvent(gMouse, *gpChildView, x, ClientY(y));
}

void MouseWheelFn(int wheel, int direction, int x, int y)
{
    CacheModifiers(glutGetModifiers());
    if (gpMenuStrip && gpMenuStrip->IsOpen())
        return;
    if (wheel == 0 && gpChildView)
        MouseWheelEvent(gMouse, *gpChildView, direction, glutGetModifiers(), x, ClientY(y));
}

void SetFrustum()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 20);
    glMatrixMode(GL_MODELVIEW);
}

// A GLX function, where the display offers the extension that holds it;
// null otherwise.
template <class Function>
Function FindGLX(char const* extension, char const* name)
{
    Display* display = glXGetCurrentDisplay();
    char const* ext = display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    if (!ext || !std::strstr(ext, extension))
        return nullptr;
    return reinterpret_cast<Function>(glXGetProcAddress(reinterpret_cast<GLubyte const*>(name)));
}

// The driver's copy of a back-buffer rectangle to the window, which leaves
// the back buffer as it was; null where it is not offered.
using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

CopySubBuffer FindCopySubBuffer()
{
    return FindGLX<CopySubBuffer>("GLX_MESA_copy_sub_buffer", "glXCopySubBufferMESA");
}

// Waits for the display's next refresh, where the driver can tell it: the
// copy to the window is tied to no swap interval.
std::function<void()> FindRefreshWait()
{
    using GetSync = int (*)(unsigned*);
    using WaitSync = int (*)(int, int, unsigned*);
    auto const get = FindGLX<GetSync>("GLX_SGI_video_sync", "glXGetVideoSyncSGI");
    auto const wait = FindGLX<WaitSync>("GLX_SGI_video_sync", "glXWaitVideoSyncSGI");
    if (!get || !wait)
        return nullptr;
    unsigned count = 0;
    if (get(&count) != 0)
        return nullptr;
    return [get, wait] {
        unsigned count = 0;
        if (get(&count) == 0)
            wait(2, int((count + 1) % 2), &count);
    };
}

// Ties buffer swaps to the display refresh where the driver offers it.
bool SetSwapInterval()
{
    using SwapEXT = void (*)(Display*, GLXDrawable, int);
    using SwapInt = int (*)(int);
    if (auto f = FindGLX<SwapEXT>("GLX_EXT_swap_control", "glXSwapIntervalEXT")) {
        f(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 1);
        return true;
    }
    if (auto f = FindGLX<SwapInt>("GLX_MESA_swap_control", "glXSwapIntervalMESA"))
        return f(1) == 0;
    if (auto f = FindGLX<SwapInt>("GLX_SGI_swap_control", "glXSwapIntervalSGI"))
        return f(1) == 0;
    return false;
}

// The strip, its open menus and the tooltip, over whatever the frame drew.
void DrawOverlays()
{
    int const w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    CScreenSpace const screen(w, h, CScreenSpace::ERows::Down);
    if (gpMenuStrip)
        gpMenuStrip->Draw(w);
    // The tip is placed in the client area, below the strip.
    glTranslatef(0.0f, static_cast<float>(kMenuStripHeight), 0.0f);
    DrawToolTip();
}

// Shows the kept frame with the strip and the tip over it.
void ShowFrame()
{
    gShellGLApp->NoteBusy();
    int const width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    SDamageRects parts;
    bool const someOfIt = gFrame.ChangedPart(width, kMenuStripHeight, &parts);
    gPresenter.Present(width, height, DrawOverlays, someOfIt ? &parts : nullptr);
    if (CGLApp::TraceFrames())
        CGLApp::TraceFrameMoment("Window: presented");
    if (gFrame.NotePresented() && CGLApp::TraceFrames())
        CX_Trace("Window: drawn whole");
}

// The open menus' place, for the present to lay them over the frame.
void MenusChanged()
{
    CRect box(0, 0, 0, 0);
    if (gpMenuStrip)
        for (size_t level = 0; level < gpMenuStrip->OpenMenus().size(); ++level) {
            CRect const r = gpMenuStrip->MenuRect(level);
            UnionRect(&box, &box, &r);
        }
    gFrame.SetOverlay(EOverlay::Menus, box);
}

// Before a question or a file panel waits, nothing the program drew over
// its frame stays there, and a frame that is not good (nothing drawn yet, as
// at start-up behind the start-up document's message) is drawn whole: the
// window shows the program behind the question, never what it held before.
// A window that already shows all the frame holds is left as it is. After
// the wait the next frame shows it whole (CFrameDamage::AfterBlocking).
void ShowBeforeBlocking()
{
    if (gpMenuStrip)
        gpMenuStrip->Close();
    HideTip();
    bool const drawnNow = gFrame.WholePending() && gShellGLApp->DrawWholeNow();
    // With no frame kept, nothing can be shown that was not drawn whole just
    // now: the next frame shows it.
    if (gPresenter.KeepsNoFrame() && !drawnNow)
        return;
    if (!drawnNow && !gFrame.NeedsPresent())
        return;
    ShowFrame();
    glFinish();
}

// Whether the context can keep the frame in a framebuffer object: OpenGL
// 3.0, or the extension before it.
bool OffersFramebuffers()
{
    char const* version = reinterpret_cast<char const*>(glGetString(GL_VERSION));
    char const* extensions = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
    return (version && std::atoi(version) >= 3) ||
           (extensions && std::strstr(extensions, "GL_ARB_framebuffer_object"));
}

void draw()
{
    glClearColor(0.5f, 0.5f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetFrustum();
    glLoadIdentity();
    int const width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    TakeWindowNews(gPresenter, width, height);
    gPresenter.Prepare(width, height);
    // A page no browser could show is told here, on the window's thread.
    TellEndedWebLinks();
    // A whole redraw asked for outside a render (a size the driver took, a
    // present that could not copy) is drawn now.
    if (gFrame.WholePending() || gFrame.RenderBeforePresent(!gPresenter.KeepsNoFrame()))
        gShellGLApp->RenderAuto("");
    bool moreWork = DrawMorva();
    // A frame with nothing new to show leaves the window as it is. Renders
    // made between frames (a key's or a click's) are shown now.
    bool const presents = gFrame.NeedsPresent();
    if (presents)
        ShowFrame();
    gShellGLApp->NoteRest(moreWork);
    AnswerSyncRequest(gShellGLApp->Resting());

    int now = glutGet(GLUT_ELAPSED_TIME);
    if (gFirstFrame)
        gPreviousMs = now;
    gFirstFrame = false;
    TimerUpdate(static_cast<float>(now - gPreviousMs) / 1000.0f);
    gPreviousMs = now;

    gStepRest.AfterStep(presents, gMouse.buttons != 0, moreWork);
}

} // namespace

// GLUT reports no keyboard focus; the pointer leaving the window stands for
// it, so no arrow stays held after a release the window never saw.
void PointerLeftWindow()
{
    if (gpMenuStrip)
        gpMenuStrip->Close();
    HideTip();
    WindowsGUI_OnFocusLost();
}

bool DrawMorva()
{
    static bool first = true;
    if (first) {
        first = false;
        gShellGLApp->InitDeviceObjects();
        gShellGLApp->OnInitialUpdate(nullptr);
        gShellGLApp->RedrawAll();
        char const* extensions = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
        CX_Trace("%s", extensions ? extensions : "");
    }
    gShellGLApp->UpdateParams();
    return gShellGLApp->OnIdle(0);
}

int ShellClientWidth()
{
    return glutGet(GLUT_INIT_STATE) ? glutGet(GLUT_WINDOW_WIDTH) : 0;
}

int ShellClientHeight()
{
    return glutGet(GLUT_INIT_STATE) ? std::max(glutGet(GLUT_WINDOW_HEIGHT) - kMenuStripHeight, 1) : 0;
}

bool ChangeToResourceFolder()
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        CX_Trace("Cannot find the program's folder");
        return false;
    }
    exe[n] = '\0';
    std::string folder(exe);
    folder.erase(folder.rfind('/') + 1);
    folder += "resources";
    if (S_chdir(folder.c_str()) != 0) {
        CX_Trace("No resources folder at %s", folder.c_str());
        return false;
    }
    return true;
}

void RunGLUTShell(CGLUTApp* app)
{
    gShellGLApp = dynamic_cast<CGLApp*>(app);
    if (!SCHECK(gShellGLApp))
        std::exit(1);

    static char arg0[] = "Morva.exe", arg1[] = "-nograb", arg2[] = "-noprint";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    int argc = 3;
    glutInit(&argc, argv);
    int clientWidth = kClientWidth, clientHeight = kClientHeight;
    StartSize(&clientWidth, &clientHeight);
    glutInitWindowSize(clientWidth, clientHeight + kMenuStripHeight);
    unsigned mode = GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH | GLUT_MULTISAMPLE;
    glutInitDisplayMode(mode);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) {
        mode &= ~GLUT_MULTISAMPLE;
        glutInitDisplayMode(mode);
    }
    glutCreateWindow("Vindrell Morva 3D");
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    static CMenuStrip strip(
        *MainMenu(),
        [](unsigned tag, int code, void* extra) { return MenuMgr_OnCmdMsg(tag, code, extra, nullptr); },
        [](char const* text) {
            return glutBitmapLength(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<unsigned char const*>(text));
        },
        MenusChanged);
    gpMenuStrip = &strip;
    CFramePresenter::SWindow window;
    if (CopySubBuffer const copy = FindCopySubBuffer())
        window.copy = [copy](int x, int y, int w, int h) {
            copy(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, w, h);
        };
    window.swap = [] { glutSwapBuffers(); };
    window.windowSize = [](int* width, int* height) {
        Display* const display = glXGetCurrentDisplay();
        GLXDrawable const drawable = glXGetCurrentDrawable();
        Window root;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!display || !drawable || !XGetGeometry(display, drawable, &root, &x, &y, &w, &h, &border, &depth))
            return false;
        *width = int(w);
        *height = int(h);
        return true;
    };
    window.swapWaits = SetSwapInterval();
    window.waitForRefresh = FindRefreshWait();
    window.framebuffers = OffersFramebuffers();
    window.display = glXGetCurrentDisplay();
    window.drawable = glXGetCurrentDrawable();
    WatchWindow(static_cast<Display*>(window.display), window.drawable);
    gPresenter.Start(std::move(window));
    gFrame.SetShowForBlocking(ShowBeforeBlocking);

    glutDisplayFunc(draw);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutSpecialUpFunc(specialUp);
    // A held arrow is one press and one release, not a stream of both.
    FollowTextEntry();
    glutWindowStatusFunc(WindowStatus);
    glutEntryFunc(Entry);
    glutReshapeFunc(resize);
    glutMouseFunc(MouseButtonFn);
    glutMotionFunc(MouseMotionFn);
    glutPassiveMotionFunc(MouseMotionFn);
    glutMouseWheelFunc(MouseWheelFn);

    glClearDepth(1.0);
    glClearColor(0, 0, 0, 0);
    SetFrustum();

    srandom(static_cast<unsigned>(getpid()));

    if (!app->InitInstance()) {
        CX_Trace("The application did not start");
        std::exit(1);
    }

    gStepRest.Start();
    glutIdleFunc(animate);
    glutMainLoop();
}
