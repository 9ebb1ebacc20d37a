// The resource generator: morva_resgen <folder> writes every generated
// resource file into <folder>. Each generator step is a function of its own.
#include "Cursors.h"
#include "DefaultMaps.h"
#include "FontFile.h"
#include "Skin.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: morva_resgen <resources folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    ok = WriteDefaultMaps(folder) && ok;
    ok = WriteSkin(folder) && ok;
    ok = WriteFontFile(folder) && ok;
    ok = WriteCursors(folder) && ok;
    return ok ? 0 : 1;
}
