// The stroke font: its code list, classes and widths against the design
// metrics, glyphs centred on their origins, text widths with the missing-glyph
// message, and the whole font drawn once into a grey image (written beside
// the test program as font_sheet.pgm for a look, not into the temporary
// folder, where each run would leave one).

#include "fab/common/font.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

using namespace quillfab;

namespace {

// The expected set is spelled out here instead of being derived from f_letters. The literal holds
// 38 codes and the loops add 10 digits and 52 letters, which makes the 100 entries the first test
// counts.
std::set<int> Codes()
{
    std::set<int> codes = {29, 32, 33, 34, 37, 38, 39, 40, 41, 43, 44, 45, 46, 47, 58, 59, 60, 61, 62, 63,
                           91, 92, 93, 95, 123, 125, 126, 158, 160, 161, 162, 163, 166, 167, 169, 173, 174, 175};
    for (int c = '0'; c <= '9'; ++c) codes.insert(c);
    for (int c = 'A'; c <= 'Z'; ++c) codes.insert(c);
    for (int c = 'a'; c <= 'z'; ++c) codes.insert(c);
    return codes;
}

TEST(FontTest, HoldsExactlyTheListedCodes)
{
    std::set<int> present;
    for (const auto& entry : f_letters) present.insert(entry.first);
    // Comparing whole sets catches a lost code as well as an extra one, and a failure prints both
    // sets.
    EXPECT_EQ(Codes(), present);
    EXPECT_EQ(100u, f_letters.size());
    EXPECT_EQ(1u, f_letters.count(29));
    EXPECT_EQ(0u, f_letters.count('#'));
}

TEST(FontTest, WidthsMatchTheDesignMetrics)
{
    // Expected widths are rounded to three decimals, hence the tolerance of 0.001 below. The loops
    // after the table fill in groups of characters that share one width. A code without an entry,
    // such as '(' or '[', is not checked here.
    std::map<int, double> widths = {{' ', 0.351}, {'A', 0.534}, {'M', 0.534}, {'V', 0.534}, {'Y', 0.534},
                                    {'Q', 0.533}, {'X', 0.533}, {'W', 0.711}, {'C', 0.355}, {'E', 0.355},
                                    {'F', 0.355}, {'L', 0.355}, {'J', 0.266}, {'I', 0.0},   {'1', 0.178},
                                    {'4', 0.444}, {'c', 0.267}, {'f', 0.267}, {'r', 0.267}, {'t', 0.267},
                                    {'m', 0.533}, {'w', 0.533}, {'j', 0.178}, {'l', 0.090}, {'i', 0.0},
                                    {'_', 1.204}, {'+', 0.438}, {'/', 0.438}, {'\\', 0.438}, {'-', 0.437},
                                    {'<', 0.437}, {'=', 0.437}, {'>', 0.437}, {'~', 0.437}, {'%', 0.876},
                                    {'&', 0.656}, {'?', 0.438}, {'!', 0.0},   {'.', 0.0},   {':', 0.0}};
    for (char c : std::string("BDGHKNOPRSTUZ")) widths[c] = 0.444;
    for (char c : std::string("02356789")) widths[c] = 0.355;
    for (char c : std::string("abdeghknopqsuvxyz")) widths[c] = 0.355;
    for (const auto& w : widths) {
        EXPECT_NEAR(w.second, f_letters.at(static_cast<unsigned char>(w.first)).width, 0.001)
            << "glyph " << w.first;
    }
    EXPECT_LT(f_letters.at('I').width, 0.001);
    EXPECT_LT(f_letters.at('i').width, 0.001);
}

TEST(FontTest, HeightsAndPlacementClasses)
{
    EXPECT_EQ(0.8, f_letters.at('A').height);
    EXPECT_EQ(0.0, f_letters.at(' ').height);
    for (char c : std::string("BHZ059")) EXPECT_NEAR(0.8, f_letters.at(c).height, 1e-9) << c;
    EXPECT_NEAR(0.533, f_letters.at('x').height, 0.001);

    // Each present code starts in class 0 and the loops move the exceptions, so a glyph left out
    // of the lists is expected in class 0. With 18 codes in class 1, 3 in class 2 and 5 in class
    // 3, that leaves 74 of the 100.
    std::map<int, int> classes;
    for (const auto& entry : f_letters) classes[entry.first] = 0;
    for (int c : {int('%'), int('+'), int('-'), int(':'), int('<'), int('='), int('>'), int('~'), 29, 158, 160,
                  161, 162, 163, 166, 173, 174, 175})
        classes[c] = 1;
    for (int c : {int('"'), int('\''), 167}) classes[c] = 2;
    for (int c : {'g', 'j', 'p', 'q', 'y'}) classes[c] = 3;
    for (const auto& entry : f_letters) EXPECT_EQ(classes[entry.first], entry.second.placement) << entry.first;
}

// Every glyph is centred on its origin, and its measures are the extents of
// its points with the origin.
TEST(FontTest, GlyphsAreCentredAndMeasuredWithTheOrigin)
{
    int polylines = 0;
    for (const auto& entry : f_letters) {
        // Starting both bounds at 0 puts the origin into the extents. A glyph without strokes
        // therefore measures 0 by 0, as the space does.
        double lo[2] = {0, 0}, hi[2] = {0, 0};
        for (const auto& line : entry.second.strokes) {
            ++polylines;
            ASSERT_FALSE(line.empty());
            for (const auto& p : line) {
                for (int i = 0; i < 2; ++i) {
                    lo[i] = std::min(lo[i], p[i]);
                    hi[i] = std::max(hi[i], p[i]);
                }
            }
        }
        // Bounds of equal size and opposite sign add up to zero, which is what centred means here.
        // The horizontal check allows 1e-3, the vertical one only 1e-9.
        EXPECT_NEAR(0.0, lo[0] + hi[0], 1e-3) << entry.first;
        EXPECT_NEAR(0.0, lo[1] + hi[1], 1e-9) << entry.first;
        EXPECT_DOUBLE_EQ(hi[0] - lo[0], entry.second.width) << entry.first;
        EXPECT_DOUBLE_EQ(hi[1] - lo[1], entry.second.height) << entry.first;
    }
    EXPECT_GE(polylines, 140);
    const auto& ring = f_letters.at(167);
    // Fatal on purpose: the lines below index strokes[0], which must exist.
    ASSERT_EQ(1u, ring.strokes.size());
    // Eleven points whose first and last coincide make a closed outline of ten segments.
    EXPECT_EQ(11u, ring.strokes[0].size());
    EXPECT_NEAR(ring.strokes[0].front()[0], ring.strokes[0].back()[0], 1e-12);
    EXPECT_NEAR(ring.strokes[0].front()[1], ring.strokes[0].back()[1], 1e-12);
    const auto& root = f_letters.at(169);
    ASSERT_EQ(1u, root.strokes.size());
    EXPECT_EQ(4u, root.strokes[0].size());
    EXPECT_NEAR(1.04, root.width, 0.01);
    EXPECT_NEAR(1.42, root.height, 0.01);
}

TEST(FontTest, TextWidthsAddGlyphsAndSpacings)
{
    const double a = f_letters.at('A').width;
    // The width is the sum of the glyph widths plus the spacing times the number of characters
    // less one. Empty text therefore gives 0 - 0.3, and a single glyph ignores the spacing, even
    // 7.0.
    EXPECT_DOUBLE_EQ(-0.3, get_width_of("", 0.3));
    EXPECT_DOUBLE_EQ(a, get_width_of("A", 0.3));
    EXPECT_DOUBLE_EQ(a, get_width_of("A", 7.0));
    EXPECT_DOUBLE_EQ(2 * a + 0.3, get_width_of("AA", 0.3));
    // Three glyphs have two gaps, hence 0.6 and a total of 1.843. The tolerance is three times the
    // 0.001 allowed for one tabled width.
    EXPECT_NEAR(0.444 + 0.355 + 0.444 + 0.6, get_width_of("B0D", 0.3), 0.003);
}

TEST(FontTest, AMissingGlyphGivesOneAndOneMessageLine)
{
    for (const std::string& text : {std::string("#"), std::string("AB#C@"), std::string("x*"), std::string("|"),
                                    std::string("ok\x80")}) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStdout();
        // A missing glyph makes the result exactly 1.0, whatever widths came before it, as in
        // "AB#C@".
        EXPECT_EQ(1.0, get_width_of(text, 0.3));
        const std::string out = testing::internal::GetCapturedStdout();
        // Finds the first character outside the ones these texts use as present glyphs. In "AB#C@"
        // that is '#', so the expected output names '#' and never '@': the lookup ends at the
        // first miss.
        const char missing = text[text.find_first_not_of("ABCDxok")];
        EXPECT_EQ(std::string(1, missing) + " is not in the font set;\n", out);
    }
}

