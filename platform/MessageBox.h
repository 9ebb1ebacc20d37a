// Alerts with Win32-shaped types and results, and what every platform dialog
// shares: the dialog tool's child process and the scripted answers of tests.
//   types:   0 OK ("Message"), 3 Yes/No/Cancel and 4 Yes/No ("Query"); any
//            other type is a single-button "Message"
//   results: 6 Yes (or OK), 7 No, 2 Cancel
#pragma once

#include <string>
#include <vector>

enum : unsigned {
    MB_OK = 0,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Shows the text and waits for an answer. Escape, closing the alert, or an
// alert that cannot be shown answers Cancel (No for Yes/No): never Yes or OK.
int SMessageBox(char const* text, unsigned type, unsigned icon);

// When the environment variable MORVA_DIALOG_ANSWERS names a file, its lines
// answer the dialogs in order and nothing is shown: "yes", "no", "cancel",
// "ok" or a result number for alerts, a path for file dialogs ("cancel"
// cancels). "hold" keeps the dialog up until a line follows it, which is
// then the answer. True while the seam is on; line is then the next answer,
// or empty past the last one (which cancels).
bool NextScriptedAnswer(std::string& line);

// While a dialog waits for its answer: before, the menu that asked is closed
// and the window shown with nothing over it; after, it is shown again.
class BlockingWait {
public:
    BlockingWait();
    ~BlockingWait();
    BlockingWait(BlockingWait const&) = delete;
    BlockingWait& operator=(BlockingWait const&) = delete;
};

// The dialog tool's common arguments: the program, the title, modal and
// attached to the program's window when there is one.
std::vector<std::string> DialogToolArgs(char const* title);
