// What another program reads of an exported file: the figures `assimp info`
// (Debian's assimp-utils) prints.
#pragma once

#include "foundation/Vec.h"
#include "support/RequiredTool.h"
#include "support/RunCommand.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Empty when `assimp` can be run; otherwise what to install. A test that
// needs it fails with this, it does not skip.
inline std::string MissingAssimp() { return MissingTool("assimp", "assimp-utils"); }
inline bool HaveAssimp() { return MissingAssimp().empty(); }

// "Name:   value" lines of `assimp info`.
inline long InfoNumber(std::string const& info, std::string const& name)
{
    size_t const at = info.find("\n" + name + ":");
    return at == std::string::npos ? -1 : std::strtol(info.c_str() + at + name.size() + 2, nullptr, 10);
}

// "Name   (x y z)" lines of `assimp info`.
inline CVec3 InfoPoint(std::string const& info, std::string const& name)
{
    CVec3 p(NAN, NAN, NAN);
    size_t const at = info.find(name);
    if (at != std::string::npos)
        std::sscanf(info.c_str() + info.find('(', at), "(%f %f %f)", &p.x, &p.y, &p.z);
    return p;
}

// Per mesh of `assimp info`, "  0 (name): [vertices / bones / faces | types]":
// its vertices and faces.
inline std::vector<std::pair<long, long>> InfoMeshes(std::string const& info)
{
    std::vector<std::pair<long, long>> meshes;
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);) {
        size_t const at = line.find("): [");
        long vertices = 0, bones = 0, faces = 0;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "): [%ld / %ld / %ld |", &vertices, &bones, &faces) == 3)
            meshes.emplace_back(vertices, faces);
    }
    return meshes;
}
