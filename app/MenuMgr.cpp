/*
 * Holds the menu's commands and runs them from a menu message or a key. Push stores a label with
 * its handler and reads the shortcut from the label; Rebuild then numbers the commands and sorts
 * them into a tree by the "|" parts of their labels. A menu message finds its command by that
 * number and a key by its code, both searching from the newest command back, and both go through
 * Run, which wraps the handler in the undo bookkeeping. The manager owns the commands and they own
 * their handlers, while tree nodes own only their child nodes.
 */
#include "app/MenuMgr.h"

#include "app/MorvaApp.h"
#include "app/NativeMenu.h"
#include "foundation/Trace.h"
#include "foundation/XCompat.h"
#include "platform/CmdUI.h"
#include "platform/Services.h"
#include "scene/MessageRouter.h"
#include "scene/UndoManager.h"

#include <cstring>

// The submenu that the free Push adds to. It is either empty or ends with "|", so a label can be
// appended directly.
CMenuPath gMenuPath;

namespace {

// The window's codes for the modifier keys, as GetAsyncKeyState takes them.
constexpr int kHeldCtrl = 52, kHeldShift = 160;
// The command codes of a menu message: run, and report the item's state.
constexpr int kRunCommand = 1, kUpdateCommand = 2;
// "Ctrl+c" and "Shift+c": the prefix, then one character.
constexpr char kCtrlPrefix[] = "Ctrl+";
constexpr char kShiftPrefix[] = "Shift+";
// sizeof counts the terminator, hence the -1; the +1 is the key's character. "Ctrl+c" is 6 long
// and "Shift+c" is 7.
constexpr int kCtrlText = static_cast<int>(sizeof kCtrlPrefix - 1) + 1;
constexpr int kShiftText = static_cast<int>(sizeof kShiftPrefix - 1) + 1;

bool Held(int key)
{
    // The high bit of the result means the key is down, which makes the short negative.
    return GetAsyncKeyState(key) < 0;
}

bool IsDigit(char c, char first)
{
    return c >= first && c <= '9';
}

bool StartsWith(SString const& text, char const* prefix)
{
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Records only whether the item it is handed to would be enabled.
class CEnabledProbe : public CCmdUI {
public:
    void Enable(bool on) override { enabled = on; }
    // Starts true, so a handler whose UpdateUI never calls Enable counts as enabled.
    bool enabled = true;
};

void RenderAuto(char const* reason)
{
    if (pTheApp)
        pTheApp->RenderAuto(reason);
}

} // namespace

// ----------------------------------------------------------------------------
// CMenuHandler

bool CMenuHandler::IsEnabled()
{
    CEnabledProbe probe;
    UpdateUI(&probe);
    return probe.enabled;
}

// ----------------------------------------------------------------------------
// CMenuHandlerFn

void CMenuHandlerFn::DoCommand()
{
    if (m_fn)
        m_fn(m_label.c_str());
}

SString MenuItemName(SString const& label)
{
    // "Edit|&Copy\tCtrl+c" becomes "&Copy\tCtrl+c", then "&Copy", then "Copy". Without a "|",
    // ReverseFind gives -1 and the whole label is taken.
    SString name = label.Mid(label.ReverseFind('|') + 1);
    int const tab = name.Find('\t');
    if (tab >= 0)
        name = name.Left(tab);
    name.Remove('&');
    return name;
}

void TestCmd(char const* label)
{
    CX_Trace("CMD: %s", label ? label : "");
}

// ----------------------------------------------------------------------------
// CMenuMgr::CCommand

CMenuMgr::CCommand::CCommand(char const* label_, CMenuHandler* handler_) : label(label_), handler(handler_)
{
    int const tab = label.ReverseFind('\t');
    if (tab < 0)
        return;
    SString const t = label.Mid(tab + 1);
    int const n = t.GetLength();
    if (n == 1) {
        // The character is taken as written, so "a" and "A" are different keys. The cast keeps
        // characters above 127 from turning into negative codes.
        keyCode = static_cast<unsigned char>(t[0]);
    } else if (n == 2 && t[0] == 'F' && IsDigit(t[1], '1')) {
        keyCode = MENU_KEY_FUNCTION + static_cast<unsigned>(t[1] - '0');
    } else if (n == 3 && StartsWith(t, "F1") && IsDigit(t[2], '0')) {
        // "F12" gives MENU_KEY_FUNCTION + 10 + 2. F1 to F9 were handled above, and here the last
        // digit may be 0, for F10.
        keyCode = MENU_KEY_FUNCTION + 10 + static_cast<unsigned>(t[2] - '0');
    } else if (t == "TAB") {
        keyCode = MENU_KEY_TAB;
    } else if (t == "SPACE") {
        keyCode = MENU_KEY_SPACE;
    } else if (t == "Delete") {
        keyCode = MENU_KEY_DELETE;
    } else if (n == kCtrlText && StartsWith(t, kCtrlPrefix)) {
        keyCode = static_cast<unsigned char>(t[n - 1]);
        Ctrl = true;
    } else if (n == kShiftText && StartsWith(t, kShiftPrefix)) {
        keyCode = static_cast<unsigned char>(t[n - 1]);
        Shift = true;
    } else {
        CX_Trace("Menu key \"%s\" of \"%s\" is not a key: the item gets none", t.c_str(), label.c_str());
    }
}

CMenuMgr::CCommand::~CCommand()
{
    delete handler;
}

// ----------------------------------------------------------------------------
// CMenuMgr

CMenuMgr* CMenuMgr::Get()
{
    // Built on first use and destroyed at program exit, when the destructor frees the commands.
    static CMenuMgr manager;
    return &manager;
}

CMenuMgr::~CMenuMgr()
{
    Clear();
}

void CMenuMgr::Push(char const* label, CMenuHandler* handler)
{
    // Takes ownership of the handler. The command gets its menu number only at the next Rebuild,
    // though its key works at once.
    m_commands.push_back(new CCommand(label, handler));
}

void CMenuMgr::Push(char const* label, CMenuHandlerFn::Fn fn)
{
    Push(label, new CMenuHandlerFn(label, fn));
}

void CMenuMgr::Push(char const* label)
{
    // The cast selects the function overload, as a bare nullptr would fit both. The item still
    // gets a handler, one that does nothing, which sets it apart from a separator.
    Push(label, static_cast<CMenuHandlerFn::Fn>(nullptr));
}

void CMenuMgr::Clear()
{
    for (CCommand* command : m_commands)
        delete command;
    m_commands.clear();
}

bool CMenuMgr::OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo)
{
    // A caller that passes handlerInfo is not asking for the command to be run, so nothing is.
    if (handlerInfo)
        return false;
    // The test happens before the decrement, so the unsigned index stops after 0 without wrapping,
    // and an empty list is skipped.
    for (size_t i = m_commands.size(); i-- > 0;) {
        CCommand* command = m_commands[i];
        if (command->id != id)
            continue;
        // A separator has no handler; no item shows its id.
        if (!SCHECK(command->handler))
            return true;
        if (code == kRunCommand) {
            Run(*command);
            RenderAuto("OnCmdMsg");
        } else if (code == kUpdateCommand) {
            command->handler->UpdateUI(static_cast<CCmdUI*>(extra));
        }
        // A known number is taken even when the code is neither of the two.
        return true;
    }
    return false;
}

