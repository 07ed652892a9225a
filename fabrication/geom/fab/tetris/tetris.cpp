/*
 * Rasterizes a mesh into lattice cells, covers the cells with pieces, orders the pieces for
 * assembly and packs their flat outlines onto stock sheets. The constructor runs these stages in
 * sequence, each using what the one before left behind, and write only draws the stored result.
 * The voxel spacing may come from count, while the squares on the sheets are as wide as
 * stock_depth, so the two sizes can differ. Instances refer to parts by index and pages refer to
 * flat_parts by index, so neither list may be reordered once those indices exist.
 */
#include "fab/tetris/tetris.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/io/file_output.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/soup.h"
#include "fab/polygon/chain.h"
#include "fab/polygon/offset.h"
#include "fab/print/convert_eps.h"
#include "fab/print/page_files.h"
#include "fab/tetris/tetris_fill.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {
namespace tetris {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;

// kFillSeed serves both the voxel filling and every sheet layout, so changing it can alter the
// pieces chosen as well as the pages. kOrderSeed affects only the assembly sequence.
constexpr int kFillSeed = 17381;
constexpr int kOrderSeed = 43145;

// A unit vector perpendicular to n, for an up vector parallel to the normal.
vec3 up_for_normal(const vec3& n)
{
    // Drops the component of smallest size and swaps the other two with one sign turned, so the
    // dot product with n is zero and p is nonzero for a nonzero n. For n = (0, 0, 1) the result is
    // (-1, 0, 0).
    const double x = n[0], y = n[1], z = n[2];
    vec3 p;
    if (std::fabs(y) > std::fabs(x))
        p = std::fabs(x) < std::fabs(z) ? vec3(0, z, -y) : vec3(y, -x, 0);
    else
        p = std::fabs(y) < std::fabs(z) ? vec3(-z, 0, x) : vec3(y, -x, 0);
    return p.unit_vector();
}

// Lattice x, y, z in mesh coordinates: (up x normal, up, normal), the up
// vector made perpendicular to the normal.
void lattice_axes(const vec3& plane_normal, const vec3& plane_up, vec3 axes[3])
{
    const vec3 n = plane_normal.unit_vector();
    // Removes the part of plane_up that runs along n. With normal (0, 0, 1), an up vector of (0,
    // 1, 1) becomes (0, 1, 0), while (0, 0, 5) becomes zero and needs the fallback, since a zero
    // vector cannot be normalised.
    vec3 u = plane_up - n * n.dot(plane_up);
    u = u.dot(u) != 0 ? u.unit_vector() : up_for_normal(n);
    // The order of the cross product keeps the axes right-handed: up (0, 1, 0) and normal (0, 0,
    // 1) give x = (1, 0, 0). Swapping the operands would mirror the lattice.
    axes[0] = u.cross(n);
    axes[1] = u;
    axes[2] = n;
}

// Edge length of a voxel in mesh units: the longest side of the mesh's box divided by count, so a
// mesh 100 long with count 50 gets cells of 2. The box is taken along the mesh's own axes, before
// the lattice is turned.
double lattice_spacing(const quill::TriMesh& mesh, int count, double stock_depth)
{
    if (count == 0) return stock_depth;
    const box_t<3> box = quillfab::bounding_box(mesh);
    double side = 0;
    // An axis whose max lies below its min adds nothing, so a mesh without extent ends with side 0
    // and a zero spacing, which the constructor then refuses.
    for (int a = 0; a < 3; ++a)
        if (box.max[a] >= box.min[a]) side = std::max(side, box.max[a] - box.min[a]);
    return side / count;
}

void check_puzzle_positive(double value, const char* what)
{
    // Written as a negated comparison so that NaN, for which every ordered comparison is false, is
    // refused along with zero and negative values.
    if (!(value > 0) || !std::isfinite(value))
        throw std::invalid_argument(std::string("voxel puzzle: ") + what);
}

}  // namespace

