/*
 * Turns a triangle mesh into flat panels and writes them as cut files. panel() picks the mesh,
 * keeps one half of it when "symmetric" is set, merges tours down to the target and mirrors or
 * strips the result. It then calls print_tours(), which reads m_tour_set and fills m_layouts, and
 * print_parts(), which writes the last layout. A failed mirroring, joinery or export step is
 * printed and the run goes on with what it has, unless "is_console" turns it into a return code.
 * Page budgets and unusable settings are reported by exceptions instead.
 */
#include "fab/panel/paneler.h"

#include <filesystem>
#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "fab/common/paths.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/colors.h"
#include "fab/basics/exceptional_error.h"
#include "fab/basics/plane.h"
#include "fab/basics/triangle.h"
#include "fab/mesh/cut.h"
#include "fab/mesh/mirror_map.h"
#include "fab/panel/panel_cost.h"
#include "fab/panel/panel_joinery.h"
#include "fab/panel/panel_manager.h"
#include "fab/panel/panel_set.h"
#include "fab/panel/six_strip.h"
#include "fab/panel/too_many_pages.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/layout_box2d.h"
#include "fab/cutting/page_printer.h"
#include "fab/cutting/page_size.h"
#include "fab/cutting/universe.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using pvec3 = quill::Vector<double, 3>;
using pvec2 = quill::Vector<double, 2>;

/// Whether a file name is one the cut-file printer writes for the base:
/// base-SUFFIX-PAGE.EXT with one of the four suffixes and the printer's
/// extensions.
bool is_cut_file(const std::string& name, const std::string& base)
{
    // A name shorter than the prefix compares unequal rather than throwing, and once this test has
    // passed the substr below is within range.
    if (name.compare(0, base.size() + 1, base + "-") != 0) return false;
    const std::string rest = name.substr(base.size() + 1);
    for (const char* suffix : {"labels", "panels", "frames", "flexures"}) {
        const std::string s = std::string(suffix) + "-";
        if (rest.compare(0, s.size(), s) != 0) continue;
        const std::string tail = rest.substr(s.size());
        // With base "box", "box-panels-12.eps" leaves the tail "12.eps": the dot is at 2, digits
        // stand before it and ".eps" matches. The first dot counts, so "1.eps.bak" gives
        // ".eps.bak" and is refused, as is a tail with no digits before the dot.
        const size_t dot = tail.find('.');
        if (dot == 0 || dot == std::string::npos) return false;
        for (size_t i = 0; i < dot; ++i)
            if (tail[i] < '0' || tail[i] > '9') return false;
        const std::string ext = tail.substr(dot);
        return ext == ".eps" || ext == ".pdf" || ext == ".dxf";
    }
    return false;
}

/// Creates the folder when missing and removes from it (not below it) the
/// cut files of earlier runs of the base, nothing else.
void clean_output_folder(const std::string& directory, const std::string& base)
{
    namespace fs = std::filesystem;
    // An existing folder is no error here, and the iterator below needs the folder to exist.
    fs::create_directories(directory);
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        // symlink_status does not follow links, so a link is left alone even when its name
        // matches.
        if (!fs::is_regular_file(entry.symlink_status())) continue;
        if (is_cut_file(entry.path().filename().string(), base)) fs::remove(entry.path());
    }
}

}  // namespace

paneler::paneler(boost::shared_ptr<prop_manager> props) : m_props(std::move(props))
{
    // m_mesh is still null at this point; panel() replaces this joinery with one built on the mesh
    // of the tour set.
    m_joinery = make_joinery(m_mesh);
    std::cout << "In paneler::paneler()\n";
}

paneler::~paneler() = default;

// Builds a new joinery from the current "joinery" setting, so a changed setting takes effect at
// the next call. The result can be null, which panel() tests for.
boost::shared_ptr<panel_joinery::joinery_t> paneler::make_joinery(mesh_ptr mesh) const
{
    return make_panel_joinery(m_props->get_value_of<std::string>("joinery"), mesh, m_props);
}

void paneler::handle_mesh_load(mesh_ptr mesh)
{
    m_loaded_mesh = mesh;
    // Has to come before the reset below, since the old result decides it: edges set before any
    // result exists survive a load.
    if (m_tour_set) m_props->reset("avoid_edges");
    // m_layouts keeps the earlier layout, but print() tests m_tour_set first and so does not write
    // it for the new mesh.
    m_tour_set.reset();
}

