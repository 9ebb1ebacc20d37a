// The modal manager's keys: typing into an edit field, and Escape on a
// modal dialog.
#include "gui/ModalMgr.h"

#include "gui/EditControls.h"
#include "gui/GUIRectManager.h"
#include "gui/Services.h"
#include "render/FramePasses.h"

namespace {
constexpr unsigned kBackspace = 136, kDelete = 147, kEnter = 13, kEscape = 27;

bool Typable(unsigned c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// The character a key adds to the text: the typed one when the window gave
// it, else the key code itself (letters then arrive in upper case).
unsigned TypedCharacter(unsigned key, unsigned typed)
{
    return typed ? typed : key;
}

void RedrawNow()
{
    DirtyGui(kPassGui);
    if (pTheApp)
        pTheApp->RenderImmediate();
}
} // namespace

bool CModalMgr::OnKeyDown(unsigned key, unsigned typed)
{
    if (textControl) {
        if (key == kBackspace || key == kDelete) {
            if (!text.IsEmpty())
                text = text.Left(text.GetLength() - 1);
        } else if (key == kEnter) {
            CSEditTextControl* control = textControl;
            textControl = nullptr;
            control->SetText(text);
        } else if (key == kEscape) {
            textControl = nullptr;
        } else if (unsigned c = TypedCharacter(key, typed); Typable(c)) {
            char one[2] = {static_cast<char>(c), 0};
            text = text + one;
        } else {
            return true;
        }
        RedrawNow();
        return true;
    }
    if (dialog && key == kEscape) {
        dialog = nullptr;
        DirtyGui(kPassAll);
        DirtyGui(kPassGui);
        if (pTheApp)
            pTheApp->RenderImmediate();
    }
    return false;
}

bool CModalMgr::OnKeyUp(unsigned)
{
    return textControl != nullptr;
}
