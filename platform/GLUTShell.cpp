#include "platform/GLUTShell.h"

#include "foundation/SString.h"
#include "foundation/Trace.h"
#include "foundation/XCompat.h"
#include "platform/ChildView.h"
#include "platform/GLApp.h"
#include "platform/GLUTApp.h"
#include "platform/GLUTInput.h"
#include "platform/MenuStrip.h"
#include "platform/Services.h"
#include "platform/SyncRequest.h"
#include "platform/ToolTip.h"
#include "render/FramePasses.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

CGLApp* gShellGLApp = nullptr;
SGLUTMouse gMouse;
bool gFirstFrame = true;
int gPreviousMs = 0;

using Clock = std::chrono::steady_clock;
Clock::time_point gFrameStart;

// The client area at start.
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;

// About 60 frames a second when the program has nothing to do.
constexpr std::chrono::microseconds kIdleFramePeriod(16667);

void animate()
{
    glutPostRedisplay();
}

// Frames stop while the window cannot be seen. Coming back into sight, it is
// drawn whole: idle frames do not swap, so the front buffer is not refreshed.
void WindowStatus(int state)
{
    bool visible = state != GLUT_HIDDEN && state != GLUT_FULLY_COVERED;
    glutIdleFunc(visible ? animate : nullptr);
    if (!visible)
        WindowsGUI_OnFocusLost();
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

// GLUT reports no keyboard focus; the pointer leaving the window stands for
// it, so no arrow stays held after a release the window never saw.
void Entry(int state)
{
    if (state == GLUT_LEFT) {
        if (gpMenuStrip)
            gpMenuStrip->Close();
        WindowsGUI_OnFocusLost();
    }
}

void resize(int, int height)
{
    g_WindowHeight = std::max(height - kMenuStripHeight, 1);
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

void keyboard(unsigned char key, int, int)
{
    CacheModifiers(glutGetModifiers());
    if (!(gpMenuStrip && gpMenuStrip->OnKeyboard(key, glutGetModifiers())) && gpChildView)
        KeyEvent(*gpChildView, MapGLUTKey(key), key);
    FollowTextEntry();
}

// Arrows are held keys: down on press, up on release, so a view keeps
// turning while one is held.
void special(int key, int, int)
{
    CacheModifiers(glutGetModifiers());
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

// Shows the back buffer by copying it to the window where the driver offers
// that: the back buffer then still holds the frame afterwards, as views
// that did not change are not drawn again. Null where it is not offered.
using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
CopySubBuffer gCopySubBuffer = nullptr;

void FindCopySubBuffer()
{
    Display* display = glXGetCurrentDisplay();
    char const* ext = display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    if (ext && std::strstr(ext, "GLX_MESA_copy_sub_buffer"))
        gCopySubBuffer = reinterpret_cast<CopySubBuffer>(
            glXGetProcAddress(reinterpret_cast<GLubyte const*>("glXCopySubBufferMESA")));
}

// Ties buffer swaps to the display refresh where the driver offers it.
bool SetSwapInterval()
{
    using SwapEXT = void (*)(Display*, GLXDrawable, int);
    using SwapInt = int (*)(int);
    auto name = [](char const* s) { return reinterpret_cast<GLubyte const*>(s); };
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    char const* ext = display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    auto has = [&](char const* e) { return ext && std::strstr(ext, e); };
    if (has("GLX_EXT_swap_control")) {
        if (auto f = reinterpret_cast<SwapEXT>(glXGetProcAddress(name("glXSwapIntervalEXT")))) {
            f(display, drawable, 1);
            return true;
        }
    }
    if (has("GLX_MESA_swap_control")) {
        if (auto f = reinterpret_cast<SwapInt>(glXGetProcAddress(name("glXSwapIntervalMESA"))))
            return f(1) == 0;
    }
    if (has("GLX_SGI_swap_control")) {
        if (auto f = reinterpret_cast<SwapInt>(glXGetProcAddress(name("glXSwapIntervalSGI"))))
            return f(1) == 0;
    }
    return false;
}

// The strip, its open menus and the tooltip, over whatever the frame drew.
void DrawOverlays()
{
    int const w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
    }
    for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST, GL_BLEND, GL_SCISSOR_TEST,
                       GL_STENCIL_TEST, GL_COLOR_MATERIAL})
        glDisable(cap);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (gpMenuStrip)
        gpMenuStrip->Draw(w);
    // The tip is placed in the client area, below the strip.
    glTranslatef(0.0f, static_cast<float>(kMenuStripHeight), 0.0f);
    DrawToolTip();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// The pixels under the tooltip, in the window's GL rows, kept while the
// frame is shown: the tip is blended, and the next frame must find the
// picture without it, not lay it over itself again.
class PixelsUnderTip {
public:
    void Save()
    {
        m_pixels.clear();
        if (TipText().IsEmpty())
            return;
        CRect const r = TipShownRect();
        int const windowHeight = glutGet(GLUT_WINDOW_HEIGHT);
        m_x = int(r.left);
        m_y = windowHeight - kMenuStripHeight - int(r.bottom);
        m_w = int(r.Width());
        m_h = int(r.Height());
        if (m_w <= 0 || m_h <= 0)
            return;
        m_pixels.resize(size_t(m_w) * size_t(m_h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(m_x, m_y, m_w, m_h, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    }
    void Restore()
    {
        if (m_pixels.empty())
            return;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            glActiveTexture(unit);
            glDisable(GL_TEXTURE_2D);
        }
        for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_FOG, GL_ALPHA_TEST, GL_BLEND, GL_SCISSOR_TEST,
                           GL_STENCIL_TEST})
            glDisable(cap);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glWindowPos2i(m_x, m_y);
        glDrawPixels(m_w, m_h, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        glPopAttrib();
        m_pixels.clear();
    }

private:
    std::vector<unsigned char> m_pixels;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
};

// Shows what was rendered: the overlays over it, then the window gets the
// back buffer. Copied where the driver can, the back buffer keeps the frame
// for the next render to build on; the tip's pixels are put back under it.
void ShowFrame()
{
    static PixelsUnderTip underTip;
    underTip.Save();
    DrawOverlays();
    if (gCopySubBuffer) {
        int const w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
        gCopySubBuffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 0, 0, w, h);
    } else {
        // What a swap leaves in the back buffer is the driver's affair.
        glutSwapBuffers();
    }
    underTip.Restore();
    gShellGLApp->MarkShown();
    if (gShellGLApp->TakeWholeUnshown() && CGLApp::TraceFrames())
        CX_Trace("Window: drawn whole");
}

void draw()
{
    glClearColor(0.5f, 0.5f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetFrustum();
    glLoadIdentity();
    bool moreWork = DrawMorva();
    // A frame with nothing new rendered leaves the shown image as it is:
    // with multisampling a swap costs a resolve of the whole window. Renders
    // made between frames (a key's or a click's) are shown now.
    if (gShellGLApp->HasUnshownRender())
        ShowFrame();
    gShellGLApp->NoteRest(moreWork);
    AnswerSyncRequest(gShellGLApp->Resting());

    int now = glutGet(GLUT_ELAPSED_TIME);
    if (gFirstFrame)
        gPreviousMs = now;
    gFirstFrame = false;
    TimerUpdate(static_cast<float>(now - gPreviousMs) / 1000.0f);
    gPreviousMs = now;

    // Without a refresh-tied swap an idle program would spin: pace it.
    Clock::time_point end = Clock::now();
    if (!moreWork && end - gFrameStart < kIdleFramePeriod)
        std::this_thread::sleep_for(kIdleFramePeriod - (end - gFrameStart));
    gFrameStart = Clock::now();
}

} // namespace

bool DrawMorva()
{
    static bool first = true;
    if (first) {
        first = false;
        gShellGLApp->InitDeviceObjects();
        gShellGLApp->OnInitialUpdate(nullptr);
        DirtyGui(kPassAll);
        gShellGLApp->RenderAuto("");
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

void RedrawShell()
{
    if (gShellGLApp)
        gShellGLApp->RedrawAll();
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
    glutInitWindowSize(kClientWidth, kClientHeight + kMenuStripHeight);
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
        RedrawShell);
    gpMenuStrip = &strip;
    SetSwapInterval();
    FindCopySubBuffer();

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

    gFrameStart = Clock::now();
    glutIdleFunc(animate);
    glutMainLoop();
}
