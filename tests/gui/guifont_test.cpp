// The bitmap font: the file reader, glyph batching, line feeds and extents.
#include "gui/SD3DFont.h"
#include "gui/Text.h"

#include "support/GuiTestFiles.h"
#include "support/TraceRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace {

// Every glyph of the test font is 4 texels wide and 8 high.
constexpr float kGlyphW = 4, kLine = 8;

// Laid over the raw bytes of the font's vertex buffer, so field order and sizes must match what
// the font writes there: four floats, a 32-bit colour and two floats, 28 bytes with no padding.
struct GlyphVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// Gives the tests a loaded font joined to a recording device. The font keeps a pointer to
// rec.device, so rec is declared first: members are destroyed in reverse order, and the device
// outlives the font.
class GuiFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the framework skip the test body, so the tests can rely
        // on loaded glyphs and a restored font without checking again.
        auto const bytes = MakeTestFont(512, 8, 4, 8);
        ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size()));
        font.device = &rec.device;
        ASSERT_EQ(font.RestoreDeviceObjects(), 0);
    }
    std::vector<SGLCall> TextDraws() const { return rec.Draws(); }
    // Shows the buffer from its start, which holds the latest batch. A glyph is two triangles, six
    // vertices, so glyph n begins at index 6n and its top-left corner is at 6n + 1.
    GlyphVertex const* Vertices() const
    {
        return reinterpret_cast<GlyphVertex const*>(font.vertexBuffer->GetBytes());
    }

    RecordingDevice rec;
    CSD3DFont font{"Arial", 8, 1};
};

TEST_F(GuiFont, GeneratedFontParses)
{
    std::ifstream f(std::string(MORVA_RESOURCE_DIR) + "/font.bin", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration. A file that can't be opened gives an empty vector, which the load check then
    // reports.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    CSD3DFont generated("Arial", 8, 1);
    // No device is attached here: parsing, the line height and the extents need just the file's
    // contents.
    ASSERT_TRUE(generated.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_GT(generated.LineHeight(), 0.0f);
    tagSIZE size{};
    generated.GetTextExtent("Hello", &size);
    EXPECT_GT(size.cx, 15);
    EXPECT_LE(size.cy, 14);
}

TEST_F(GuiFont, ReaderRefusesDamagedFiles)
{
    // The offsets below follow from the file's layout: a 12-byte header, then records of four
    // floats, 16 bytes apiece. Each damaged copy differs from this good file in one respect, so a
    // refusal can be put down to that one.
    auto const good = MakeTestFont(16, 8, 2, 8);
    auto nanRecord = good;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Byte 100: the third float of record 5. A NaN fails every ordered comparison, so a range test
    // written as "below 0 or above 1" would let it through.
    std::memcpy(&nanRecord[12 + 5 * 16 + 8], &nan, 4);
    auto outOfRange = good;
    float const big = 1.5f;
    // Byte 1536: the second float of record 95, in range but for being above 1.
    std::memcpy(&outOfRange[12 + 95 * 16 + 4], &big, 4);
    auto badMagic = good;
    badMagic[1] = 'X';
    auto badEnd = good;
    badEnd.back() = 'X';
    auto longer = good;
    longer.push_back(0);
    auto tooWide = MakeTestFont(16, 8, 2, 8);
    // The width is stored low byte first, so 0x01, 0x10 reads as 0x1001, which is 4097.
    tooWide[4] = 0x01, tooWide[5] = 0x10;  // W = 4097
    auto zeroHigh = good;
    // The height was 8, held in its lowest byte, so clearing that byte makes it zero.
    zeroHigh[8] = 0;
    struct Case {
        char const* what;
        // The empty case may hand the reader a null pointer with a size of 0, so the size has to
        // be checked before a byte is read. "records cut" keeps 700 bytes, the header and exactly
        // 43 whole records, so a check for a partial record would not notice it.
        std::vector<uint8_t> bytes;
    } const cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"records cut", std::vector<uint8_t>(good.begin(), good.begin() + 700)},
        {"texels cut", std::vector<uint8_t>(good.begin(), good.end() - 100)},
        {"end magic cut", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"wrong magic", badMagic},
        {"wrong end magic", badEnd},
        {"a byte too many", longer},
        {"W too large", tooWide},
        {"H zero", zeroHigh},
        {"NaN record", nanRecord},
        {"record above 1", outOfRange},
    };
    // A fresh font for each case: glyphs left by an earlier load can't hide a failure, and the
    // recorder made with it counts the one complaint of this load.
    for (Case const& c : cases) {
        CSD3DFont f("Arial", 8, 1);
        TraceRecorder traces;
        EXPECT_FALSE(f.LoadFromMemory(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_FALSE(f.HasGlyphs()) << c.what;
        EXPECT_EQ(traces.Count("Font:"), 1) << c.what;
        // Starting from 7 by 7 proves that the zeros were written by the call. A font without
        // glyphs measures text as nothing and still reports success.
        tagSIZE size{7, 7};
        EXPECT_EQ(f.GetTextExtent("abc", &size), 0);
        EXPECT_EQ(size.cx, 0);
        EXPECT_EQ(size.cy, 0);
    }
    // A refused file leaves the font it had.
    EXPECT_FALSE(font.LoadFromMemory(badEnd.data(), badEnd.size()));
    EXPECT_TRUE(font.HasGlyphs());
    // The refused file was made 16 wide and the fixture's 512, so a load that stored the header
    // before checking the end of the file would show here.
    EXPECT_EQ(font.texWidth, 512u);
}

TEST_F(GuiFont, FiftyOneGlyphsDrawInTwoBatches)
{
    // One glyph more than a batch holds: 50 glyphs make 100 triangles, and the remaining one makes
    // 2.
    std::string const text(51, 'W');
    EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, text.c_str(), 0), 0);
    auto const draws = TextDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].op, SGLCall::DRAW_PRIMITIVE);
    EXPECT_EQ(draws[0].a, uint32_t(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0].b, 100u);
    EXPECT_EQ(draws[1].b, 2u);
    // The second batch is the last glyph, 50 advances along.
    EXPECT_FLOAT_EQ(Vertices()[1].x, 50 * kGlyphW);
}

