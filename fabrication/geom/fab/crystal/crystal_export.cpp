/*
 * Draws a computed crystal as a series of pages, one for each layer that holds cells. Cells are
 * sorted so that a layer is one unbroken run, and a change of the third index finishes the current
 * page. A single drawing object is reused throughout: finishing a page adds the key, writes the
 * page, clears its outlines and starts the next one with the old outlines in grey. Page scale
 * comes from the object's diagonal and node positions from the lattice times final_lattice_scale,
 * so compute_crystal must have run with the same property manager.
 */
#include "fab/crystal/crystal_export.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "fab/common/font.h"
#include "fab/common/paths.h"
#include "fab/common/prop_manager.h"
#include "fab/crystal/crystal_construction.h"
#include "fab/basics/bounding_box.h"
#include "fab/print/drawing.h"
#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;
using polyline = drawing_t::polyline;

const vec3 kNodeColor(255, 0, 255);
const vec3 kBlack(0, 0, 0);
const vec3 kGrey(0.93, 0.93, 0.93);
const vec3 kRed(1, 0, 0);
// Colour of the thin lines that tie the HCP key's arrows to the node centres they measure.
const vec3 kExtension(0.5, 0.5, 0.5);

// Highest layer first; within a layer descending (j, i).
bool layer_order(const cell_t& a, const cell_t& b)
{
    // Equal cells compare false, as std::sort requires. The third index has to come first, because
    // the page loop takes each change of it as the start of a new layer.
    if (a[2] != b[2])
        return a[2] > b[2];
    if (a[1] != b[1])
        return a[1] > b[1];
    return a[0] > b[0];
}

// A number with three significant digits and the unit, in the C locale.
std::string with_units(double value, const std::string& units)
{
    // The classic locale keeps the decimal point whatever the global locale is. 0.123456 with "mm"
    // gives "0.123mm", while 1234.5 switches to the exponent form "1.23e+03mm".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(3);
    out << value << units;
    return out.str();
}

// Corners lie at 30, 90, 150 degrees and so on, so a tip points up and the left and right sides
// are vertical. With hx = hy = 1 the half height is 1 but the half width only 0.866. The first
// point is repeated to close the outline.
polyline hexagon(const vec2& c, double hx, double hy)
{
    polyline points;
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3 + M_PI / 6;
        points.emplace_back(c[0] + hx * std::cos(a), c[1] + hy * std::sin(a));
    }
    points.push_back(points.front());
    return points;
}

// Draws both heads and the shaft as one polyline, which passes through each tip twice to reach
// both barbs. The barbs are 0.025 page units and do not scale with the arrow.
void width_arrow(drawing_t& page, double left, double right, double y)
{
    page.add_polyline({vec2(left + 0.025, y - 0.025), vec2(left, y), vec2(left + 0.025, y + 0.025), vec2(left, y),
                       vec2(right, y), vec2(right - 0.025, y - 0.025), vec2(right, y), vec2(right - 0.025, y + 0.025)},
                      kBlack);
}

void height_arrow(drawing_t& page, double x, double top, double bottom)
{
    page.add_polyline(
        {vec2(x - 0.025, top - 0.025), vec2(x, top), vec2(x + 0.025, top - 0.025), vec2(x, top), vec2(x, bottom),
         vec2(x - 0.025, bottom + 0.025), vec2(x, bottom), vec2(x + 0.025, bottom + 0.025)},
        kBlack);
}

// The key's numbers state the length each arrow spans, in the object's units:
// `to_object` turns key lengths on the page into them.
void draw_node_legend(drawing_t& page, const vec2& K, double hx, double hy, double s, double to_object,
                      const std::string& units)
{
    // K is the key's centre and s * hx, s * hy are its half sides on the page. The printed width 2
    // * s * hx * to_object cancels the key and page scales, leaving the node's own extent after it
    // is fitted to size.
    page.add_polyline(
        {vec2(K[0] - s * hx, K[1] + s * hy), vec2(K[0] + s * hx, K[1] + s * hy), vec2(K[0] + s * hx, K[1] - s * hy),
         vec2(K[0] - s * hx, K[1] - s * hy), vec2(K[0] - s * hx, K[1] + s * hy)},
        kBlack);
    const double Y = K[1] - s * hy - 0.1;
    width_arrow(page, K[0] - s * hx, K[0] + s * hx, Y);
    page.add_text(with_units(2 * s * hx * to_object, units), kRed, vec2(K[0], Y - 0.15), 0.1, vec2(1, 0), 1);
    const double X = K[0] - s * hx - 0.1;
    height_arrow(page, X, K[1] + s * hy, K[1] - s * hy);
    page.add_text(with_units(2 * s * hy * to_object, units), kRed, vec2(X - 0.15, K[1]), 0.1, vec2(0, 1), 1);
}

