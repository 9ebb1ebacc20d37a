// The item classes of this folder make themselves known to the item factory.
#pragma once

// Registers the plain mesh (0xED170007), the quad mesh (0xED170008) and the
// imported geometry (0xED17000A). The application calls it at start-up;
// calling it again changes nothing.
void RegisterMeshItems();
