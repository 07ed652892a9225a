/*
 * Builds the SVG tree for one sheet from the inside out: each part becomes a group with its own
 * placement matrix, the parts and the frame share a page group that flips y, and the root holds
 * the style, the background and that group. Colours tie the pieces together: the class map names
 * the class a path carries, and the style sheet gives that class its stroke. The hidden list is
 * consulted in both places, so a hidden colour gets neither rule nor path.
 */
#include "quill/bridge/LayoutPageSvg.h"

#include <cmath>
#include <sstream>

#include "fab/basics/colors.h"
#include "fab/cutting/part.h"
#include "quill/Format.h"
#include "quill/svg/plot_svg.h"

namespace quill {

// These constants are visible to other sources only because the header declares them extern; a
// namespace-level const is otherwise local to its file.
const Vector<double, 3> cut_color(0, 0, 1);
const Vector<double, 3> mfold_color(1, 0, 0);
const Vector<double, 3> vfold_color(0, 1, 0);

namespace {

using Color = Vector<double, 3>;
using Point = Vector<double, 2>;

// The six numbers of an SVG matrix(a, b, c, d, e, f), handed to add_transform
// as the transposed linear part and the translation.
void add_matrix(xml::Element& element, double a, double b, double c, double d, double e, double f)
{
    Matrix<double, 2, 2> m;
    m(0, 0) = a;
    m(0, 1) = b;
    m(1, 0) = c;
    m(1, 1) = d;
    svg::add_transform(element, m, Point(e, f));
}

std::string class_of(const Color& color, const ColorClassMap& classes)
{
    const auto found = classes.find(color);
    if (found != classes.end()) {
        return found->second;
    }
    std::ostringstream out;
    // The classic locale keeps the point as decimal mark, so (0, 0, 0.5) always gives [0,0,0.5].
    out.imbue(std::locale::classic());
    out << '[' << color[0] << ',' << color[1] << ',' << color[2] << ']';
    return out.str();
}

xml::Element make_layout_style(const ColorClassMap& classes, const std::vector<Color>& hidden, bool draw_frame,
                               double stroke_width)
{
    // The general rule for all elements supplies the black stroke; the class rules that follow
    // override it, being more specific.
    std::string css = "<![CDATA[\n * { stroke: black; stroke-width: " + format_helper("%f", stroke_width) +
                      "; stroke-linecap: round; fill: none}\n";
    for (const auto& entry : classes) {
        if (!quillfab::is_in_color_set(entry.first, hidden)) {
            css += format_helper(".%s { stroke: %s; }\n", entry.second.c_str(),
                                 svg::make_color_string(entry.first).c_str());
        }
    }
    if (draw_frame) {
        css += format_helper(".%s { stroke: %s; }\n", "frame", svg::make_color_string(Color(1, 0, 1)).c_str());
    }
    css += "]]>\n";
    xml::Element style("style");
    style.set_attribute("type", "text/css");
    style.add_char_data(css);
    return style;
}

xml::Element make_part_group(const quillfab::LayoutInfo& placement, const ColorClassMap& classes,
                             const std::vector<Color>& hidden)
{
    const quillfab::part_t& part = *placement.part;
    xml::Element group("g");
    // The box minimum lands on the placement's position, turned about it.
    const double theta = placement.angle * M_PI / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // A part without rings has an empty box: it is placed from its origin
    // rather than from the box's sentinel values.
    const bool empty_box = part.box.min[0] > part.box.max[0] || part.box.min[1] > part.box.max[1];
    const double x0 = empty_box ? 0.0 : part.box.min[0];
    const double y0 = empty_box ? 0.0 : part.box.min[1];
    // Turns the part, then shifts it by the position less the turned box minimum. With angle 90,
    // minimum (2, 1) and position (10, 5) the shift is (11, 3), and (2, 1) goes to (-1 + 11, 2 +
    // 3) = (10, 5).
    add_matrix(group, c, s, -s, c, placement.x - (x0 * c - y0 * s), placement.y - (x0 * s + y0 * c));
    for (size_t k = 0; k < part.polygons.size(); ++k) {
        // Colours are matched to rings by index, so part.colors needs an entry for every polygon.
        if (quillfab::is_in_color_set(part.colors[k], hidden)) {
            continue;
        }
        xml::Element path = svg::make_poly(part.polygons[k]);
        path.set_attribute("class", class_of(part.colors[k], classes));
        group.add_child(path);
    }
    // Labels follow the rings and so paint over them; label_colors runs parallel to labels.
    for (size_t k = 0; k < part.labels.size(); ++k) {
        if (quillfab::is_in_color_set(part.label_colors[k], hidden)) {
            continue;
        }
        xml::Element path = svg::make_lines(part.labels[k]);
        path.set_attribute("class", class_of(part.label_colors[k], classes));
        group.add_child(path);
    }
    return group;
}

xml::Element make_layout_group(const std::vector<quillfab::LayoutInfo>& page, const Point& size,
                               const ColorClassMap& classes, const std::vector<Color>& hidden, bool draw_frame)
{
    xml::Element group("g");
    // On a sheet 12 high, y = 3 becomes 12 - 3 = 9.
    add_matrix(group, 1, 0, 0, -1, 0, size[1]);  // y up to y down
    for (const quillfab::LayoutInfo& placement : page) {
        group.add_child(make_part_group(placement, classes, hidden));
    }
    // The frame sits in the same group as the parts, so the page transform moves it with them.
    if (draw_frame) {
        xml::Element frame = svg::make_rect(Box<Point>(Point(0, 0), size));
        frame.set_attribute("class", "frame");
        group.add_child(frame);
    }
    return group;
}

}  // namespace

xml::Element build_svg_doc_from_layout_page(const std::vector<quillfab::LayoutInfo>& page, const Vector<double, 2>& size,
                                            const Array<Vector<unsigned char, 4>, 2>& background,
                                            const ColorClassMap& classes, const std::vector<Color>& hidden_colors,
                                            bool draw_frame, double stroke_width, const Matrix<double, 3, 3>& transform)
{
    const Box<Point> sheet(Point(0, 0), size);
    xml::Element root = svg::make_root();
    svg::set_view_box(root, sheet, "in");

    xml::Element defs("defs");
    defs.add_child(make_layout_style(classes, hidden_colors, draw_frame, stroke_width));
    root.add_child(defs);

    // SVG paints in document order, so the background has to be added before the page group to
    // stay under it.
    if (background.m() < 1 || background.n() < 1) {
        root.add_comment("No background embedded");
    } else {
        root.add_child(svg::make_embedded_png(background.transposed(), sheet));
    }

    xml::Element group = make_layout_group(page, size, classes, hidden_colors, draw_frame);
    // Passes the matrix column by column, as SVG orders its six numbers; the bottom row is not
    // used. A shift by (1, 2) is read from entries (0, 2) and (1, 2). The group already carries
    // the y flip, so this call has to follow make_layout_group.
    add_matrix(group, transform(0, 0), transform(1, 0), transform(0, 1), transform(1, 1), transform(0, 2),
               transform(1, 2));
    root.add_child(group);
    return root;
}

}  // namespace quill
