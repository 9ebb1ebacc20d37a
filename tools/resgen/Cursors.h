// The tool cursors: 16 x 16 RGBA TIFFs "x_<name>.tiff", an arrow with a badge
// naming the tool, or a centred picture for the tools that act about the
// pointer.
#pragma once

#include <string>

struct CursorDef {
    char const* name;
    int hotX, hotY;
};

// One entry per file: ids 187 and 188 share "mesh_q_edge".
inline constexpr CursorDef kCursorDefs[] = {
    {"create_lathe", 1, 1},   {"create_line", 1, 1},  {"create_loft", 1, 1},
    {"select", 1, 1},         {"draw_curve_new", 1, 1}, {"draw_redraw_curve", 1, 1},
    {"detailed_draw_curve", 1, 1}, {"move", 8, 8},    {"rotate", 8, 8},
    {"scale", 1, 1},          {"widget_edit", 1, 1},  {"paint", 1, 1},
    {"smooth", 1, 1},         {"dropper_colour", 1, 1}, {"dropper_smat", 1, 1},
    {"dropper_msurf", 1, 1},  {"pan", 8, 8},          {"orbit", 8, 8},
    {"zoom", 1, 1},           {"widget_rotate", 1, 1}, {"mesh_curve", 1, 1},
    {"mesh_move", 1, 1},      {"mesh_del", 1, 1},     {"trim", 1, 1},
    {"rule", 1, 1},           {"mesh_q_point", 1, 1}, {"mesh_q_edge", 1, 1},
    {"select_add", 1, 1},     {"select_sub", 1, 1},   {"warp_add", 1, 1},
    {"warp_sub", 1, 1},       {"warp_smooth", 1, 1},  {"warp_size", 1, 1},
    {"warp_pinch", 1, 1},     {"create_bone", 1, 1},
};
constexpr int kCursorSide = 16;

// Writes every cursor file; false when one cannot be written.
bool WriteCursors(std::string const& folder);
