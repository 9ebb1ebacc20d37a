#include "gui/Input.h"

#include "platform/Services.h"

CInput gInput;

void Input_AddWheel(float amount)
{
    gInput.wheel += amount;
}

void Input_SetFocus()
{
    gInput.SetFocus();
}
