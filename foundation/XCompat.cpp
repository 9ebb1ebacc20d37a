/*
 * Answers the window, input and delete calls with fixed stubs, and does bounded string copies and
 * folder access through the C library and POSIX.
 */
#include "foundation/XCompat.h"

#include <cstring>
#include <unistd.h>

void GetClientRect(HWND, tagRECT*) {}
void GetWindowRect(HWND, tagRECT*) {}
void Sleep(int) {}
void DeleteFile(char const*) {}
short GetAsyncKeyState(int) { return 0; }
HWND SGetMainWnd() { return nullptr; }

char* StringCbCopyA(char* dst, int size, char const* src)
{
    size_t length = std::strlen(src);
    // Strictly less, to leave room for the NUL: with size 4, "abc" fits whole and "abcd" is cut to
    // "abc".
    if (size > 0 && length < static_cast<size_t>(size)) {
        std::memcpy(dst, src, length + 1);
        return dst;
    }
    SAssertFailedLine(__FILE__, __LINE__);
    if (size > 0) {
        std::memcpy(dst, src, static_cast<size_t>(size) - 1);
        dst[size - 1] = 0;
    }
    return dst;
}

int S_chdir(char const* path)
{
    return chdir(path);
}

char* S_getcwd(char* buffer, int size)
{
    if (size <= 0)
        return buffer;
    if (!getcwd(buffer, static_cast<size_t>(size)))
        buffer[0] = 0;
    return buffer;
}
