// Runs an item of the menu strip by its label, as choosing it does; fails
// the test when no item has the label.
#pragma once

#include "app/MenuMgr.h"

#include <gtest/gtest.h>

#include <string>

inline void RunStripItem(std::string const& label)
{
    for (CMenuMgr::CCommand* c : CMenuMgr::Get()->GetCommands())
        if (c->label == label) {
            EXPECT_TRUE(CMenuMgr::Get()->OnCmdMsg(c->id, 1, nullptr, nullptr));
            return;
        }
    ADD_FAILURE() << "no item " << label;
}
