#pragma once
// quillfab::paneler::panel_manager: panel unfolding without files. A host
// turns a mesh into tours (compute_panel), the tours into flat parts of the
// chosen joinery (compute_parts) and the parts into page layouts
// (compute_layouts), reading every setting from one property manager.
// Failures the runs get past are handed back as error records: a tour whose
// part failed ("joinery"), a mirroring that failed ("symmetry"), a layout
// that failed or a part larger than the page ("part layout").

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "fab/panel/paneler.h"
#include "fab/cutting/layout_info.h"
#include "fab/cutting/part.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

class error_t;
class panel_set_t;
class panel_t;
class prop_manager;
namespace panel_joinery {
class joinery_t;
}

/// The panel joinery named by the "joinery" value on the mesh ("diamond",
/// "puzzle", "seam", "ticked", "gear", "tab", "multitab", "tongue",
/// "rivet", "laced", "trivial"); empty for another name.
boost::shared_ptr<panel_joinery::joinery_t> make_panel_joinery(const std::string& name,
                                                               quill::Ptr<const quill::TriMesh> mesh,
                                                               const boost::shared_ptr<prop_manager>& props);

/// The tour's part, turned to its best angle when `rotating` (with the
/// holes of its hole errors), carrying the tour's joinery_didnt_fit errors
/// turned with it. Throws what the joinery throws.
boost::shared_ptr<part_t> make_tour_part(panel_joinery::joinery_t& joinery, const boost::shared_ptr<panel_set_t>& set,
                                         const boost::shared_ptr<panel_t>& tour, bool rotating);

/// The parts whose box, with `spacing` on every side, fits the page; each
/// other part gets a "part layout" record in `errors` instead of a place
/// off the page.
part_list_t parts_on_page(const part_list_t& parts, const part_t::point_t& page, double spacing,
                          std::vector<boost::shared_ptr<error_t>>& errors);

class paneler::panel_manager
{
public:
    using mesh_ptr = quill::Ptr<const quill::TriMesh>;
    using set_ptr = boost::shared_ptr<panel_set_t>;
    using errors_t = std::vector<boost::shared_ptr<error_t>>;
    using layouts_t = std::vector<layout_t>;

    /// The joinery named by "joinery" is made for the mesh at once, so the
    /// joinery settings must exist. The mesh may be null.
    panel_manager(boost::shared_ptr<prop_manager> props, mesh_ptr mesh);
    ~panel_manager();

    /// The tours of the mesh merged down to "target_num_tours" (of its kept
    /// half, mirrored, with "symmetric"; one strip with "one_strip"). Throws
    /// too_many_pages_t when max_pages > 0 and the flat area exceeds that
    /// many pages, std::runtime_error for "symmetric" with "one_strip"; a
    /// failed mirroring leaves the half's tours and a "symmetry" error.
    void compute_panel(mesh_ptr mesh, set_ptr& tours, errors_t& errors, int max_pages);
    /// One part per tour in id order, turned to its best angle with
    /// "is_part_rotating"; a tour whose part fails gets none and a "joinery"
    /// error.
    void compute_parts(const set_ptr& tours, part_list_t& parts, errors_t& errors);
    /// "simple" appends the k-d tree layout, "advanced" replaces the layouts
    /// by the physics layout's frames; a failure leaves them and adds a "part
    /// layout" error, as does each part larger than the page, which is left
    /// out of the layout. Clears the settings' change record.
    void compute_layouts(const part_list_t& parts, layouts_t& layouts, errors_t& errors);

    /// The joinery named by "joinery" on the mesh; empty for another name.
    boost::shared_ptr<panel_joinery::joinery_t> make_joinery(mesh_ptr mesh) const;

private:
    void merge_tours(const set_ptr& tours);

    boost::shared_ptr<prop_manager> m_props;
    mesh_ptr m_mesh;
    boost::shared_ptr<panel_joinery::joinery_t> m_joinery;
    set_ptr m_tour_set;
};

}  // namespace quillfab
