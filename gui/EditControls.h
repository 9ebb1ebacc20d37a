// Text fields: a click starts typing through the modal manager, which hands
// the typed text back on commit.
#pragma once

#include "gui/ButtonControls.h"

// TextFlags bits.
constexpr unsigned long EDIT_REQUIRES_OBJECT = 1, EDIT_NUMBER_MODE = 2;

class CSEditTextControl : public CSBaseButtonControl {
public:
    CSEditTextControl(CGUIRect* parent, CRect const& rect) : CSBaseButtonControl(parent, rect) {}

    void Render() override;
    void AddShownValues(CShownValues& shown) override;
    // No text entry for a field that needs a selection without one.
    void OnClick() override;

    virtual void SetText(SString const& text) = 0;
    virtual SString GetText() = 0;
    bool RequiresObject() { return (TextFlags() & EDIT_REQUIRES_OBJECT) != 0; }
    bool NumberMode() { return (TextFlags() & EDIT_NUMBER_MODE) != 0; }
    virtual unsigned long TextFlags() = 0;

    // While typed into, the edit buffer and a caret; otherwise GetText().
    SString GetCurrentText();
};

// ----------------------------------------------------------------------------
class CSStringEditControl : public CSEditTextControl {
public:
    CSStringEditControl(CGUIRect* parent, CRect const& rect, SString* target)
        : CSEditTextControl(parent, rect), target(target)
    {
    }

    void SetText(SString const& text) override;
    SString GetText() override { return target ? *target : SString(); }
    unsigned long TextFlags() override { return 0; }
    SString GetToolTip() override { return "Edit Text"; }

    SString* target;  // not owned
};

// ----------------------------------------------------------------------------
// A float field: text that is not a finite number leaves the value as it was.
class CSNumberEditControl : public CSEditTextControl {
public:
    CSNumberEditControl(CGUIRect* parent, CRect const& rect, float* target)
        : CSEditTextControl(parent, rect), target(target)
    {
    }

    void SetText(SString const& text) override;
    SString GetText() override;
    unsigned long TextFlags() override { return EDIT_NUMBER_MODE; }
    SString GetToolTip() override { return "Edit Text"; }

    // The number a text starts with, read as "%f" reads it; false when it
    // starts with none or with one that is not a finite float.
    static bool ParseNumber(SString const& text, float* out);

    float* target;  // not owned
};

// ----------------------------------------------------------------------------
class CSObjectNameControl : public CSEditTextControl {
public:
    using CSEditTextControl::CSEditTextControl;

    void SetText(SString const& text) override;
    SString GetText() override;
    unsigned long TextFlags() override { return EDIT_REQUIRES_OBJECT; }
    SString GetToolTip() override { return "Object Name"; }
};

// ----------------------------------------------------------------------------
class CSMaterialNameControl : public CSEditTextControl {
public:
    using CSEditTextControl::CSEditTextControl;

    void SetText(SString const& text) override;
    SString GetText() override;
    unsigned long TextFlags() override { return EDIT_REQUIRES_OBJECT; }
    SString GetToolTip() override { return "Material Name"; }
};
