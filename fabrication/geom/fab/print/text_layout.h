#pragma once
// Text in the stroke font as polylines under a 3x3 transform M applied to
// row vectors: (x, y) becomes (x M00 + y M10 + M20, x M01 + y M11 + M21)
// divided by (x M02 + y M12 + M22). Row 0 is the advance direction, row 1
// the up direction, row 2 the origin of the text's first glyph box. Letters
// are 0.3 font units apart, so a text spans get_width_of(text, 0.3) along
// row 0. A character missing from the font is reported on standard output,
// draws nothing and advances by the spacing alone.

#include <string>
#include <vector>

#include "fab/common/mat.h"
#include "quill/Vector.h"

namespace quillfab {

using text_transform_t = mat_t<3, 3, double>;
using polyline_list_t = std::vector<std::vector<quill::Vector<double, 2>>>;

/// Appends the glyph polylines of the text, transformed by M, to out.
void text_polylines(const text_transform_t& M, const std::string& text, polyline_list_t& out);
/// Appends the polylines of one glyph centred on M's origin; the digits 6 and
/// 9 get a short bar under them to tell them apart.
void letter_polylines(const text_transform_t& M, unsigned char c, polyline_list_t& out);

/// The transform that sets text with capitals 0.8 * height tall, turned to
/// direction, starting at (alignment 0), centred on (1) or ending at (2)
/// position.
text_transform_t placed_text_transform(const std::string& text, const quill::Vector<double, 2>& position,
                                       double height, const quill::Vector<double, 2>& direction, int alignment);

}  // namespace quillfab