void draw_hcp_legend(drawing_t& page, const vec2& K, double hx, double hy, double s, double spacing, double to_object,
                     const std::string& units)
{
    // The three hexagons form a triangle, one above and two below. The arrows measure from centre
    // to centre, not across a node: with s * hx = s * hy = 1 and spacing 0 the centres are (0,
    // 0.866), (1, -0.866) and (-1, -0.866) from K, and the arrows span 2 and 1.732.
    const double g = spacing / 2;
    const double r3 = std::sqrt(3.0) / 2;
    const vec2 c1(K[0], K[1] + s * (hy + g) * r3);
    const vec2 c2(K[0] + s * (hx + g), K[1] - s * (hy + g) * r3);
    const vec2 c3(K[0] - s * (hx + g), c2[1]);
    for (const vec2& c : {c1, c2, c3})
        page.add_polyline(hexagon(c, s * hx, s * hy), kBlack);

    const double Y = c2[1] - (s * hy + 0.1);
    width_arrow(page, c3[0], c2[0], Y);
    page.add_polyline({vec2(c2[0], Y - 0.025), c2}, kExtension);
    page.add_polyline({vec2(c3[0], Y - 0.025), c3}, kExtension);
    page.add_text(with_units((c2[0] - c3[0]) * to_object, units), kRed, vec2(K[0], Y - 0.15), 0.1, vec2(1, 0), 1);

    const double X = c3[0] - (s * hx + 0.1);
    height_arrow(page, X, c1[1], c3[1]);
    page.add_polyline({vec2(X - 0.025, c1[1]), c1}, kExtension);
    page.add_polyline({vec2(X - 0.025, c3[1]), c3}, kExtension);
    page.add_text(with_units((c1[1] - c3[1]) * to_object, units), kRed, vec2(X - 0.15, K[1]), 0.1, vec2(0, 1), 1);
}

// A box of a single point passes, since min equals max there, so the callers still test the
// resulting length for being above zero.
bool has_extent(const box_t<3>& box)
{
    return box.min[0] <= box.max[0] && box.min[1] <= box.max[1] && box.min[2] <= box.max[2];
}

}  // namespace

