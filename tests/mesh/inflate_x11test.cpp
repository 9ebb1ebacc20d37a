// The real program under Xvfb: "Inflate Image" from the Model menu opens the
// dialog; Auto, "Image..." (answered with a disk BMP) and OK turn the disk
// into a quad mesh, which the program reports.
#include "platform/MenuStrip.h"
#include "render/BitmapFile.h"
#include "support/ScriptedAnswers.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "support/ProgramWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The dialog's place in the client area and its controls' centres in it.
constexpr int kDialogLeft = 350, kDialogTop = 150;
constexpr int kAutoRadio[2] = {38, 150};
constexpr int kImageButton[2] = {66, 316};
constexpr int kOkButton[2] = {353, 352};
constexpr int kDiskSide = 64;

std::string WriteDisk(std::string const& dir)
{
    std::vector<unsigned char> px(size_t(kDiskSide) * kDiskSide * 3, 0);
    for (int y = 0; y < kDiskSide; ++y)
        for (int x = 0; x < kDiskSide; ++x) {
            int const dx = x - kDiskSide / 2, dy = y - kDiskSide / 2;
            if (dx * dx + dy * dy < 24 * 24)
                for (int k = 0; k < 3; ++k)
                    px[size_t(y * kDiskSide + x) * 3 + k] = 255;
        }
    std::string const path = dir + "/disk.bmp";
    return WriteBMP(path.c_str(), px.data(), kDiskSide, kDiskSide, kDiskSide * 3) ? path : std::string();
}

using InflateWindow = WindowUnderTest;

} // namespace

TEST_F(InflateWindow, AutoOfADiskChosenInTheDialogImportsAQuadMesh)
{
    char dir[] = "/tmp/morva_inflatexXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string const disk = WriteDisk(dir);
    ASSERT_FALSE(disk.empty());
    ScriptedAnswers answers({disk});

    morva = std::make_unique<Program>(MORVA_BIN_DIR "/morva");
    ASSERT_NO_FATAL_FAILURE(AttachWhenTraced("GL_"));
    auto clickAt = [&](int const (&at)[2]) {
        PointerAt(kDialogLeft + at[0], kMenuStripHeight + kDialogTop + at[1], "click 1");
    };
    PointerAt(700, 600);
    // The Model menu (left of Image) and its last item.
    Keys("alt+i Left Up Return");
    clickAt(kAutoRadio);
    clickAt(kImageButton);
    clickAt(kOkButton);
    EXPECT_TRUE(morva->WaitForLine("Inflate: \"" + disk + "\" (Auto)", std::chrono::seconds(60)));
    EXPECT_TRUE(morva->WaitForLine("Inflate: imported a quad mesh", std::chrono::seconds(120)));
    morva.reset();
    std::remove(disk.c_str());
    rmdir(dir);
}
