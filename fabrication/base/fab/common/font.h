#pragma once
// The single-stroke font the fabrication libraries draw part numbers, labels
// and notes with: every glyph a set of polylines centred on its own origin,
// capitals and digits 0.8 high, with the placement class that shifts it
// against the centre line of a line of capitals (0 on the baseline, 1
// centred, 2 hanging from the cap line, 3 descending by 0.25). The table is
// built once while the library loads and never changes; any thread may read it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {

struct font_letter_t
{
    int32_t placement = 0;
    /// Extents of all stroke points together with the origin.
    double width = 0;
    double height = 0;
    /// Polylines; one of a single point marks an extent and draws nothing.
    std::vector<std::vector<quill::Vector<double, 2>>> strokes;
};

/// The glyphs by unsigned byte value; look a character up and handle a miss.
extern const std::map<unsigned char, font_letter_t> f_letters;

/// The width of the text set with the spacing between glyphs: the glyph
/// widths plus (n - 1) spacings. A byte without a glyph writes "<c> is not in
/// the font set;" as a line on standard output and gives 1.0.
double get_width_of(const std::string& text, double spacing);

}  // namespace quillfab
