/*
 * Builds the contents of the tool windows. Each constructor creates its captions and controls at
 * pixel positions relative to the panel and hands them to AddChild, so the children own them and
 * the panel keeps pointers just to those it changes later. The tool panel picks its buttons from a
 * table. The brush panel is laid out again from the current brush type, both when it renders and
 * when its shown values are gathered.
 */
#include "gui/PanelContents.h"

#include "gui/ButtonControls.h"
#include "gui/ChooserButtons.h"
#include "gui/EditControls.h"
#include "gui/GroupDisplay.h"
#include "gui/Services.h"
#include "gui/SliderControls.h"
#include "gui/TextMenuControls.h"

namespace {

// Captions sit in the title bar, right of its handle and pin.
const CRect kToolCaption(34, 1, 100, 8), kPanelCaption(37, 1, 60, 8);
const CPoint kToolSize(24, 24);
// Image-map choosers: a 32-pixel swatch opening 48-pixel options.
const CPoint kMapSize(32, 32), kMapOptionSize(48, 48);

// The tool sets the tool panel's entries open, by their first tool.
struct ToolSet {
    E_TOOL entry;
    E_TOOL const* tools;
    long count;
};
// The counts are literals, so a set that gains or loses a tool needs its count changed here as
// well.
const ToolSet kToolSets[] = {
    {1, CREATE_SET, 5},      {11, TRANSFORM_SET, 5}, {6, DRAW_CURVE_SET, 5}, {16, PAINT_SET, 3},
    {21, VIEW_CONTROL_SET, 3}, {24, WARP_SET_1, 2},   {29, WARP_SET_2, 2},    {26, WARP_SET_3, 2},
    {32, WARP_SET_4, 2},
};

// Null means the entry has no set and gets a plain button. Entry 11, for example, yields the five
// tools of TRANSFORM_SET.
ToolSet const* SetOfEntry(E_TOOL entry)
{
    for (auto const& s : kToolSets)
        if (s.entry == entry)
            return &s;
    return nullptr;
}

// Returns the new caption so a panel can retitle it later. The children own it, so callers must
// not delete it.
CSStaticTextPanel* Caption(CSPanel* panel, CRect const& rect, SString const& text)
{
    auto* caption = new CSStaticTextPanel(panel, rect, text);
    panel->AddChild(caption);
    return caption;
}

} // namespace

// ----------------------------------------------------------------------------

CSToolPanel::CSToolPanel(CSPanel* parent) : CSSideDockingPanel("Tools", parent)
{
    Caption(this, kToolCaption, "Tools");
    for (long i = 0; i < long(sizeof(TOOLBAR_TOOLS) / sizeof(TOOLBAR_TOOLS[0])); ++i) {
        E_TOOL const entry = TOOLBAR_TOOLS[i];
        CPoint const at = ToolPosFromVal(i);
        if (ToolSet const* set = SetOfEntry(entry)) {
            AddChild(new CSMultiToolButton(set->tools, set->count, this, at, kToolSize));
        } else {
            CToolDesc const* row = GetToolDesc(entry);
            // An entry without a description still gets a button, with its icon cell at 0, 0.
            AddChild(new CSToolButton(entry, this, at, row ? row->iconCell : CPoint(0, 0), kToolSize));
        }
    }
}

// ----------------------------------------------------------------------------

