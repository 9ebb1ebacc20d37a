// A document the program saved, read back with the scene's own reader into
// plain values a flow can compare: each item's kind, IDs, flags and curves.
#pragma once

#include "foundation/SString.h"
#include "mesh/EditQMesh.h"
#include "mesh/MeshItems.h"
#include "scene/EditBone.h"
#include "scene/EditItem.h"
#include "scene/EditMultiLine.h"
#include "scene/EditSketch.h"
#include "scene/MultiLineItems.h"
#include "scene/Scene.h"
#include "solid/SolidItems.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct SavedItem {
    uint32_t chunk = 0;
    long id = 0, parent = 0;
    uint32_t flags = 0, renderFlags = 0;
    std::string name;
    // The surface's resolution and its thirteen tuning values.
    float resolution = 0;
    std::vector<float> opf;
    // Each curve's points, in order.
    std::vector<std::vector<CVec3>> curves;
    // A quad mesh's saved (base) points and its faces' point indices; a
    // triangle repeats its third corner.
    std::vector<CVec3> meshPoints;
    std::vector<std::array<long, 4>> meshFaces;
    // Each face's texture coordinates, corner by corner.
    std::vector<std::array<CVec2, 4>> meshFaceUVs;
};

struct SavedScene {
    bool read = false;
    std::vector<SavedItem> items;
    // The items of one chunk kind.
    std::vector<SavedItem> OfKind(uint32_t chunk) const
    {
        std::vector<SavedItem> out;
        for (SavedItem const& item : items)
            if (item.chunk == chunk)
                out.push_back(item);
        return out;
    }
};

// Reads the document in the program's resources folder, where the default
// maps its materials load lie.
inline SavedScene ReadSavedScene(std::filesystem::path const& path)
{
    RegisterMultiLineItems();
    RegisterBoneItems();
    RegisterSketchItem();
    RegisterMeshItems();
    RegisterSolidItems();
    SavedScene saved;
    std::filesystem::path const oldDir = std::filesystem::current_path();
    std::filesystem::current_path(MORVA_RESOURCE_DIR);
    {
        CScene scene;
        saved.read = scene.LoadChunkerFile(SString(path.c_str()));
        for (CEditItem* item : scene.GetItems()) {
            SavedItem s;
            s.chunk = item->GetChunkID();
            s.id = item->GetItemID();
            s.parent = item->GetParentID();
            s.flags = item->GetFlags();
            s.renderFlags = item->GetProperties().GetRenderFlags();
            s.name = item->GetName().c_str();
            s.resolution = item->GetProperties().GetMorvaResolution();
            for (long i = 0; i < NUM_OPF; ++i)
                s.opf.push_back(item->GetProperties().GetOPF(i));
            if (auto* lines = dynamic_cast<CEditMultiLineBase*>(item))
                for (long c = 0; c < lines->GetNumCurves(); ++c) {
                    std::vector<CVec3> points;
                    CPolyLine const& line = lines->GetCurve(c)->GetPolyLine();
                    for (long i = 0; i < line.NumPoints(); ++i)
                        points.push_back(line.GetPoint(i));
                    s.curves.push_back(points);
                }
            if (auto* mesh = dynamic_cast<CEditQMesh*>(item)) {
                for (long i = 0; i < mesh->Points().GetSize(); ++i)
                    s.meshPoints.push_back(mesh->Points()[i].base);
                for (long i = 0; i < mesh->Faces().GetSize(); ++i) {
                    QFace const& f = mesh->Faces()[i];
                    s.meshFaces.push_back({f.p0, f.p1, f.p2, f.p3});
                    auto const uv = [mesh](long i) {
                        return i >= 0 && i < mesh->UVPoints().GetSize() ? mesh->UVPoints()[i].uv : CVec2();
                    };
                    s.meshFaceUVs.push_back({uv(f.uv0), uv(f.uv1), uv(f.uv2), uv(f.uv3)});
                }
            }
            saved.items.push_back(s);
        }
    }
    std::filesystem::current_path(oldDir);
    return saved;
}

// The largest distance between two runs of points of equal length; infinite
// when their lengths differ.
inline float CurveDistance(std::vector<CVec3> const& a, std::vector<CVec3> const& b)
{
    if (a.size() != b.size())
        return INFINITY;
    float d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::fmax(d, std::fmax(std::fabs(a[i].x - b[i].x), std::fmax(std::fabs(a[i].y - b[i].y),
                                                                          std::fabs(a[i].z - b[i].z))));
    return d;
}

// The files of the folder a saved document names (its maps kept beside it),
// each once, found whatever case the document stores them in. A document
// stores a name as a length byte and its characters.
inline std::vector<std::filesystem::path> FilesNamedIn(std::filesystem::path const& document,
                                                        std::filesystem::path const& folder)
{
    auto const lower = [](std::string text) {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::ifstream in(document, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string const text = lower(bytes), prefix = lower(folder.string() + "/");
    std::vector<std::filesystem::path> files;
    for (size_t at = text.find(prefix); at != std::string::npos && at > 0; at = text.find(prefix, at + 1)) {
        std::string const name = text.substr(at, static_cast<unsigned char>(bytes[at - 1]));
        for (auto const& entry : std::filesystem::directory_iterator(folder))
            if (lower(entry.path().string()) == name &&
                std::find(files.begin(), files.end(), entry.path()) == files.end())
                files.push_back(entry.path());
    }
    return files;
}
