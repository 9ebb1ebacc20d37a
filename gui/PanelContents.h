// The application's seven tool windows. Each docks left or right.
#pragma once

#include "gui/DockablePanel.h"

// Dockable panels that dock on the left or the right edge only.
class CSSideDockingPanel : public CSDockablePanel {
public:
    using CSDockablePanel::CSDockablePanel;
    void RunDockBehaviour() override { TryDocking(PANEL_DOCK_LEFT | PANEL_DOCK_RIGHT); }
};

class CSToolPanel : public CSSideDockingPanel {
public:
    explicit CSToolPanel(CSPanel* parent) : CSSideDockingPanel("Tools", parent) {}
};

class CSObjectPropertiesPanel : public CSSideDockingPanel {
public:
    explicit CSObjectPropertiesPanel(CSPanel* parent) : CSSideDockingPanel("ObjectPanel", parent) {}
};

class CSMaterialPanel : public CSSideDockingPanel {
public:
    explicit CSMaterialPanel(CSPanel* parent) : CSSideDockingPanel("MaterialPanel", parent) {}
};

class CSColourPanel : public CSSideDockingPanel {
public:
    explicit CSColourPanel(CSPanel* parent) : CSSideDockingPanel("ColourPanel", parent) {}
};

class CSBrushPanel : public CSSideDockingPanel {
public:
    explicit CSBrushPanel(CSPanel* parent) : CSSideDockingPanel("BrushPanel", parent) {}
};

class CSLayersPanel : public CSSideDockingPanel {
public:
    explicit CSLayersPanel(CSPanel* parent) : CSSideDockingPanel("LayersPanel", parent) {}
};

class CSGroupsPanel : public CSSideDockingPanel {
public:
    explicit CSGroupsPanel(CSPanel* parent) : CSSideDockingPanel("GroupsPanel", parent) {}
};