tetris_t::tetris_t(const quill::TriMesh& mesh, const prop_manager& props)
{
    // Settings and lattice.
    origin = props.get_value_of<vec3>("offset");
    lattice_axes(props.get_value_of<vec3>("plane_normal"), props.get_value_of<vec3>("plane_up"), axes);
    const std::string order_name = props.get_value_of<std::string>("order");
    const bool surface = props.get_value_of<bool>("surface");
    const bool interior = props.get_value_of<bool>("interior");
    const int min_voxel_count = props.get_value_of<int>("min_voxel_count");
    const double stock_width = props.get_value_of<double>("stock_width");
    const double stock_height = props.get_value_of<double>("stock_height");
    const double stock_depth = props.get_value_of<double>("stock_depth");
    const double kerf = props.get_value_of<double>("kerf");
    // Spacing and pitch are both checked before any rasterizing, because the lattice is built from
    // the first and the sheet grid divides by the second.
    const double spacing = lattice_spacing(mesh, props.get_value_of<int>("count"), stock_depth);
    check_puzzle_positive(spacing, "the lattice spacing is not positive (give a mesh with extent, a count, or a "
                            "stock_depth above 0)");
    const double pitch = stock_depth + kerf;
    check_puzzle_positive(pitch, "stock_depth + kerf must be above 0");
    crystal = boost::shared_ptr<cubic_crystal_t>(new cubic_crystal_t(spacing, vec3(0, 0, 0)));

    // The mesh in lattice coordinates.
    std::vector<triangle_t<3>> tris = triangles(mesh);
    for (triangle_t<3>& t : tris)
        for (vec3* corner : {&t.p0, &t.p1, &t.p2}) {
            // The origin is subtracted before the projection, so the offset is given in mesh
            // coordinates and the point at offset becomes lattice (0, 0, 0).
            const vec3 d = *corner - origin;
            *corner = vec3(axes[0].dot(d), axes[1].dot(d), axes[2].dot(d));
        }

    // Region.
    shape_t region;
    // Both passes insert into one set, so a cell found by interior and surface alike counts once.
    // With both settings off the region stays empty.
    if (interior)
        for (const cell_t& c : crystal->rasterize(tris)) region.cells.insert(c);
    if (surface)
        for (const cell_t& c : crystal->rasterize_surface(tris)) region.cells.insert(c);
    std::cout << "\nregion size = " << region.size() << std::endl;

    // Pieces.
    parts = standard_parts(min_voxel_count);
    // Counted before transform_parts adds the orientations. layout_pages sizes its per-kind tally
    // with this number, so each part's kind has to stay below it.
    const int kinds = static_cast<int>(parts.size());
    std::cout << "original parts = " << kinds << std::endl;
    parts = transform_parts(parts, true);
    std::cout << "transformed parts = " << parts.size() << std::endl;

    // Filling and assembly order.
    const order_map_t order =
        order_name == "bottom_up" ? directional_order(region, cell_t(0, 0, 1)) : outside_in(region);
    // fill erases the cells it covers, so it works on a copy; what remains in uncovered is the
    // number reported as unfilled.
    shape_t uncovered = region;
    instances = fill(uncovered, order, parts, kFillSeed);
    std::cout << "part count = " << instances.size() << std::endl;
    instances = reorder(parts, instances, kOrderSeed);
    std::cout << "unfilled = " << uncovered.size() << std::endl;

    // Sheets.
    flat_parts = make_flat_parts(parts);
    // The sheet filling returns indices into footprints, but write_sheet applies them to
    // flat_parts, so both lists must keep the same pieces at the same positions.
    const part_list footprints = anchor_parts(flat_parts);
    // Only whole cells count. With the default 48 by 24 stock and a pitch of 1.002, the quotients
    // 47.9 and 23.95 give 47 columns and 23 rows.
    columns = static_cast<int>(std::floor(stock_width * (1 / pitch)));
    rows = static_cast<int>(std::floor(stock_height * (1 / pitch)));
    int W = 0, H = 0;
    for (const part_ptr& p : flat_parts) {
        const int_box_t box = tetris::bounding_box(p->cells);
        // Box limits are inclusive, hence the + 1: cells 0 to 3 make a width of 4. An empty piece
        // counts as one cell.
        const int w = box.empty() ? 1 : box.max[0] - box.min[0] + 1;
        const int h = box.empty() ? 1 : box.max[1] - box.min[1] + 1;
        W = std::max(W, w);
        H = std::max(H, h);
    }
    // Compares the longest side of any flat piece with the shorter side of the sheet, so a piece
    // fits whichever way it is turned. Returning here leaves pages empty, and write then produces
    // no files.
    if (std::max(W, H) > std::min(columns, rows)) {
        std::cout << "error: part size [" << W * pitch << "," << H * pitch << "] doesn't fit within stock size ["
                  << columns * pitch << "," << rows * pitch << "]" << std::endl;
        return;
    }
    layout_pages(footprints, kinds);
}

