// The modal manager: the modal dialog and the text entry of an edit field.
// It sees every key first.
#pragma once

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

    SDialog* dialog = nullptr;
    void (*onDone)() = nullptr;
};
