#include "solid/DialogSolid.h"

#include "gui/ButtonControls.h"
#include "gui/ModalMgr.h"

DialogSolid gDialogSolid;

namespace {

// Where the dialog opens, in window pixels.
const CRect kDialogRect(350, 150, 350 + 285, 150 + 197);

// The precision buttons, left to right: caption, cell size, left edge.
struct SPreset {
    char const* caption;
    float cellSize;
    long left;
};
const SPreset kPresets[] = {{"Rough", 0.08f, 16}, {"Medium", 0.02f, 102}, {"Fine", 0.005f, 189}};

CRect At(long left, long top, long width, long height)
{
    return CRect(left, top, left + width, top + height);
}

} // namespace

void DialogSolid::Construct()
{
    rect = kDialogRect;
    if (children.GetSize() > 0)
        return;
    AddChild(new CSStaticTextPanel(this, At(4, 4, 165, 16), "Merge Properties"));
    AddChild(new CSStaticTextPanel(this, At(4, 33, 165, 16), "Choose precision for merge operations."));
    // Each preset passes its caption, which OnPrecisionButton looks up.
    for (SPreset const& preset : kPresets)
        AddChild(new CSNamedButtonControl(this, At(preset.left, 68, 83, 24), preset.caption, preset.caption,
                                          &OnPrecisionButton));
    AddChild(new CSStaticTextPanel(this, At(32, 122, 92, 18), "Solid Cell Size"));
    AddChild(new CSCellSizeEditControl(this, CRect(135, 122, 204, 140), &m_solidCellSize));
    AddChild(new CSNamedButtonControl(this, At(198, 160, 73, 24), "OK", "", &OnOKButton));
}

void DialogSolid::OnPrecisionButton(SString& caption)
{
    for (SPreset const& preset : kPresets)
        if (caption == preset.caption)
            gDialogSolid.m_solidCellSize = preset.cellSize;
}

void DialogSolid::OnOKButton(SString&)
{
    if (CModalMgr* modal = CModalMgr::Get())
        modal->SetModalDialog(nullptr, nullptr);
}

void DialogSolid::OnBnClickedButton3()
{
    m_solidCellSize = kPresets[0].cellSize;
    UpdateData(false);
}

void DialogSolid::OnBnClickedButton4()
{
    m_solidCellSize = kPresets[1].cellSize;
    UpdateData(false);
}

void DialogSolid::OnBnClickedButton5()
{
    m_solidCellSize = kPresets[2].cellSize;
    UpdateData(false);
}

void CSCellSizeEditControl::SetText(SString const& text)
{
    float size;
    if (target && ParseNumber(text, &size) && size >= DialogSolid::kMinCellSize)
        *target = size;
}
