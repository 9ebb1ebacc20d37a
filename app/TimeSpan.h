// A span of time in seconds, kept in the time stamp's field.
#pragma once

#include "foundation/STime.h"

#include <cstdint>

class STimeSpan : public STime {
public:
    explicit STimeSpan(int64_t seconds) : STime(seconds) {}
    int64_t GetTotalSeconds() const { return GetTime(); }
};
