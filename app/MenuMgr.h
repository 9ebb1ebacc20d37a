// The menu manager: the application's menu commands, their ids and their
// shortcut keys, and the tree the menu bar is shown from.
#pragma once

#include "foundation/SString.h"

#include <cstddef>
#include <vector>

class CCmdUI;

// Key codes of menu key texts that no key press of the window delivers: the
// window gives F1 to F12 the codes of Ctrl+A to Ctrl+L (and F8 that of
// Backspace), and Space the code of '5'. The menu strip runs the function
// keys itself; Space is told from '5' by the character the key typed.
enum : unsigned {
    MENU_KEY_FUNCTION = 0x10000,  // + n for "Fn", n from 1 to 19
    MENU_KEY_SPACE = 0x10100,
};
// The window's key codes the menu texts name.
enum : unsigned {
    MENU_KEY_WINDOW_SPACE = 53,
    MENU_KEY_TAB = 146,
    MENU_KEY_DELETE = 147,
};

// Runs one menu command and reports its item's state.
class CMenuHandler {
public:
    virtual ~CMenuHandler() = default;
    virtual void DoCommand() = 0;
    virtual void UpdateUI(CCmdUI*) {}

    // Marks a command that edits the selected item: the menu records the
    // selection for Undo, under the item's name, before it runs it.
    CMenuHandler* SavingSelection()
    {
        m_savesSelection = true;
        return this;
    }
    bool SavesSelection() const { return m_savesSelection; }
    // Whether the item shows enabled, as its UpdateUI says. The menus keep
    // every item enabled, so a command that needs a selection asks this
    // before it does anything.
    bool IsEnabled();

private:
    bool m_savesSelection = false;
};

// Calls a function with the command's label; for menus made in code.
class CMenuHandlerFn : public CMenuHandler {
public:
    using Fn = void (*)(char const*);
    CMenuHandlerFn(char const* label, Fn fn) : m_label(label), m_fn(fn) {}
    void DoCommand() override;

private:
    SString m_label;
    Fn m_fn;
};

class CMenuMgr {
public:
    // One command: its label path ("&File|&Save...\tCtrl+S"), its id once
    // the menu is built, its key, and what runs it (null for a separator).
    class CCommand {
    public:
        // Reads the key from the text after the label's last tab; a text of
        // no known form is traced and gives no key.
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
    CMenuMgr(CMenuMgr const&) = delete;
    CMenuMgr& operator=(CMenuMgr const&) = delete;

    // Appends a command; it owns the handler.
    void Push(char const* label, CMenuHandler* handler);
    void Push(char const* label, CMenuHandlerFn::Fn fn);
    void Push(char const* label);
    // A command with no handler: a separator.
    void Push(char const* label, std::nullptr_t) { Push(label, static_cast<CMenuHandler*>(nullptr)); }
    // Deletes every command.
    void Clear();

    // Runs (code 1) or updates (code 2) the command whose id is id; false
    // when there is none, or when handlerInfo is given.
    bool OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo);
    // True when key is a command's shortcut: the key-down is then taken, and
    // the key-up runs the command. typed is the character the key typed (0
    // when unknown), which tells Space from '5'.
    bool OnKeyDown(unsigned key, unsigned typed = 0);
    bool OnKeyUp(unsigned key);
    // Numbers the commands, builds their tree and shows it as the menu bar.
    void Rebuild();

    std::vector<CCommand*> const& GetCommands() const { return m_commands; }
    // The command a key runs now, the last pushed of its bindings; null
    // when none.
    CCommand* FindKey(unsigned menuKey) const;

    // The first command's id.
    static constexpr unsigned kFirstID = 64000;

private:
    CMenuMgr() = default;
    // Runs the command's handler, after the undo snapshot it asks for.
    void Run(CCommand& command);
    // The menu key code of a window key.
    unsigned MenuKey(unsigned key, unsigned typed) const;

    std::vector<CCommand*> m_commands;
    // The last key-down was the space bar: its key-up, which carries no
    // character, is Space too.
    bool m_spaceDown = false;
};

// An item's own name: the last part of its label path, without its key
// text and ampersands ("&Curve|&Smooth\tS" gives "Smooth").
SString MenuItemName(SString const& label);

// Traces "CMD: " and the label; a function for CMenuHandlerFn.
void TestCmd(char const* label);

// The menus open while the tree is built: each name followed by "|".
class CMenuPath : public SString {
public:
    void Push(char const* name);
    // Closes the last menu. True, with its name in *name, while another
    // stays open; false once the path is empty.
    bool Pop(SString* name = nullptr);
};

extern CMenuPath gMenuPath;
// Adds an item under the open menus; a null label adds a separator.
void Push(char const* label, CMenuHandler* handler);

// A node of the menu tree: a menu (children, no command) or an item (a
// command; an empty name is a separator).
struct SMenu;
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
    // Fills nothing: the menu bar is filled by SXFillMenu. Leaves are traced.
    void FillMenu(SMenu& menu);

    CMenuMgr::CCommand* command = nullptr;  // not owned
    SString name;
    std::vector<CMenuNode*> children;       // owned
};
