// The state of one menu item, handed to a command's UpdateUI while its menu
// opens.
#pragma once

class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void SetCheck(int check) { m_checked = check != 0; }
    // Every item stays enabled: a command decides for itself when it runs.
    virtual void Enable(bool) {}

    bool m_checked = false;
};
