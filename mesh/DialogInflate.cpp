#include "mesh/DialogInflate.h"

CDialogInflate gDInf;

namespace {
// The dialog's place on the screen, and its title.
const CRect kDialogRect(350, 150, 350 + 408, 150 + 377);
const CRect kTitleRect(4, 4, 4 + 165, 4 + 16);
} // namespace

void CDialogInflate::Construct()
{
    rect = kDialogRect;
    if (children.GetSize() == 0)
        AddChild(new CSStaticTextPanel(this, kTitleRect, "Inflate Image"));
}
