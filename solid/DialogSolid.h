// The merge properties: the cell size every new solid item starts with.
#pragma once

class DialogSolid {
public:
    // Scene units per cell: finer cells follow surfaces more closely and
    // cost more.
    float m_solidCellSize = 0.02f;
};

extern DialogSolid gDialogSolid;
