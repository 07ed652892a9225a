/*
 * Places stroke-font glyphs along a line by moving the origin row of a 3x3 transform from one
 * glyph centre to the next. placed_text_transform builds a starting transform, text_polylines
 * steps a copy of it through the text, and letter_polylines maps the strokes of one glyph through
 * it and appends them to the caller's list.
 */
#include "fab/print/text_layout.h"

#include <cmath>
#include <cstdio>

#include "fab/common/font.h"

namespace quillfab {

namespace {

// Serves both the steps between glyphs and the width used for alignment; core_export.cpp passes
// the same 0.3 to get_width_of, so the values have to change together.
constexpr double LetterSpacing = 0.3;

quill::Vector<double, 2> apply(const text_transform_t& M, double x, double y)
{
    const double w = x * M(0, 2) + y * M(1, 2) + M(2, 2);
    return quill::Vector<double, 2>((x * M(0, 0) + y * M(1, 0) + M(2, 0)) / w,
                                    (x * M(0, 1) + y * M(1, 1) + M(2, 1)) / w);
}

// Moves the origin row along the advance row.
void advance(text_transform_t& M, double distance)
{
    for (int c = 0; c < 3; ++c)
        M(2, c) += distance * M(0, c);
}

// A character missing from the font takes no width of its own.
double glyph_width(unsigned char c)
{
    const auto found = f_letters.find(c);
    return found == f_letters.end() ? 0.0 : found->second.width;
}

// How far a glyph of this placement class sits above the centre line of a
// line of capitals.
double vertical_offset(const font_letter_t& glyph)
{
    // Capitals are 0.8 high around 0. A placement 0 glyph 0.6 high drops by 0.1 and spans -0.4 to
    // 0.2, sharing their bottom edge; placement 2 shares the top edge.
    switch (glyph.placement) {
    case 0: return (glyph.height - 0.8) * 0.5;
    case 2: return -(glyph.height - 0.8) * 0.5;
    case 3: return -0.25;
    default: return 0.0;
    }
}

}  // namespace

void letter_polylines(const text_transform_t& M, unsigned char c, polyline_list_t& out)
{
    const auto found = f_letters.find(c);
    if (found == f_letters.end()) {
        std::printf("%c is not in the font set;\n", c);
        std::fflush(stdout);
        return;
    }
    const font_letter_t& glyph = found->second;
    const double v = vertical_offset(glyph);
    for (const auto& stroke : glyph.strokes) {
        out.emplace_back();
        out.back().reserve(stroke.size());
        for (const auto& p : stroke)
            out.back().push_back(apply(M, p.x(), p.y() + v));
    }
    if (c == '6' || c == '9')
        out.push_back({apply(M, -0.2, v - 0.5), apply(M, 0.2, v - 0.5)});
}

void text_polylines(const text_transform_t& M, const std::string& text, polyline_list_t& out)
{
    if (text.empty()) return;
    text_transform_t m = M;
    // Glyphs are drawn about their centres: widths 0.5 and 0.7 put the centres at 0.25 and 1.15,
    // and the text ends at 1.5.
    advance(m, 0.5 * glyph_width(static_cast<unsigned char>(text[0])));
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        letter_polylines(m, c, out);
        const double next = i + 1 < text.size() ? glyph_width(static_cast<unsigned char>(text[i + 1])) : 0.0;
        advance(m, glyph_width(c) / 2 + next / 2 + LetterSpacing);
    }
}

text_transform_t placed_text_transform(const std::string& text, const quill::Vector<double, 2>& position,
                                       double height, const quill::Vector<double, 2>& direction, int alignment)
{
    // Only the angle of direction counts; a zero direction gives angle 0, a horizontal line.
    const double theta = std::atan2(direction.y(), direction.x());
    const double k = 0.8 * height;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    text_transform_t M(k * c, k * s, 0.0,  //
                       -k * s, k * c, 0.0,  //
                       position.x(), position.y(), 1.0);
    // Row 0 already holds scale and angle, so the shift back is given in font units.
    if (alignment == 1)
        advance(M, -0.5 * get_width_of(text, LetterSpacing));
    else if (alignment == 2)
        advance(M, -get_width_of(text, LetterSpacing));
    return M;
}

}  // namespace quillfab
