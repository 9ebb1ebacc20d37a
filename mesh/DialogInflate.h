// The Inflate Image dialog: the settings of an image inflation, the controls
// that edit them, and the OK that runs it.
#pragma once

#include "foundation/SString.h"
#include "gui/ButtonControls.h"
#include "gui/Panel.h"

// What the white area of the image becomes.
enum INFLATE_MODE : long {
    // The intensity is a height field.
    INFLATE_RELIEF = 0,
    // The white area is outlined and blown up into a rounded or chamfered model.
    INFLATE_AUTO = 1,
};

// The inflation's settings. They live for the process; nothing saves them.
class CInflateSettings {
public:
    // Grid spacing of the height mesh, in pixels.
    float m_quadSize = 4.0f;
    // Kept for the dialog; no stage reads it.
    float m_meshScaleXY = 1.0f;
    // Relief height of full intensity, in image widths.
    float m_meshScaleZ = 1.0f;
    // Relaxation steps of the smooth surface.
    float m_steps = 100.0f;
    // Auto: a curved surface rather than a chamfered one.
    bool m_smooth = true;
    // "Mirror to Make Back Faces": close the relief into a pillow.
    bool m_mirror = true;
    // "Pure Quad Mesh": keep border faces four-sided instead of folding them
    // into triangles.
    bool m_pureQuad = false;
    // Auto: cap the height at m_clampHeight pixels.
    bool m_clamp = false;
    float m_clampHeight = 1.0f;
    long m_mode = INFLATE_RELIEF;
    // The image to inflate.
    SString m_imagePath;

    // The settings brought into the ranges an inflation can run with: a quad
    // size of at least 1, 0 to 10,000 steps, finite scales, a clamp height
    // above 0 and a known mode. Values typed as nonsense fall back to the
    // defaults.
    CInflateSettings Bounded() const;
};

// ----------------------------------------------------------------------------
class CDialogInflate : public SDialog, public CInflateSettings {
public:
    static constexpr long IDD = 190;

    explicit CDialogInflate(void* parent = nullptr);
    // Also drops the smoothing filter's cached weights.
    ~CDialogInflate() override;

    // Places the dialog and builds its controls; a second call keeps them.
    void Construct() override;
    void DoDataExchange(void*) override {}
    int OnInitDialog() override { return 1; }
    SString GetToolTip() override { return "DialogInflate"; }

    CInflateSettings& Settings() { return *this; }
    CInflateSettings const& Settings() const { return *this; }

    // "Image...": an open panel for BMP files starting at the image path;
    // OK makes the chosen file the image path, anything else keeps it.
    static void OnInflateImageButton(SString& argument);
    // "OK": bounds the typed values, closes the modal dialog and runs its
    // completion, which inflates.
    static void OnInflateButton(SString& argument);
    // An open panel for one of the extra maps; the choice is not kept.
    static void LoadMap(long index);
    static void OnBnClickedButtonImagemap() { LoadMap(0); }
    void OnUpdateCUI() {}
    void OnEnChangeEditImagemap() {}
};

// ----------------------------------------------------------------------------
// One choice of the inflation mode: the whole row takes the click, the icon
// shows whether the dialog's mode is this one.
class CSInflateRadioControl : public CSGUIButtonControl {
public:
    CSInflateRadioControl(CDialogInflate* parent, CRect const& rect, long value);

    void Render() override;
    void OnClick() override;
    SString GetToolTip() override { return "Click to Toggle Check"; }

    long value;
};

// The one dialog; the "Misc" object builds it at start-up and the inflation
// reads its settings.
extern CDialogInflate gDInf;
