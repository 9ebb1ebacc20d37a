// Process entry. The first argument names a document or script to open.
#include "foundation/FilePaths.h"
#include "platform/GLApp.h"
#include "platform/GLUTApp.h"
#include "platform/GLUTShell.h"
#include "platform/HeapPolicy.h"
#include "platform/Services.h"

#include <clocale>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The path against the folder the program was started in: the program
// changes into its resources folder before it opens anything.
std::string AbsolutePath(char const* path)
{
    if (!path || !*path || path[0] == '/')
        return path ? path : "";
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return path;
    return std::string(folder) + "/" + path;
}

} // namespace

int main(int argc, char** argv)
{
    // Number text is always C-locale; traces reach a pipe line by line.
    std::setlocale(LC_ALL, "C");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A policy for the whole process, not the GL application's own.
    UseProgramHeapPolicy();
    static std::string const document = AbsolutePath(argc > 1 ? argv[1] : nullptr);
    // The user's files are saved where the program was started, not among
    // its resources.
    RecordStartFolder();
    ChangeToResourceFolder();
    CGLUTApp* app = CreateMorvaApp();
    if (auto* glApp = dynamic_cast<CGLApp*>(app))
        glApp->m_startupDocument = document.c_str();
    RunGLUTShell(app);
    return 0;
}
