// The real program started with a script: it plays a stroke, makes a lathe
// from it and saves the scene where the scripted save panel answers.
#include <gtest/gtest.h>

#include "scene/ItemFactory.h"

#include "support/ProgramUnderTest.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// How many times the 32-bit little-endian value occurs in the bytes.
int CountWord(std::vector<unsigned char> const& bytes, uint32_t word)
{
    int n = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        uint32_t v = bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
        n += v == word;
    }
    return n;
}

TEST(ScriptWindow, AStartUpScriptDrawsCreatesALatheAndSavesIt)
{
    char pattern[] = "/tmp/morva-scriptwindow-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path const dir = pattern;
    std::filesystem::path const saved = dir / "out.mrv";
    std::ofstream(dir / "answers.txt") << saved.string() << "\n";
    setenv("MORVA_DIALOG_ANSWERS", (dir / "answers.txt").c_str(), 1);

    std::string script = "!?ScratchCurve:Drawing:Prepare\nSetListener:?ScratchCurve\nSTART:AddPoint\n";
    for (int i = 0; i < 12; ++i)
        script += std::to_string(0.3 + 0.05 * i) + ", " + std::to_string(0.1 * i) + ", 0\n";
    script += "END:AddPoint\n!?ScratchCurve:Drawing:CleanUp\n!Misc:Create:Lathe\n!Scene:File:Save\n";
    std::ofstream(dir / "lathe.txt") << script;

    {
        // A relative name: the program makes it absolute before it moves
        // into its resources folder.
        std::filesystem::path const oldDir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        Program morva(MORVA_BIN_DIR "/morva", {"lathe.txt"});
        std::filesystem::current_path(oldDir);
        ASSERT_TRUE(morva.Started());
        ASSERT_TRUE(morva.WaitForLine("CMisc::Initialise", std::chrono::seconds(60)));
        WaitClock wait = morva.Wait(std::chrono::seconds(60));
        while (!std::filesystem::exists(saved) && wait.Going() && morva.Running())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(morva.Running());
    }
    unsetenv("MORVA_DIALOG_ANSWERS");

    ASSERT_TRUE(std::filesystem::exists(saved));
    std::ifstream in(saved, std::ios::binary);
    std::vector<unsigned char> const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(CountWord(bytes, CHUNK_EDIT_LATHE), 1);
    std::filesystem::remove_all(dir);
}

} // namespace
