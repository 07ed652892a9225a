/*
 * Runs one fabrication style on one mesh and turns the outcome into a process exit code. A table
 * row ties each style's name to a function that declares its settings and one that computes and
 * writes. The driver builds the settings from that row, applies the command line to them, reads
 * the mesh and then lets the style write into a run folder inside the output folder. The files
 * move out of that folder only after the checks at the end have passed, so an early return or an
 * exception leaves nothing of the run behind. Meanwhile a filter on the standard streams shortens
 * paths into that temporary folder to bare file names.
 */
#include "fab/styles/style_driver.h"

#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <locale>
#include <set>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include <filesystem>
#include <boost/make_shared.hpp>

#include "fab/common/prop_manager.h"
#include "fab/rod_cores/core_export.h"
#include "fab/rod_cores/cores.h"
#include "fab/crystal/crystal_construction.h"
#include "fab/crystal/crystal_export.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/colors.h"
#include "fab/basics/error.h"
#include "fab/basics/soup.h"
#include "fab/io/file_output.h"
#include "fab/io/mesh_io.h"
#include "fab/joinery/ball_joinery.h"
#include "fab/joinery/balloon_joinery.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/fuller_joinery.h"
#include "fab/joinery/joinery.h"
#include "fab/joinery/miter_joinery.h"
#include "fab/joinery/octopus_joinery.h"
#include "fab/joinery/spider_joinery.h"
#include "fab/joinery/surface_plus_internal.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/panel/panel_joinery_properties.h"
#include "fab/panel/paneler.h"
#include "fab/panel/paneler_properties.h"
#include "fab/cutting/generic_plotter.h"
#include "fab/cutting/layout_info.h"
#include "fab/cutting/page_printer.h"
#include "fab/cutting/part.h"
#include "fab/plate/plate_finding.h"
#include "fab/plate/plate_joinery_driver.h"
#include "fab/plate/polymesh.h"
#include "fab/polygon/polygon.h"
#include "fab/print/page_files.h"
#include "fab/strand/bcc_tet_strand.h"
#include "fab/strand/strand_construction.h"
#include "fab/styles/input_mesh.h"
#include "fab/styles/run_folder.h"
#include "fab/styles/style_settings.h"
#include "fab/tetris/tetris.h"
#include "quill/Matrix.h"
#include "quill/Rotation.h"
#include "quill/TriMesh.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;

// Reads a mesh file tolerantly; an unreadable or empty file is an error.
// What the reader left out is named on `errors` as a warning.
quill::Ref<quill::TriMesh> read_mesh_file(const std::string& file, std::ostream& errors)
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    std::vector<std::string> warnings;
    // Non-manifold spots do not stop the run: the list is only counted on standard output, while
    // the reader's warnings go to the error stream. Both kinds of trouble leave the decision to
    // the styles.
    const mesh_error_list problems =
        safe_read_mesh(*mesh, file, 1e-8, 1e-8, false, true, OpenMesh::IO::Options(), &warnings);
    for (const std::string& warning : warnings) errors << "fabstyle: warning: '" << file << "': " << warning << "\n";
    // Tested after the warnings are printed, so that someone whose file lost all its triangles in
    // reading sees what was left out before seeing this error.
    if (mesh->n_faces() == 0)
        throw std::runtime_error("'" + file + "' holds no triangles");
    if (!problems.empty())
        std::cout << "mesh '" << file << "': " << problems.size() << " non-manifold edges or vertices" << std::endl;
    return mesh;
}

// The mesh's box as "W x D x H" in its own unit.
std::string box_text(const quill::TriMesh& mesh)
{
    // The corners start inverted, so the first vertex sets both of them. Vertices whose x runs
    // from -1 to 3 give lo 3 less than nothing else seen, that is lo = -1 and hi = 3, and a width
    // of 4. The callers' meshes come from read_mesh_file, which refuses one without faces.
    vec3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (auto v : mesh.vertices())
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min<double>(lo[a], mesh.point(v)[a]);
            hi[a] = std::max<double>(hi[a], mesh.point(v)[a]);
        }
    std::ostringstream text;
    text << hi[0] - lo[0] << " x " << hi[1] - lo[1] << " x " << hi[2] - lo[2];
    return text.str();
}

// One row of the style table. Exactly one of run and run_code is used: the driver calls run_code
// when it is set and otherwise calls run without testing it, so a row that leaves run_code out
// must give a run function.
struct style_t
{
    const char* name;
    const char* summary;
    // Declares the style's settings on a new prop_manager. It runs before the command line is
    // applied, and also for the help text, where no mesh has been read, so it can depend on
    // nothing but the manager.
    void (*install)(prop_manager&);
    // Computes and writes; false when the style reported a failure.
    bool (*run)(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const std::string& folder,
                const std::string& base);
    // For a style that gives its own exit code (0 for success) instead of
    // run; such a style also declares its own page settings.
    int (*run_code)(const quill::Ref<quill::TriMesh>& mesh, const boost::shared_ptr<prop_manager>& props,
                    const std::string& folder, const std::string& base) = nullptr;
};

bool run_crystal(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const std::string& folder,
                 const std::string& base)
{
    // An empty node_mesh selects the built-in cube as the node. A named file goes through the same
    // reader as the main mesh, so an unreadable one throws and ends the run through the driver's
    // handler.
    const std::string node_file = props->get_value_of<std::string>("node_mesh");
    quill::Ref<quill::TriMesh> node = quill::make_ref<quill::TriMesh>();
    if (node_file.empty())
        make_cube(*node, vec3(0, 0, 0), vec3(1, 1, 1), quill::OVec<unsigned char, 4>(255, 255, 255, 255));
    else
        node = read_mesh_file(node_file, std::cerr);

    cell_set_t cells;
    std::vector<boost::shared_ptr<error_t>> errors;
    boost::shared_ptr<crystal_t> crystal;
    if (!compute_crystal(mesh, props, cells, errors, crystal, *node))
        return false;
    // The set keeps each value of the third cell index once, so its size is the number of occupied
    // layers. Cells (0,0,0), (1,0,0) and (0,0,1) are reported as 3 nodes in 2 layers.
    std::set<int> layers;
    for (const cell_t& c : cells)
        layers.insert(c[2]);
    std::cout << "crystal: " << cells.size() << " nodes in " << layers.size() << " layers" << std::endl;
    // An empty result is treated as a failure although compute_crystal succeeded. The message sets
    // the mesh's box beside the node size because a mesh in another unit than expected shows up
    // there at once, for example a box 0.5 across against a node of 1.
    if (cells.empty()) {
        std::cout << "crystal: no node fits inside the mesh; its box is " << box_text(mesh)
                  << " and a node is " << props->get_value_of<double>("size")
                  << " across (lengths are in the mesh's unit; see fabstyle crystal --help)" << std::endl;
        return false;
    }
    quill::Ptr<quill::TriMesh> object(mesh.copy());
    crystal_export_layers(props, object, *node, cells, crystal, folder, base);
    return true;
}

