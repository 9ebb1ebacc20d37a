// The Win32-shaped calls the code keeps, as they behave on this platform.
#pragma once

#include "foundation/SArray.h"
#include "foundation/SString.h"
#include "foundation/WinGeometry.h"

using HWND = void*;

// Do nothing: the rectangle keeps what the caller put in it.
void GetClientRect(HWND window, tagRECT* rect);
void GetWindowRect(HWND window, tagRECT* rect);
// Returns at once.
void Sleep(int ms);
// Deletes nothing.
void DeleteFile(char const* path);
// Reports every key as up.
short GetAsyncKeyState(int key);
HWND SGetMainWnd();

// Copies src when it fits with its NUL; otherwise traces and writes at most
// size bytes (a cut copy). Returns dst.
char* StringCbCopyA(char* dst, int size, char const* src);

int S_chdir(char const* path);
// The current folder in buffer (at most size bytes with the NUL); an empty
// string when it cannot be read. Returns buffer.
char* S_getcwd(char* buffer, int size);
