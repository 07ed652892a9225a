/*
 * Turns a mesh into merged flat tours, the tours into joinery parts and the parts into page
 * layouts, with one property manager supplying the settings throughout. The tour stage keeps its
 * working state in m_mesh, m_joinery and m_tour_set, because the cost function handed to the panel
 * set reads the last two back through the manager while tours are merged. The part and layout
 * stages work from their arguments, so a host passes the result of one call into the next. Trouble
 * with a single tour or part becomes an error record, whereas an unknown joinery name or too much
 * area ends the call with an exception.
 */
#include "fab/panel/panel_manager.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/basics/exceptional_error.h"
#include "fab/basics/plane.h"
#include "fab/mesh/cut.h"
#include "fab/mesh/mirror_map.h"
#include "fab/panel/diamond_joinery.h"
#include "fab/panel/gear_joinery.h"
#include "fab/panel/laced_joinery.h"
#include "fab/panel/multitab_joinery.h"
#include "fab/panel/panel_cost.h"
#include "fab/panel/panel_joinery_errors.h"
#include "fab/panel/panel_set.h"
#include "fab/panel/puzzle_joinery.h"
#include "fab/panel/rivet_joinery.h"
#include "fab/panel/seam_joinery.h"
#include "fab/panel/six_strip.h"
#include "fab/panel/tab_joinery.h"
#include "fab/panel/ticked_joinery.h"
#include "fab/panel/tongue_joinery.h"
#include "fab/panel/too_many_pages.h"
#include "fab/panel/trivial_joinery.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/layout_box2d.h"
#include "fab/cutting/page_size.h"
#include "fab/cutting/universe.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;
using vec2 = quill::Vector<double, 2>;

// Turns p about c by angle radians, counter-clockwise for a positive angle. With p = (3, 1), c =
// (1, 1) and a quarter turn, the offset (2, 0) becomes (0, 2) and the result is (1, 3).
vec2 rotated_about(const vec2& p, const vec2& c, double angle)
{
    const double cs = std::cos(angle), sn = std::sin(angle);
    return vec2(cs * (p[0] - c[0]) - sn * (p[1] - c[1]) + c[0], c[1] + cs * (p[1] - c[1]) + sn * (p[0] - c[0]));
}

}  // namespace

paneler::panel_manager::panel_manager(boost::shared_ptr<prop_manager> props, mesh_ptr mesh)
    : m_props(std::move(props)), m_mesh(mesh)
{
    // make_joinery reads m_props, as props has already been moved from. An unknown name leaves
    // m_joinery empty here without an exception; merge_tours makes the joinery again and throws
    // then.
    m_joinery = make_joinery(mesh);
}

paneler::panel_manager::~panel_manager() = default;

// The name is matched exactly, including case. Callers have to test the result before using it, as
// merge_tours and compute_parts do.
boost::shared_ptr<panel_joinery::joinery_t> make_panel_joinery(const std::string& name,
                                                               quill::Ptr<const quill::TriMesh> mesh,
                                                               const boost::shared_ptr<prop_manager>& props)
{
    using namespace panel_joinery;
    if (name == "diamond") return boost::make_shared<diamond_joinery_t>(mesh, props);
    if (name == "puzzle") return boost::make_shared<puzzle_joinery_t>(mesh, props);
    if (name == "seam") return boost::make_shared<seam_joinery_t>(mesh, props);
    if (name == "ticked") return boost::make_shared<ticked_joinery_t>(mesh, props);
    if (name == "gear") return boost::make_shared<gear_joinery_t>(mesh, props);
    if (name == "tab") return boost::make_shared<tab_joinery_t>(mesh, props);
    if (name == "multitab") return boost::make_shared<multitab_joinery_t>(mesh, props);
    if (name == "tongue") return boost::make_shared<tongue_joinery_t>(mesh, props);
    if (name == "rivet") return boost::make_shared<rivet_joinery_t>(mesh, props);
    if (name == "laced") return boost::make_shared<laced_joinery_t>(mesh, props);
    if (name == "trivial") return boost::make_shared<trivial_joinery_t>(mesh, props);
    return {};
}

boost::shared_ptr<panel_joinery::joinery_t> paneler::panel_manager::make_joinery(mesh_ptr mesh) const
{
    return make_panel_joinery(m_props->get_value_of<std::string>("joinery"), mesh, m_props);
}

