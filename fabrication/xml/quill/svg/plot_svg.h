#pragma once
// quill::svg: SVG elements of the XML tree from the core library's values:
// the document root and its view box, rectangles, lines, open and closed
// paths, transforms, stroke colours and embedded PNG pictures. Numbers are
// written with four decimals whatever the process's locale. The shape makers
// set no stroke, fill or class; styling is the caller's.

#include <istream>
#include <string>
#include <vector>

#include "quill/Array.h"
#include "quill/Box.h"
#include "quill/Matrix.h"
#include "quill/Vector.h"
#include "quill/markup/xml_utils.h"

namespace quill {
namespace svg {

using Point = Vector<double, 2>;
using Color = Vector<double, 3>;
using Polyline = std::vector<Point>;

/// "svg" with version 1.2 and the SVG and XLink namespaces.
xml::Element make_root();
/// width and height (the box's size followed by the unit) and viewBox.
void set_view_box(xml::Element& root, const Box<Point>& box, const std::string& unit);
xml::Element make_rect(const Box<Point>& box);
xml::Element make_line(const Point& a, const Point& b);
/// Open paths: every polyline starts with its own move.
xml::Element make_lines(Polyline line);
xml::Element make_lines(std::vector<Polyline> lines);
/// Closed paths: every polygon is closed with "Z". The first polygon must
/// have a point.
xml::Element make_poly(Polyline polygon);
xml::Element make_poly(std::vector<Polyline> polygons);
/// Appends "matrix(m00,m01,m10,m11,t.x,t.y)" to the element's transform (SVG
/// maps a point by the transpose of the given matrix plus t).
void add_transform(xml::Element& element, const Matrix<double, 2, 2>& m, const Point& t);
/// Appends the colour text to the element's stroke.
void add_stroke_color(xml::Element& element, const Color& color);
/// "#RRGGBB", each component times 255 rounded to nearest and clamped.
std::string make_color_string(const Color& color);

/// "image" over the box holding the stream's bytes (from its beginning) as a
/// PNG data URI.
xml::Element make_embedded_png(std::istream& in, const Box<Point>& box);
xml::Element make_embedded_png(Array<Vector<unsigned char, 3>, 2> pixels, const Box<Point>& box);
xml::Element make_embedded_png(Array<Vector<unsigned char, 4>, 2> pixels, const Box<Point>& box);
/// A file that cannot be opened gives an image with the comment
/// "Couldn't embed:NAME" instead of picture data.
xml::Element make_embedded_png(std::string file_name, const Box<Point>& box);

/// Fixed notation, four decimals (no sign on a value that rounds to 0);
/// numbers of a list joined by commas.
std::string format_number(double x);
std::string format_number_list(const std::vector<double>& numbers);

}  // namespace svg
}  // namespace quill
