// The ray tracer's random numbers: a Mersenne Twister and stratified
// directions on the unit sphere.
#pragma once

#include "foundation/Vec.h"

#include <cstdint>

class MT19937RNG {
public:
    static constexpr int kStateWords = 624;

    explicit MT19937RNG(uint32_t seed = 5489u) { Seed(seed); }

    void Seed(uint32_t s);
    // The next tempered word.
    uint32_t NextWord();
    // The next word x 2^-32 in single precision: in [0, 1], exactly 1 for
    // the largest words.
    float RandomReal1();
    // a + (b - a) x RandomReal1(); b must not be below a.
    float RandomReal1(float a, float b);

private:
    void Refill();

    uint32_t m_state[kStateWords];
    int m_left = 0;  // words still to hand out before the next refill
    int m_next = 0;  // read position
};

// The ray tracer's generator, seeded 5489 at start-up.
extern MT19937RNG gRand;

// A permutation of the 64 strata (8 columns of longitude by 8 rows of
// height), so that consecutive samples spread over the sphere.
extern int const RandOrd64[64];

// A unit vector in stratum RandOrd64[i mod 64], jittered within it by gRand.
// Equal steps of height are equal areas, so the strata weigh alike.
CVec3 GenRandOnSphere(int i);
