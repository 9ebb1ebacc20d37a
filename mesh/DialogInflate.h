// The Inflate Image dialog: the settings the height mesher reads.
#pragma once

#include "gui/Panel.h"

// The settings alone, which callers save and restore by value.
struct SInflateSettings {
    // Grid spacing of the height mesh, in pixels.
    float m_quadSize = 4.0f;
    // "Mirror to Make Back Faces": close the relief into a pillow.
    bool m_mirror = true;
    // "Pure Quad Mesh": keep border faces four-sided instead of folding them
    // into triangles.
    bool m_pureQuad = false;
};

class CDialogInflate : public SDialog, public SInflateSettings {
public:
    CDialogInflate() : SDialog("DialogInflate", nullptr) {}
    // A copy carries the settings, not the controls.
    CDialogInflate(CDialogInflate const& other) : SDialog("DialogInflate", nullptr), SInflateSettings(other) {}
    CDialogInflate& operator=(CDialogInflate const& other)
    {
        SInflateSettings::operator=(other);
        return *this;
    }

    // Builds the dialog's controls, once.
    void Construct() override;
    SString GetToolTip() override { return "DialogInflate"; }
};

extern CDialogInflate gDInf;
