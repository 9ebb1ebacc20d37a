// OBJ text read apart from the product's readers, as the format describes
// it: what the "v" lines hold and which points each "f" line names. Imports
// are checked against it: every point where its line puts it, and every
// face covered by its pieces, none folded against it.
#pragma once

#include "foundation/Vec.h"
#include "mesh/EditQMesh.h"
#include "mesh/ObjLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct ObjFileFace {
    std::vector<long> points; // kept points, no corner repeating the one before
    // A corner names a texture coordinate or normal the file does not hold,
    // or a refused one: the index loader leaves the face out.
    bool otherRecordsMissing = false;
    double nx = 0, ny = 0, nz = 0; // the face's normal, twice its area long
    double Area() const { return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz); }
};

struct ObjFileText {
    std::vector<CVec3> points;  // the "v" lines kept, as written
    long refusedLines = 0;      // "v" and "vt" lines with a number no float holds
    long facesOnRefused = 0;    // faces naming a point of a refused line
    long facesOnMissing = 0;    // faces naming a point the file does not hold
    std::vector<ObjFileFace> faces; // the others with three points or more
};

// Text of either UTF-16 byte order (with its mark or its zero bytes) as the
// ASCII it holds: any other character becomes '?', which no statement uses.
inline std::string ObjAsciiOf(std::string text)
{
    auto const byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    bool little = false, big = false;
    size_t from = 0;
    if (text.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        little = true, from = 2;
    else if (text.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
        big = true, from = 2;
    else if (text.size() >= 2 && (byte(0) == 0) != (byte(1) == 0))
        little = byte(1) == 0, big = !little;
    if (!little && !big)
        return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
    std::string ascii;
    for (size_t i = from; i + 1 < text.size(); i += 2) {
        unsigned const unit = little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
        ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return ascii;
}

// A number as strtof reads it; false for one that no float holds (strtof
// gives infinity beyond the range), or one with more of its word after it
// ("3.1+e2", another library's "1.#INF"), and for a word with no number
// in it ("-", ".", "+-1").
inline bool ObjOracleNumber(std::string const& word, float& value)
{
    // Hexadecimal is the C library's, not the format's: its "0" has more
    // after it.
    size_t const digits = word.find_first_not_of("+-");
    if (digits != std::string::npos && word.compare(digits, 1, "0") == 0 && digits + 1 < word.size() &&
        (word[digits + 1] == 'x' || word[digits + 1] == 'X'))
        return false;
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return end != word.c_str() && std::isfinite(value) && *end == '\0';
}

inline ObjFileText ReadObjFileText(std::string const& raw)
{
    std::string text = ObjAsciiOf(raw);
    for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos;)
        text.replace(at, at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1, "\n");
    ObjFileText file;
    std::vector<long> kept; // per "v" line: its point, or -1 when refused
    std::vector<bool> uvKept, normalKept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "v" || key == "vt" || key == "vn") {
            float xyz[3] = {0, 0, 0};
            bool ok = true;
            std::string word;
            // A comment ends the numbers; those it leaves out are 0.
            for (int i = 0; i < (key == "vt" ? 2 : 3) && words >> word && word[0] != '#'; ++i)
                ok = ObjOracleNumber(word, xyz[i]) && ok;
            if (key == "v") {
                file.refusedLines += !ok;
                kept.push_back(ok ? long(file.points.size()) : -1);
                if (ok)
                    file.points.emplace_back(xyz[0], xyz[1], xyz[2]);
            } else if (key == "vt") {
                file.refusedLines += !ok;
                uvKept.push_back(ok);
            } else {
                normalKept.push_back(ok);
            }
            continue;
        }
        if (key != "f")
            continue;
        ObjFileFace face;
        bool missing = false, refused = false;
        for (std::string word; words >> word && word[0] != '#';) {
            long const number = std::atol(word.c_str());
            long const index = number > 0 ? number - 1 : long(kept.size()) + number;
            if (number == 0 || index < 0 || index >= long(kept.size())) {
                missing = true;
                break;
            }
            long const point = kept[size_t(index)];
            refused = refused || point < 0;
            // The texture and normal numbers after the slashes.
            size_t const slash = word.find('/');
            for (size_t at = slash, part = 0; at != std::string::npos && part < 2; ++part) {
                std::vector<bool> const& records = part == 0 ? uvKept : normalKept;
                long const other = std::atol(word.c_str() + at + 1);
                long const i = other > 0 ? other - 1 : long(records.size()) + other;
                if (other != 0 && (i < 0 || i >= long(records.size()) || !records[size_t(i)]))
                    face.otherRecordsMissing = true;
                at = word.find('/', at + 1);
            }
            if (face.points.empty() || face.points.back() != point)
                face.points.push_back(point);
        }
        if (missing || refused) {
            ++(missing ? file.facesOnMissing : file.facesOnRefused);
            continue;
        }
        while (face.points.size() > 1 && face.points.back() == face.points.front())
            face.points.pop_back();
        if (std::set<long>(face.points.begin(), face.points.end()).size() < 3)
            continue;
        size_t const n = face.points.size();
        CVec3 const o = file.points[size_t(face.points[0])];
        for (size_t k = 0; k < n; ++k) {
            CVec3 const a = file.points[size_t(face.points[k])], b = file.points[size_t(face.points[(k + 1) % n])];
            double const ax = double(a.x) - o.x, ay = double(a.y) - o.y, az = double(a.z) - o.z;
            double const bx = double(b.x) - o.x, by = double(b.y) - o.y, bz = double(b.z) - o.z;
            face.nx += ay * bz - az * by;
            face.ny += az * bx - ax * bz;
            face.nz += ax * by - ay * bx;
        }
        file.faces.push_back(face);
    }
    return file;
}

