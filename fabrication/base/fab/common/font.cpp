/*
 * Builds a table of stroke glyphs once and measures text against it. Most glyphs start as compact
 * grid strings that raw_glyph turns into points, while build_font adds a few with fixed
 * coordinates. Both kinds are held in the same raw units until one common factor scales them, and
 * measure then fills in each glyph's extents. The result initialises f_letters, which get_width_of
 * reads to add up widths. New glyphs must therefore enter the table before the scaling step.
 */
#include "fab/common/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace quillfab {

namespace {

using point = quill::Vector<double, 2>;
using polyline = std::vector<point>;

// Raw units: the capital A is 15.946 high in them, and the table is scaled so
// that it is 0.8.
constexpr double RawCapHeight = 15.946;

// A glyph drawn on a grid 4 wide and 6 high that is stretched over its box of
// width x height font units centred on the origin; "|" separates polylines,
// blanks the points "x,y" of one polyline.
struct grid_glyph
{
    // Key of the glyph in the finished table. raw_glyph does not copy it into the letter;
    // build_font uses it as the map index, so if two rows shared a code the later one would
    // replace the earlier.
    unsigned char code;
    int placement;
    double width;
    double height;
    const char* strokes;
};

// clang-format off
const grid_glyph GridGlyphs[] = {
    // number sign, drawn on code 29
    {29, 1, 0.5, 0.6, "1,0 1,6|3,0 3,6|0,2 4,2|0,4 4,4"},
    {'!', 0, 0.0, 0.8, "2,6 2,1.5|2,0.5 2,0"},
    {'"', 2, 0.15, 0.25, "0,6 0,0|4,6 4,0"},
    {'%', 1, 0.876, 0.8, "0,0 4,6|0.5,6 0,5.5 0.5,5 1,5.5 0.5,6|3.5,1 3,0.5 3.5,0 4,0.5 3.5,1"},
    {'&', 0, 0.656, 0.8, "4,0 1,4 1,5 2,6 3,5 3,4 0,2 0,1 1,0 2,0 4,2"},
    {'\'', 2, 0.0, 0.25, "0,6 0,0"},
    {'(', 0, 0.2, 1.2, "4,6 0,4 0,2 4,0"},
    {')', 0, 0.2, 1.2, "0,6 4,4 4,2 0,0"},
    {'+', 1, 0.438, 0.438, "2,0 2,6|0,3 4,3"},
    {',', 0, 0.1, 0.2, "4,6 4,3 0,0"},
    {'-', 1, 0.437, 0.0, "0,3 4,3"},
    {'.', 0, 0.0, 0.05, "0,0 0,6"},
    {'/', 0, 0.438, 0.8, "0,0 4,6"},
    {'0', 0, 0.355, 0.8, "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0|0,1 4,5"},
    {'1', 0, 0.178, 0.8, "0,5 4,6 4,0"},
    {'2', 0, 0.355, 0.8, "0,5 1,6 3,6 4,5 4,4 0,0 4,0"},
    {'3', 0, 0.355, 0.8, "0,5 1,6 3,6 4,5 4,4 3,3 1,3|3,3 4,2 4,1 3,0 1,0 0,1"},
    {'4', 0, 0.444, 0.8, "3,0 3,6 0,2 4,2"},
    {'5', 0, 0.355, 0.8, "4,6 0,6 0,3 3,3 4,2 4,1 3,0 0,0"},
    {'6', 0, 0.355, 0.8, "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,2 3,3 0,3"},
    {'7', 0, 0.355, 0.8, "0,6 4,6 1,0"},
    {'8', 0, 0.355, 0.8, "1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3 1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3"},
    {'9', 0, 0.355, 0.8, "4,3 1,3 0,4 0,5 1,6 3,6 4,5 4,1 3,0 1,0 0,1"},
    {':', 1, 0.0, 0.4, "0,0 0,1|0,5 0,6"},
    {';', 0, 0.1, 0.5, "4,6 4,5|4,2 4,1 0,0"},
    {'<', 1, 0.437, 0.5, "4,6 0,3 4,0"},
    {'=', 1, 0.437, 0.25, "0,0 4,0|0,6 4,6"},
    {'>', 1, 0.437, 0.5, "0,6 4,3 0,0"},
    {'?', 0, 0.438, 0.8, "0,5 1,6 3,6 4,5 4,4 2,3 2,1.5|2,0.5 2,0"},
    {'B', 0, 0.444, 0.8, "0,0 0,6 3,6 4,5 4,4 3,3 0,3|3,3 4,2 4,1 3,0 0,0"},
    {'C', 0, 0.355, 0.8, "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1"},
    {'D', 0, 0.444, 0.8, "0,0 0,6 2,6 4,4 4,2 2,0 0,0"},
    {'E', 0, 0.355, 0.8, "4,6 0,6 0,0 4,0|0,3 3,3"},
    {'F', 0, 0.355, 0.8, "4,6 0,6 0,0|0,3 3,3"},
    {'G', 0, 0.444, 0.8, "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1 4,3 2,3"},
    {'H', 0, 0.444, 0.8, "0,0 0,6|4,0 4,6|0,3 4,3"},
    {'J', 0, 0.266, 0.8, "4,6 4,1 3,0 1,0 0,1"},
    {'K', 0, 0.444, 0.8, "0,0 0,6|4,6 0,2|1,3 4,0"},
    {'L', 0, 0.355, 0.8, "0,6 0,0 4,0"},
    {'M', 0, 0.534, 0.8, "0,0 0,6 2,3 4,6 4,0"},
    {'N', 0, 0.444, 0.8, "0,0 0,6 4,0 4,6"},
    {'O', 0, 0.444, 0.8, "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0"},
    {'P', 0, 0.444, 0.8, "0,0 0,6 3,6 4,5 4,4 3,3 0,3"},
    {'Q', 0, 0.533, 0.8, "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0|2,2 4,0"},
    {'R', 0, 0.444, 0.8, "0,0 0,6 3,6 4,5 4,4 3,3 0,3|2,3 4,0"},
    {'S', 0, 0.444, 0.8, "4,5 3,6 1,6 0,5 0,4 1,3 3,3 4,2 4,1 3,0 1,0 0,1"},
    {'T', 0, 0.444, 0.8, "0,6 4,6|2,6 2,0"},
    {'U', 0, 0.444, 0.8, "0,6 0,1 1,0 3,0 4,1 4,6"},
    {'V', 0, 0.534, 0.8, "0,6 2,0 4,6"},
    {'W', 0, 0.711, 0.8, "0,6 1,0 2,4 3,0 4,6"},
    {'X', 0, 0.533, 0.8, "0,0 4,6|0,6 4,0"},
    {'Y', 0, 0.534, 0.8, "0,6 2,3 4,6|2,3 2,0"},
    {'Z', 0, 0.444, 0.8, "0,6 4,6 0,0 4,0"},
    {'[', 0, 0.2, 1.2, "4,6 0,6 0,0 4,0"},
    {'\\', 0, 0.438, 0.8, "0,6 4,0"},
    {']', 0, 0.2, 1.2, "0,6 4,6 4,0 0,0"},
    {'_', 0, 1.204, 0.0, "0,0 4,0"},
    // lowercase: x-height letters 0.533 high; ascending ones 0.8 with the body
    // in rows 0..4; descending ones 0.8 with the body in rows 2..6
    {'a', 0, 0.355, 0.533, "4,6 4,0|4,4 3,6 1,6 0,4 0,2 1,0 3,0 4,2"},
    {'b', 0, 0.355, 0.8, "0,6 0,0|0,3 1,4 3,4 4,3 4,1 3,0 1,0 0,1"},
    {'c', 0, 0.267, 0.533, "4,5 3,6 1,6 0,5 0,1 1,0 3,0 4,1"},
    {'d', 0, 0.355, 0.8, "4,6 4,0|4,3 3,4 1,4 0,3 0,1 1,0 3,0 4,1"},
    {'e', 0, 0.355, 0.533, "0,3 4,3 4,5 3,6 1,6 0,5 0,1 1,0 4,0"},
    {'f', 0, 0.267, 0.8, "4,6 3,6 2,5 2,0|0,4 4,4"},
    {'g', 3, 0.355, 0.8, "4,6 4,1 3,0 1,0 0,1|4,5 3,6 1,6 0,5 0,3 1,2 3,2 4,3"},
    {'h', 0, 0.355, 0.8, "0,6 0,0|0,3 1,4 3,4 4,3 4,0"},
    {'i', 0, 0.0, 0.8, "0,0 0,4|0,5 0,6"},
    {'j', 3, 0.178, 0.8, "4,6 4,5.6|4,5 4,1 3,0 0,0"},
    {'k', 0, 0.355, 0.8, "0,6 0,0|4,4 0,1|1,2 4,0"},
    {'l', 0, 0.090, 0.8, "0,6 0,1 4,0"},
    {'m', 0, 0.533, 0.533, "0,0 0,6|0,5 1,6 2,5 2,0|2,5 3,6 4,5 4,0"},
    {'n', 0, 0.355, 0.533, "0,0 0,6|0,5 1,6 3,6 4,5 4,0"},
    {'o', 0, 0.355, 0.533, "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0"},
    {'p', 3, 0.355, 0.8, "0,0 0,6|0,5 1,6 3,6 4,5 4,3 3,2 1,2 0,3"},
    {'q', 3, 0.355, 0.8, "4,0 4,6|4,5 3,6 1,6 0,5 0,3 1,2 3,2 4,3"},
    {'r', 0, 0.267, 0.533, "0,0 0,6|0,4 2,6 4,6"},
    {'s', 0, 0.355, 0.533, "4,5 3,6 1,6 0,5 1,3 3,3 4,1 3,0 1,0 0,1"},
    {'t', 0, 0.267, 0.8, "2,6 2,1 3,0 4,0|0,4 4,4"},
    {'u', 0, 0.355, 0.533, "0,6 0,1 1,0 3,0 4,1|4,6 4,0"},
    {'v', 0, 0.355, 0.533, "0,6 2,0 4,6"},
    {'w', 0, 0.533, 0.533, "0,6 1,0 2,4 3,0 4,6"},
    {'x', 0, 0.355, 0.533, "0,0 4,6|0,6 4,0"},
    {'y', 3, 0.355, 0.8, "0,6 2,2|4,6 2,2 1,0"},
    {'z', 0, 0.355, 0.533, "0,6 4,6 0,0 4,0"},
    {'{', 0, 0.25, 1.2, "4,6 3,6 2,5 2,4 0,3 2,2 2,1 3,0 4,0"},
    {'}', 0, 0.25, 1.2, "0,6 1,6 2,5 2,4 4,3 2,2 2,1 1,0 0,0"},
    {'~', 1, 0.437, 0.1, "0,2 1,6 3,0 4,4"},
    // infinity: one closed figure-eight
    {158, 1, 0.6, 0.25, "2,3 1,6 0,3 1,0 2,3 3,6 4,3 3,0 2,3"},
    // identical to
    {160, 1, 0.437, 0.3, "0,0 4,0|0,3 4,3|0,6 4,6"},
    // plus-minus
    {161, 1, 0.438, 0.5, "2,2 2,6|0,4 4,4|0,0 4,0"},
    // greater than or equal, less than or equal
    {162, 1, 0.437, 0.5, "0,6 4,4 0,2|0,0 4,0"},
    {163, 1, 0.437, 0.5, "4,6 0,4 4,2|0,0 4,0"},
    // division
    {166, 1, 0.437, 0.4, "0,3 4,3|2,5.5 2,6|2,0 2,0.5"},
    // square root
    {169, 0, 1.04, 1.42, "0,2.5 1,3 2,0 4,6"},
    // diameter
    {173, 1, 0.5, 0.5, "1,0 0,1 0,5 1,6 3,6 4,5 4,1 3,0 1,0|0,0 4,6"},
    // double angle quotation marks
    {174, 1, 0.35, 0.4, "2,6 0,3 2,0|4,6 2,3 4,0"},
    {175, 1, 0.35, 0.4, "0,6 2,3 0,0|2,6 4,3 2,0"},
};
// clang-format on

// The grid glyph in raw units.
font_letter_t raw_glyph(const grid_glyph& g)
{
    // Box sizes in the table are given in final font units, so they are first enlarged to raw
    // units, 15.946 / 0.8 = 19.9325 per font unit. The scaling in build_font takes this back: B is
    // 0.444 wide in its row, about 8.85 here and 0.444 again at the end.
    const double to_raw = RawCapHeight / 0.8;
    font_letter_t letter;
    letter.placement = g.placement;
    std::istringstream strokes(g.strokes);
    std::string line;
    // Each pass yields one polyline, so a pen lift in the drawing is a "|" in the string.
    while (std::getline(strokes, line, '|')) {
        polyline points;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            // Every word must have the form "x,y"; std::stod throws on text that does not start
            // with a number, which would make the building of the table fail.
            const size_t comma = word.find(',');
            const double gx = std::stod(word.substr(0, comma));
            const double gy = std::stod(word.substr(comma + 1));
            // Grid x 0..4 maps to -width/2..width/2 and grid y 0..6 to -height/2..height/2, so the
            // box centre 2,3 lands on the origin. For T, 0.444 by 0.8, the point "0,6" becomes
            // (-0.222, 0.4) in font units. A box side of 0 puts all points on the centre line, as
            // for the x values of the full stop.
            points.push_back(point((gx / 4.0 - 0.5) * g.width * to_raw, (gy / 6.0 - 0.5) * g.height * to_raw));
        }
        letter.strokes.push_back(points);
    }
    // Width and height are still 0 here; they are only valid after build_font has scaled and
    // measured the letter.
    return letter;
}

