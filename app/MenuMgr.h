// The menu manager: the application's menu commands, their ids and their
// shortcut keys, and the tree the menu bar is shown from.
#pragma once

#include "foundation/SString.h"

#include <vector>

class CCmdUI;

// Runs one menu command and reports its item's state.
class CMenuHandler {
public:
    virtual ~CMenuHandler() = default;
    virtual void DoCommand() = 0;
    virtual void UpdateUI(CCmdUI*) {}
};

class CMenuMgr {
public:
    // One command: its label path ("&File|&Save...\tCtrl+S"), its id once
    // the menu is built, its key, and what runs it (null for a separator).
    class CCommand {
    public:
        CCommand(char const* label, CMenuHandler* handler);
        ~CCommand();
        CCommand(CCommand const&) = delete;
        CCommand& operator=(CCommand const&) = delete;

        unsigned id = 0;
        SString label;
        bool Ctrl = false;
        bool Shift = false;
        unsigned keyCode = 0;
        CMenuHandler* handler = nullptr;  // owned
    };

    static CMenuMgr* Get();
    ~CMenuMgr();

    // Appends a command; it owns the handler.
    void Push(char const* label, CMenuHandler* handler);

    // Runs (code 1) or updates (code 2) the command whose id is id; false
    // when there is none.
    bool OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo);
    // True when key is a command's shortcut: the key-down is then taken, and
    // the key-up runs the command.
    bool OnKeyDown(unsigned key);
    bool OnKeyUp(unsigned key);
    // Numbers the commands, builds their tree and shows it as the menu bar.
    void Rebuild();

    // The first command's id.
    static constexpr unsigned kFirstID = 64000;

private:
    CMenuMgr() = default;
    std::vector<CCommand*> m_commands;
};

// A node of the menu tree: a menu (children, no command) or an item (a
// command; an empty name is a separator).
class CMenuNode {
public:
    CMenuNode() = default;
    CMenuNode(CMenuMgr::CCommand* command_, SString const& name_) : command(command_), name(name_) {}
    ~CMenuNode();
    CMenuNode(CMenuNode const&) = delete;
    CMenuNode& operator=(CMenuNode const&) = delete;

    bool IsLeaf() const { return command != nullptr; }
    // Inserts the command under the "|"-separated path: the last part is the
    // item, the ones before it the menus (found by exact name or made).
    void Push(SString const& path, CMenuMgr::CCommand* command);

    CMenuMgr::CCommand* command = nullptr;  // not owned
    SString name;
    std::vector<CMenuNode*> children;       // owned
};
