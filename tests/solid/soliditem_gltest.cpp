/*
 * Draws four hand-placed voxels through the device and checks the framebuffer against a projection
 * computed on the CPU. The solid's grid is filled directly, its point cloud is rebuilt from those
 * voxels, and the item is then drawn after a clear. Each voxel has its own colour, so a swapped or
 * misplaced point cannot pass for another.
 */
#include "solid/EditSolid.h"
#include "support/DeviceTest.h"

#include <gtest/gtest.h>

#include <cmath>

// Solid items draw their surface voxels as single coloured points.
class SolidItemDraw : public DeviceTest {};

TEST_F(SolidItemDraw, PointsLandWhereTheCpuProjectsThem)
{
    CMat4 const wvp = LookAlongZ();
    CEditSolid s;
    s.SetCellSize(0.25f);
    s.SetOffset(CVec3(-4, -4, -4));
    CSolid& g = s.GetSolid();
    g.Init(8, 8, 8);
    struct Case {
        long x, y, z;
        CVec3 colour;
        uint32_t rgb; // 0xRRGGBB
    } const cases[] = {
        {4, 4, 4, CVec3(1, 0, 0), 0xFF0000},
        {1, 6, 2, CVec3(0, 1, 0), 0x00FF00},
        {6, 2, 7, CVec3(0, 0, 1), 0x0000FF},
        {2, 1, 5, CVec3(1, 1, 0), 0xFFFF00},
    };
    for (const Case& c : cases) {
        g.Set(c.x, c.y, c.z);
        // Voxel positions at cell centres, away from pixel edges.
        g.AddVox(c.x, c.y, c.z, CVec3(c.x + 0.5f, c.y + 0.5f, c.z + 0.5f), CVec3(0, 0, -1));
        g.GetVox(c.x, c.y, c.z)->colour = c.colour;
    }
    // The voxels were added straight to the grid, and Rebuild fills the cloud only while this flag
    // is set.
    s.SetRebuild(true);
    s.Rebuild();
    ASSERT_EQ(s.GetPointCloud().GetCount(), 4);

    m_gl.ClearAll();
    s.InitForRender();
    s.DrawPrims();
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            lit += (m_gl.Pixel(x, y) >> 8) != 0;
    // Exactly four lit pixels means no point covers two pixels or hides another.
    EXPECT_EQ(lit, 4);
    for (const Case& c : cases) {
        CVec3 const p = (CVec3(c.x + 0.5f, c.y + 0.5f, c.z + 0.5f) + s.GetOffset()) * s.GetCellSize();
        // Row vector times matrix, as the device transforms.
        auto column = [&](int k) { return p.x * wvp.m[k] + p.y * wvp.m[4 + k] + p.z * wvp.m[8 + k] + wvp.m[12 + k]; };
        float const cx = column(0), cy = column(1), cw = column(3);
        // Clip space -1 to 1 maps to 0 to kWidth, so 0 lands at kWidth / 2; y is flipped because
        // pixel rows count downwards here.
        int const px = int(std::floor((cx / cw * 0.5f + 0.5f) * kWidth));
        int const py = int(std::floor((0.5f - cy / cw * 0.5f) * kHeight));
        bool found = false;
        // The rasteriser may round a point to the neighbouring pixel.
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = (m_gl.Pixel(px + dx, py + dy) >> 8) == c.rgb;
        EXPECT_TRUE(found) << "voxel " << c.x << "," << c.y << "," << c.z << " at pixel " << px << "," << py;
    }
}