// Width and height of the points together with the origin.
void measure(font_letter_t& letter)
{
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    for (const polyline& line : letter.strokes) {
        for (const point& p : line) {
            for (int i = 0; i < 2; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
    }
    // lo never rises above 0 and hi never falls below it, so neither extent can be negative.
    letter.width = std::fabs(hi[0] - lo[0]);
    letter.height = std::fabs(hi[1] - lo[1]);
}

// Works in three ordered steps: collect all glyphs in raw units, derive the factor from A, then
// scale and measure every entry. A glyph given directly in font units would come out about twenty
// times too small.
std::map<unsigned char, font_letter_t> build_font()
{
    std::map<unsigned char, font_letter_t> table;
    for (const grid_glyph& g : GridGlyphs) table[g.code] = raw_glyph(g);

    // The glyphs whose raw rows are fixed: A sets the scale, the space only
    // marks its extent, I is one line, and 167 is a ten-sided ring.
    font_letter_t a;
    // The apex at 7.973 and the feet at -7.973 give the height 15.946, the same as RawCapHeight.
    // The two values must stay equal, or the grid glyphs would no longer end at the sizes in their
    // rows.
    a.strokes = {{point(5.316, -7.973), point(-0.002, 7.973), point(-5.321, -7.973)},
                 {point(3.524, -3.546), point(-3.558, -3.546)}};
    table['A'] = a;
    font_letter_t space;
    // Two polylines of one point each, so there is no line to draw, yet measure still sees x from
    // -3.5 to 3.5. The space thus gets a width of 7 raw units, about 0.351 after scaling, and a
    // height of 0.
    space.strokes = {{point(3.5, 0)}, {point(-3.5, 0)}};
    table[' '] = space;
    font_letter_t i;
    i.strokes = {{point(-0.002, 7.973), point(-0.002, -7.973)}};
    table['I'] = i;
    font_letter_t ring;
    ring.placement = 2;
    polyline points;
    const double pi = std::acos(-1.0);
    // k runs to 10 inclusive: the eleventh point falls on the first again, up to rounding, and
    // closes the ring.
    for (int k = 0; k <= 10; ++k) {
        const double angle = k * 2.0 * pi / 10.0;
        // The radius is about 2.752 raw, or 0.138 after scaling. Corners lie on the x axis at both
        // sides but not on the y axis, so the ring measures about 0.276 wide and 0.263 high.
        points.push_back(point(std::cos(angle), std::sin(angle)) * (11.0093 * 0.25));
    }
    ring.strokes = {points};
    table[167] = ring;

    // Scale so that A is 0.8 high, then measure.
    font_letter_t measured_a = table['A'];
    // Measured on a copy, before any point is scaled, because the factor depends on the raw
    // height.
    measure(measured_a);
    // 0.8 / 15.946 is about 0.0502.
    const double factor = 0.8 / measured_a.height;
    // The same factor applies to x and y of every glyph, which keeps their proportions. Points are
    // changed in place through references.
    for (auto& entry : table) {
        for (polyline& line : entry.second.strokes) {
            for (point& p : line) p *= factor;
        }
        // Has to follow the scaling of this entry's points, since the stored extents are in font
        // units.
        measure(entry.second);
    }
    return table;
}

}  // namespace

// The extern declaration in font.h gives this const object external linkage. It is filled during
// dynamic initialisation, so static initialisers in other source files must not count on it being
// ready.
const std::map<unsigned char, font_letter_t> f_letters = build_font();

// With spacing 0.1, "BC" adds 0.1 + 0.444 and 0.1 + 0.355 to reach 0.999, and taking one spacing
// off leaves 0.899. An empty text skips the loop and gives -spacing.
double get_width_of(const std::string& text, double spacing)
{
    double sum = 0;
    for (const char c : text) {
        // The cast lets codes above 127, such as 158, match their keys also where char is signed.
        const auto found = f_letters.find(static_cast<unsigned char>(c));
        // The first miss ends the call: the sum so far and the spacing are dropped, and 1.0 stands
        // for the whole text, not for the one glyph.
        if (found == f_letters.end()) {
            std::printf("%c is not in the font set;\n", c);
            std::fflush(stdout);
            return 1.0;
        }
        sum += spacing + found->second.width;
    }
    // The loop counted one spacing per glyph, one more than there are gaps.
    return sum - spacing;
}

}  // namespace quillfab
