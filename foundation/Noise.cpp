/*
 * Hashes the corners of a lattice cell through one permutation table and blends their gradients
 * into smooth 3D noise, then folds four octaves of it into a banded value. Noise3D looks up the
 * eight corner hashes in p, Grad turns each into a signed sum of offsets, and Lerp joins them with
 * weights from Fade. PerlinAt samples Noise3D at four scales. The table p is the shared state, and
 * sampling only reads it.
 */
#include "foundation/Noise.h"

#include "foundation/Vec.h"

#include <array>
#include <cmath>

namespace {

// The reference permutation of improved noise.
constexpr std::array<int, 256> permutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225,
    140, 36,  103, 30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148,
    247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,
    57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175,
    74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,
    65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169,
    200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,
    52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212,
    207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104,
    218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241,
    81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157,
    184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

// The second copy spares the lookups a wrap: a hash of 255 plus a coordinate of 255 plus 1 gives
// 511, the last valid index.
constexpr std::array<int, 512> Doubled()
{
    std::array<int, 512> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = table[i + 256] = permutation[i];
    return table;
}

// Constant-initialised, so noise computed during static initialisation
// elsewhere already sees the full table.
std::array<int, 512> p = Doubled();

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope and curvature at both ends, so neighbouring
// cells join without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }

// Dot product with a gradient that has two components of ±1 and one of 0. Hash 6, for example,
// picks u = x and v = z and negates v, giving x - z. Values 12 to 15 repeat four of the twelve
// directions.
double Grad(int hash, double x, double y, double z)
{
    int const h = hash & 15;
    double const u = h < 8 ? x : y;
    double const v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

} // namespace

void InitNoise3D()
{
    for (int i = 0; i < 256; ++i)
        p[i] = p[i + 256] = permutation[i];
}

double Noise3D(double x, double y, double z)
{
    double const fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    // Wrap through a 64-bit integer so huge or negative coordinates stay defined.
    auto wrap = [](double f) {
        if (!std::isfinite(f) || std::fabs(f) > 9.0e18)
            return 0;
        // The mask also wraps negatives upwards: -1 becomes 255, so the lattice continues across
        // zero with a period of 256.
        return static_cast<int>(static_cast<long long>(f) & 255);
    };
    int const X = wrap(fx), Y = wrap(fy), Z = wrap(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    double const u = Fade(x), v = Fade(y), w = Fade(z);
    int const A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    int const B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;

    return Lerp(w,
                Lerp(v, Lerp(u, Grad(p[AA], x, y, z), Grad(p[BA], x - 1, y, z)),
                     Lerp(u, Grad(p[AB], x, y - 1, z), Grad(p[BB], x - 1, y - 1, z))),
                Lerp(v, Lerp(u, Grad(p[AA + 1], x, y, z - 1), Grad(p[BA + 1], x - 1, y, z - 1)),
                     Lerp(u, Grad(p[AB + 1], x, y - 1, z - 1), Grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

float PerlinAt(CVec3 const& v)
{
    double const x = v.x, y = v.y, z = v.z;
    auto n = [&](double scale) { return Noise3D(x / scale, y / scale, z / scale) * 0.5 + 0.5; };
    // The weights add up to 1, which keeps s centred on 0.5 like each octave.
    double const s = n(64) * 8 / 15 + n(32) * 4 / 15 + n(16) * 2 / 15 + n(8) * 1 / 15;
    // With s = 0.5 the smoothing gives 0.5, t is 2.5 and the returned fraction 0.5.
    double const t = s * s * (3 - 2 * s) * 5;
    float const f = static_cast<float>(t - std::trunc(t));
    // A fraction just below 1 must not round up to 1 in single precision.
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}