TEST_F(GuiFont, LineFeedReturnsToTheStartOneLineLower)
{
    font.DrawText(10, 20, 0xFF112233, "A\nB", 0);
    auto const draws = TextDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Four triangles are two quads: the line feed produces no geometry of its own.
    ASSERT_EQ(draws[0].b, 4u);
    GlyphVertex const* v = Vertices();
    // Each glyph's second vertex is its top-left.
    EXPECT_FLOAT_EQ(v[1].x, 10);
    EXPECT_FLOAT_EQ(v[1].y, 20);
    // Index 7 is 6 + 1, the top-left of the second glyph. Its x is back at the 10 the call was
    // given, not at 0, and its y is 20 + 8.
    EXPECT_FLOAT_EQ(v[7].x, 10);
    EXPECT_FLOAT_EQ(v[7].y, 20 + kLine);
    EXPECT_EQ(v[7].colour, 0xFF112233u);
    EXPECT_FLOAT_EQ(v[7].z, 0.9f);
}

TEST_F(GuiFont, ControlAndHighBytesTakeNoSpaceAndSpacesOnlyAdvance)
{
    // Bytes 0x80 and 0xff are negative where char is signed, so the font must not use them
    // directly as a glyph index. Of the seven characters just A and B give quads; B lands at 8,
    // after the advances of A and the space.
    font.DrawText(0, 0, 0xFFFFFFFF, "A\x01\x1f\x80\xff B", 0);
    auto const draws = TextDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].b, 4u);
    EXPECT_FLOAT_EQ(Vertices()[7].x, 2 * kGlyphW);

    tagSIZE size{};
    // Measuring follows the same rules as drawing: A, the space and B count, giving 3 * 4 = 12,
    // and the control and high bytes add nothing.
    ASSERT_EQ(font.GetTextExtent("A\x01\x80\xff B", &size), 0);
    EXPECT_EQ(size.cx, long(3 * kGlyphW));
    EXPECT_EQ(size.cy, long(kLine));
}

TEST_F(GuiFont, EmptyTextDrawsNothing)
{
    // Text with nothing to draw is a success, unlike a font without a device, which answers -1.
    EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "", 0), 0);
    EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "   ", 0), 0);
    EXPECT_TRUE(TextDraws().empty());
    CSD3DFont noDevice("Arial", 8, 1);
    EXPECT_EQ(noDevice.DrawText(0, 0, 0xFFFFFFFF, "A", 0), -1);
}

