// The generator's cursor images are what the platform's cursor reader takes.
#include "platform/Cursor.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

TEST(ToolCursorImages, EveryToolCursorLoadsFromTheResources)
{
    auto const old = std::filesystem::current_path();
    // The loader is given just an id, so the resources folder is made the working directory for
    // the loads.
    std::filesystem::current_path(MORVA_RESOURCE_DIR);
    TraceRecorder trace;
    for (long id = 159; id <= 196; ++id) {
        auto const* cursor = static_cast<SCursorImage const*>(LoadCursorOSX(id));
        // These two ids inside the range have no picture, and asking for them must give null
        // without a logged failure.
        if (id == 178 || id == 179) {
            EXPECT_EQ(cursor, nullptr);
            continue;
        }
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_LT(cursor->hotX, cursor->width) << id;
        EXPECT_LT(cursor->hotY, cursor->height) << id;
        // Something of it shows, and not all of it.
        auto const opaque = std::count_if(cursor->argb.begin(), cursor->argb.end(),
                                          [](uint32_t p) { return (p >> 24) != 0; });
        // The alpha is the top byte of each texel. An empty picture would be invisible, a full one
        // a solid block.
        EXPECT_GT(opaque, 0) << id;
        EXPECT_LT(opaque, static_cast<long>(cursor->argb.size())) << id;
    }
    // The recorder was set up before the first load, so these counts cover them all.
    EXPECT_EQ(trace.Count("Failed Loading"), 0);
    EXPECT_EQ(trace.Count("TIFF "), 0);
    std::filesystem::current_path(old);
}