// The overloads of this name let run_edge_style and run_tube_style report on whichever style they
// were instantiated with, so a new style used with either template needs an overload here. The
// errors are listed but do not fail the run: both templates go on to print and return true.
void report_joint_errors(const edge_joinery::ball_joinery_t& style)
{
    for (const boost::shared_ptr<error_t>& e : style.errors) std::cout << e->str() << std::endl;
    std::cout << "ball joinery: " << style.edge_count() << " rods, total length " << style.total_length() << ", "
              << style.errors.size() << " small angle errors" << std::endl;
}

void report_joint_errors(const edge_joinery::balloon_joinery_t& style)
{
    std::cout << "balloon joinery: " << style.edge_count() << " runs, total length " << style.total_length()
              << std::endl;
}

void report_joint_errors(const edge_joinery::fuller_joinery_t& style)
{
    for (const boost::shared_ptr<error_t>& e : style.errors) std::cout << e->str() << std::endl;
    std::cout << "fuller joinery: " << style.edge_count() << " tubes, total length " << style.total_length() << ", "
              << style.errors.size() << " errors" << std::endl;
}

void report_joint_errors(const edge_joinery::octopus_joinery_t& style)
{
    for (const boost::shared_ptr<error_t>& e : style.errors) std::cout << e->str() << std::endl;
    std::cout << "octopus joinery: " << style.edge_count() << " tubes, total length " << style.total_length() << ", "
              << style.errors.size() << " errors" << std::endl;
}

// The cores style's settings and the sheet settings its export reads.
void install_cores_properties(prop_manager& props)
{
    install_one_d_properties(props);
    const char* in = "in";
    props.add_prop<std::string>("output_type", "lengths", true)
        ->set_help("lengths: length sheets for rods and strings; cutfile: every rod a strip on stock pages");
    props.add_prop<double>("core_stock_width", 24.0, true)->set_unit(in)->set_help("strip stock width");
    props.add_prop<double>("core_stock_height", 12.0, true)->set_unit(in)->set_help("strip stock height");
    props.add_prop<double>("core_stock_depth", 0.5, true)->set_unit(in)->set_help("width of a strip");
    props.add_prop<bool>("make_string_channel", false, true)
        ->set_help("cut a channel from each string hole to the strip's end");
    props.add_prop<double>("string_channel_width", 0.06, true)->set_unit(in)->set_help("string channel width");
    props.add_prop<double>("hang_hole_diameter", 0.06, true)->set_unit(in)->set_help("string hole diameter");
    props.add_prop<double>("output_mark_dim", 0.25, true)->set_unit(in)->set_help("size of a core's mark");
    props.add_prop<std::string>("output_mark_type", "cross+circle", true)
        ->set_help("mark of a core on the grid sheet: circle, cross, cross+circle, square or none");
    props.add_prop<double>("secondary_output_mark_dim", 0.125, true)
        ->set_unit(in)
        ->set_help("circle diameter of the cross+circle mark");
    props.add_prop<double>("stock_width", 24.0, true)->set_unit(in)->set_help("grid sheet stock width");
    props.add_prop<double>("stock_height", 12.0, true)->set_unit(in)->set_help("grid sheet stock height");
    props.add_prop<double>("grid_outline_offset", 0.0, true)->set_unit(in)->set_help("widening of the outline");
}

bool run_cores(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const std::string& folder,
               const std::string& base)
{
    // The computation works from a tree over the mesh's triangles and does not get the mesh
    // itself, whereas the export below is handed a copy of the mesh. The layouts filled by
    // compute_cores are passed straight on to that export.
    const boost::shared_ptr<const abb_tree_t<3, 2>> tree(new abb_tree_t<3, 2>(triangles(mesh)));
    std::vector<Core_t> cores;
    std::vector<boost::shared_ptr<error_t>> errors;
    std::vector<layout_t> layouts;
    if (!compute_cores(tree, props, cores, errors, layouts))
        return false;
    const char* units = props->get_value_of<std::string>("units").c_str();
    for (size_t k = 0; k < cores.size(); ++k)
        std::cout << "core " << k << ": " << cores[k].text_output(units) << std::endl;
    export_cores(props, quill::Ptr<quill::TriMesh>(mesh.copy()), cores, layouts, folder, base);
    return true;
}

// The joinery styles that work on the mesh's edges less "skip_edges": they
// compute, list their error records and write their print-outs.
// With "internal_count" above 0 the struts run to an internal lattice too
// (surface_plus_internal), which keeps every edge of the mesh.
void install_edge_style_properties(prop_manager& props)
{
    edge_joinery::joinery_t::add_props(props);
    add_surface_plus_internal_props(props);
}

// The edge mesh is made here and shared with the style, unlike in run_tube_style, where the style
// gets the mesh and builds its own. The folder and base are joined into a stem without an
// extension, such as FOLDER/dome, and the format travels separately to print.
template <class Style>
bool run_edge_style(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props,
                    const std::string& folder, const std::string& base)
{
    const std::vector<int>& skip = props->get_value_of<std::vector<int>>("skip_edges");
    boost::shared_ptr<edge_mesh_t> edges;
    if (props->get_value_of<int>("internal_count") != 0) {
        // The lattice is built from the whole mesh and takes no list of edges, so a skip list
        // would be ignored without a word. Throwing setting_error rather than returning false
        // gives exit code 2 and the hint about the style's help, even though the run has already
        // begun.
        if (!skip.empty())
            throw setting_error("skip_edges cannot be combined with internal points (internal_count)");
        internal_lattice_stats_t stats;
        edges = surface_plus_internal(mesh, *props, &stats);
        std::cout << "internal lattice: " << stats.nodes << " nodes " << stats.min_distance << " apart after "
                  << stats.passes << " passes" << std::endl;
    } else {
        edges.reset(new edge_mesh_t(mesh, skip));
    }
    Style style(edges, props);
    style.compute();
    report_joint_errors(style);
    style.print((std::filesystem::path(folder) / base).string(), props->get_value_of<std::string>("format"));
    return true;
}

