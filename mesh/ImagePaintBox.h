// The paint box: the selected item's texture maps and the brushes.
#pragma once

#include "foundation/SString.h"

class CImagePaintBox {
public:
    // Writes every unsaved (painted) texture of the store beside the document
    // as "<document stem>_i<n>.BMP", n counting up past the files that
    // exist, and names the slot after its file. A slot whose file could not
    // be written keeps its name and its pixels. False when any write failed.
    static bool SaveAllImages(SString const& documentPath);
};
