#include "platform/MessageBox.h"

#include "foundation/Trace.h"
#include "platform/ChildProcess.h"
#include "platform/SyncRequest.h"
#include "render/FrameDamage.h"

#include <GL/glx.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// The GTK dialog tool, found on PATH.
char const kDialogTool[] = "zenity";

// The dialog tool's exit statuses: 0 the OK (Yes) button, 1 the cancel
// button, the extra button, Escape or the window closed.
constexpr int kToolOK = 0;
constexpr int kToolCancel = 1;

char const kYes[] = "Yes";

// A scripted answer that holds the dialog open, how often the answers are
// read again meanwhile, and how long it waits at most.
char const kHold[] = "hold";
constexpr std::chrono::milliseconds kHoldPoll(20);
constexpr std::chrono::seconds kLongestHold(120);
char const kNo[] = "No";

// A scripted alert answer as a result; 0 for text that answers nothing.
int ParseAlertAnswer(std::string const& line)
{
    // "first" is whatever the first button says: Yes, or OK.
    if (line == "yes" || line == "ok" || line == "first" || line == "6")
        return IDYES;
    if (line == "no" || line == "7")
        return IDNO;
    if (line == "cancel" || line == "2")
        return IDCANCEL;
    return 0;
}

// What a closed, failed or unanswered alert of the type answers.
int SafeAnswer(unsigned type)
{
    return type == MB_YESNO ? IDNO : IDCANCEL;
}

// A result the type can give: an alert without a No button has none to
// press, and a Yes/No alert has no Cancel.
int FitAnswer(int answer, unsigned type)
{
    switch (type) {
    case MB_YESNOCANCEL:
        return answer;
    case MB_YESNO:
        return answer == IDCANCEL ? static_cast<int>(IDNO) : answer;
    default:
        return answer == IDYES ? IDYES : IDCANCEL;
    }
}

int ShowAlert(char const* text, unsigned type)
{
    bool const query = type == MB_YESNO || type == MB_YESNOCANCEL;
    std::vector<std::string> args = DialogToolArgs(query ? "Query" : "Message");
    args.push_back(query ? "--question" : "--info");
    args.push_back("--no-markup");
    args.push_back(std::string("--text=") + text);
    if (type == MB_YESNO) {
        args.push_back(std::string("--ok-label=") + kYes);
        args.push_back(std::string("--cancel-label=") + kNo);
    } else if (type == MB_YESNOCANCEL) {
        // Escape and closing give the cancel button's status, so Cancel is
        // the cancel button and No the extra one, named on standard output.
        args.push_back(std::string("--ok-label=") + kYes);
        args.push_back("--cancel-label=Cancel");
        args.push_back(std::string("--extra-button=") + kNo);
    }
    // The trace says what the user was told, as it does for scripted answers.
    CX_Trace("SMessageBox: shown \"%s\"", text);
    std::string out;
    int const status = RunChildProcess(args, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    if (status == kToolOK)
        return IDYES;
    if (status == kToolCancel && type == MB_YESNOCANCEL && out == kNo)
        return IDNO;
    if (status != kToolCancel)
        CX_Trace("SMessageBox: the dialog failed (status %d) for \"%s\"", status, text);
    return SafeAnswer(type);
}

} // namespace

bool NextScriptedAnswer(std::string& line)
{
    static std::string s_path;
    static long s_used = 0;
    line.clear();
    char const* path = std::getenv("MORVA_DIALOG_ANSWERS");
    if (!path || !*path)
        return false;
    // The file is read afresh each time, so a test may write it between
    // dialogs; a new file name starts again at its first line.
    if (s_path != path) {
        s_path = path;
        s_used = 0;
    }
    auto const lineAt = [&](long index, std::string& out) {
        std::ifstream in(path);
        for (long i = 0; i <= index; ++i)
            if (!std::getline(in, out))
                return false;
        while (!out.empty() && (out.back() == '\r' || out.back() == ' '))
            out.pop_back();
        return true;
    };
    std::string next;
    if (!lineAt(s_used, next))
        return true;
    ++s_used;
    // "hold" keeps the dialog up, as a user would, until the line after it
    // is written: the answer.
    if (next == kHold) {
        CX_Trace("Dialog: held open");
        auto const end = std::chrono::steady_clock::now() + kLongestHold;
        while (!lineAt(s_used, next)) {
            if (std::chrono::steady_clock::now() > end)
                return true;
            AnswerSyncRequestWhileHeld();
            std::this_thread::sleep_for(kHoldPoll);
        }
        ++s_used;
    }
    line = next;
    return true;
}

BlockingWait::BlockingWait()
{
    gFrame.BeforeBlocking();
}

BlockingWait::~BlockingWait()
{
    gFrame.AfterBlocking();
}

std::vector<std::string> DialogToolArgs(char const* title)
{
    std::vector<std::string> args = {kDialogTool, std::string("--title=") + (title ? title : ""), "--modal"};
    // Attached to the GL window, so it stays above it.
    if (glXGetCurrentDisplay()) {
        if (GLXDrawable const window = glXGetCurrentDrawable())
            args.push_back("--attach=" + std::to_string(static_cast<unsigned long>(window)));
    }
    return args;
}

int SMessageBox(char const* text, unsigned type, unsigned)
{
    if (!text)
        text = "";
    BlockingWait const wait;
    std::string line;
    if (NextScriptedAnswer(line)) {
        int const answer = ParseAlertAnswer(line);
        // Traced, so that whoever scripted the answer sees what was asked.
        if (answer) {
            CX_Trace("SMessageBox: \"%s\" answered \"%s\"", text, line.c_str());
            return FitAnswer(answer, type);
        }
        if (line.empty())
            CX_Trace("SMessageBox: no answer to \"%s\"", text);
        else
            CX_Trace("SMessageBox: unknown scripted answer \"%s\"", line.c_str());
        return SafeAnswer(type);
    }
    return ShowAlert(text, type);
}