// Merges until the target is reached or step_merge_tours finds nothing to merge, so more tours
// than the target can remain. A step replaces two tours by one: going from 10 tours to a target of
// 4 takes 6 steps. The joinery must be in place before the first step, because the cost function
// dereferences m_joinery.
void paneler::panel_manager::merge_tours(const set_ptr& tours)
{
    // Made on the set's own mesh, which with "symmetric" is the cut half and not the mesh the
    // constructor was given.
    m_joinery = make_joinery(tours->mesh);
    if (!m_joinery) throw std::runtime_error("panel_manager: unknown joinery " + m_props->get_value_of<std::string>("joinery"));
    m_joinery->set_panel_set(tours, true);
    const int target = m_props->get_value_of<int>("target_num_tours");
    while (static_cast<int>(tours->tours.size()) > target && tours->step_merge_tours()) {
    }
    // The cached candidates own merged panels that would otherwise stay in memory as long as the
    // set does.
    tours->clear_edge_info();
}

// The caller's tours pointer is assigned at the very end, so an exception leaves it as it was,
// although m_mesh and m_tour_set may have changed by then.
void paneler::panel_manager::compute_panel(mesh_ptr mesh, set_ptr& tours, errors_t& errors, int max_pages)
{
    const bool symmetric = m_props->get_value_of<bool>("symmetric");
    const bool strip = m_props->get_value_of<bool>("one_strip");
    // The strip is made on the whole input mesh; the mirrored tours are on
    // another mesh whose edges the strip's walk cannot name.
    if (symmetric && strip)
        throw std::runtime_error("panel_manager: \"symmetric\" and \"one_strip\" cannot be used together");
    m_mesh = mesh;
    plane_t plane;
    plane.x0 = m_props->get_value_of<vec3>("symmetry_plane_point");
    const vec3 normal = m_props->get_value_of<vec3>("symmetry_plane_normal");
    // A zero normal has no direction and is taken as the x axis. Other lengths are scaled to 1, so
    // (0, 0, 5) becomes (0, 0, 1).
    plane.n = normal.length() == 0 ? vec3(1, 0, 0) : normal.unit_vector();
    if (symmetric) {
        QUILL_ASSERT("quillfab::paneler::panel_manager::compute_panel", mesh);
        // cut keeps the side opposite to the normal; the kept half is the
        // one the normal points to.
        plane_t flipped = plane;
        flipped.n = -plane.n;
        m_mesh = mesh_ptr(cut(*mesh, flipped, false, m_props->get_value_of<double>("symmetry_epsilon")));
    }
    QUILL_ASSERT("quillfab::paneler::panel_manager::compute_panel", m_mesh);
    const int seed = m_props->get_value_of<int>("seed");
    // m_tour_set and m_joinery are looked up when the function is called, so it can be built
    // before either is ready. The set stores the function, and with it this pointer, so the
    // manager must outlive any further merging on the returned set.
    auto cost = [this](const boost::shared_ptr<panel_t>& candidate) {
        return panel_cost(candidate, *m_tour_set, *m_joinery, *m_props);
    };
    m_tour_set = boost::make_shared<panel_set_t>(m_mesh, cost, seed);
    merge_tours(m_tour_set);
    if (symmetric) {
        try {
            mirror_map_t map;
            const auto full = mirror(quill::ref(*m_mesh), plane, map, 0.0001);
            // The mirrored set is complete before it replaces m_tour_set, so an exception keeps
            // the half's tours. Merging has already run on the half, and mirroring doubles the
            // count: 3 merged tours become 6.
            m_tour_set = m_tour_set->mirror(mesh_ptr(full), map);
        } catch (const std::exception& e) {
            errors.push_back(boost::make_shared<exceptional_error_t>("symmetry", e));
        }
    }
    if (strip) m_tour_set = one_strip(mesh, *m_tour_set, cost, seed);
    // Zero turns the limit off. For a page of 10 x 20 and max_pages 2 the summed area may reach
    // 400. The sum leaves out gaps between parts and anything the joinery adds, so passing this
    // test does not promise that the layout will fit.
    if (max_pages != 0) {
        const vec2 page = page_size(*m_props);
        double area = 0;
        for (const auto& tour : m_tour_set->tours) area += tour->area();
        if (area > page[0] * page[1] * max_pages) throw paneler::too_many_pages_t();
    }
    // Numbering has to follow mirroring, which returns a new set without tour numbers.
    m_tour_set->norm_tour_ids();
    tours = m_tour_set;
}