// The joinery styles that build their own edge mesh, with vertex normals,
// from the mesh less "skip_edges".
template <class Style>
bool run_tube_style(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props,
                    const std::string& folder, const std::string& base)
{
    Style style(mesh, props);
    style.compute();
    report_joint_errors(style);
    style.print((std::filesystem::path(folder) / base).string(), props->get_value_of<std::string>("format"));
    return true;
}

// The board styles work on every edge of the mesh itself ("skip_edges" and
// the internal lattice do not apply): they compute, report their boards and
// write their print-outs.
template <class Style>
bool run_board_style(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props,
                     const std::string& folder, const std::string& base, const char* name)
{
    Style style(mesh, props);
    style.compute();
    std::cout << name << " joinery: " << style.edge_count() << " boards, total length " << style.total_length()
              << std::endl;
    style.print((std::filesystem::path(folder) / base).string(), props->get_value_of<std::string>("format"));
    return true;
}

// The style table holds plain functions of four arguments, and run_board_style takes a fifth for
// the name it prints. This wrapper supplies that name, which is why the table cannot point at the
// template directly as it does for the edge and tube styles.
bool run_miter(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const std::string& folder,
               const std::string& base)
{
    return run_board_style<edge_joinery::miter_joinery_t>(mesh, props, folder, base, "miter");
}

bool run_spider(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const std::string& folder,
                const std::string& base)
{
    return run_board_style<edge_joinery::spider_joinery_t>(mesh, props, folder, base, "spider");
}

// The plate finding's settings: how the mesh becomes a polygon mesh and is
// snapped, and what the plates are made of.
void install_plates_properties(prop_manager& props)
{
    const char* in = "in";
    props.add_prop<double>("plane_tolerance", 1e-4, true)
        ->set_help("flatness of a face, as a fraction of the mesh's longest side");
    props.add_prop<double>("collapse_length", 0.0, true)->set_unit(in)->set_help("edges up to this long are collapsed");
    props.add_prop<double>("orthogonal_tolerance", 0.01, true)
        ->set_help("neighbouring faces whose normals' dot product is at most this are made orthogonal");
    props.add_prop<double>("parallel_tolerance", 0.01, true)
        ->set_help("faces whose normals differ by less than this are kept parallel");
    props.add_prop<double>("coplanar_tolerance", 1e-4, true)
        ->set_help("nearly coplanar faces within this fraction of the longest side share one plane");
    props.add_prop<double>("plate_height", 0.0, true)
        ->set_unit(in)
        ->set_help("stock thickness every plate is adjusted to; 0 keeps the thicknesses found");
    props.add_prop<double>("buried_fraction", 0.5, true)
        ->set_help("a plate more than this fraction inside perpendicular plates is dropped");
    props.add_enum_prop("joinery", {"none", "finger", "dovetail", "dowel"}, "none", true)
        ->set_help("how the plates are joined: none lists them only; finger writes the cut plates on stock sheets; "
                   "dovetail and dowel write the jointed solids");
    install_plate_joinery_properties(props);
    props.add_prop<double>("kerf", 0.0, true)->set_unit(in)->set_help("width of the cut; parts grow by half of it");
    props.add_prop<double>("stock_width", 24.0, true)->set_unit(in)->set_help("stock sheet width");
    props.add_prop<double>("stock_height", 12.0, true)->set_unit(in)->set_help("stock sheet height");
    props.add_prop<double>("part_offset", 0.1, true)->set_unit(in)->set_help("space around each part on a sheet");
}

// Whether every part placed on the sheets lies on its sheet; names each
// part that does not (a part larger than the stock sticks out of its page).
bool parts_fit_stock(const layout_t& layouts, const quill::Vector<double, 2>& stock)
{
    // The flag is cleared instead of returning at the first misfit, so one run names all the parts
    // that are too large. Having no pages counts as fitting; run_plates deals with that case after
    // printing.
    bool fit = true;
    for (size_t page = 0; page < layouts.size(); ++page)
        for (const LayoutInfo& placed : layouts[page]) {
            const part_t::point_t extent = part_extent(*placed.part);
            // A part covers the span from its placed corner to that corner plus its extent. On
            // stock 24 wide, a part 10 wide placed at x = 14 ends at 24 and fits, and one at 14.5
            // ends at 24.5 and does not. The 1e-9 keeps rounding in the sum from rejecting a part
            // that ends exactly on the edge.
            if (placed.x < 0 || placed.y < 0 || placed.x + extent.x() > stock.x() + 1e-9 ||
                placed.y + extent.y() > stock.y() + 1e-9) {
                std::cout << "plates: part '" << placed.part->name << "' of " << extent.x() << " x " << extent.y()
                          << " does not fit on a sheet of " << stock.x() << " x " << stock.y()
                          << " (stock_width, stock_height); no sheet is written" << std::endl;
                fit = false;
            }
        }
    return fit;
}

// The most triangles the plate finding takes: a solid of plates has few
// faces, and on a million-triangle sphere the finding spends minutes and
// gigabytes to find none.
constexpr size_t kMostPlateTriangles = 100000;

