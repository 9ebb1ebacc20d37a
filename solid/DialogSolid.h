// The Merge Properties dialog: the cell size every new solid item starts
// with.
#pragma once

#include "gui/EditControls.h"
#include "gui/Panel.h"

class DialogSolid : public SDialog {
public:
    static constexpr long IDD = 191;

    DialogSolid() : SDialog("DialogSolid", nullptr) {}

    // Places the dialog and builds its controls; a second call keeps them.
    void Construct() override;
    void DoDataExchange(void*) override {}
    SString GetToolTip() override { return "DialogSolid"; }

    // "Rough", "Medium" or "Fine" (the button's caption) sets its cell size;
    // any other caption changes nothing.
    static void OnPrecisionButton(SString& caption);
    // "OK": closes the dialog. The field has already set the cell size.
    static void OnOKButton(SString&);
    // The presets as member handlers; nothing calls them.
    void OnBnClickedButton3();
    void OnBnClickedButton4();
    void OnBnClickedButton5();

    // The smallest cell size the field takes: finer cells ask for billions
    // of them.
    static constexpr float kMinCellSize = 0.0001f;

    // Scene units per cell: finer cells follow surfaces more closely and
    // cost more. It lives for the run; nothing saves it.
    float m_solidCellSize = 0.02f;
};

// The cell size field: a typed size that is not a finite number of at least
// the minimum is refused, and the field shows the size in force again.
class CSCellSizeEditControl : public CSNumberEditControl {
public:
    using CSNumberEditControl::CSNumberEditControl;
    void SetText(SString const& text) override;
};

extern DialogSolid gDialogSolid;