// Tallies the placed pieces by kind and fills sheet after sheet until the tally reaches zero.
// Which orientation a piece had in the puzzle no longer matters here; any flat orientation of the
// same kind may stand for it.
void tetris_t::layout_pages(const part_list& footprints, int kinds)
{
    std::vector<int> counts(static_cast<size_t>(kinds), 0);
    for (const instance_t& instance : instances) ++counts[static_cast<size_t>(parts[instance.part]->kind)];
    shape_t sheet;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) sheet.cells.insert(cell_t(i, j, 0));
    // Order follows the row number, so each sheet fills from row 0 upwards and unused stock tends
    // to collect at the high rows.
    const order_map_t sheet_order = directional_order(sheet, cell_t(0, 1, 0));
    int total = 0;
    while (!counts.empty() && *std::max_element(counts.begin(), counts.end()) > 0) {
        // Each page starts from a fresh copy of the full sheet, while counts carries over: fill
        // lowers it by reference, and that is what brings the loop to its end.
        shape_t free_cells = sheet;
        pages.push_back(fill(free_cells, sheet_order, footprints, counts, kFillSeed));
        total += static_cast<int>(pages.back().size());
        // Every footprint fits an empty sheet, so a page always takes a piece;
        // this keeps a fault from spinning here.
        if (pages.back().empty()) break;
    }
    // Each piece of the puzzle must appear on exactly one sheet, so the page totals have to add up
    // to the number of instances.
    QUILL_ASSERT("quillfab::tetris::tetris_t::tetris_t", (int)instances.size() == total);
    std::cout << "pages = " << pages.size() << std::endl;
}

tetris_t::~tetris_t() = default;

// The names and value types here must match the get_value_of calls in the constructor and in
// write. A count of 0 has to stay allowed, since lattice_spacing takes it as the request to use
// stock_depth.
void tetris_t::add_props(prop_manager& props)
{
    const char* in = "in";
    props.add_enum_prop("order", {"bottom_up", "outside_in"}, "bottom_up", true)
        ->set_help("which order to fill in during the greedy Tetris algorithm")
        ->set_level(2);
    props.add_prop<int>("count", 50, true)
        ->set_min(0)
        ->set_help("desired number of lattice squares along the largest bounding box dimension (if 0, lattice "
                   "scale is equal to stock-depth")
        ->set_level(2);
    props.add_prop<bool>("surface", true, true)
        ->set_help("whether to include all voxels intersecting the surface of the mesh when rasterizing (true "
                   "guarantees a connected set of voxels)")
        ->set_level(2);
    props.add_prop<bool>("interior", true, true)
        ->set_help("whether to include voxels in the interior of the mesh when rasterizing")
        ->set_level(2);
    props.add_prop<int>("min_voxel_count", 1, true)
        ->set_help("only use pieces with at least the given number of voxels (4 for only tetrominos, 3 for "
                   "tetrominos and triominos, etc.)")
        ->set_level(2);
    props.add_prop<vec3>("offset", vec3(0, 0, 0), true)
        ->set_unit(in)
        ->set_help("offset of the crystal lattice")
        ->set_level(2);
    props.add_prop<vec3>("plane_normal", vec3(0, 0, 1), true)
        ->set_marked(true)
        ->set_help("orientation of the crystal lattice: normal")
        ->set_level(2);
    props.add_prop<vec3>("plane_up", vec3(0, 1, 0), true)
        ->set_marked(true)
        ->set_help("orientation of the crystal lattice: up vector")
        ->set_level(2);
    props.add_prop<bool>("symmetric", false, true)
        ->set_help("ensure the mesh is symmetric about the lattice plane")
        ->set_level(2);
    props.add_prop<double>("stock_width", 48.0, true)
        ->set_min(0.0)
        ->set_unit(in)
        ->set_help("width of each piece of stock out of which pieces will be cut")
        ->set_level(3);
    props.add_prop<double>("stock_height", 24.0, true)
        ->set_min(0.0)
        ->set_unit(in)
        ->set_help("height of each piece of stock out of which pieces will be cut")
        ->set_level(3);
    props.add_prop<double>("stock_depth", 1.0, true)
        ->set_min(0.0)
        ->set_unit(in)
        ->set_help("depth (thickness) of each piece of stock (also determines lattice scale if count is zero)")
        ->set_level(3);
    props.add_prop<double>("kerf", 0.002, true)
        ->set_min(0.0)
        ->set_unit(in)
        ->set_help("full width of the cutting tool")
        ->set_level(3);
}

std::vector<std::vector<std::vector<vec2>>> flat_contours(const part_list& flat, double cell, double kerf)
{
    static const int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    std::vector<std::vector<std::vector<vec2>>> contours;
    for (const part_ptr& piece : flat) {
        const int_box_t box = tetris::bounding_box(piece->cells);
        // The outline uses only x and y, so cells on two z levels would fall on top of each other
        // and give a wrong contour.
        if (!box.empty() && box.min[2] != box.max[2])
            throw std::runtime_error("tetris::write: all parts must be flat if we're to write them to an eps file");
        std::vector<segment_t<2>> segments;
        for (const cell_t& c : piece->cells)
            for (const auto& d : kSides) {
                const int dx = d[0], dy = d[1];
                // A side shared by two cells of the piece lies inside it and must not be cut.
                if (piece->cells.count(cell_t(c[0] + dx, c[1] + dy, c[2]))) continue;
                segment_t<2> s;
                // Cell centres sit on whole multiples of cell, so sides lie half a cell away.
                // Sides run counterclockwise: for cell (0, 0) of size 1 the right side goes from
                // (0.5, -0.5) to (0.5, 0.5), where the top side starts.
                s.p0 = vec2((c[0] + dx / 2.0 + dy / 2.0) * cell, (c[1] + dy / 2.0 - dx / 2.0) * cell);
                s.p1 = vec2((c[0] + dx / 2.0 - dy / 2.0) * cell, (c[1] + dy / 2.0 + dx / 2.0) * cell);
                segments.push_back(s);
            }
        polygon_set_t contour = polygon_offset(lines_to_polygons(segments), kerf / 2, false);
        for (polygon_t& poly : contour)
            if (!poly.empty()) poly.push_back(poly.front());
        contours.push_back(contour);
    }
    return contours;
}

