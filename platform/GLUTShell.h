// The GLUT window and its callbacks: one frame per display callback.
#pragma once

class CGLUTApp;

// Opens the window, installs the callbacks and runs the GLUT main loop,
// which never returns. The application is created before, by the caller.
void RunGLUTShell(CGLUTApp* app);

// The display step after the matrix set-up: the first-frame set-up, the
// window size and the application's idle step, whose answer it returns
// (true: more work is pending at once).
bool DrawMorva();

// The pointer left the window, which stands for the keyboard focus lost:
// open menus close, the tooltip goes and its timer with it (a tip tells of
// the point the pointer rests on), and no key stays held.
void PointerLeftWindow();

// The client area's size: the window below the menu strip (0 before the
// window exists).
int ShellClientWidth();
int ShellClientHeight();

// Changes into the resources folder beside the executable, where the program
// finds its skin, font and cursors by bare name. False, with a trace, when
// there is none.
bool ChangeToResourceFolder();
