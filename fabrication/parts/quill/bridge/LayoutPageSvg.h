#pragma once
// quill::build_svg_doc_from_layout_page draws one page of laid-out flat parts
// as an SVG document of the sheet (one user unit per inch): every part's
// closed rings and label strokes as paths at their place, styled per colour
// through CSS classes, hidden colours left out, an optional frame around the
// sheet and an optional background picture under everything. It writes no
// file. The colour constants name the colours of cut and fold lines.

#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/cutting/layout_info.h"
#include "quill/Array.h"
#include "quill/Hasher.h"
#include "quill/Matrix.h"
#include "quill/Vector.h"
#include "quill/markup/xml_utils.h"

namespace quill {

extern const Vector<double, 3> cut_color;    ///< (0, 0, 1)
extern const Vector<double, 3> mfold_color;  ///< (1, 0, 0)
extern const Vector<double, 3> vfold_color;  ///< (0, 1, 0)

using ColorClassMap = boost::unordered_map<Vector<double, 3>, std::string, Hasher>;

/// The page's placements on a sheet of size (w, h) inches. A colour missing
/// from the class map draws with the default black stroke under the class
/// "[r,g,b]". The transform (row by row, on column vectors (x, y, 1)) acts on
/// the page before y is flipped to point down; the background (rows of RGBA
/// pixels, skipped when either size is below 1) is not transformed.
xml::Element build_svg_doc_from_layout_page(const std::vector<quillfab::LayoutInfo>& page,
                                            const Vector<double, 2>& size,
                                            const Array<Vector<unsigned char, 4>, 2>& background,
                                            const ColorClassMap& classes,
                                            const std::vector<Vector<double, 3>>& hidden_colors, bool draw_frame,
                                            double stroke_width, const Matrix<double, 3, 3>& transform);

}  // namespace quill