CSObjectPropertiesPanel::CSObjectPropertiesPanel(CSPanel* parent) : CSSideDockingPanel("ObjectPanel", parent)
{
    // Rows of map chooser and caption, 36 pixels apart.
    constexpr long kRowX = 6, kRowY = 38, kRowStep = 36;
    struct MapRow {
        unsigned long mapKind;
        char const* caption;
    };
    // The order here is the order on screen, with tops at y 38, 74 and 110. Morva Map must stay
    // third, because morvaY below is worked out for row index 2.
    MapRow const rows[] = {{3, "Base Colour"}, {6, "Highlight Colour"}, {4, "Morva Map"}};

    Caption(this, kPanelCaption, "Object Properties");
    AddChild(new CSObjectNameControl(this, CRect(6, 18, 134, 34)));
    AddChild(new CSMultiLayerButton(this, CPoint(136, 18), CPoint(16, 16)));
    for (long i = 0; i < 3; ++i) {
        long const y = kRowY + i * kRowStep;
        AddChild(new CSMultiImageMapButton(this, CPoint(kRowX, y), kMapSize, kMapOptionSize, rows[i].mapKind));
        Caption(this, CRect(kRowX + 32, y, 100, 32), rows[i].caption);
    }
    // The Morva map row's displacement and smoothing.
    long const morvaY = kRowY + 2 * kRowStep;
    // With morvaY at 110 these two sit at y 122 and 134, inside the third row and right of its
    // swatch, which ends at x 38. The last argument picks the variable.
    AddChild(new CSObjectFloatVarSlider(this, CPoint(kRowX + 36, morvaY + 12), CPoint(110, 10), 0));
    AddChild(new CSObjectFloatVarSlider(this, CPoint(kRowX + 36, morvaY + 24), CPoint(110, 10), 1));
    // Placed by literals from here on: y 146 is where a fourth row would begin, so a change to
    // kRowY or kRowStep has to be carried into these positions by hand.
    Caption(this, CRect(38, 146, 100, 32), "Resolution");
    auto* resolution = new CSResolutionSlider(this, CPoint(42, 162), CPoint(110, 12));
    AddChild(resolution);
    CSSliderNumberBox::Attach(resolution, kResolutionBoxGap, kResolutionBoxSize, true);
    AddChild(new CSObjectOptionsMenu(this, CPoint(6, 179), CPoint(100, 16)));
}

// ----------------------------------------------------------------------------

CSMaterialPanel::CSMaterialPanel(CSPanel* parent) : CSSideDockingPanel("MaterialPanel", parent)
{
    // Kept in a field because Render rewrites its text; "Materials" lasts just until the first
    // Render.
    caption = Caption(this, kPanelCaption, "Materials");
    AddChild(new CSMultiImageMapButton(this, CPoint(6, 22), kMapSize, kMapOptionSize, 1));
    AddChild(new CSColourButton(this, CPoint(41, 22), CPoint(16, 32), 0, "Base Colour"));
    Caption(this, CRect(58, 22, 100, 32), "Base Light");
    AddChild(new CSObjectFloatVarSlider(this, CPoint(62, 38), CPoint(80, 12), 3));
    // The second group repeats the first 36 pixels lower, with map kind 2 for 1, colour 1 for 0
    // and variable 4 for 3.
    AddChild(new CSMultiImageMapButton(this, CPoint(6, 58), kMapSize, kMapOptionSize, 2));
    AddChild(new CSColourButton(this, CPoint(41, 58), CPoint(16, 32), 1, "Highlight Colour"));
    Caption(this, CRect(58, 58, 100, 32), "Highlight");
    AddChild(new CSObjectFloatVarSlider(this, CPoint(62, 74), CPoint(80, 12), 4));
    Caption(this, CRect(6, 98, 100, 32), "Alpha");
    AddChild(new CSAlphaSlider(this, CPoint(49, 98), CPoint(92, 12)));
}

void CSMaterialPanel::Render()
{
    // Set before the base draws, so this same render shows it. CSPanel::RenderPart does not come
    // through here and draws the caption as last set.
    caption->text = "Current Material";
    CSSideDockingPanel::Render();
}

// ----------------------------------------------------------------------------

CSColourPanel::CSColourPanel(CSPanel* parent) : CSSideDockingPanel("ColourPanel", parent)
{
    Caption(this, kPanelCaption, "Colour:");
    AddChild(new CSMultiColourTypeButton(this, CPoint(82, 1)));
    AddChild(new CSActiveColourButton(this, CPoint(4, 20), CPoint(48, 48)));
    AddChild(new CSColourSlider(this, CPoint(56, 20), CPoint(98, 18), COL_SLIDER_RED));
    AddChild(new CSColourSlider(this, CPoint(56, 36), CPoint(98, 18), COL_SLIDER_GREEN));
    AddChild(new CSColourSlider(this, CPoint(56, 52), CPoint(98, 18), COL_SLIDER_BLUE));
    AddChild(new CS2DColourSlider(this, CPoint(4, 69), CPoint(48, 48), COL_SLIDER_LUM_SAT));
    AddChild(new CS2DColourSlider(this, CPoint(52, 69), CPoint(102, 48), COL_SLIDER_HUE_SAT));
}

// ----------------------------------------------------------------------------