// Shares the stored set rather than copying it; the pointer is null before the first run and after
// a mesh load.
void paneler::getResult(boost::shared_ptr<panel_set_t>& tours) const
{
    tours = m_tour_set;
}

int paneler::print()
{
    return m_tour_set ? print_parts() : 0;
}

int paneler::panel(bool print_parts_too, int max_pages, mesh_ptr mesh)
{
    // Cleared before anything can throw or return, so a run that ends early leaves no layout of
    // the run before.
    m_layouts.clear();
    m_tour_set.reset();
    const std::string filename = m_props->get_value_of<std::string>("filename");
    const bool console = m_props->get_value_of<bool>("is_console");
    int code = 0;
    // An empty file name skips the whole run, yet the change marks at the end are still cleared
    // and 0 is returned.
    if (!filename.empty()) {
        const bool symmetric = m_props->get_value_of<bool>("symmetric");
        const bool strip = m_props->get_value_of<bool>("one_strip");
        if (symmetric && strip)
            throw std::runtime_error("paneler: \"symmetric\" and \"one_strip\" cannot be used together");
        if (!m_loaded_mesh || filename != m_last_filename) std::cout << "ERROR: Mesh required!\n";
        // A mesh passed in wins for this run only; m_loaded_mesh is not changed.
        const mesh_ptr source = mesh ? mesh : m_loaded_mesh;
        m_mesh = source;
        plane_t plane;
        plane.x0 = m_props->get_value_of<pvec3>("symmetry_plane_point");
        const pvec3 normal = m_props->get_value_of<pvec3>("symmetry_plane_normal");
        // A zero vector has no direction, so the x axis stands in for it; (0, 0, 2) becomes (0, 0,
        // 1).
        plane.n = normal.length() == 0 ? pvec3(1, 0, 0) : normal.unit_vector();
        if (symmetric && source) {
            // Only the cut gets the flipped copy; mirror() further down takes the plane with its
            // own normal.
            plane_t flipped = plane;  // cut keeps the side opposite to its normal
            flipped.n = -plane.n;
            m_mesh = mesh_ptr(cut(*source, flipped, false, m_props->get_value_of<double>("symmetry_epsilon")));
        }
        // With no mesh given and none loaded, source and m_mesh are both null here, and the code
        // below dereferences both.
        QUILL_ASSERT("quillfab::paneler::panel", m_mesh);
        if (m_mesh->n_faces() > 2400) std::printf("TOO MANY TRIANGLES %d\n", static_cast<int>(m_mesh->n_faces()));
        std::fflush(stdout);
        // The limit follows the size of the mesh: a mean edge length of 2 gives 0.02. It is taken
        // from the whole source, so slivers left by the symmetry cut do not shift it.
        const double thin = source->mean_edge_length() / 100;
        for (auto f : m_mesh->faces()) {
            const auto c = m_mesh->vertex_handles(f);
            const auto corner = [&](int i) {
                const auto p = m_mesh->point(c[i]);
                return pvec3(p[0], p[1], p[2]);
            };
            triangle_t<3> tri;
            tri.p0 = corner(0);
            tri.p1 = corner(1);
            tri.p2 = corner(2);
            // The smallest altitude nears zero for needles and for flat caps alike, so one test
            // finds both. It only warns; the triangle stays in the mesh.
            const double a = tri.min_altitude();
            if (a < thin)
                std::cout << quill::format_helper(
                    "Triangle %d is degenerate (min altitude %g < %g); paneling may be problematic\n", f.idx(), a,
                    thin);
        }
        const int seed = m_props->get_value_of<int>("seed");
        // Reads m_tour_set and m_joinery when called, not when made, so the merge loop scores
        // candidates with the joinery assigned below.
        auto cost = [this](const boost::shared_ptr<panel_t>& candidate) {
            return panel_cost(candidate, *m_tour_set, *m_joinery, *m_props);
        };
        m_tour_set = boost::make_shared<panel_set_t>(m_mesh, cost, seed);
        // Built on the mesh held by the tour set, so it can only follow the set's construction,
        // and it must be bound to the set before merging starts.
        m_joinery = make_joinery(m_tour_set->mesh);
        if (!m_joinery) throw std::runtime_error("paneler: unknown joinery");
        m_joinery->set_panel_set(m_tour_set, true);
        const int target = m_props->get_value_of<int>("target_num_tours");
        // A dense mesh merges for minutes: a progress line every few seconds.
        auto next_report = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Ends at the target or as soon as step_merge_tours() returns false, so more panels than
        // asked for can remain. The cast keeps the comparison signed for a target below zero.
        while (static_cast<int>(m_tour_set->tours.size()) > target && m_tour_set->step_merge_tours()) {
            if (std::chrono::steady_clock::now() < next_report) continue;
            std::cout << "merging panels: " << m_tour_set->tours.size() << " panels left" << std::endl;
            next_report = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        }
        const size_t n = m_tour_set->tours.size();
        std::cout << "Merged down to " << n << (n == 1 ? " panel" : " panels") << std::endl;
        m_tour_set->clear_edge_info();
        if (symmetric) {
            try {
                mirror_map_t map;
                const auto full = mirror(quill::ref(*m_mesh), plane, map, 0.0001);
                // m_tour_set is replaced only when both mirror calls succeed. After a failure
                // outside the console the panels of the half mesh go on to the layout.
                m_tour_set = m_tour_set->mirror(mesh_ptr(full), map);
            } catch (const std::exception& e) {
                std::cout << "symmetry error: " << e.what() << std::endl;
                if (console) return 1;
            }
        }
        if (strip) m_tour_set = one_strip(source, *m_tour_set, cost, seed);
        if (max_pages != 0) {
            const pvec2 page = page_size(*m_props);
            // A quick bound before the costly layout: two pages of 24 by 48 hold 2304, so panels
            // totalling 2400 cannot fit. Passing it proves nothing about the packing, so
            // print_tours() counts the real pages again. A max_pages of 0 means no limit.
            double area = 0;
            for (const auto& tour : m_tour_set->tours) area += tour->area();
            if (area > page[0] * page[1] * max_pages) throw too_many_pages_t();
        }
        code = print_tours(max_pages);
        // Returning here skips the lines at the end, so the properties stay marked as changed.
        if (code) return code;
        if (print_parts_too) code = print_parts();
        if (code) return code;
    }
    m_last_filename = filename;
    m_props->changed_props.clear();
    m_props->changed = false;
    return code;
}

