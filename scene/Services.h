// What the scene needs from the folders above it, and who provides it.
#pragma once

// The texture store (mesh/): a material's maps are slots of it.
#include "mesh/ImageSet.h"