// Finds the plates of a solid made of slabs; lists them and writes their
// text forms to BASE-plates.txt. With a joinery set, joins them: fingers
// give the cut plates on stock sheets (BASE-sheets-N.eps), dovetails and
// dowels the jointed solids in one mesh (BASE-dovetail.obj, BASE-dowel.obj).
bool run_plates(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const std::string& folder,
                const std::string& base)
{
    // The size is tested before the polygon mesh is built, so an oversized mesh is turned away at
    // once. The limit itself is still accepted: 100000 triangles pass and 100001 do not.
    if (mesh.n_faces() > kMostPlateTriangles) {
        std::cout << "plates: the mesh has " << mesh.n_faces() << " triangles; the plates style looks for the flat "
                  << "slabs of a solid built from plates (a CAD export of some hundreds of triangles) and takes at "
                  << "most " << kMostPlateTriangles << std::endl;
        return false;
    }
    const polymesh_t pmesh(mesh, props->get_value_of<double>("plane_tolerance"), false);
    const boost::shared_ptr<polymesh_t> prepared =
        prepare_pmesh(pmesh, props->get_value_of<double>("collapse_length"),
                      props->get_value_of<double>("orthogonal_tolerance"),
                      props->get_value_of<double>("parallel_tolerance"),
                      props->get_value_of<double>("coplanar_tolerance"));
    const double height = props->get_value_of<double>("plate_height");
    // The thickness adjustment is switched by the setting's own value. With plate_height 0 the
    // flag is false and the thicknesses found are kept; with 0.25 it is true and 0.25 is passed as
    // the stock height.
    const auto plates = extract_plates(*prepared, 0, height > 0, height, props->get_value_of<double>("buried_fraction"));
    const std::string file = (std::filesystem::path(folder) / (base + "-plates.txt")).string();
    text_file_t out(file);
    for (const auto& p : plates) {
        std::cout << "plate " << p->id << ": height " << p->height << ", area " << poly_area(p->polygons)
                  << std::endl;
        out << p;
    }
    out.close();
    std::cout << "plates: " << plates.size() << " plates" << std::endl;
    // By now the list file exists, though it holds no plate. Returning false makes the driver
    // leave before it commits, so that file goes away with the run folder and never reaches the
    // output folder.
    if (plates.empty()) {
        std::cout << "plates: no plate found; the mesh is not made of flat slabs within the tolerances" << std::endl;
        return false;
    }
    const std::string joinery = props->get_value_of<std::string>("joinery");
    // Without a joinery the plate list is the whole result, and the run succeeds here. The sheet
    // settings such as stock_width are not looked at on this path.
    if (joinery == "none") return true;
    std::vector<boost::shared_ptr<polymesh_t>> meshes;
    plate_joinery::disassembly_order_t steps;
    layout_t layouts;
    if (!make_plate_joinery(plates, props, meshes, steps, layouts)) return false;
    if (joinery == "finger") {
        const quill::Vector<double, 2> stock(props->get_value_of<double>("stock_width"), props->get_value_of<double>("stock_height"));
        // Checked before print, so that a part larger than the stock stops the run instead of
        // giving a page it sticks out of. The message has been printed by then, and the driver
        // adds only that the style failed.
        if (!parts_fit_stock(layouts, stock)) return false;
        print(layouts, stock, stock, folder, base, "sheets", all_colors, true, false, false, 0,
              props->get_value_of<std::string>("format"), 0, true, props->get_value_of<double>("unit_conversion"),
              page_callback_t());
        std::cout << "plates: " << layouts.size() << " sheets" << std::endl;
        return !layouts.empty();
    }
    if (meshes.empty()) {
        std::cout << "plates: the " << joinery << " joinery made no jointed solid" << std::endl;
        return false;
    }
    quill::TriMesh jointed;
    // The solids are added one after another to a single mesh, so one file holds them all. As
    // \"none\" and \"finger\" have returned above, the setting's value completes the name:
    // part.stl with dowel gives part-dowel.obj.
    for (const auto& solid : meshes) solid->add_to_trimesh(jointed, false);
    text_file_t solids((std::filesystem::path(folder) / (base + "-" + joinery + ".obj")).string());
    write_obj(solids, jointed);
    solids.close();
    std::cout << "plates: " << meshes.size() << " jointed solids" << std::endl;
    return true;
}

// The strand's lattice: its kind, spacing, origin and axes.
void install_strand_properties(prop_manager& props)
{
    props.add_enum_prop("strand_type", {"cubic", "tetrahedral", "tetrahedral_BCC"}, "cubic", true)
        ->set_help("pieces of the strand: cube corners, tetrahedra, or tetrahedra in a sheared (body-centred) lattice");
    props.add_prop<double>("spacing", 1.0, true)->set_unit("in")->set_help("edge of a lattice cell");
    props.add_prop<vec3>("origin", vec3(0, 0, 0), true)->set_help("origin of the lattice, in the lattice's frame");
    props.add_prop<vec3>("x_axis", vec3(1, 0, 0), true)->set_help("the lattice's x axis in mesh coordinates");
    props.add_prop<vec3>("y_axis", vec3(0, 1, 0), true)->set_help("the lattice's y axis in mesh coordinates");
}

// Grows the strand and writes BASE-strand.txt: a line per piece in chain
// order, its cell, piece index and point in mesh coordinates.
bool run_strand(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props, const std::string& folder,
                const std::string& base)
{
    const std::string type = props->get_value_of<std::string>("strand_type");
    const vec3 origin = props->get_value_of<vec3>("origin"), x = props->get_value_of<vec3>("x_axis"),
               y = props->get_value_of<vec3>("y_axis");
    const double spacing = props->get_value_of<double>("spacing");
    const strand_result_t result = compute_strand(mesh, type, origin, x, y, spacing);
    // The result carries no strand when no lattice node is inside the mesh. This test has to come
    // before the strand is used below, where its kind and its elements are read through the
    // pointer.
    if (!result.strand) {
        std::cout << "strand: no lattice node lies inside the mesh" << std::endl;
        return false;
    }
    // The axes become the columns of the matrix, so the frame carries lattice directions to mesh
    // directions. With the default axes z is (1,0,0) x (0,1,0) = (0,0,1), the matrix is the
    // identity and points keep their lattice coordinates.
    quill::Matrix<double, 3> columns;
    const vec3 z = x.cross(y).unit_vector();
    for (int r = 0; r < 3; ++r) {
        columns(r, 0) = x[r];
        columns(r, 1) = y[r];
        columns(r, 2) = z[r];
    }
    const quill::Rotation frame = quill::Rotation::from_matrix(columns);
    vec3 start = origin;
    // For a strand of this kind the origin is multiplied by the shear matrix, row by row, before
    // the piece positions are added to it. The map is linear, so the default origin (0,0,0) stays
    // where it is and only a shifted lattice is affected.
    if (result.strand->kind() == 2) {
        const mat_t<3, 3, double> b = bcc_shear();
        for (int r = 0; r < 3; ++r)
            start[r] = b(r, 0) * origin[0] + b(r, 1) * origin[1] + b(r, 2) * origin[2];
    }
    const std::string file = (std::filesystem::path(folder) / (base + "-strand.txt")).string();
    text_file_t out(file);
    // The classic locale writes a point as the decimal sign and no digit grouping, whatever the
    // global locale is. The fields on a line are separated by spaces, so a program reading the
    // list can split it the same way everywhere.
    out.imbue(std::locale::classic());
    out << std::setprecision(9);
    for (const element_t& e : result.strand->elements) {
        // Position is scaled by the spacing first, then shifted by the origin and turned last, so
        // the origin is given in lattice directions, not mesh ones. With default axes, spacing 2
        // and origin (1,0,0), a piece at (1.5,0,0) lands at 1 + 3 = 4 on the mesh's x axis in a
        // strand whose origin is not sheared.
        const vec3 p = frame * (start + spacing * result.strand->position(e));
        out << e[0] << ' ' << e[1] << ' ' << e[2] << ' ' << e[3] << ' ' << p[0] << ' ' << p[1] << ' ' << p[2]
            << '\n';
    }
    out.close();
    std::cout << "strand: " << result.strand->elements.size() << " pieces" << std::endl;
    return true;
}

