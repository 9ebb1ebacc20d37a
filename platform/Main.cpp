// Process entry. The command line is not read.
#include "platform/GLUTShell.h"
#include "platform/Services.h"

#include <clocale>
#include <cstdio>

int main()
{
    // Number text is always C-locale; traces reach a pipe line by line.
    std::setlocale(LC_ALL, "C");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ChangeToResourceFolder();
    RunGLUTShell(CreateMorvaApp());
    return 0;
}
