// The solid cell size for the life of a test: coarse cells keep merges and
// conversions quick. The old size comes back afterwards.
#pragma once

#include "solid/DialogSolid.h"

class SolidCellSize {
public:
    explicit SolidCellSize(float size) : m_old(gDialogSolid.m_solidCellSize) { gDialogSolid.m_solidCellSize = size; }
    ~SolidCellSize() { gDialogSolid.m_solidCellSize = m_old; }
    SolidCellSize(SolidCellSize const&) = delete;
    SolidCellSize& operator=(SolidCellSize const&) = delete;

private:
    float m_old;
};
