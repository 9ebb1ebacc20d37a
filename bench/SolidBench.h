// What the voxel solid benchmarks share: the "Fine" sphere, a clock, and
// OpenVDB's narrow-band level set of a triangle soup at the same voxel size.
#pragma once

#include "solid/SolidTestItems.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>

#include <chrono>
#include <memory>
#include <vector>

// The "Fine" cell size of the merge properties.
constexpr float kFine = 0.005f;
// OpenVDB's narrow band, in voxels each side.
constexpr float kHalfWidth = 3.0f;

// 81,920 triangles of radius 0.8 around centre.
inline std::unique_ptr<SoupItem> FineSphere(const CVec3& centre = CVec3())
{
    return std::unique_ptr<SoupItem>(MakeIcosphere(6, 0.8f, centre));
}

inline double MsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

inline openvdb::FloatGrid::Ptr VdbLevelSet(const SoupItem& soup)
{
    openvdb::initialize();
    std::vector<openvdb::Vec3s> points;
    for (const CVec3& p : soup.positions)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<openvdb::Vec3I> tris;
    for (size_t i = 0; i + 2 < soup.triangles.size(); i += 3)
        tris.emplace_back(soup.triangles[i], soup.triangles[i + 1], soup.triangles[i + 2]);
    std::vector<openvdb::Vec4I> quads;
    auto xform = openvdb::math::Transform::createLinearTransform(kFine);
    return openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*xform, points, tris, quads, kHalfWidth);
}
