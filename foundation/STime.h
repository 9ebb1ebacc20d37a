// STime: a time stamp, seconds of calendar time since 1970.
#pragma once

#include <cstdint>

// A default stamp holds 0, which equals one made from 0 seconds, so unset cannot be told from the
// start of 1970. Only equality is offered; ordering or differences need GetTime.
class STime {
public:
    STime() = default;
    explicit STime(int64_t seconds) : m_time(seconds) {}
    STime(STime const&) = default;
    STime& operator=(STime const&) = default;
    virtual ~STime() = default;

    int64_t GetTime() const { return m_time; }
    void SetTime(int64_t seconds) { m_time = seconds; }
    static STime GetCurrentTime();

    bool operator==(STime const& other) const { return m_time == other.m_time; }
    bool operator!=(STime const& other) const { return m_time != other.m_time; }

private:
    int64_t m_time = 0;
};
