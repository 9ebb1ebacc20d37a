// The modal manager: the modal dialog and the text entry of an edit field.
// It sees every key first.
#pragma once

#include "foundation/SString.h"

class CSEditTextControl;
class CSMessageGenerator;
class SDialog;

class CModalMgr {
public:
    // Publishes the one instance.
    CModalMgr();
    virtual ~CModalMgr();
    CModalMgr(CModalMgr const&) = delete;
    CModalMgr& operator=(CModalMgr const&) = delete;

    static CModalMgr* Get();

    // Null closes the dialog. The routine is the dialog's to call.
    void SetModalDialog(SDialog* dialog, void (*onDone)());

    // Starts typing into the control, from its current text.
    void SetModalText(CSEditTextControl* control);
    // Commits the text being typed unless next is the control typed into.
    void CheckEndText(CSMessageGenerator* next);
    // Every key passes here first; true when it was taken. typed is the
    // character the key typed (0 when unknown).
    bool OnKeyDown(unsigned key, unsigned typed = 0);
    // Key-ups are swallowed while typing.
    bool OnKeyUp(unsigned key);

    SDialog* dialog = nullptr;
    void (*onDone)() = nullptr;
    CSEditTextControl* textControl = nullptr;  // the control typed into, or null
    SString text;                               // the text being edited
};