// The most triangles the panels style takes: its panel merging grows much
// faster than the mesh (a 20,000-triangle sphere merges in a few minutes,
// with a progress line every few seconds; four times as many triangles
// take well over ten times as long).
constexpr size_t kMostPanelTriangles = 25000;

void install_panels_properties(prop_manager& props)
{
    install_paneler_properties(props);
    panel_joinery::install_properties(props);
    props.add_prop<std::string>("filename", "", true)->set_help("the mesh file; its base names the cut files");
    props.add_prop<std::string>("program_name", "fabstyle", true)->set_help("the program writing the cut files");
    props.add_prop<bool>("is_console", true, true)->set_help("end the run at a failed step with its exit code");
    props.add_prop<double>("kerf", 0.0, true)->set_unit("in")->set_help("width of the cutter's cut");
    props.add_prop<double>("stock_depth", 0.125, true)->set_unit("in")->set_help("thickness of the sheet stock");
    // Declared here because installed_settings leaves out install_page_settings for a style with a
    // run_code. Whatever the paneler reads from the settings must therefore come from this
    // function or the two installers it calls.
    props.add_prop<double>("unit_conversion", 72.0, true)->set_help("page units to PostScript points");
}

// The paneler's run on the mesh, its cut files in the folder: 0, or the
// code of the step that failed (1 mirroring, 2 joinery, 3 output).
int run_panels(const quill::Ref<quill::TriMesh>& mesh, const boost::shared_ptr<prop_manager>& props,
               const std::string& folder, const std::string& base)
{
    if (mesh->n_faces() > kMostPanelTriangles) {
        std::cout << "panels: the mesh has " << mesh->n_faces() << " triangles; the panels style unfolds at most "
                  << kMostPanelTriangles << ": decimate the mesh first" << std::endl;
        // A nonzero code is a failure for the driver, which passes it on as the exit code. This
        // one is shared with the mirroring step, so only the printed message tells the two apart.
        return 1;
    }
    // Both values are set after the command line was applied, so they replace what the user may
    // have given for them, and before the paneler is made from the settings. The added extension
    // protects a base with a dot in it: part.v2.obj has the base part.v2, and taking one extension
    // off part.v2.mesh gives part.v2 back.
    props->set_prop<std::string>("filename", base + ".mesh");
    props->set_prop<std::string>("output_dir", folder);
    paneler run(props);
    run.handle_mesh_load(quill::Ptr<const quill::TriMesh>(mesh));
    const int code = run.panel(true, 0, nullptr);
    // Code 0 means that each step of the paneler finished, which does not rule out panels left off
    // the pages. The run then takes the code of a failed output step, so that an incomplete set is
    // not moved into the output folder.
    if (code == 0 && !run.layout_errors.empty()) {
        // A panel the page cannot hold is left out of the cut files: they
        // would not build the mesh.
        std::cout << "panels: " << run.layout_errors.size() << " panels are not on the pages (see the layout errors "
                  << "above): give a larger stock_width and stock_height, or the page size in the mesh's unit "
                  << "(see fabstyle panels --help)" << std::endl;
        return 3;
    }
    return code;
}

// The voxel puzzle's pieces and their sheets, BASE-parts-I.eps; a puzzle whose
// pieces do not fit the stock has printed why and wrote nothing.
bool run_voxel_puzzle(const quill::TriMesh& mesh, const boost::shared_ptr<prop_manager>& props,
                      const std::string& folder, const std::string& base)
{
    const tetris::tetris_t puzzle(mesh, *props);
    // The pieces and their pages are made when the puzzle is constructed, so an empty page list is
    // already the final answer and write is not called for it.
    if (puzzle.pages.empty()) return false;
    puzzle.write((std::filesystem::path(folder) / base).string(), *props);
    return true;
}

// The usage text, the lookup and the help all read this table, so a new style becomes reachable by
// adding a row. Names must differ, since find_style stops at the first match, and the rows' order
// is the order of the usage list.
const style_t kStyles[] = {
    {"crystal", "a lattice of equal nodes filling the mesh, one page per layer", install_crystal_properties,
     run_crystal},
    {"ball", "rods along the edges joined by drilled balls: rod lengths and ball helper sheets",
     install_edge_style_properties, run_edge_style<edge_joinery::ball_joinery_t>},
    {"balloon", "one tube run along every edge: the path and each vertex's incoming and outgoing runs",
     install_edge_style_properties, run_edge_style<edge_joinery::balloon_joinery_t>},
    {"fuller", "tubes with flattened ends bolted in a stack at each vertex: stacking order, cut, bend and twist lists",
     edge_joinery::joinery_t::add_props, run_tube_style<edge_joinery::fuller_joinery_t>},
    {"octopus", "tubes held by flat spiders with one bent tab per tube: cut list, tab bends and spider sheets",
     edge_joinery::joinery_t::add_props, run_tube_style<edge_joinery::octopus_joinery_t>},
    {"miter", "boards along the edges meeting in mitred ends: each vertex's boards in order and board pages",
     edge_joinery::joinery_t::add_props, run_miter},
    {"spider", "square-cut boards held by hinged spiders: hinge angles, board lengths and spider sheets",
     edge_joinery::joinery_t::add_props, run_spider},
    {"cores", "straight rods through the mesh along a lattice: the grid template and length sheets or strips",
     install_cores_properties, run_cores},
    {"plates", "the slabs of a solid made of plates of stock thickness: the plate list, and with a joinery the finger sheets or the jointed solids", install_plates_properties,
     run_plates},
    {"strand", "one long closed chain of small pieces through the lattice cells inside the mesh: the piece list",
     install_strand_properties, run_strand},
    {"puzzle", "the cells inside the mesh as a puzzle of flat pieces of one to four cells: the cut sheets",
     tetris::tetris_t::add_props, run_voxel_puzzle},
    {"panels", "the surface unfolded into flat panels joined along their edges: the cut files of the panels",
     install_panels_properties, nullptr, run_panels},
};

