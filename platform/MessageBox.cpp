#include "platform/MessageBox.h"

#include "foundation/Trace.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The next scripted answer, or 0 when there is none. The file is read
// afresh each time, so a test may write it between questions; a new file
// name starts again at its first line.
int NextScriptedAnswer()
{
    static std::string s_path;
    static long s_used = 0;
    char const* path = std::getenv("MORVA_DIALOG_ANSWERS");
    if (!path || !*path)
        return 0;
    if (s_path != path) {
        s_path = path;
        s_used = 0;
    }
    std::ifstream in(path);
    std::string line;
    for (long i = 0; i <= s_used; ++i)
        if (!std::getline(in, line))
            return 0;
    ++s_used;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line == "yes" || line == "ok" || line == "6")
        return IDYES;
    if (line == "no" || line == "7")
        return IDNO;
    if (line == "cancel" || line == "2")
        return IDCANCEL;
    CX_Trace("SMessageBox: unknown scripted answer \"%s\"", line.c_str());
    return 0;
}

} // namespace

int SMessageBox(char const* text, unsigned type, unsigned)
{
    int const answer = NextScriptedAnswer();
    if (answer == IDNO && type != MB_YESNO && type != MB_YESNOCANCEL)
        return IDYES; // a single-button alert only has OK
    if (answer == IDCANCEL && type != MB_YESNOCANCEL)
        return type == MB_YESNO ? IDNO : IDYES;
    if (answer)
        return answer;
    CX_Trace("SMessageBox: no answer to \"%s\"", text ? text : "");
    if (type == MB_YESNO)
        return IDNO;
    if (type == MB_YESNOCANCEL)
        return IDCANCEL;
    return IDYES;
}