void crystal_export_layers(boost::shared_ptr<prop_manager> props, quill::Ptr<quill::TriMesh> mesh,
                           const quill::TriMesh& node_mesh, const cell_set_t& cells,
                           boost::shared_ptr<crystal_t> crystal, const std::string& directory, const std::string& name)
{
    const prop_manager* p = props.get();
    const double unit_conversion = get_value_of<double>(p, "unit_conversion");
    std::vector<cell_t> sorted(cells.begin(), cells.end());
    std::sort(sorted.begin(), sorted.end(), layer_order);

    const std::string format = get_value_of<std::string>(p, "format");
    const std::string units = get_value_of<std::string>(p, "units");
    // Returns before the object mesh, the lattice and the node mesh are examined, and guarantees
    // the non-empty list that sorted.front() needs below.
    if (format == "none" || sorted.empty())
        return;

    const std::string prefix = join_path(directory, name);
    const box_t<3> box = bounding_box(*mesh);
    const double diag = has_extent(box) ? (box.max - box.min).length() : 0.0;
    if (!(diag > 0) || !std::isfinite(diag))
        throw std::runtime_error("crystal layer export: the mesh has no extent (empty or a single point)");
    if (!crystal)
        throw std::runtime_error("crystal layer export: no crystal lattice given");

    drawing_t page(props);
    const double W = get_value_of<double>(p, "page_width");
    const double H = get_value_of<double>(p, "page_height");
    const double m = get_value_of<double>(p, "page_margins");
    page.size = vec2(W, H);
    page.margins = vec2(m, m);

    const quill::Rotation node_rotation =
        frame_rotation(get_value_of<vec3>(p, "node_plane_normal"), get_value_of<vec3>(p, "node_plane_up"));
    const double spacing = get_value_of<double>(p, "spacing");
    const double size = get_value_of<double>(p, "size");
    // Still holds its default of (1, 1, 1) until compute_crystal has written it.
    const vec3 scale = get_value_of<vec3>(p, "final_lattice_scale");
    const bool hcp = get_value_of<std::string>(p, "lattice_type") == "HCP";

    quill::Ref<quill::TriMesh> node = node_mesh.copy();
    node->rotate(node_rotation, vec3());
    const box_t<3> node_box = bounding_box(*node);
    const vec3 extent = has_extent(node_box) ? vec3(node_box.max - node_box.min) : vec3(0, 0, 0);
    const double e = std::max({extent[0], extent[1], extent[2]});
    if (!(e > 0) || !std::isfinite(e))
        throw std::runtime_error("crystal layer export: the node mesh is empty or has no extent");
    const double f = size / e;
    // Page units available for the object's diagonal. With W = 7.5, H = 10 and m = 0.5 this is 7,
    // so a diagonal of 14 draws one object unit as 0.5 on the page.
    const double avail = std::min(W - m, H - m);
    const double inv_diag = 1 / diag;
    const double F = extent[0] * f * 0.5 * avail * inv_diag;
    const double I = extent[1] * f * 0.5 * avail * inv_diag;

    // Shrinks or enlarges the key to fit the margin. For a rectangle its longer side becomes 0.33
    // * m: with m = 0.5, F = 0.25 and I = 0.125, sigma is 0.33 and the key is 0.165 wide.
    const double sigma = hcp ? 0.33 * m / std::max(std::fabs(4 * I + spacing), std::fabs(4 * F + spacing))
                             : 0.33 * m / std::max(std::fabs(2 * I), std::fabs(2 * F));
    const vec2 K(W + 0.25 * m, -0.25 * m);
    // Page lengths of the key back to the object's units.
    const double to_object = 1 / (sigma * avail * inv_diag);

    std::vector<polyline> current_layer, previous_layer;
    int page_index = 0;
    // Index in sorted of the first cell of the second layer, or -1 while no second layer has been
    // reached.
    long second_layer_start = -1;

    // Completes and writes the current page; next is the index of the following layer's first cell
    // and is read only when layer_change is true. The second layer's start is recorded before the
    // key is drawn, so the first page can already print the spacing.
    const auto finish_page = [&](size_t next, bool layer_change) {
        if (layer_change && second_layer_start < 0)
            second_layer_start = long(next);
        if (hcp)
            draw_hcp_legend(page, K, std::fabs(F), std::fabs(I), sigma, spacing, to_object, units);
        else
            draw_node_legend(page, K, std::fabs(F), std::fabs(I), sigma, to_object, units);
        if (second_layer_start >= 0) {
            // The lattice origin cancels in the difference. The two layers are the first two that
            // hold cells, so if an index between them is empty the distance covers both steps.
            const double z0 = crystal->position(sorted.front())[2];
            const double z1 = crystal->position(sorted[size_t(second_layer_start)])[2];
            page.add_text("interlayer spacing: " + with_units(std::fabs((z0 - z1) * scale[2]), units), kBlack,
                          vec2(W + 0.8 * m, -0.8 * m), 0.1, vec2(1, 0), 2);
        }
        page.write(quill::format_helper("%s-%d", prefix.c_str(), page_index), format, vec2(0, 0), false);
        ++page_index;
        if (layer_change) {
            page.polylines.clear();
            page.colors.clear();
            previous_layer.swap(current_layer);
            current_layer.clear();
            // The grey outlines go in before the next layer's nodes, which keeps them out of the
            // copies gathered in current_layer.
            for (const polyline& line : previous_layer)
                page.add_polyline(line, kGrey);
        }
    };

    // The nodes of all layers, centred on the page: the scale maps the
    // object's diagonal to avail, so they stay on it wherever the lattice's
    // origin lies.
    vec2 low(1e300, 1e300), high(-1e300, -1e300);
    for (const cell_t& cell : sorted) {
        const vec3 position = crystal->position(cell);
        for (int a = 0; a < 2; ++a) {
            low[a] = std::min(low[a], position[a] * scale[a]);
            high[a] = std::max(high[a], position[a] * scale[a]);
        }
    }
    const vec2 middle = (low + high) * 0.5;

    int layer = sorted.front()[2];
    for (size_t index = 0; index < sorted.size(); ++index) {
        const cell_t& cell = sorted[index];
        if (cell[2] != layer) {
            finish_page(index, true);
            layer = cell[2];
        }
        const vec3 position = crystal->position(cell);
        // With avail 7, diagonal 14 and W = 7.5, a node one unit right of the middle lands at 3.75
        // + 0.5 = 4.25.
        const vec2 c(W / 2 + inv_diag * (position[0] * scale[0] - middle[0]) * avail,
                     H / 2 + inv_diag * (position[1] * scale[1] - middle[1]) * avail);
        // Marks where this node's outline will start, so that just this outline is copied. Copying
        // the whole page would carry the grey lines on and pile up older layers.
        const size_t first = page.polylines.size();
        if (hcp)
            page.add_polyline(hexagon(c, F, I), kNodeColor);
        else
            page.add_polyline({vec2(c[0] - F, c[1] - I), vec2(c[0] + F, c[1] - I), vec2(c[0] + F, c[1] + I),
                               vec2(c[0] - F, c[1] + I), vec2(c[0] - F, c[1] - I)},
                              kNodeColor);

        const std::string label = std::to_string(cell[0]) + ":" + std::to_string(cell[1]);
        // The label runs along the node's longer side, with near squares favouring horizontal
        // text. R is the half side along the text and Q the one across it. F = 0.25 and I = 0.125
        // give horizontal text with Q = 0.125.
        const bool wide = std::fabs(F) > 0.95 * std::fabs(I);
        const double R = wide ? F : I, Q = wide ? I : F;
        const double w = get_width_of(label, 0.3);
        // The smallest of three limits wins. 1.8 half sides are nine tenths of a full side, so the
        // first and last keep the label within the node across and along the text; Q = 0.125 caps
        // the height at 0.281.
        const double h =
            std::min({std::fabs(Q * 1.8 / 0.8), std::fabs(R * 64 / unit_conversion), std::fabs(R * 1.8 / w)});
        page.add_text(label, kBlack, c, h, wide ? vec2(1, 0) : vec2(0, 1), 1);
        current_layer.insert(current_layer.end(), page.polylines.begin() + long(first), page.polylines.end());
    }
    // No change of index follows the last layer, so its page is written here. Passing false leaves
    // the layer start alone, which matters because sorted.size() is not a valid index.
    finish_page(sorted.size(), false);
}

}  // namespace quillfab