void CMenuMgr::Run(CCommand& command)
{
    // The views' corner menus record the selection before their edits; the
    // same edits run from here must too, or Undo would pop an older state
    // (a creation, which deletes the item). An item that shows disabled
    // does nothing, so it records nothing either.
    bool const saves = command.handler->SavesSelection() && gpMessageRouter;
    // Commands that do not save the selection pass this point whatever their state and must check
    // it themselves.
    if (saves && !command.handler->IsEnabled())
        return;
    // A command that changed nothing leaves no step, this one's or its own.
    long const undoStart = UndoGestureStart();
    // For "Edit|&Delete\tDelete" the step is named "Delete". It has to be saved before DoCommand,
    // while the old selection still stands.
    if (saves)
        gpMessageRouter->EmitInstantMessage("!UndoManager:SaveSelection:" + MenuItemName(command.label));
    command.handler->DoCommand();
    UndoGestureEnd(undoStart);
}

unsigned CMenuMgr::MenuKey(unsigned key, unsigned typed) const
{
    // The window's code alone does not settle that space was meant; the typed character must be a
    // space too. Other keys pass through unchanged.
    return key == MENU_KEY_WINDOW_SPACE && typed == ' ' ? MENU_KEY_SPACE : key;
}

CMenuMgr::CCommand* CMenuMgr::FindKey(unsigned menuKey) const
{
    // 0 stands for no key; without this test it would match items that have none.
    if (menuKey == 0)
        return nullptr;
    for (size_t i = m_commands.size(); i-- > 0;) {
        CCommand* command = m_commands[i];
        // Modifiers are required only where the item names them, so a plain "c" also matches while
        // Ctrl is held. For the same code the later command wins, so "Ctrl+c" must be pushed after
        // "c" to be reached.
        if (command->keyCode == menuKey && (!command->Ctrl || Held(kHeldCtrl)) &&
            (!command->Shift || Held(kHeldShift)))
            return command;
    }
    return nullptr;
}