void install_page_settings(prop_manager& props)
{
    // The factor turns page lengths into points: at 72 a width of 8.5 becomes 612 points and a
    // height of 11 becomes 792. A mesh in another unit needs its own factor together with page
    // sizes in that unit.
    props.add_prop<double>("unit_conversion", 72.0, true)->set_help("page units to PostScript points");
    props.add_prop<std::string>("format", "eps", true)
        ->set_help("page file format: eps, pdf (through Ghostscript), dxf or none");
    props.add_prop<std::string>("units", "in", true)->set_help("unit name printed after lengths");
    props.add_prop<double>("page_width", 8.5, true)->set_unit("in")->set_help("drawable page width");
    props.add_prop<double>("page_height", 11.0, true)->set_unit("in")->set_help("drawable page height");
    props.add_prop<double>("page_margins", 1.0, true)->set_unit("in")->set_help("margin on every side");
}

}  // namespace

std::string style_driver_usage()
{
    std::string text = "usage: fabstyle STYLE MESH FOLDER [key=value ...]\n"
                       "       fabstyle STYLE --help   (the style's settings, their defaults and units)\nstyles:\n";
    for (const style_t& s : kStyles)
        text += std::string("  ") + s.name + "  " + s.summary + "\n";
    return text;
}

namespace {

// The match is exact, capitals included, and an unknown name gives null, which both callers turn
// into a usage_error. The pointer refers to a row of the static table, so it stays valid for the
// whole run.
const style_t* find_style(const std::string& name)
{
    for (const style_t& s : kStyles)
        if (name == s.name) return &s;
    return nullptr;
}

// Gives a fresh set of defaults on each call, so the help text shows defaults only and a run
// starts from the same values. The style's own settings go in first and the common page settings
// follow, except for a style with a run_code, which brings its own.
boost::shared_ptr<prop_manager> installed_settings(const style_t& style)
{
    const boost::shared_ptr<prop_manager> props = boost::make_shared<prop_manager>();
    style.install(*props);
    if (!style.run_code) install_page_settings(*props);
    return props;
}

// The joinery styles are recognised by comparing their install pointers. A new style that wraps
// the joinery's settings in an installer of its own is not recognised until that installer is
// added to the test, and its help would then carry the other note on page sizes.
std::string style_help(const style_t& style)
{
    const boost::shared_ptr<prop_manager> props = installed_settings(style);
    // The edge joinery's page settings are the whole page, its margins inside.
    const bool whole_page =
        style.install == edge_joinery::joinery_t::add_props || style.install == install_edge_style_properties;
    return std::string("fabstyle ") + style.name + ": " + style.summary + "\n" + "usage: fabstyle " + style.name +
           " MESH FOLDER [key=value ...]\n\n" + units_note(*props, whole_page) + "\nsettings (name = default  [unit]):\n" +
           settings_listing(*props);
}

// "eps", "pdf" or "dxf" for a page file of those formats, else empty.
std::string page_file_format(const std::string& name)
{
    // The extension includes its dot and is compared exactly. So dome-sheets-0.eps gives eps and
    // is checked for a proper end, while dome-strand.txt and a name ending in .EPS give an empty
    // string and are passed over by the driver's check.
    const std::string extension = std::filesystem::path(name).extension().string();
    for (const char* format : {"eps", "pdf", "dxf"})
        if (extension == std::string(".") + format) return format;
    return std::string();
}

// While a style runs, every line it writes (standard output and error,
// through C++ streams or C stdio) names the run's files by their names
// alone: the run folder they are written in is removed with whatever it
// holds when the run fails, so a path into it would name a file that no
// longer exists. Lines are passed on whole, each as soon as it ends.
class run_path_filter
{
public:
    // The slash belongs to the prefix, so removing it leaves a bare file name and a mention of the
    // folder itself without a slash is untouched. The C++ streams are taken over by the member
    // initialisers, the C streams in the body.
    explicit run_path_filter(const std::string& run_path)
        : m_prefix(run_path + "/"), m_out(std::cout, m_prefix), m_err(std::cerr, m_prefix)
    {
        // Text that C stdio still holds from before the run is sent out now, ahead of the run's
        // first filtered line.
        std::fflush(stdout);
        std::fflush(stderr);
        m_c_out = swap_c_stream(stdout, m_c_out_sink);
        m_c_err = swap_c_stream(stderr, m_c_err_sink);
    }
    // The C streams go back first, while their sinks still exist. The C++ streams follow when the
    // line filters are destroyed as members, so each stream has its original target again once the
    // object is gone.
    ~run_path_filter()
    {
        restore_c_stream(stdout, m_c_out, m_c_out_sink);
        restore_c_stream(stderr, m_c_err, m_c_err_sink);
    }
    run_path_filter(const run_path_filter&) = delete;
    run_path_filter& operator=(const run_path_filter&) = delete;

    /// The text with the run folder's paths reduced to the files' names.
    std::string operator()(const std::string& text) const { return without(text, m_prefix); }

private:
    static std::string without(std::string text, const std::string& prefix)
    {
        // The search resumes at the place of the removal, so a second prefix that closes up to it
        // is found too. With the prefix /o/r/ the text \"wrote /o/r/a.eps\" is cut at position 6
        // and becomes \"wrote a.eps\". The prefix ends in a slash and so is never empty, which
        // lets the loop end.
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
            text.erase(at, prefix.size());
        return text;
    }

