// The text forms of numbers in commands, panels and files. Always the C
// locale: a decimal comma would break every command.
#pragma once

#include "foundation/SString.h"

SString ToString(int v);
SString ToString(long v);
SString ToString(unsigned long v);
SString ToString(unsigned int v);
// At most `digits` significant digits, no trailing zeros, exponent form when
// the magnitude needs it (the %g form).
SString ToString(float v, int digits);
SString ToString(double v);
SString Bool2CString(bool b);
// Fixed point with up to eight decimals and no trailing zeros.
SString ToReadableString(float v);
// Fixed point with exactly `decimals` decimals (the %.Nf form).
SString ToFixedString(double v, int decimals);

// Decimal always; the radix is ignored.
char* _ltoa(long v, char* buffer, int radix);
char* _ultoa(unsigned long v, char* buffer, int radix);