int paneler::print_tours(int max_pages)
{
    QUILL_ASSERT("quillfab::paneler::print_tours", m_tour_set);
    m_layouts.clear();
    m_tour_set->norm_tour_ids();
    // Mirroring or stripping may have replaced the tour set since m_joinery was made, so the
    // output gets a joinery built on the present mesh.
    const auto joinery = make_joinery(m_tour_set->mesh);
    joinery->set_panel_set(m_tour_set, false);
    const bool rotating = m_props->get_value_of<bool>("is_part_rotating");
    part_list_t parts;
    for (const auto& tour : m_tour_set->tours) {
        // Caught per tour: outside the console one failed panel is left out and the others are
        // still laid out.
        try {
            parts.push_back(make_tour_part(*joinery, m_tour_set, tour, rotating));
        } catch (const std::exception& e) {
            std::cout << "joinery error: " << e.what() << std::endl;
            if (m_props->get_value_of<bool>("is_console")) return 2;
        }
    }
    const pvec2 page = page_size(*m_props);
    const double spacing = m_props->get_value_of<double>("part_offset");
    // layout_errors is public and grows over runs; the old size marks where this call's entries
    // begin, so that only those are printed.
    const size_t known = layout_errors.size();
    parts = parts_on_page(parts, page, spacing, layout_errors);
    for (size_t i = known; i < layout_errors.size(); ++i) std::cout << "layout error: " << layout_errors[i]->str() << std::endl;
    try {
        const std::string algorithm = m_props->get_value_of<std::string>("layout_algorithm");
        // "simple" adds one layout and "advanced" may return several; the coverage, the page check
        // and the export use the last one.
        if (algorithm == "simple") {
            m_layouts.push_back(layout_parts_kdtree(parts, page, spacing));
        } else if (algorithm == "advanced") {
            auto world = boost::make_shared<universe_t>(page, *m_props);
            m_layouts = layout_parts_box2d(parts, world, true, part_t::point_t(0, -10));
            std::cout << std::endl;
        }
        if (max_pages == 0 && !m_layouts.empty()) {
            const std::vector<double> cover = layout_coverage(m_layouts.back(), page);
            std::cout << "layout coverage fractions = [";
            for (size_t i = 0; i < cover.size(); ++i) std::cout << (i ? ", " : "") << cover[i];
            std::cout << "]" << std::endl;
        }
    } catch (const std::exception& e) {
        std::cout << "layout error: " << e.what() << std::endl;
        // A layout failure gives no return code, even in the console. When it leaves m_layouts
        // empty, print_parts() writes nothing and returns 0.
        layout_errors.push_back(boost::make_shared<exceptional_error_t>("part layout", e));
    }
    // Stands outside the try block, since the catch above would otherwise turn the exception into
    // a mere layout error. The size of a layout is its page count.
    if (max_pages != 0 && !m_layouts.empty() && static_cast<int>(m_layouts.back().size()) > max_pages)
        throw too_many_pages_t();
    return 0;
}

