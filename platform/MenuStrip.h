// The menu bar, drawn by the program in a strip at the top of the window:
// a model filled through four operations, the pull-down menus it opens,
// their mouse and keyboard use, and the accelerators of its items.
#pragma once

#include "foundation/SString.h"
#include "foundation/WinGeometry.h"

#include <functional>
#include <memory>
#include <vector>

// The modifier mask of an item whose key needs Ctrl.
constexpr unsigned long kMenuCommandMask = 0x100000;
// The strip's height: one line of its font.
constexpr int kMenuStripHeight = 20;

struct SMenu;

struct SMenuItem {
    SString title;
    unsigned tag = 0;
    // A character (letters in lower case), "F1" to "F12", or empty.
    SString key;
    unsigned long mask = 0;
    bool separator = false;
    char mnemonic = 0;             // the '&' letter of a sub-menu's title
    std::unique_ptr<SMenu> submenu;
    bool checked = false;          // asked each time its menu opens
};

struct SMenu {
    SString title;
    std::vector<SMenuItem> items;
};

// -- the four operations the menu tree is shown through ----------------------
// The strip's own menu: its items are the titles.
SMenu* MainMenu();
// Removes every title of the strip.
void ClearMainMenu();
void addSSep(SMenu* menu);
// The sub-menu of the item with that title in menu, made when there is none.
// mnemonic is the letter that opens it with Alt (0 for none).
SMenu* addSSubMenu(char const* title, SMenu* menu, char mnemonic = 0);
void addSMenuItem(SMenu* menu, unsigned tag, char const* title, char const* key, unsigned long mask);

// The text shown right of an item for its key: "Ctrl+S", "F5", "A".
SString MenuKeyText(SMenuItem const& item);

// ----------------------------------------------------------------------------
// What the strip does with the window's events, in window coordinates (the
// strip on top). Each handler answers whether it took the event; what it
// does not take goes on to the program below.
class CMenuStrip {
public:
    // Runs (code 1) or asks the state of (code 2, with a CCmdUI) the item's
    // command. The shell gives the menu manager's.
    using CommandFn = std::function<bool(unsigned tag, int code, void* extra)>;
    // Width in pixels of a text in the strip's font.
    using MeasureFn = std::function<int(char const* text)>;
    // Something the strip showed changed: the frame must be drawn again.
    using RedrawFn = std::function<void()>;

    CMenuStrip(SMenu& menu, CommandFn command, MeasureFn measure, RedrawFn redraw);

    // GLUT's keyboard callback: a character with GLUT_ACTIVE_* modifiers.
    bool OnKeyboard(unsigned char c, int modifiers);
    // GLUT's special-key callback (GLUT_KEY_*).
    bool OnSpecial(int key, int modifiers);
    // GLUT's button callback (button 0 left; state 0 down, 1 up).
    bool OnMouseButton(int button, int state, int x, int y);
    // Motion with or without a button held.
    bool OnMouseMotion(int x, int y);
    // Anything the strip has open is closed; the window lost the keyboard.
    void Close();

    bool IsOpen() const { return !m_open.empty(); }
    // The open menus, the strip's first; empty when closed.
    std::vector<SMenu const*> OpenMenus() const;
    // The highlighted row of the deepest open menu, or -1.
    int Highlight() const { return m_open.empty() ? -1 : m_open.back().highlight; }

    // -- layout (window pixels) ----------------------------------------------
    CRect TitleRect(int index) const;
    // The pull-down of an open level and one of its rows.
    CRect MenuRect(size_t level) const;
    CRect RowRect(size_t level, int row) const;

    // Draws the strip across the window and the open menus below it, over an
    // orthographic projection of the whole window.
    void Draw(int windowWidth) const;

private:
    struct SOpen {
        SMenu* menu;
        CPoint origin;     // top-left of the pull-down
        int width;
        int highlight;     // row, or -1
    };
    enum class EHit { None, Title, Row };
    struct SHit {
        EHit what = EHit::None;
        int index = -1;    // title or row
        size_t level = 0;  // the open level of a row
    };

    SHit HitTest(int x, int y) const;
    void OpenTitle(int index);
    void OpenSubmenu(size_t level, int row);
    void CloseFrom(size_t level);
    // Runs the item and closes everything.
    void Run(SMenuItem const& item);
    // Asks the check marks of a menu that opens.
    void AskStates(SMenu& menu);
    int MenuWidth(SMenu const& menu) const;
    int MoveHighlight(SMenu const& menu, int from, int step) const;
    bool OnMenuKey(int key);
    bool RunAccelerator(SString const& key, bool ctrl);
    int TitleIndexOfMnemonic(char letter) const;

    SMenu& m_menu;
    CommandFn m_command;
    MeasureFn m_measure;
    RedrawFn m_redraw;
    std::vector<SOpen> m_open;
    bool m_tracking = false;     // a button went down on the strip or a menu
    int m_pressedTitle = -1;     // the title the press opened, if it did
    bool m_movedSincePress = false;
};

// The window's strip, made by the shell when the window opens; null before.
extern CMenuStrip* gpMenuStrip;
