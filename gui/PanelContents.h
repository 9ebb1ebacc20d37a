// The application's seven tool windows and their controls. Each docks left
// or right. Controls read the model when they draw and send commands when
// used; only the brush and material panels change captions as they draw.
#pragma once

#include "gui/DockablePanel.h"

class CSBrushIntensitySlider;
class CSBrushPinchSlider;
class CSBrushSizeSlider;
class CSStaticTextPanel;

// Dockable panels that dock on the left or the right edge only.
class CSSideDockingPanel : public CSDockablePanel {
public:
    using CSDockablePanel::CSDockablePanel;
    void RunDockBehaviour() override { TryDocking(PANEL_DOCK_LEFT | PANEL_DOCK_RIGHT); }
};

// Twelve tool buttons in two rows of six; an entry with a tool set becomes
// a chooser over the set.
class CSToolPanel : public CSSideDockingPanel {
public:
    explicit CSToolPanel(CSPanel* parent);
};

class CSObjectPropertiesPanel : public CSSideDockingPanel {
public:
    explicit CSObjectPropertiesPanel(CSPanel* parent);
};

class CSMaterialPanel : public CSSideDockingPanel {
public:
    explicit CSMaterialPanel(CSPanel* parent);
    void Render() override;

    CSStaticTextPanel* caption = nullptr;  // owned by the children
};

class CSColourPanel : public CSSideDockingPanel {
public:
    explicit CSColourPanel(CSPanel* parent);
};

// Its captions and sliders follow the current brush at every draw.
class CSBrushPanel : public CSSideDockingPanel {
public:
    explicit CSBrushPanel(CSPanel* parent);
    void Render() override;
    // The brush the panel is laid out for, laid out before its values are
    // read: a render reads them before it draws the panel.
    void AddShownValues(CShownValues& shown) override;
    // Sets the captions and shows the sliders for the current brush.
    void UpdateForBrush();

    // Owned by the children.
    CSStaticTextPanel* caption = nullptr;
    CSStaticTextPanel* sizeLabel = nullptr;
    CSStaticTextPanel* opacityLabel = nullptr;
    CSStaticTextPanel* fourthLabel = nullptr;
    CSBrushSizeSlider* sizeSlider = nullptr;
    CSBrushIntensitySlider* intensitySlider = nullptr;
    CSBrushPinchSlider* pinchSlider = nullptr;
};

class CSLayersPanel : public CSSideDockingPanel {
public:
    explicit CSLayersPanel(CSPanel* parent);
};

class CSGroupsPanel : public CSSideDockingPanel {
public:
    explicit CSGroupsPanel(CSPanel* parent);
};