int paneler::print_parts()
{
    if (m_layouts.empty()) return 0;
    const std::string filename = m_props->get_value_of<std::string>("filename");
    const std::string base = base_filename(filename);
    // A base that names no file of its own would make the folder the working
    // directory or its parent, and the clean-up would reach other files.
    if (base.empty() || base == "." || base == "..")
        throw std::runtime_error("paneler: the file name \"" + filename + "\" gives no base name for the cut files");
    const std::string output_dir = m_props->get_value_of<std::string>("output_dir");
    // Without an output folder set, a file name with base "box" writes into a folder "box" under
    // the working directory.
    const std::string directory = output_dir.empty() ? base : output_dir;
    const double scale = m_props->get_value_of<double>("unit_conversion");
    const pvec2 stock(m_props->get_value_of<double>("stock_width"), m_props->get_value_of<double>("stock_height"));
    const pvec2 page = page_size(*m_props);
    const double margin = m_props->get_value_of<double>("page_offset");
    const std::string format = m_props->get_value_of<std::string>("format");
    // Read as int because the setting is declared with that type, then widened for the printer.
    const double line_width = m_props->get_value_of<int>("line_width");
    const bool labels = m_props->get_value_of<bool>("is_label_parts");
    const bool frame = m_props->get_value_of<bool>("is_frame");
    const pvec3 red(1, 0, 0), green(0, 1, 0);
    const auto write = [&](const char* suffix, const color_list_t& colors, bool a, bool b, bool c) {
        quillfab::print(m_layouts.back(), page, stock, directory, base, suffix, colors, a, b, c, margin, format,
                        line_width, labels, scale, page_callback_t());
    };
    int code = 0;
    try {
        // Inside the try block, so a folder that cannot be made or cleaned counts as an export
        // error too. Cleaning all four suffixes also removes files of another export mode used
        // before.
        clean_output_folder(directory, base);
        // Separate labels win over the puzzle split. Red carries the labels, so it goes to one
        // file and is taken out of the other.
        if (m_props->get_value_of<bool>("is_separate_labels")) {
            write("labels", color_set_vec(red), frame, false, false);
            write("panels", color_set_sub(all_colors, red), frame, false, false);
        } else if (m_props->get_value_of<std::string>("joinery") == "puzzle" &&
                   m_props->get_value_of<bool>("perforate")) {
            // Green goes to a file of its own here, and the frame to another, so the two files
            // below are written without one.
            write("frames", no_colors, false, false, true);
            write("panels", color_set_sub(all_colors, green), false, false, false);
            write("flexures", color_set_vec(green), false, false, false);
        } else {
            write("panels", labels ? all_colors : color_set_sub(all_colors, red), frame, false, false);
        }
    } catch (const std::exception& e) {
        std::cout << "export error: " << e.what() << std::endl;
        if (m_props->get_value_of<bool>("is_console")) code = 3;
    }
    // Reached after a failed export too, so the change marks are cleared either way.
    m_props->changed_props.clear();
    m_props->changed = false;
    return code;
}

}  // namespace quillfab