CSBrushPanel::CSBrushPanel(CSPanel* parent) : CSSideDockingPanel("BrushPanel", parent)
{
    const CPoint kSliderSize(71, 12);
    caption = Caption(this, kPanelCaption, "Brush");
    Caption(this, CRect(4, 28, 60, 18), "Shape");
    sizeLabel = Caption(this, CRect(8, 53, 60, 18), "Size");
    opacityLabel = Caption(this, CRect(0, 77, 60, 18), "Opacity");
    fourthLabel = Caption(this, CRect(0, 100, 60, 18), "");
    AddChild(new CS2DBrushShapeSlider(this, CPoint(47, 18), CPoint(48, 32)));
    // UpdateForBrush uses the label and slider fields without a null check, so each has to be set
    // before the constructor ends.
    sizeSlider = new CSBrushSizeSlider(this, CPoint(83, 54), kSliderSize);
    AddChild(sizeSlider);
    intensitySlider = new CSBrushIntensitySlider(this, CPoint(83, 77), kSliderSize);
    AddChild(intensitySlider);
    pinchSlider = new CSBrushPinchSlider(this, CPoint(83, 100), kSliderSize);
    AddChild(pinchSlider);
    CSSliderControl* const withBoxes[] = {sizeSlider, intensitySlider, pinchSlider};
    for (CSSliderControl* slider : withBoxes)
        CSSliderNumberBox::Attach(slider, kBrushBoxGap, kBrushBoxSize, false);
}

// Finds one row by brush type and writes each field it controls from that row, so nothing carries
// over from the previous brush. Warp Pinch, for instance, leaves the pinch slider showing, hides
// the other two and blanks the size and opacity labels.
void CSBrushPanel::UpdateForBrush()
{
    // What each brush shows: its caption, the size and pinch sliders, the
    // intensity slider, and the size, opacity and fourth labels.
    struct BrushRow {
        long brush;
        char const* caption;
        bool size, pinch, intensity;
        char const *sizeText, *opacityText, *fourthText;
    };
    static BrushRow const rows[] = {
        {BRUSH_SMOOTH, "Smooth Tool", true, false, true, "Size", "Opacity", ""},
        {BRUSH_WIDGIT_MOVE, "Widgit Move", false, false, true, "", "Scale", ""},
        {BRUSH_WIDGIT_ROTATE, "Widgit Rotate", false, false, true, "", "Scale", ""},
        {BRUSH_WARP, "Warp Brush", false, true, true, "", "Intensity", "Pinch"},
        {BRUSH_WARP_PINCH, "Warp Pinch", false, true, false, "", "", "Pinch"},
        {BRUSH_WARP_SMOOTH, "Warp Smooth", false, false, true, "", "Intensity", ""},
    };
    static BrushRow const paint = {BRUSH_PAINT, "Paint Brush", true, false, true, "Size", "Opacity", ""};
    long const brush = CImagePaintBox::GetBrushType();
    // A brush type absent from the table is shown as the paint brush.
    BrushRow const* row = &paint;
    // The search runs to the end, so a duplicated brush type would take its last row.
    for (auto const& r : rows)
        if (r.brush == brush)
            row = &r;
    caption->text = row->caption;
    sizeSlider->hidden = !row->size;
    pinchSlider->hidden = !row->pinch;
    intensitySlider->hidden = !row->intensity;
    sizeLabel->text = row->sizeText;
    opacityLabel->text = row->opacityText;
    fourthLabel->text = row->fourthText;
}

void CSBrushPanel::Render()
{
    UpdateForBrush();
    CSSideDockingPanel::Render();
}

void CSBrushPanel::AddShownValues(CShownValues& shown)
{
    // CSPanel::NoteShown calls this before it visits the children, so they are asked for their
    // values with the current brush's layout in place.
    UpdateForBrush();
    // The brush type alone stands for the captions, labels and hidden flags, since UpdateForBrush
    // derives them from it.
    shown.Add(CImagePaintBox::GetBrushType());
}

// ----------------------------------------------------------------------------

CSLayersPanel::CSLayersPanel(CSPanel* parent) : CSSideDockingPanel("LayersPanel", parent)
{
    Caption(this, kPanelCaption, "Layers");
    AddChild(new CSMultiShowLayerButton(this, CPoint(10, 18)));
    AddChild(new CSMultiHideLayerButton(this, CPoint(104, 18)));
    AddChild(new CSLayerButton(this, CRect(5, 32, 150, 94)));
}

// ----------------------------------------------------------------------------

CSGroupsPanel::CSGroupsPanel(CSPanel* parent) : CSSideDockingPanel("GroupsPanel", parent)
{
    Caption(this, kPanelCaption, "Groups");
    // One control takes the space below the caption; the panel keeps no pointer to it and changes
    // nothing after construction.
    AddChild(new CSGroupDisplay("GroupDisplay", this, CRect(4, 20, 154, 500)));
}