boost::shared_ptr<part_t> make_tour_part(panel_joinery::joinery_t& joinery, const boost::shared_ptr<panel_set_t>& set,
                                         const boost::shared_ptr<panel_t>& tour, bool rotating)
{
    const auto part = joinery.make_part(set, tour);
    // Taken before part->rot, because turning can change the box. The error geometry below is
    // turned about this same point to stay in step with the part.
    const vec2 centre = (part->box.min + part->box.max) * 0.5;
    double angle = 0;
    if (rotating) {
        part_t::ring_t ring;
        for (const auto& p : tour->border) ring.push_back(p.pos);
        // The angle is chosen from the tour's border, not from the outline that the joinery made
        // of it.
        angle = part_best_rot(ring);
        part->rot(angle);
    }
    for (const auto& error : part->errors)
        if (auto hole = boost::dynamic_pointer_cast<panel_joinery::hole_intersects_something_error_t>(error))
            if (rotating)
                for (auto& polygon : hole->holes)
                    for (auto& p : polygon) p = rotated_about(p, centre, angle);
    // These errors go to the part whether or not it is turned; other kinds of tour error stay with
    // the tour.
    for (const auto& error : tour->errors)
        if (auto fit = boost::dynamic_pointer_cast<panel_joinery::joinery_didnt_fit_error_t>(error)) {
            if (rotating) {
                fit->edge.from.pos = rotated_about(fit->edge.from.pos, centre, angle);
                fit->edge.to.pos = rotated_about(fit->edge.to.pos, centre, angle);
            }
            part->errors.push_back(fit);
        }
    return part;
}

// Uses a joinery of its own, since the tours may lie on the mirrored mesh while m_joinery belongs
// to the half. Results are appended without clearing the lists. After a failure, positions in
// parts no longer match tour numbers: if the second of three tours fails, the third one's part is
// at index 1.
void paneler::panel_manager::compute_parts(const set_ptr& tours, part_list_t& parts, errors_t& errors)
{
    const auto joinery = make_joinery(tours->mesh);
    if (!joinery) throw std::runtime_error("panel_manager: unknown joinery " + m_props->get_value_of<std::string>("joinery"));
    joinery->set_panel_set(tours, false);
    const bool rotating = m_props->get_value_of<bool>("is_part_rotating");
    for (const auto& tour : tours->tours) {
        try {
            parts.push_back(make_tour_part(*joinery, tours, tour, rotating));
        } catch (const std::exception& e) {
            errors.push_back(boost::make_shared<exceptional_error_t>("joinery", e));
        }
    }
}

part_list_t parts_on_page(const part_list_t& parts, const part_t::point_t& page, double spacing,
                          std::vector<boost::shared_ptr<error_t>>& errors)
{
    part_list_t fitting;
    for (const auto& part : parts) {
        const part_t::point_t extent = part_extent(*part);
        // The comparison is strict, so an exact fit passes: a part 8 wide with spacing 0.5 needs 9
        // and is kept on a page 9 wide. Width and height are tested as the part lies, without
        // trying a quarter turn.
        if (extent[0] + 2 * spacing > page[0] || extent[1] + 2 * spacing > page[1]) {
            errors.push_back(boost::make_shared<exceptional_error_t>(
                "part layout", std::runtime_error("a part of " + std::to_string(extent[0]) + " x " +
                                                  std::to_string(extent[1]) + " is larger than the page")));
            continue;
        }
        fitting.push_back(part);
    }
    return fitting;
}

void paneler::panel_manager::compute_layouts(const part_list_t& parts, layouts_t& layouts, errors_t& errors)
{
    const std::string algorithm = m_props->get_value_of<std::string>("layout_algorithm");
    const vec2 page = page_size(*m_props);
    const double spacing = m_props->get_value_of<double>("part_offset");
    // Runs before the try block, so the records for oversized parts are kept even when the layout
    // itself then fails.
    const part_list_t fitting = parts_on_page(parts, page, spacing, errors);
    try {
        if (algorithm == "simple") {
            layouts.push_back(layout_parts_kdtree(fitting, page, spacing));
        } else if (algorithm == "advanced") {
            auto world = boost::make_shared<universe_t>(page, *m_props);
            // The assignment happens after the call returns, so an exception leaves the earlier
            // layouts in place.
            layouts = layout_parts_box2d(fitting, world, true, part_t::point_t(0, -10));
        }
    } catch (const std::exception& e) {
        errors.push_back(boost::make_shared<exceptional_error_t>("part layout", e));
    }
    // Also reached after a caught layout failure, so the change record is cleared in that case
    // too.
    m_props->changed_props.clear();
    m_props->changed = false;
}

}  // namespace quillfab
