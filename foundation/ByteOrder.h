// Little-endian loads and stores of the fixed-width fields every stored file uses.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define MORVA_BIG_ENDIAN 1
#else
// A compiler that leaves __BYTE_ORDER__ undefined lands here too and is treated as little-endian.
#define MORVA_BIG_ENDIAN 0
#endif

inline uint16_t S_LoadLE16(void const* p)
{
    uint16_t v;
    // memcpy lets p sit at any alignment; the bytes 34 12 load as 0x1234 on either kind of host.
    std::memcpy(&v, p, 2);
#if MORVA_BIG_ENDIAN
    v = __builtin_bswap16(v);
#endif
    return v;
}

inline uint32_t S_LoadLE32(void const* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
#if MORVA_BIG_ENDIAN
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void S_StoreLE16(void* p, uint16_t v)
{
#if MORVA_BIG_ENDIAN
    v = __builtin_bswap16(v);
#endif
    std::memcpy(p, &v, 2);
}

inline void S_StoreLE32(void* p, uint32_t v)
{
#if MORVA_BIG_ENDIAN
    v = __builtin_bswap32(v);
#endif
    std::memcpy(p, &v, 4);
}

// The bits come in host order, so a stored float still goes through S_StoreLE32; 1.0f gives
// 0x3f800000.
inline uint32_t S_FloatBits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

inline float S_BitsFloat(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
