/*
 * Stamps the present moment in whole seconds from std::time.
 */
#include "foundation/STime.h"

#include <ctime>

STime STime::GetCurrentTime()
{
    return STime(static_cast<int64_t>(std::time(nullptr)));
}
