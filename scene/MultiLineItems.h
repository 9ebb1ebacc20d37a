// The curve items make themselves known to the item factory.
#pragma once

// Registers the lathe, line and loft (0xED170001 to 0xED170003) and the
// curve (0xED170004). The application calls it at start-up; calling it
// again changes nothing.
void RegisterMultiLineItems();
