// The Merge Properties dialog: the cell size every new solid item starts
// with.
#pragma once

#include "gui/Panel.h"

class DialogSolid : public SDialog {
public:
    DialogSolid() : SDialog("DialogSolid", nullptr) {}

    // Builds the dialog's controls, once.
    void Construct() override;
    SString GetToolTip() override { return "DialogSolid"; }

    // Scene units per cell: finer cells follow surfaces more closely and
    // cost more.
    float m_solidCellSize = 0.02f;
};

extern DialogSolid gDialogSolid;
