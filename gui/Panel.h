// CSPanel: a rectangle relative to its parent with a flag word and the
// skinned background; the static text panel and the dialog base.
#pragma once

#include "gui/GUIRect.h"

#include <cstdint>

struct SDamageRects;

// The panel flag word: the low four bits are the dock side, then hidden.
enum : unsigned long {
    PANEL_DOCK_LEFT = 1,
    PANEL_DOCK_RIGHT = 2,
    PANEL_DOCK_TOP = 4,
    PANEL_DOCK_BOTTOM = 8,
    PANEL_DOCK_MASK = 0xF,
    PANEL_HIDDEN = 0x10,
};

// What the panels show of the model, folded into one number: when it
// differs from what the last GUI pass drew, the panels are stale.
class CShownValues {
public:
    void Add(double value);
    void Add(long value);
    void Add(SString const& text);
    uint64_t Digest() const { return m_digest; }

private:
    void AddBytes(void const* bytes, size_t count);
    uint64_t m_digest = 14695981039346656037ull;  // the FNV-1a basis
};

class CSPanel : public CGUIRect {
public:
    CSPanel(SString const& name, CGUIRect* parent, CRect const& rect);
    // The creator assigns rect.
    CSPanel(SString const& name, CGUIRect* parent);

    void Render() override;
    // The parent's top-left added to rect; rect itself without a parent.
    CRect GetRect() override;
    bool IsDocked() override { return (flags & PANEL_DOCK_MASK) != 0; }
    // Right and bottom edges are outside.
    bool PointTest(CPoint const& pt) override;
    bool CanBeHit() override { return !IsHidden(); }
    bool FindToolTip(CPoint const& pt, SString* out) override;
    bool OverPanel(CPoint const& pt) override;
    int GetViewType() override { return 0; }

    // The skinned background, trimmed on the docked side.
    virtual void RenderPanel();
    virtual SString GetToolTip() = 0;
    virtual bool IsHidden() { return (flags & PANEL_HIDDEN) != 0; }

    void SetHidden(bool hidden);
    // Adds what a shown panel and its shown children read of the model
    // when they draw; a hidden one adds nothing, and neither does a child
    // drawn alone, which keeps its own.
    void NoteShown(CShownValues& shown);
    // What this control itself reads of the model when it draws.
    virtual void AddShownValues(CShownValues&) {}

    // -- drawn alone -----------------------------------------------------------
    // A control whose pictures change on their own (a map's thumbnail as it
    // is painted) is drawn again alone when only they changed, with no GUI
    // pass: the panels under and around it drawn again inside its bounds
    // (gui/GUIRectManager.cpp, PanelParts). Its bounds, in client pixels,
    // hold every pixel it draws; false for a control only a GUI pass draws.
    virtual bool AloneBounds(CRect*) { return false; }
    // What it shows now, and what it showed when it last drew.
    uint64_t AloneDigest();
    uint64_t aloneDrawn = 0;
    // Adds the bounds of the shown children drawn alone that show something
    // else than they drew; false when one of them lies outside `within`.
    bool AddStaleAlone(SDamageRects& parts, CRect const& within);
    // A docked panel drawn for a part of it, whatever the passes; the
    // caller clips to the part.
    void RenderPart();

    CRect rect{0, 0, 0, 0};
    CGUIRect* parent = nullptr;  // not owned
    unsigned long flags = 0;
};

// ----------------------------------------------------------------------------
// Fixed text; the text is also its tooltip.
class CSStaticTextPanel : public CSPanel {
public:
    CSStaticTextPanel(CGUIRect* parent, CRect const& rect, SString const& text);

    void Render() override;
    SString GetToolTip() override { return text; }

    SString text;
};

// ----------------------------------------------------------------------------
// A panel shown modally through the modal manager. It has no parent.
class SDialog : public CSPanel {
public:
    SDialog(SString const& name, void* parent);

    virtual void Construct() {}
    virtual void DoDataExchange(void*) {}
    virtual int OnInitDialog() { return 1; }
    virtual void ShowWindow(int) {}
    virtual void Create(long) {}
    virtual void UpdateData(bool) {}
};

// ----------------------------------------------------------------------------
// Holds a number's text when a slider's right-drag finishes; never shown.
class CEditTextDialog : public SDialog {
public:
    explicit CEditTextDialog(void* parent);

    SString GetToolTip() override { return "EditText"; }
    void DoDataExchange(void*) override {}

    SString text;
};
