#include "mesh/ObjExport.h"

// The MTL writer is not there yet: until it is, objects carry no material.
void AddOBJMtl(SStdioFile&, CMaterial*) {}
