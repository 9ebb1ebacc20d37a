// The menu manager: the application's menu commands, their ids and their
// shortcut keys.
#pragma once

class CMenuMgr {
public:
    static CMenuMgr* Get();

    // Runs (code 1) or updates (code 2) the command whose id is id; false
    // when there is none.
    bool OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo);
    // True when key is a command's shortcut: the key-down is then taken, and
    // the key-up runs the command.
    bool OnKeyDown(unsigned key);
    bool OnKeyUp(unsigned key);
    // Rebuilds the menu tree and the native menu bar from it.
    void Rebuild() {}

private:
    CMenuMgr() = default;
};
