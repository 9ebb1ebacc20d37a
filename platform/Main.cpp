// Process entry.
#include "foundation/Trace.h"

#include <clocale>
#include <cstdio>

int main()
{
    std::setlocale(LC_ALL, "C");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CX_Trace("Morva: the window shell is not built yet");
    return 0;
}
