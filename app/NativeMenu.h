// The menu bar shown from the menu manager's tree (platform/MenuStrip.h
// draws and runs it).
#pragma once

class CMenuNode;
struct SMenu;

// Empties the menu bar and fills it from the root's children.
void SXInitMenu(CMenuNode& root);
// Fills menu from the node's children, recursively: menus become sub-menus
// (one per title), empty leaves separators, other leaves items with their
// command's id and the key of the text after a tab.
void SXFillMenu(CMenuNode& node, SMenu* menu);
