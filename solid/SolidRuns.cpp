/*
 * Turns a packed bit string into the positions where its value flips, and sets ranges of bits,
 * which is enough to rebuild the string from those positions.
 */
#include "solid/SolidRuns.h"

namespace {

bool BitAt(const uint8_t* bits, uint64_t i) { return bits[i >> 3] >> (i & 7) & 1; }

} // namespace

std::vector<uint32_t> RunChanges(const uint8_t* bits, uint64_t n)
{
    std::vector<uint32_t> changes;
    bool value = false;
    uint64_t i = 0;
    while (i < n) {
        // Whole bytes that continue the run.
        uint8_t const same = value ? 0xFF : 0x00;
        if ((i & 7) == 0 && i + 8 <= n && bits[i >> 3] == same) {
            i += 8;
            continue;
        }
        // With bits 3 to 9 of 16 set, 3 opens the run and 10 closes it: {3, 10}.
        if (BitAt(bits, i) != value) {
            changes.push_back(static_cast<uint32_t>(i));
            value = !value;
        }
        ++i;
    }
    return changes;
}

void SetBitRange(uint8_t* bits, uint64_t a, uint64_t b)
{
    // Or-ing up to a byte boundary keeps the bits below a.
    for (; a < b && (a & 7); ++a)
        bits[a >> 3] |= static_cast<uint8_t>(1u << (a & 7));
    for (; a + 8 <= b; a += 8)
        bits[a >> 3] = 0xFF;
    for (; a < b; ++a)
        bits[a >> 3] |= static_cast<uint8_t>(1u << (a & 7));
}