// Draws every glyph into a cell of a grey image, at its placement, and checks
// that each drawing glyph marks pixels and stays inside its cell.
TEST(FontTest, TheWholeFontDrawsIntoAnImage)
{
    // At 30 pixels per unit a capital of height 0.8 is 24 pixels tall, and half a cell, 32 pixels,
    // covers about 1.07 units on each side of the origin.
    constexpr int cell = 64, columns = 10, scale = 30;
    // Rounds up so that a partly filled last row still gets space: 100 glyphs give 109 / 10 = 10
    // rows.
    const int rows = static_cast<int>((f_letters.size() + columns - 1) / columns);
    std::vector<unsigned char> image(static_cast<size_t>(cell * columns * cell * rows), 255);
    int index = 0;
    for (const auto& entry : f_letters) {
        const font_letter_t& g = entry.second;
        // Glyphs are stored centred, so the class decides the vertical move. Class 0 puts the
        // bottom at -0.4: for 'x', height 0.533, the shift is about -0.133 and the glyph spans
        // -0.4 to 0.133. Class 2 puts the top at 0.4, class 3 drops by a fixed 0.25, and class 1
        // stays centred.
        double shift = 0;
        switch (g.placement) {
        case 0: shift = (g.height - 0.8) / 2; break;
        case 2: shift = -(g.height - 0.8) / 2; break;
        case 3: shift = -0.25; break;
        default: break;
        }
        const int cx = (index % columns) * cell + cell / 2, cy = (index / columns) * cell + cell / 2;
        int marked = 0;
        for (const auto& line : g.strokes) {
            // Written as k + 1 < size because size() - 1 would wrap around for an empty stroke. A
            // stroke of one point draws nothing.
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                // Sixty-five samples include both ends. A segment that fits into a 64-pixel cell
                // moves by about one pixel at most per step, so the drawn line has no gaps.
                for (int s = 0; s <= 64; ++s) {
                    const double t = s / 64.0;
                    const double x = line[k][0] + (line[k + 1][0] - line[k][0]) * t;
                    const double y = line[k][1] + (line[k + 1][1] - line[k][1]) * t + shift;
                    const int px = cx + static_cast<int>(std::lround(x * scale));
                    // Glyph y grows upwards while image rows grow downwards, hence the
                    // subtraction.
                    const int py = cy - static_cast<int>(std::lround(y * scale));
                    // These checks must come before the write: being fatal, they also keep the
                    // index below inside the image.
                    ASSERT_GE(px, cx - cell / 2) << entry.first;
                    ASSERT_LT(px, cx + cell / 2) << entry.first;
                    ASSERT_GE(py, cy - cell / 2) << entry.first;
                    ASSERT_LT(py, cy + cell / 2) << entry.first;
                    image[static_cast<size_t>(py * cell * columns + px)] = 0;
                    ++marked;
                }
            }
        }
        if (entry.first != ' ') EXPECT_GT(marked, 0) << entry.first;
        ++index;
    }
    std::error_code error;
    // The link /proc/self/exe is a Linux feature that names the running program, so the sheet
    // lands beside it whatever the working folder is.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream sheet(program.parent_path() / "font_sheet.pgm", std::ios::binary);
    // Header of a binary PGM: width, height and largest grey value, followed by one byte per pixel
    // in row order.
    sheet << "P5\n" << cell * columns << " " << cell * rows << "\n255\n";
    sheet.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    EXPECT_TRUE(sheet.good());
}

}  // namespace
