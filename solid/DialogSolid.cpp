#include "solid/DialogSolid.h"

DialogSolid gDialogSolid;

namespace {
// The dialog's place on the screen, and its title.
const CRect kDialogRect(350, 150, 350 + 285, 150 + 197);
const CRect kTitleRect(4, 4, 4 + 165, 4 + 16);
} // namespace

void DialogSolid::Construct()
{
    rect = kDialogRect;
    if (children.GetSize() == 0)
        AddChild(new CSStaticTextPanel(this, kTitleRect, "Merge Properties"));
}
