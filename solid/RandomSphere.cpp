/*
 * Produces Mersenne Twister words, floats made from them, and jittered directions spread over the
 * sphere by a fixed table. GenRandOnSphere draws two numbers from the shared gRand, so its results
 * depend on what else has drawn from it.
 */
#include "solid/RandomSphere.h"

#include "foundation/Trace.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr int kShift = 397;
constexpr float kTwoPi = 6.28318530717958647692f;
// The largest float below 1: a jitter of exactly 1 would land on the next
// stratum's edge.
constexpr float kBelowOne = 0.99999994f;

} // namespace

MT19937RNG gRand(5489u);

int const RandOrd64[64] = {48, 63, 2,  49, 17, 10, 6,  43, 54, 30, 60, 11, 7,  16, 53, 36,
                           23, 56, 31, 33, 35, 38, 46, 47, 19, 59, 27, 3,  58, 39, 29, 32,
                           44, 12, 21, 25, 26, 4,  22, 45, 8,  0,  51, 55, 41, 50, 28, 5,
                           61, 37, 1,  40, 20, 14, 62, 24, 15, 57, 13, 9,  18, 52, 42, 34};

void MT19937RNG::Seed(uint32_t s)
{
    m_state[0] = s;
    for (int i = 1; i < kStateWords; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + uint32_t(i);
    // Nothing left to hand out makes the next NextWord call Refill.
    m_left = 0;
    m_next = 0;
}

void MT19937RNG::Refill()
{
    // Works in place and in ascending order: from i = 227 on, the word 397 places ahead wraps
    // round to one already renewed in this pass.
    for (int i = 0; i < kStateWords; ++i) {
        uint32_t const y = (m_state[i] & kUpperMask) | (m_state[(i + 1) % kStateWords] & kLowerMask);
        m_state[i] = m_state[(i + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    m_left = kStateWords;
    m_next = 0;
}

uint32_t MT19937RNG::NextWord()
{
    if (m_left == 0)
        Refill();
    --m_left;
    uint32_t y = m_state[m_next++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float MT19937RNG::RandomReal1()
{
    // The conversion rounds to 24 bits, so words from 4294967168 up become 2^32 and give 1.
    return float(NextWord()) * (1.0f / 4294967296.0f);
}

float MT19937RNG::RandomReal1(float a, float b)
{
    SASSERT(b >= a);
    return a + (b - a) * RandomReal1();
}

CVec3 GenRandOnSphere(int i)
{
    // The double modulo admits negative i: -1 becomes 63, stratum 34, column 4 and row 2, so phi
    // starts at half a turn and the height lies between -0.5 and -0.25.
    int const s = RandOrd64[((i % 64) + 64) % 64];
    int const column = (s / 8) % 8, row = s % 8;
    float const phi = (float(column) + std::min(gRand.RandomReal1(), kBelowOne)) * 0.125f * kTwoPi;
    float const z = 2.0f * (float(row) + std::min(gRand.RandomReal1(), kBelowOne)) * 0.125f - 1.0f;
    float const theta = std::acos(std::clamp(z, -1.0f, 1.0f));
    return CVec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
}