bool CMenuMgr::OnKeyDown(unsigned key, unsigned typed)
{
    unsigned const menuKey = MenuKey(key, typed);
    // The release brings no typed character, so the decision made here is remembered for OnKeyUp.
    // A press only reports whether a command exists; the command runs on release.
    if (key == MENU_KEY_WINDOW_SPACE)
        m_spaceDown = menuKey == MENU_KEY_SPACE;
    return FindKey(menuKey) != nullptr;
}

bool CMenuMgr::OnKeyUp(unsigned key)
{
    unsigned menuKey = key;
    if (key == MENU_KEY_WINDOW_SPACE) {
        menuKey = m_spaceDown ? MENU_KEY_SPACE : key;
        m_spaceDown = false;
    }
    // Modifiers are read again at this moment, so Ctrl or Shift must still be held when the key is
    // let go.
    CCommand* command = FindKey(menuKey);
    if (!command)
        return false;
    // Only separators lack a handler, and they have no key.
    if (SCHECK(command->handler)) {
        Run(*command);
        RenderAuto("OnKeyUp");
    }
    return true;
}

void CMenuMgr::Rebuild()
{
    CMenuNode root;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        // Numbers follow the push order: the third command gets kFirstID + 2. They are given anew
        // each time, so a menu built earlier must be replaced along with them.
        m_commands[i]->id = kFirstID + static_cast<unsigned>(i);
        root.Push(m_commands[i]->label, m_commands[i]);
    }
    // The tree is local and its nodes die on return, but the commands they point to stay with the
    // manager.
    SXInitMenu(root);
}

// ----------------------------------------------------------------------------
// CMenuPath

void CMenuPath::Push(char const* name)
{
    *this += SString(name) + "|";
}

bool CMenuPath::Pop(SString* name)
{
    // The path ends with "|"; the name before it starts after the one before.
    int const end = GetLength() - 1;
    if (end < 0)
        return false;
    int start = end;
    while (start > 0 && (*this)[start - 1] != '|')
        --start;
    // "Edit|Align|" has its last name at 5, so name becomes "Align" and the path "Edit|". For
    // "Edit|" the start is 0: the path is emptied, name is left unset and the result is false.
    if (start == 0) {
        Empty();
        return false;
    }
    if (name)
        *name = Mid(start, end - start);
    *static_cast<SString*>(this) = Left(start);
    return true;
}

void Push(char const* label, CMenuHandler* handler)
{
    // A null label gives the path alone: "Edit|" ends as a leaf with an empty name inside Edit.
    SString const path = label ? gMenuPath + label : SString(gMenuPath);
    CMenuMgr::Get()->Push(path.c_str(), handler);
}

// ----------------------------------------------------------------------------
// CMenuNode

CMenuNode::~CMenuNode()
{
    for (CMenuNode* child : children)
        delete child;
}

void CMenuNode::Push(SString const& path, CMenuMgr::CCommand* command_)
{
    int const bar = path.Find('|');
    // "Edit|Align|Left" goes down through Edit and Align, one part per call, until "Left" has no
    // bar and becomes a leaf. The leaf's name keeps its key text.
    if (bar < 0) {
        children.push_back(new CMenuNode(command_, path));
        return;
    }
    SString const head = path.Left(bar);
    SString const rest = path.Mid(bar + 1);
    for (CMenuNode* child : children) {
        // Only submenus are shared by name. Leaves with equal names stay separate items, and a
        // leaf named like a submenu is passed over.
        if (!child->IsLeaf() && child->name == head) {
            child->Push(rest, command_);
            return;
        }
    }
    // A new submenu goes to the end, so menus appear in the order in which they are first
    // mentioned.
    children.push_back(new CMenuNode(nullptr, head));
    children.back()->Push(rest, command_);
}

void CMenuNode::FillMenu(SMenu& menu)
{
    for (CMenuNode* child : children) {
        if (child->IsLeaf())
            SASSERT(!"a menu item is filled by the menu bar");
        else
            child->FillMenu(menu);
    }
}

bool MenuMgr_OnCmdMsg(unsigned id, int code, void* extra, void* handlerInfo)
{
    return CMenuMgr::Get()->OnCmdMsg(id, code, extra, handlerInfo);
}