// The font draws in its own states and gives the caller's back, whether the
// text takes one batch, two or none.
TEST_F(GuiFont, DrawingLeavesTheCallersStatesAsTheyWere)
{
    constexpr uint32_t kFog = 28, kStencil = 52;
    // In every row the caller's value differs from the font's, so both a state the font forgot to
    // set and one it forgot to give back show up.
    struct State {
        bool stage;
        uint32_t stageIndex, state, caller, font;
    } const states[] = {
        {false, 0, D3DRS_CULLMODE, D3DCULL_CW, D3DCULL_CCW},
        {false, 0, D3DRS_ZENABLE, 1, 0},
        {false, 0, D3DRS_ALPHABLENDENABLE, 0, 1},
        {false, 0, D3DRS_ALPHATESTENABLE, 0, 1},
        {false, 0, kFog, 1, 0},
        {false, 0, kStencil, 1, 0},
        {true, 0, D3DTSS_COLOROP, D3DTOP_DISABLE, 4},
        {true, 1, D3DTSS_COLOROP, 4, D3DTOP_DISABLE},
    };
    SGLDevice& d = rec.device;
    for (State const& s : states) {
        if (s.stage)
            d.SetTextureStageState(s.stageIndex, s.state, s.caller);
        else
            d.SetRenderState(s.state, s.caller);
    }
    // Reads a state back from the device. One the device has no value for comes out as 0xDEAD,
    // which matches no row and so fails the comparison.
    auto given = [&](State const& s) {
        uint32_t v = 0xDEAD;
        long const known = s.stage ? d.GetTextureStageState(s.stageIndex, s.state, &v) : d.GetRenderState(s.state, &v);
        return known == 0 ? v : 0xDEADu;
    };
    for (std::string const& text : {std::string("W"), std::string(51, 'W'), std::string()}) {
        SCOPED_TRACE(std::to_string(text.size()) + " glyphs");
        // Clears the recorded calls but not the device's states, so the caller's values stay in
        // force while the log holds just this draw.
        rec.calls.clear();
        EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, text.c_str(), 0), 0);
        for (State const& s : states)
            EXPECT_EQ(given(s), s.caller) << (s.stage ? "stage state " : "render state ") << s.state;
        // Replayed, the calls show the font's values in force at every draw.
        std::map<std::pair<int, uint32_t>, uint32_t> now;
        int draws = 0;
        // The map keeps the latest value of each state, keyed by stage number, or by -1 for a
        // render state so that it can't collide with stage 0. At a draw it therefore holds what
        // that draw was made with.
        for (SGLCall const& c : rec.calls) {
            if (c.op == SGLCall::RENDER_STATE)
                now[{-1, c.a}] = c.b;
            else if (c.op == SGLCall::TEXTURE_STAGE_STATE)
                now[{int(c.a), c.b}] = c.c;
            else if (c.op == SGLCall::DRAW_PRIMITIVE) {
                ++draws;
                for (State const& s : states)
                    EXPECT_EQ((now[{s.stage ? int(s.stageIndex) : -1, s.state}]), s.font) << "at draw " << draws;
            }
        }
        EXPECT_EQ(draws, text.empty() ? 0 : text.size() > 50 ? 2 : 1);
    }
}

TEST_F(GuiFont, ExtentsSpanTheWidestLine)
{
    // Height counts lines, not feeds: the empty text is one line of 8, "ABC\n" has an empty second
    // line and gives 16, and two feeds give three lines, 24. Width is that of the longest line, so
    // ABCD gives 4 * 4 = 16.
    struct Case {
        char const* text;
        long cx, cy;
    } const cases[] = {
        {"", 0, 8}, {"AB", 8, 8}, {"AB\nABCD\nA", 16, 24}, {"ABC\n", 12, 16}, {"\n\n", 0, 24},
    };
    for (Case const& c : cases) {
        tagSIZE size{};
        ASSERT_EQ(font.GetTextExtent(c.text, &size), 0);
        EXPECT_EQ(size.cx, c.cx) << c.text;
        EXPECT_EQ(size.cy, c.cy) << c.text;
    }
    // A null text or a null result pointer is an error, -1, whereas a font without glyphs measured
    // above answers 0.
    tagSIZE size{};
    EXPECT_EQ(font.GetTextExtent(nullptr, &size), -1);
    EXPECT_EQ(font.GetTextExtent("A", nullptr), -1);
}

TEST(GuiFontText, DrawerSnapsToWholePixels)
{
    RecordingDevice rec;
    CText text;
    auto const bytes = MakeTestFont(512, 8, 4, 8);
    ASSERT_TRUE(text.font->LoadFromMemory(bytes.data(), bytes.size()));
    text.font->device = &rec.device;
    text.RestoreDeviceObjects();
    // The fractions are dropped, not rounded: 3.7 becomes 3, where rounding would give 4. The
    // drawer passes whole pixels on to the font, so the vertices show them exactly.
    text.DrawText(3.7f, 5.2f, 0xFFFFFFFF, "A");
    auto const* v = reinterpret_cast<GlyphVertex const*>(text.font->vertexBuffer->GetBytes());
    EXPECT_FLOAT_EQ(v[1].x, 3.0f);
    EXPECT_FLOAT_EQ(v[1].y, 5.0f);
    EXPECT_EQ(text.GetTextExtent("AB").cx, 8);
}

} // namespace