// Twice the area of the triangle a, b, c seen along the face's normal.
inline double ObjSeenArea(ObjFileFace const& face, CVec3 const& a, CVec3 const& b, CVec3 const& c)
{
    double const ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    double const vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    double const len = 2.0 * face.Area();
    return len == 0 ? 0 : ((uy * vz - uz * vy) * face.nx + (uz * vx - ux * vz) * face.ny + (ux * vy - uy * vx) * face.nz) / len;
}

// The file's faces in order, each covered by the next pieces of the import:
// pieces is the import's faces as file points in the file's winding (three
// or four each, a quad drawn over its corners 1 and 3).
inline void ExpectFacesCovered(ObjFileText const& file, std::vector<std::vector<long>> const& pieces,
                               char const* reader, bool loader)
{
    size_t next = 0;
    for (size_t f = 0; f < file.faces.size(); ++f) {
        ObjFileFace const& face = file.faces[f];
        if (loader && face.otherRecordsMissing)
            continue;
        std::set<long> const points(face.points.begin(), face.points.end());
        long const triangles = long(face.points.size()) - 2;
        auto at = [&](long p) { return file.points[size_t(p)]; };
        long taken = 0, backwards = 0;
        double area = 0;
        std::set<long> used;
        while (next < pieces.size() && taken < triangles) {
            std::vector<long> const& piece = pieces[next];
            if (!std::all_of(piece.begin(), piece.end(), [&](long p) { return points.count(p) > 0; }))
                break;
            ++next;
            taken += long(piece.size()) - 2;
            used.insert(piece.begin(), piece.end());
            std::vector<std::vector<long>> drawn = {{piece[0], piece[1], piece[2]}};
            if (piece.size() == 4)
                drawn = {{piece[1], piece[2], piece[3]}, {piece[3], piece[0], piece[1]}};
            for (auto const& t : drawn) {
                double const seen = 0.5 * ObjSeenArea(face, at(t[0]), at(t[1]), at(t[2]));
                area += seen;
                backwards += seen < -1e-6 * face.Area();
            }
        }
        EXPECT_EQ(backwards, 0) << reader << ": pieces of face " << f << " facing against it";
        EXPECT_NEAR(area, face.Area(), 1e-5 * face.Area() + 1e-9)
            << reader << ": face " << f << " of " << face.points.size() << " corners";
        if (taken == triangles) {
            EXPECT_EQ(used, points) << reader << ": face " << f << " leaves out corners";
        }
    }
    EXPECT_EQ(next, pieces.size()) << reader << ": pieces of no face";
}

// The quad mesh read from the file holds its points, in order and as
// written (z negated), and its faces.
inline void ExpectQMeshIsFile(CEditQMesh const& mesh, ObjFileText const& file)
{
    ASSERT_EQ(mesh.Points().GetSize(), long(file.points.size()));
    for (size_t i = 0; i < file.points.size(); ++i) {
        CVec3 const& p = mesh.Points()[long(i)].base;
        CVec3 const& q = file.points[i];
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == -q.z)
            << "point " << i << " at (" << p.x << ", " << p.y << ", " << -p.z << "), its line says (" << q.x << ", "
            << q.y << ", " << q.z << ")";
    }
    std::vector<std::vector<long>> pieces;
    for (QFace const& f : mesh.Faces()) {
        // Stored in reverse of the file's winding.
        if (f.NumCorners() == 3)
            pieces.push_back({f.p2, f.p1, f.p0});
        else
            pieces.push_back({f.p3, f.p2, f.p1, f.p0});
    }
    ExpectFacesCovered(file, pieces, "quad mesh", false);
}

// The same for the index loader's positions and triangles.
inline void ExpectLoaderIsFile(CObjLoader const& loader, ObjFileText const& file)
{
    ASSERT_EQ(loader.positions.size(), file.points.size());
    for (size_t i = 0; i < file.points.size(); ++i) {
        CVec3 const& p = loader.positions[i];
        CVec3 const& q = file.points[i];
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "point " << i;
    }
    std::vector<std::vector<long>> pieces;
    for (auto const& t : loader.tris) {
        std::vector<long> piece;
        for (long v : t.v) {
            ASSERT_TRUE(v >= 0 && size_t(v) < loader.verts.size());
            long const p = loader.verts[size_t(v)].position;
            ASSERT_TRUE(p >= 0 && size_t(p) < loader.positions.size());
            piece.push_back(p);
        }
        pieces.push_back(piece);
    }
    ExpectFacesCovered(file, pieces, "index loader", true);
}
