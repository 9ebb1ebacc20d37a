/*
 * Builds, lays out, operates and draws a menu bar held as a tree of items. The strip keeps a stack
 * of open levels, m_open, whose entries point into that tree and form one path from a title down
 * to the deepest sub-menu. Rectangles are computed afresh on each call, and hit tests and drawing
 * share them, so the two agree. Mouse and key handlers change the stack and ask for a redraw. A
 * level asks its commands for check marks before it opens, and a chosen item closes the stack
 * before its command runs.
 */
#include "platform/MenuStrip.h"

#include "platform/CmdUI.h"
#include "platform/GLHelpers.h"
#include "platform/Services.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cctype>
#include <cstring>

CMenuStrip* gpMenuStrip = nullptr;

namespace {

// Layout, in pixels.
constexpr int kTitleLeft = 6;      // first title's distance from the edge
constexpr int kTitlePad = 8;       // each side of a title's text
constexpr int kRowHeight = 20;     // one item, like the strip
constexpr int kSeparatorHeight = 7;
constexpr int kMenuPad = 3;        // above the first and below the last row
constexpr int kCheckColumn = 18;   // left of an item's title, for its mark
constexpr int kKeyGap = 24;        // between a title and its key text
constexpr int kRightPad = 16;      // room for a sub-menu's arrow
constexpr int kMinMenuWidth = 100;
constexpr int kTextBaseline = 14;  // from a row's top, for the 12-pixel font
// A sub-menu starts this far inside its parent's right edge, so the pointer crosses over without a
// gap.
constexpr int kSubmenuOverlap = 2;
// Enter in an open menu, beside GLUT's special keys.
constexpr int kMenuEnterKey = 0x10000;

// A neutral palette of the strip's own, apart from the GUI's skin.
struct SColour {
    float r, g, b;
};
constexpr SColour kStripColour{0.91f, 0.91f, 0.90f};
constexpr SColour kMenuColour{0.97f, 0.97f, 0.96f};
constexpr SColour kLineColour{0.62f, 0.62f, 0.60f};
constexpr SColour kTextColour{0.08f, 0.08f, 0.08f};
constexpr SColour kKeyColour{0.38f, 0.38f, 0.38f};
constexpr SColour kHighlightColour{0.24f, 0.43f, 0.72f};
constexpr SColour kHighlightText{1.0f, 1.0f, 1.0f};

void Colour(SColour const& c) { glColor3f(c.r, c.g, c.b); }

void FillRect(CRect const& r, SColour const& c)
{
    Colour(c);
    glRecti(r.left, r.top, r.right, r.bottom);
}

void FrameRect(CRect const& r, SColour const& c)
{
    Colour(c);
    DrawRectOutline(r);
}

void Text(int x, int baseline, char const* text, SColour const& c)
{
    // glRasterPos latches the current colour for the bitmaps that follow, so the colour must be
    // set before it.
    Colour(c);
    glRasterPos2i(x, baseline);
    glutBitmapString(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<unsigned char const*>(text));
}

int RowHeight(SMenuItem const& item)
{
    return item.separator ? kSeparatorHeight : kRowHeight;
}

bool Selectable(SMenuItem const& item)
{
    return !item.separator;
}

bool IsFunctionKey(SString const& key)
{
    // The length test keeps out a plain "F"; "F5" and "F12" both pass on their first digit.
    return key.GetLength() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]));
}

// Calls fn on every item of the tree, in order.
template <class Fn>
void ForEachItem(SMenu& menu, Fn const& fn)
{
    // An item with a sub-menu is replaced by its contents: fn sees the leaves, separators among
    // them.
    for (SMenuItem& item : menu.items) {
        if (item.submenu)
            ForEachItem(*item.submenu, fn);
        else
            fn(item);
    }
}

} // namespace

// ----------------------------------------------------------------------------
// The model and its operations

SMenu* MainMenu()
{
    static SMenu s_main;
    return &s_main;
}

void ClearMainMenu()
{
    // Open levels point into the items about to be destroyed, so the strip must let go of them
    // first.
    if (gpMenuStrip)
        gpMenuStrip->Close();
    MainMenu()->items.clear();
}

void addSSep(SMenu* menu)
{
    if (!menu)
        return;
    SMenuItem item;
    item.separator = true;
    menu->items.push_back(std::move(item));
}

