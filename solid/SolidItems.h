// The item classes of this folder make themselves known to the item factory.
#pragma once

// Registers the solid item (0xED170009). The application calls it at
// start-up; calling it again changes nothing.
void RegisterSolidItems();