    // A C++ stream's buffer replaced by one that filters whole lines into it
    // (the last, unended one when the filter goes).
    class line_filter : public std::streambuf
    {
    public:
        // Calling rdbuf with this object installs it and hands back the buffer that was there,
        // which becomes the target. The stream itself must outlive the filter, because the
        // destructor gives it that buffer back.
        line_filter(std::ostream& stream, const std::string& prefix)
            : m_stream(stream), m_prefix(prefix), m_target(stream.rdbuf(this))
        {
        }
        ~line_filter() override
        {
            // A last line without a newline is sent out here, or it would be lost. The buffer is
            // put back after that, so later output goes straight to the original target.
            pass_on();
            m_target->pubsync();
            m_stream.rdbuf(m_target);
        }

    protected:
        // The filter sets up no put area, so single characters arrive here one at a time and a
        // newline is seen at once. An end-of-file argument carries no character and is answered
        // with a success value, as the streambuf protocol asks.
        int_type overflow(int_type c) override
        {
            if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
            m_line += traits_type::to_char_type(c);
            if (c == '\n') pass_on();
            return c;
        }
        // A block may hold several lines or part of one, so it is fed through overflow character
        // by character: \"a\\nb\" passes on \"a\" with its newline and keeps \"b\" until its line
        // ends.
        std::streamsize xsputn(const char* text, std::streamsize count) override
        {
            for (std::streamsize i = 0; i < count; ++i) overflow(traits_type::to_int_type(text[i]));
            return count;
        }
        // A flush passes on whole lines only (standard error flushes after
        // every insertion): a path written in pieces is filtered whole.
        int sync() override { return m_target->pubsync(); }

    private:
        void pass_on()
        {
            const std::string line = without(m_line, m_prefix);
            m_target->sputn(line.data(), static_cast<std::streamsize>(line.size()));
            m_line.clear();
        }
        std::ostream& m_stream;
        // Refers to the prefix of the enclosing object, not to a copy. That object therefore has
        // to stay where it is, which its deleted copy operations ensure.
        const std::string& m_prefix;
        std::streambuf* m_target;
        std::string m_line;
    };

    // The same for a C stdio stream (the styles' printf-style lines): the
    // global stream is swapped for one whose writes are filtered into it.
    struct c_sink
    {
        FILE* target = nullptr;
        const std::string* prefix = nullptr;
        std::string line;
        void pass_on()
        {
            // Flushing after each line hands it to the system at once, so that printf-style lines
            // are not held back behind those written through the C++ streams.
            const std::string text = without(line, *prefix);
            std::fwrite(text.data(), 1, text.size(), target);
            std::fflush(target);
            line.clear();
        }
    };
    // The write hook that stdio calls for the swapped stream; the cookie is the sink given to
    // fopencookie. It returns the full count even when part of a line is only stored, because a
    // smaller number would tell stdio that the write had failed.
    static ssize_t c_write(void* cookie, const char* text, size_t count)
    {
        c_sink& sink = *static_cast<c_sink*>(cookie);
        for (size_t i = 0; i < count; ++i) {
            sink.line += text[i];
            if (text[i] == '\n') sink.pass_on();
        }
        return static_cast<ssize_t>(count);
    }
    // Takes the global stream by reference and assigns to it, which needs a C library where stdout
    // and stderr are variables, such as glibc; fopencookie is a GNU extension too. The sink must
    // stay at its address while the swap lasts, since the new stream holds a pointer to it.
    FILE* swap_c_stream(FILE*& stream, c_sink& sink)
    {
        sink.target = stream;
        sink.prefix = &m_prefix;
        // The read, seek and close hooks stay null, so closing the filtered stream later frees
        // that stream alone and leaves the sink and its target as they are.
        cookie_io_functions_t functions{};
        functions.write = &run_path_filter::c_write;
        FILE* filtered = ::fopencookie(&sink, "w", functions);
        // When the filter cannot be made the global stream has not been touched yet, and the run
        // goes on with its C output unfiltered. The null kept by the constructor tells
        // restore_c_stream that there is nothing to undo.
        if (!filtered) return nullptr;
        ::setvbuf(filtered, nullptr, _IONBF, 0);
        FILE* original = stream;
        stream = filtered;
        return original;
    }
    static void restore_c_stream(FILE*& stream, FILE* original, c_sink& sink)
    {
        // The global stream is put back before the filtered one is closed, so that it never names
        // a closed stream. The unended last line is written after the close, when no more text can
        // reach the sink.
        if (!original) return;
        FILE* filtered = stream;
        stream = original;
        std::fclose(filtered);
        if (!sink.line.empty()) sink.pass_on();
    }

    // Declared first because the members after it refer to it: members are built in this order and
    // destroyed in reverse, so the prefix is ready before the line filters start and still there
    // when they pass on their last line.
    std::string m_prefix;
    line_filter m_out, m_err;
    c_sink m_c_out_sink, m_c_err_sink;
    FILE* m_c_out = nullptr;
    FILE* m_c_err = nullptr;
};

// The output folder must exist; the driver makes no folders of its own.
void check_output_folder(const std::string& folder)
{
    // A usage_error makes the driver print the usage and return 2. The test comes before the mesh
    // is read, so a mistyped folder is reported without waiting for a large file.
    if (!std::filesystem::is_directory(folder)) throw usage_error("'" + folder + "' is not a folder");
}

}  // namespace

