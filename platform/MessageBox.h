// Alerts with Win32-shaped types and results.
//   types:   0 OK ("Message"), 3 Yes/No/Cancel and 4 Yes/No ("Query")
//   results: 6 Yes (or OK), 7 No, 2 Cancel
#pragma once

enum : unsigned {
    MB_OK = 0,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Shows the text and waits for an answer. When the environment variable
// MORVA_DIALOG_ANSWERS names a file, its lines are the answers, one per
// call in order ("yes", "no", "cancel", "ok" or the result number), and
// nothing is shown. Without an answer the call traces the question and
// takes the safe way out: No for Yes/No, Cancel for Yes/No/Cancel.
int SMessageBox(char const* text, unsigned type, unsigned icon);
