#include "platform/WebLink.h"

#include "foundation/Trace.h"
#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// The freedesktop opener, found on PATH.
char const kOpener[] = "xdg-open";
// Windows' convention: results above 32 mean success.
constexpr long kStarted = 42;

// How each opener ended, as its waiter tells it, until the shell takes it.
struct SEnded {
    std::string address;
    bool opened;
};

struct SEndedLinks {
    std::mutex lock;
    std::vector<SEnded> ended;
};

// Never destroyed: a waiter may still tell of its opener while the program
// ends.
SEndedLinks& Ended()
{
    static SEndedLinks* const ended = new SEndedLinks;
    return *ended;
}

void NoteEnded(std::string const& address, bool opened)
{
    SEndedLinks& links = Ended();
    std::lock_guard<std::mutex> const hold(links.lock);
    links.ended.push_back({address, opened});
}

} // namespace

long ShellExecuteA(HWND, char const*, char const* file, char const*, char const*, int)
{
    if (!file || !*file)
        return 0;
    // The opener would take a leading '-' for one of its options.
    if (file[0] == '-') {
        CX_Trace("ShellExecuteA: not an address: \"%s\"", file);
        return 0;
    }
    CX_Trace("Web link: %s", file);
    std::string const address = file;
    // The address is one argument, never read by a shell. The opener says
    // by its exit status whether it found a handler.
    if (StartChildProcess({kOpener, address}, "", [address](int status) { NoteEnded(address, status == 0); }))
        return kStarted;
    NoteEnded(address, false);
    return 0;
}

int TellEndedWebLinks()
{
    std::vector<SEnded> ended;
    {
        SEndedLinks& links = Ended();
        std::lock_guard<std::mutex> const hold(links.lock);
        ended.swap(links.ended);
    }
    for (SEnded const& e : ended)
        if (!e.opened)
            SMessageBox(("Could not open the page in a web browser. Its address is:\n" + e.address).c_str(), MB_OK, 0);
    return int(ended.size());
}