SMenu* addSSubMenu(char const* title, SMenu* menu, char mnemonic)
{
    // The null returned here is ignored by the other builders in turn.
    if (!menu)
        return nullptr;
    SString const name(title);
    // The title is the identity: a second call with "File" returns the first sub-menu and drops
    // the new mnemonic.
    for (SMenuItem& item : menu->items)
        if (item.submenu && item.title == name)
            return item.submenu.get();
    SMenuItem item;
    item.title = name;
    item.mnemonic = mnemonic;
    item.submenu = std::make_unique<SMenu>();
    item.submenu->title = name;
    menu->items.push_back(std::move(item));
    // The sub-menu has its own allocation, so this pointer survives later growth of items, which
    // moves the items themselves.
    return menu->items.back().submenu.get();
}

void addSMenuItem(SMenu* menu, unsigned tag, char const* title, char const* key, unsigned long mask)
{
    if (!menu)
        return;
    SMenuItem item;
    item.title = title;
    item.tag = tag;
    item.key = key;
    item.mask = mask;
    menu->items.push_back(std::move(item));
}

SString MenuKeyText(SMenuItem const& item)
{
    SString const& key = item.key;
    // Without a key the text stays empty even when the mask is set, so no lone "Ctrl+" appears.
    if (key.IsEmpty())
        return SString();
    SString text;
    if (key == " ")
        text = "Space";
    else if (key == "\t")
        text = "Tab";
    else if (key == "\x7f")
        text = "Delete";
    else if (IsFunctionKey(key))
        text = key;
    else
        text = SString(static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return item.mask & kMenuCommandMask ? SString("Ctrl+") + text : text;
}

// ----------------------------------------------------------------------------
// CMenuStrip

CMenuStrip::CMenuStrip(SMenu& menu, CommandFn command, MeasureFn measure, RedrawFn redraw)
    : m_menu(menu), m_command(std::move(command)), m_measure(std::move(measure)), m_redraw(std::move(redraw))
{
}

std::vector<SMenu const*> CMenuStrip::OpenMenus() const
{
    std::vector<SMenu const*> menus;
    for (SOpen const& open : m_open)
        menus.push_back(open.menu);
    return menus;
}

// Each title's place depends on the measured widths before it. Texts 30 and 40 pixels wide give 6
// to 52 and 52 to 108. An unknown index gives an empty rectangle, which no point hits.
CRect CMenuStrip::TitleRect(int index) const
{
    int x = kTitleLeft;
    for (int i = 0; i < static_cast<int>(m_menu.items.size()); ++i) {
        int const w = m_measure(m_menu.items[i].title) + 2 * kTitlePad;
        if (i == index)
            return CRect(x, 0, x + w, kMenuStripHeight);
        x += w;
    }
    return CRect(0, 0, 0, 0);
}

// The widest title and widest key may be in different rows, so each column has its own maximum.
// Titles up to 80 and keys up to 40 pixels give 18 + 80 + 24 + 40 + 16 = 178; without keys the gap
// goes too, leaving 114.
int CMenuStrip::MenuWidth(SMenu const& menu) const
{
    int titles = 0, keys = 0;
    for (SMenuItem const& item : menu.items) {
        titles = std::max(titles, m_measure(item.title));
        keys = std::max(keys, m_measure(MenuKeyText(item)));
    }
    int const w = kCheckColumn + titles + (keys ? kKeyGap + keys : 0) + kRightPad;
    return std::max(w, kMinMenuWidth);
}

CRect CMenuStrip::MenuRect(size_t level) const
{
    if (level >= m_open.size())
        return CRect(0, 0, 0, 0);
    SOpen const& open = m_open[level];
    // Two items and a separator come to 3 + 20 + 20 + 7 + 3 = 53 pixels. RowRect must stack its
    // rows by the same sums.
    int h = 2 * kMenuPad;
    for (SMenuItem const& item : open.menu->items)
        h += RowHeight(item);
    return CRect(open.origin.x, open.origin.y, open.origin.x + open.width, open.origin.y + h);
}

CRect CMenuStrip::RowRect(size_t level, int row) const
{
    if (level >= m_open.size())
        return CRect(0, 0, 0, 0);
    SOpen const& open = m_open[level];
    int y = open.origin.y + kMenuPad;
    for (int i = 0; i < static_cast<int>(open.menu->items.size()); ++i) {
        int const h = RowHeight(open.menu->items[i]);
        if (i == row)
            return CRect(open.origin.x, y, open.origin.x + open.width, y + h);
        y += h;
    }
    return CRect(0, 0, 0, 0);
}

CMenuStrip::SHit CMenuStrip::HitTest(int x, int y) const
{
    CPoint const pt(x, y);
    // Right and bottom edges are left out, so an edge shared by two rows or titles belongs to just
    // one.
    auto inside = [&](CRect const& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    // The deepest menu lies on top.
    for (size_t level = m_open.size(); level-- > 0;) {
        if (!inside(MenuRect(level)))
            continue;
        for (int row = 0; row < static_cast<int>(m_open[level].menu->items.size()); ++row)
            if (inside(RowRect(level, row)))
                return {EHit::Row, row, level};
        // The padding of a menu hits nothing, but it ends the search, so a menu or title
        // underneath is not hit through it.
        return {};
    }
    if (y >= 0 && y < kMenuStripHeight)
        for (int i = 0; i < static_cast<int>(m_menu.items.size()); ++i)
            if (m_menu.items[i].submenu && inside(TitleRect(i)))
                return {EHit::Title, i, 0};
    return {};
}

// Calls out while walking the live items, so a command answering code 2 must not add or remove
// items of this menu.
void CMenuStrip::AskStates(SMenu& menu)
{
    for (SMenuItem& item : menu.items) {
        if (item.separator || item.submenu)
            continue;
        CCmdUI ui;
        m_command(item.tag, 2, &ui);
        item.checked = ui.m_checked;
    }
}

void CMenuStrip::OpenTitle(int index)
{
    SMenuItem& title = m_menu.items[index];
    // The open levels stay as they were, so OnMenuKey can still use m_open.back() after this
    // return.
    if (!title.submenu)
        return;
    m_open.clear();
    CRect const r = TitleRect(index);
    AskStates(*title.submenu);
    m_open.push_back({title.submenu.get(), CPoint(r.left, kMenuStripHeight), MenuWidth(*title.submenu), -1});
    m_redraw();
}

void CMenuStrip::OpenSubmenu(size_t level, int row)
{
    SMenuItem& item = m_open[level].menu->items[row];
    if (!item.submenu)
        return;
    // Drops a sub-menu opened from another row, so the new one lands at level + 1.
    CloseFrom(level + 1);
    CRect const menu = MenuRect(level), r = RowRect(level, row);
    AskStates(*item.submenu);
    // Raised by the padding so that its first row lines up with the row that opened it: for a row
    // at 63 the menu starts at 60 and its first row at 63.
    m_open.push_back({item.submenu.get(), CPoint(menu.right - kSubmenuOverlap, r.top - kMenuPad),
                      MenuWidth(*item.submenu), -1});
    m_redraw();
}

void CMenuStrip::CloseFrom(size_t level)
{
    // The given level is the first to go, so 0 closes everything; a level that is not open costs
    // no redraw.
    if (level < m_open.size()) {
        m_open.resize(level);
        m_redraw();
    }
}

void CMenuStrip::Close()
{
    // Forgets the button press as well. A handler that still wants the matching release must set
    // m_tracking again after this call.
    m_tracking = false;
    m_pressedTitle = -1;
    CloseFrom(0);
}

void CMenuStrip::Run(SMenuItem const& item)
{
    // The item lives in the menu tree, which the command may rebuild, so nothing may read it after
    // the command has run.
    unsigned const tag = item.tag;
    // Closed first: what the command shows (a dialog) must not sit under it.
    Close();
    m_command(tag, 1, nullptr);
}

int CMenuStrip::MoveHighlight(SMenu const& menu, int from, int step) const
{
    int const n = static_cast<int>(menu.items.size());
    int row = from;
    for (int i = 0; i < n; ++i) {
        // From -1 a step down enters at the first row and a step up at the last. Adding n keeps
        // the remainder from going negative: with 5 rows, up from 0 gives (0 - 1 + 5) % 5 = 4.
        row = row < 0 ? (step > 0 ? 0 : n - 1) : (row + step + n) % n;
        if (Selectable(menu.items[row]))
            return row;
    }
    // Reached when the menu is empty or holds nothing but separators.
    return from;
}

int CMenuStrip::TitleIndexOfMnemonic(char letter) const
{
    // The cast matters because tolower is undefined for negative char values.
    int const want = std::tolower(static_cast<unsigned char>(letter));
    for (int i = 0; i < static_cast<int>(m_menu.items.size()); ++i) {
        SMenuItem const& item = m_menu.items[i];
        if (item.submenu && item.mnemonic && std::tolower(static_cast<unsigned char>(item.mnemonic)) == want)
            return i;
    }
    return -1;
}

bool CMenuStrip::RunAccelerator(SString const& key, bool ctrl)
{
    // Keys typed into a field are the field's, Ctrl and function keys too.
    if (ModalMgr_TakesText())
        return false;
    SMenuItem const* found = nullptr;
    // Of two items with one key the later one holds it.
    ForEachItem(m_menu, [&](SMenuItem& item) {
        // Ctrl must match both ways: F5 alone does not find an item for Ctrl+F5, nor the reverse.
        if (!item.separator && item.key == key && ((item.mask & kMenuCommandMask) != 0) == ctrl)
            found = &item;
    });
    if (!found)
        return false;
    Run(*found);
    return true;
}

bool CMenuStrip::OnKeyboard(unsigned char c, int modifiers)
{
    constexpr unsigned char kEscape = 27, kEnter = 13;
    // An open menu takes every character, known or not, so typing does not reach the program
    // below.
    if (IsOpen()) {
        if (c == kEscape)
            Close();
        else if (c == kEnter || c == ' ')
            OnMenuKey(kMenuEnterKey);
        return true;
    }
    if ((modifiers & GLUT_ACTIVE_ALT) && std::isalpha(c)) {
        int const index = TitleIndexOfMnemonic(static_cast<char>(c));
        if (index < 0)
            return false;
        OpenTitle(index);
        // m_open was empty until now; back() is valid because TitleIndexOfMnemonic returns only
        // titles with a sub-menu, which OpenTitle does open.
        m_open.back().highlight = MoveHighlight(*m_open.back().menu, -1, 1);
        return true;
    }
    // Ctrl+S arrives as 19, and 'a' + 19 - 1 is 's', the lower-case form in which items store
    // letters.
    if (modifiers & GLUT_ACTIVE_CTRL) {
        // Ctrl turns letters into the control characters 1 to 26.
        char const letter = c >= 1 && c <= 26 ? static_cast<char>('a' + c - 1)
                                              : static_cast<char>(std::tolower(c));
        return RunAccelerator(SString(letter), true);
    }
    // A plain character goes on to the program even when an item shows it as its key.
    return false;
}

bool CMenuStrip::OnSpecial(int key, int modifiers)
{
    if (IsOpen())
        return OnMenuKey(key);
    // GLUT numbers these keys in a row, so GLUT_KEY_F1 + 4 becomes "F5", the form item keys have.
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F12)
        return RunAccelerator(SString("F") + SString(std::to_string(key - GLUT_KEY_F1 + 1)),
                              (modifiers & GLUT_ACTIVE_CTRL) != 0);
    return false;
}

// The keys of an open menu: arrows and Enter.
bool CMenuStrip::OnMenuKey(int key)
{
    // Callers must have checked IsOpen, since back() needs at least one level.
    SOpen& deepest = m_open.back();
    size_t const level = m_open.size() - 1;
    int const row = deepest.highlight;
    SMenuItem* item = row >= 0 ? &deepest.menu->items[row] : nullptr;
    int const titles = static_cast<int>(m_menu.items.size());
    int title = 0;
    // The open title's index is not stored, so it is found by its sub-menu's address.
    for (int i = 0; i < titles; ++i)
        if (m_menu.items[i].submenu.get() == m_open.front().menu)
            title = i;

    switch (key) {
    case GLUT_KEY_DOWN:
    case GLUT_KEY_UP:
        deepest.highlight = MoveHighlight(*deepest.menu, row, key == GLUT_KEY_DOWN ? 1 : -1);
        m_redraw();
        break;
    case GLUT_KEY_LEFT:
        if (level > 0) {
            CloseFrom(level);
        } else if (titles > 0) {
            // Adding titles wraps to the right end: with 4 titles, left of 0 gives (0 + 4 - 1) % 4
            // = 3.
            OpenTitle((title + titles - 1) % titles);
            m_open.back().highlight = MoveHighlight(*m_open.back().menu, -1, 1);
        }
        break;
    case GLUT_KEY_RIGHT:
    case kMenuEnterKey:
        if (item && item->submenu) {
            OpenSubmenu(level, row);
            // Read anew through back(): OpenSubmenu may have moved the levels, which would leave
            // deepest dangling.
            m_open.back().highlight = MoveHighlight(*m_open.back().menu, -1, 1);
        } else if (key == kMenuEnterKey) {
            if (item)
                Run(*item);
        } else if (titles > 0) {
            OpenTitle((title + 1) % titles);
            m_open.back().highlight = MoveHighlight(*m_open.back().menu, -1, 1);
        }
        break;
    default:
        break;
    }
    return true;
}

bool CMenuStrip::OnMouseButton(int button, int state, int x, int y)
{
    bool const down = state == GLUT_DOWN;
    SHit const hit = HitTest(x, y);
    if (down) {
        m_movedSincePress = false;
        if (button != GLUT_LEFT_BUTTON) {
            // With nothing open, a press below the strip belongs to the program.
            if (!IsOpen() && y >= kMenuStripHeight)
                return false;
            Close();
            // Set after Close, which clears it, so that the matching release is taken too.
            m_tracking = true;
            return true;
        }
        m_tracking = true;
        m_pressedTitle = -1;
        if (hit.what == EHit::Title) {
            // Pressing the title whose menu is open closes it, so a title works as a toggle.
            bool const same = IsOpen() && m_open.front().menu == m_menu.items[hit.index].submenu.get();
            if (same) {
                Close();
                m_tracking = true;
            } else {
                OpenTitle(hit.index);
                m_pressedTitle = hit.index;
            }
        } else if (hit.what == EHit::Row) {
            // The press only lights the row; the command waits for the release, so the user can
            // still slide to another.
            m_open[hit.level].highlight = hit.index;
            m_redraw();
        } else if (IsOpen()) {
            // A click elsewhere only closes the menu.
            Close();
            m_tracking = true;
        } else if (y >= kMenuStripHeight) {
            // With no tracking and no open menu, the release goes to the program as well.
            m_tracking = false;
            return false;
        }
        return true;
    }

    if (!m_tracking)
        return IsOpen();
    m_tracking = false;
    // The press was taken, so its release is too, even with nothing left to choose.
    if (button != GLUT_LEFT_BUTTON || !IsOpen())
        return true;
    if (hit.what == EHit::Row) {
        SMenuItem& item = m_open[hit.level].menu->items[hit.index];
        if (item.submenu)
            OpenSubmenu(hit.level, hit.index);
        else if (!item.separator)
            Run(item);
    } else if (hit.what == EHit::None && m_pressedTitle >= 0 && m_movedSincePress) {
        // Pressed on a title and dragged off the menus.
        Close();
    }
    // A release over a title leaves its menu open, so clicking twice works as well as press, drag
    // and release.
    m_pressedTitle = -1;
    return true;
}

bool CMenuStrip::OnMouseMotion(int x, int y)
{
    if (!IsOpen())
        return m_tracking;
    m_movedSincePress = true;
    SHit const hit = HitTest(x, y);
    if (hit.what == EHit::Title) {
        // Sliding to another title switches menus with or without a button. The open title is left
        // alone, since reopening it would lose its sub-menus and highlight.
        if (m_open.front().menu != m_menu.items[hit.index].submenu.get()) {
            OpenTitle(hit.index);
            if (m_tracking)
                m_pressedTitle = hit.index;
        }
    } else if (hit.what == EHit::Row) {
        SOpen& open = m_open[hit.level];
        // True only if the next level was opened by this very row. For a row without a sub-menu it
        // is false, so deeper levels close.
        bool const keepsSubmenu = hit.level + 1 < m_open.size() &&
                                  m_open[hit.level + 1].menu == open.menu->items[hit.index].submenu.get();
        if (open.highlight != hit.index || !keepsSubmenu) {
            open.highlight = Selectable(open.menu->items[hit.index]) ? hit.index : -1;
            if (!keepsSubmenu) {
                // Shrinking m_open leaves the reference open valid for the next test; OpenSubmenu
                // may move the levels, so it must not be read after that.
                CloseFrom(hit.level + 1);
                if (open.menu->items[hit.index].submenu)
                    OpenSubmenu(hit.level, hit.index);
            }
            m_redraw();
        }
    } else if (m_open.back().highlight >= 0) {
        // Only the deepest level loses its light; the rows that lead to it stay lit.
        m_open.back().highlight = -1;
        m_redraw();
    }
    return true;
}

// ----------------------------------------------------------------------------
// Drawing

void CMenuStrip::Draw(int windowWidth) const
{
    FillRect(CRect(0, 0, windowWidth, kMenuStripHeight), kStripColour);
    Colour(kLineColour);
    glBegin(GL_LINES);
    // Half a pixel up puts the line through the centres of the strip's last pixel row, at 19.5.
    glVertex2f(0.0f, kMenuStripHeight - 0.5f);
    glVertex2f(static_cast<float>(windowWidth), kMenuStripHeight - 0.5f);
    glEnd();

    SMenu const* openTitle = m_open.empty() ? nullptr : m_open.front().menu;
    for (int i = 0; i < static_cast<int>(m_menu.items.size()); ++i) {
        SMenuItem const& item = m_menu.items[i];
        CRect const r = TitleRect(i);
        // The first test is needed when everything is closed: openTitle is then null and would
        // equal the null sub-menu of a plain item.
        bool const open = item.submenu && item.submenu.get() == openTitle;
        // The highlight ends one pixel early to keep the line under the strip visible.
        if (open)
            FillRect(CRect(r.left, r.top, r.right, r.bottom - 1), kHighlightColour);
        Text(r.left + kTitlePad, kTextBaseline, item.title, open ? kHighlightText : kTextColour);
    }

    // Drawn from the first level to the deepest, the reverse of HitTest's search, so the menu on
    // top is the one hit.
    for (size_t level = 0; level < m_open.size(); ++level) {
        SOpen const& open = m_open[level];
        CRect const menu = MenuRect(level);
        FillRect(menu, kMenuColour);
        FrameRect(menu, kLineColour);
        for (int row = 0; row < static_cast<int>(open.menu->items.size()); ++row) {
            SMenuItem const& item = open.menu->items[row];
            CRect const r = RowRect(level, row);
            if (item.separator) {
                Colour(kLineColour);
                glBegin(GL_LINES);
                // The division is in whole numbers: 7 / 2 + 0.5 is 3.5, the centre of the
                // separator's middle pixel row.
                float const y = r.top + kSeparatorHeight / 2 + 0.5f;
                glVertex2f(r.left + 4.0f, y);
                glVertex2f(r.right - 4.0f, y);
                glEnd();
                continue;
            }
            bool const lit = row == open.highlight;
            if (lit)
                FillRect(CRect(r.left + 1, r.top, r.right - 1, r.bottom), kHighlightColour);
            SColour const& text = lit ? kHighlightText : kTextColour;
            if (item.checked) {
                Colour(text);
                glBegin(GL_LINE_STRIP);
                glVertex2f(r.left + 5.0f, r.top + 10.0f);
                glVertex2f(r.left + 8.0f, r.top + 14.0f);
                glVertex2f(r.left + 13.0f, r.top + 5.0f);
                glEnd();
            }
            Text(r.left + kCheckColumn, r.top + kTextBaseline, item.title, text);
            SString const key = MenuKeyText(item);
            // Keys end at one right edge: in a row ending at 200, a key 40 wide starts at 200 - 16
            // - 40 = 144.
            if (!key.IsEmpty())
                Text(r.right - kRightPad - m_measure(key), r.top + kTextBaseline, key, lit ? text : kKeyColour);
            // The arrow spans 11 to 6 pixels from the right edge, inside kRightPad, so it stays
            // clear of the key text.
            if (item.submenu) {
                Colour(text);
                glBegin(GL_TRIANGLES);
                glVertex2i(r.right - 11, r.top + 6);
                glVertex2i(r.right - 11, r.top + 14);
                glVertex2i(r.right - 6, r.top + 10);
                glEnd();
            }
        }
    }
}