// Takes the arguments without the program's name and returns the exit code: 0 when the files are
// in the output folder or help was printed, 2 for a mistake in the arguments or settings, 1 for
// other failures, and a style's own code where it gives one. Exceptions do not leave it by design
// of the handlers below.
int run_style_driver(const std::vector<std::string>& args, std::ostream& errors)
{
    try {
        // Looked at before the argument count, because a request for help has two arguments and
        // would otherwise be refused for lacking a folder.
        if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
            const style_t* style = find_style(args[0]);
            if (!style) throw usage_error("'" + args[0] + "' is not a style");
            std::cout << style_help(*style);
            return 0;
        }
        if (args.size() < 3)
            throw usage_error("a style, a mesh file and an output folder are needed");
        const style_t* style = find_style(args[0]);
        if (!style)
            throw usage_error("'" + args[0] + "' is not a style");

        const boost::shared_ptr<prop_manager> props = installed_settings(*style);
        // The settings are what follows the style, the mesh and the folder: in crystal part.stl
        // out size=0.5 only the last is applied. The count was tested above, so the range starting
        // at index 3 is valid, and empty when no setting is given. The check comes after all of
        // them, so it sees the final values.
        apply_settings(*props, std::vector<std::string>(args.begin() + 3, args.end()));
        check_settings(*props);

        const std::string folder = args[2];
        check_output_folder(folder);
        // Nothing is opened that could keep the run waiting (a pipe, a device).
        const std::string not_a_file = not_a_file_reason(args[1]);
        if (!not_a_file.empty()) throw std::runtime_error("cannot read '" + args[1] + "': " + not_a_file);
        // Refuses a file before the reader starts on it. The reader is tolerant and leaves out
        // what it cannot use, so this step has to come ahead of it.
        check_stl_complete(args[1]);
        const quill::Ref<quill::TriMesh> mesh = read_mesh_file(args[1], errors);
        for (const std::string& warning : mesh_warnings(*mesh)) errors << "fabstyle: warning: " << warning << "\n";
        // The mesh's name without its folder and last extension starts the names of the run's
        // files: models/dome.stl gives dome, and its strand list is dome-strand.txt.
        const std::string base = std::filesystem::path(args[1]).stem().string();

        // The folder is made only now, after the arguments, the settings and the mesh have been
        // accepted. A mistake in any of those ends the run before anything in the output folder is
        // touched.
        run_folder_t run(folder, base);
        // Declared after the run folder and so destroyed before it: the standard streams are back
        // in their own state when the folder is removed. This holds for early returns and
        // exceptions as well.
        const run_path_filter named(run.path());
        // Sheets whose files could not be opened are only reported by the
        // page printer, which goes on with the next: the run checks them.
        generic_plotter_t::take_unopened_sheets();
        bool ran = false;
        try {
            if (style->run_code) {
                const int code = style->run_code(mesh, props, run.path(), base);
                if (code) {
                    errors << "fabstyle: the " << style->name
                           << " style failed (see its message above); no file of the run is kept\n";
                    // The code goes out unchanged, so a caller can tell the panels style's failed
                    // steps apart. Leaving here skips the commit, and the folder's destructor
                    // clears away what was written.
                    return code;
                }
                ran = true;
            } else {
                ran = style->run(*mesh, props, run.path(), base);
            }
        } catch (const usage_error&) {
            // Mistakes in the arguments or settings that a style finds while it runs are passed to
            // the outer handlers, which return 2 with the fitting hint. Without these two handlers
            // the general one below could take them and return 1.
            throw;
        } catch (const setting_error&) {
            throw;
        } catch (const std::exception& e) {
            // The run's files go with its folder.
            const std::string what = e.what();
            // The message is filtered by hand because errors may be a stream other than the two
            // C++ streams that the filter has taken over. It has to happen here: in the outer
            // handler the filter no longer exists and the path would show.
            errors << "fabstyle: "
                   << (what.empty() ? std::string("the run stopped on an error without a message (") +
                                          typeid(e).name() + ")"
                                    : named(what))
                   << "; no file of the run is kept\n";
            return 1;
        }
        if (!ran) {
            errors << "fabstyle: the " << style->name << " style failed (see its message above); no file of the run is kept\n";
            return 1;
        }
        // The list was emptied before the style ran, so what it holds now belongs to this run. One
        // sheet that could not be opened is enough to fail it, even if the style itself returned
        // success.
        const std::vector<generic_plotter_t::unopened_sheet_t> unopened = generic_plotter_t::take_unopened_sheets();
        if (!unopened.empty()) {
            errors << "fabstyle: the sheet file '" << std::filesystem::path(unopened.front().file).filename().string()
                   << "' could not be opened for writing (" << named(unopened.front().cause) << ")";
            // The first sheet is named above and the rest are only counted: with 3 unopened sheets
            // the message ends in \"nor could 2 more of its sheets\".
            if (unopened.size() > 1)
                errors << ", nor could " << unopened.size() - 1 << " more of its sheets";
            errors << "; no file of the run is kept\n";
            return 1;
        }
        // With format=none a run without files is what was asked for and goes on to the commit. A
        // style that has no format setting is always expected to write something.
        const bool pages_asked = !props->has_prop("format") || props->get_value_of<std::string>("format") != "none";
        if (run.files().empty() && pages_asked) {
            errors << "fabstyle: the " << style->name << " style wrote no file (see its messages above)\n";
            return 1;
        }
        // A writer or converter that ran out of room can leave a page cut
        // short without noticing; such a run keeps none of its files.
        for (const std::string& name : run.files()) {
            const std::string format = page_file_format(name);
            if (format.empty()) continue;
            const std::string problem =
                page_file_end_problem((std::filesystem::path(run.path()) / name).string(), format);
            if (!problem.empty()) {
                errors << "fabstyle: the page file '" << name << "' is incomplete (" << problem
                       << "); no file of the run is kept\n";
                return 1;
            }
        }
        try {
            // The last step, reached only when the style succeeded and its files passed the
            // checks. Until here the output folder still holds the earlier run's files, and a
            // commit that throws leaves them there.
            run.commit();
        } catch (const std::exception& e) {
            errors << "fabstyle: " << e.what() << "; no file of the run is kept, and the folder holds its earlier files\n";
            return 1;
        }
        return 0;
    } catch (const usage_error& e) {
        // The usage and setting handlers stand ahead of the one for std::exception because the
        // first handler that matches is taken; placed after it, they could lose their own hints
        // and the exit code 2.
        errors << "fabstyle: " << e.what() << "\n" << style_driver_usage();
        return 2;
    } catch (const setting_error& e) {
        // Reading args[0] needs no test: settings are handled only after the argument count was
        // checked, so a style name is present whenever this error arrives.
        errors << "fabstyle: " << e.what() << "\n"
               << "(fabstyle " << args[0] << " --help lists the style's settings)\n";
        return 2;
    } catch (const std::exception& e) {
        // Reached by errors raised outside the style's own run, such as an unreadable mesh or a
        // run folder that could not be made. An exception with an empty message is reported by its
        // type's name, so that the line still says something.
        const std::string what = e.what();
        errors << "fabstyle: " << (what.empty() ? std::string("the run stopped on an error without a message (") +
                                                      typeid(e).name() + ")"
                                                : what)
               << "\n";
        return 1;
    } catch (...) {
        // Takes whatever is thrown that is not a std::exception, from the style's run too, since
        // the inner handlers do not catch such a thing. The run folder and the filter have been
        // destroyed by then.
        errors << "fabstyle: the run stopped on an unknown error\n";
        return 1;
    }
}

}  // namespace quillfab
