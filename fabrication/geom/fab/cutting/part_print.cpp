// Labelling a part in the stroke font and drawing it through a plotter.

#include <algorithm>
#include <cmath>
#include <utility>

#include "fab/common/font.h"
#include "fab/basics/colors.h"
#include "fab/cutting/part.h"
#include "fab/cutting/part_plot.h"
#include "fab/polygon/detail/check.h"
#include "fab/polygon/polygon.h"
#include "fab/print/plot_writers.h"
#include "fab/print/plotter.h"
#include "fab/print/text_layout.h"

namespace quillfab {

namespace {

/// Per ring in drawing order (smallest absolute area first, ties by index),
/// whether it lies inside a larger ring of the part.
std::vector<std::pair<size_t, bool>> rings_in_drawing_order(const part_t::ring_list_t& rings)
{
    std::vector<std::pair<double, size_t>> order;
    for (size_t k = 0; k < rings.size(); ++k) order.emplace_back(poly_area(rings[k]), k);
    std::sort(order.begin(), order.end());
    std::vector<std::pair<size_t, bool>> result;
    for (size_t i = 0; i < order.size(); ++i) {
        const double area = order[i].first;
        const part_t::ring_t& ring = rings[order[i].second];
        bool nested = false;
        // Tries the largest ring first and tests only the first point of this one, so the answer
        // holds for rings that do not cross. The 1e-6 margin keeps rings of equal area from
        // counting as nested in each other. The emptiness test comes first because ring[0] is read
        // in the body.
        for (size_t j = order.size(); !ring.empty() && j-- > i + 1;) {
            if (order[j].first > area + 1e-6 && polygon_inside(rings[order[j].second], ring[0])) {
                nested = true;
                break;
            }
        }
        result.emplace_back(order[i].second, nested);
    }
    return result;
}

}  // namespace

void part_t::do_label_at(const std::string& text, const point_t& position, double size, const point_t& direction)
{
    const double angle = std::atan2(direction[1], direction[0]);
    const double s = 0.8 * size;
    // c and n hold rotation and size together, so the same pair scales the strokes and moves the
    // start back by half the text width. With size 10, direction (1, 0) and w = 2, c is 8 and the
    // text starts 8 left of position.
    const double c = std::cos(angle) * s, n = std::sin(angle) * s;
    const double w = get_width_of(text, 0.3);
    text_transform_t M(c, n, 0.0,  //
                       -n, c, 0.0,  //
                       position[0] - 0.5 * w * c, position[1] - 0.5 * w * n, 1.0);
    // One text can add many polylines. The count before the call tells how many colours to append,
    // which keeps label_colors parallel to labels as print_at requires.
    const size_t before = labels.size();
    text_polylines(M, text, labels);
    label_colors.insert(label_colors.end(), labels.size() - before, color_t(1.0, 0.0, 0.0));
}

void part_t::print_at(plotter_t& plotter, const point_t& position, double angle, double scale,
                      const std::vector<color_t>& filter, bool with_labels) const
{
    plotter.push_attrs();
    plotter.translate(position * scale);
    if (angle != 0) plotter.rotate(angle);
    for (const std::pair<size_t, bool>& ring : rings_in_drawing_order(polygons)) {
        const size_t k = ring.first;
        const color_t& c = colors[k];
        // A negative first colour component keeps a ring from being drawn even when the filter
        // accepts its colour.
        if (!is_in_color_set(c, filter) || c[0] < 0) continue;
        plotter.color(c);
        // Thinning follows splitting because thin_poly keeps both ends of a dash, so the uncut
        // gaps keep their width. Thinning the ring first would move the places where dashes begin
        // and end.
        for (const ring_t& piece : split_poly(polygons[k], gap_spacing, gaps[k]))
            write_poly(plotter, thin_poly(piece, min_point_spacing), scale, box.min, ring.second ? 1 : 0);
    }
    if (with_labels) {
        POLYGON_CHECK("quillfab::part_t::print_at", labels.size() == label_colors.size(),
                      "labels.size() == label_colors.size()");
        for (size_t i = 0; i < labels.size(); ++i) {
            if (!is_in_color_set(label_colors[i], filter)) continue;
            plotter.color(label_colors[i]);
            write_poly(plotter, labels[i], scale, box.min, 0);
        }
    }
    plotter.pop_attrs();
}

}  // namespace quillfab
