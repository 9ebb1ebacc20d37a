// The run encoding a solid's bits are stored in: the positions where the bit
// value changes, reading the grid in cell-id order from a clear start. The
// solid item's chunk stores the run lengths, the dump file the positions.
#pragma once

#include <cstdint>
#include <vector>

// The positions (bit indices, bit 0 of each byte first) where a string of
// n bits changes value; the string starts clear, so the first entry opens
// a run of set bits. An odd count leaves the last run set to the end.
std::vector<uint32_t> RunChanges(const uint8_t* bits, uint64_t n);
// Sets bits [a, b).
void SetBitRange(uint8_t* bits, uint64_t a, uint64_t b);