void write_sheet(FILE* out, const part_list& flat, const std::vector<instance_t>& page, const vec2& origin,
                 double cell, double kerf, double scale)
{
    // Contours are built once for all flat pieces and looked up by index, so a piece repeated on
    // the page costs only its drawing.
    const std::vector<std::vector<std::vector<vec2>>> contours = flat_contours(flat, cell, kerf);
    ps_set_color(out, vec3(1, 0, 0));
    // Adding the kerf makes the outlines of neighbouring single cells meet in one shared cut: with
    // cell 1 and kerf 0.002, one ends at 0.501 and the next, centred at 1.002, begins there.
    const double pitch = cell + kerf;
    for (const instance_t& instance : page) {
        const vec2 shift(origin[0] + instance.position[0] * pitch, origin[1] + instance.position[1] * pitch);
        for (const std::vector<vec2>& poly : contours.at(static_cast<size_t>(instance.part)))
            ps_write_polyline(out, poly, scale, -shift);
    }
}

void tetris_t::write(const std::string& base, const prop_manager& props) const
{
    const std::string format = props.get_value_of<std::string>("format");
    // "none" is the common way to ask for no page files.
    if (pages.empty() || format == "none") return;
    // The stock sizes and kerf are read again here, while columns, rows and pages date from the
    // constructor, so props must hold the same values in both calls or the drawing will not match
    // the layout.
    const double unit_conversion = props.get_value_of<double>("unit_conversion");
    const double stock_width = props.get_value_of<double>("stock_width");
    const double stock_height = props.get_value_of<double>("stock_height");
    const double stock_depth = props.get_value_of<double>("stock_depth");
    const double kerf = props.get_value_of<double>("kerf");
    const double pitch = stock_depth + kerf;
    const vec2 size(stock_width, stock_height);
    const vec2 margin(0.5, 0.5);
    // Centre of cell (0, 0), chosen to centre the grid on the stock. There are columns - 1 steps
    // between the first and last centres: (48 - 46 * 1.002) / 2 = 0.954 with the defaults.
    const vec2 sheet_origin((stock_width - (columns - 1) * pitch) / 2, (stock_height - (rows - 1) * pitch) / 2);
    // The sheet frame, half the margin outside the sheet.
    const std::vector<vec2> frame = {vec2(-0.25, -0.25), vec2(stock_width + 0.25, -0.25),
                                     vec2(stock_width + 0.25, stock_height + 0.25),
                                     vec2(-0.25, stock_height + 0.25), vec2(-0.25, -0.25)};

    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string file = quill::format_helper("%s-parts-%d.eps", base.c_str(), static_cast<int>(i));
        // Written beside its name and moved there only when complete.
        std::unique_ptr<file_output_t> output;
        try {
            output.reset(new file_output_t(file, false));
        } catch (const std::runtime_error&) {
            throw std::runtime_error("voxel puzzle: cannot create the page file '" + file + "'");
        }
        FILE* out = output->file;
        write_eps_header(out, size, margin, unit_conversion, 0, false);
        ps_set_color(out, vec3(1, 0, 1));
        ps_write_polyline(out, frame, unit_conversion, vec2(0, 0));
        write_sheet(out, flat_parts, pages[i], sheet_origin, stock_depth, kerf, unit_conversion);
        write_eps_footer(out);
        write_eps_trailer(out);
        try {
            // Drawing calls do not report write errors one by one, so the stream's error flag is
            // tested before the commit. errno may be zero by then, and EIO stands in for it.
            if (std::ferror(out)) output->fail(errno ? errno : EIO);
            output->commit();
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string("voxel puzzle: could not write the page file: ") + e.what());
        }
        // Runs after the commit because the conversion takes the file by its final name. The extra
        // 1 on each side length is the 0.5 margin on both sides.
        convert_eps(file, format, vec2(stock_width + 1, stock_height + 1), unit_conversion, true);
    }
}

}  // namespace tetris
}  // namespace quillfab
