#pragma once
// quillfab::panel_joinery::joinery_t: the abstract base of the panel joinery
// styles. It turns each flattened panel of a panel set into one flat part:
// the cut contour shaped by the style, the holes the style punches,
// perforations along the folds, the part's number, the number of the panel
// across every joined border edge, fold-angle labels and error records for
// whatever could not be made well. make_part runs the pipeline; each style
// overrides the steps that shape its joints.
//
// Geometry is 2-D in a panel's plane. A panel's border runs counter-clockwise,
// so the left normal (-d.y, d.x) of a border edge of unit direction d points
// into the panel.

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fab/panel/panel.h"
#include "fab/panel/panel_joinery_shapes.h"

namespace quillfab {

class part_t;
class panel_set_t;
class prop_manager;

namespace panel_joinery {

using hole_list = std::vector<polygon2>;

/// Where a neighbour number goes beside an edge, and its size.
struct label_circle_t
{
    point2 centre;
    double size = 0;
};

/// The text of a fold-angle label for a signed dihedral angle (radians): the
/// angle between the faces in whole degrees, "M" before it on a convex fold,
/// "V" on a concave one; "180" when flat and "0" when folded back.
std::string fold_angle_text(double dihedral_angle);

class joinery_t
{
public:
    using mesh_ptr = quill::Ptr<const quill::TriMesh>;
    using props_ptr = boost::shared_ptr<prop_manager>;
    using panel_ptr = boost::shared_ptr<panel_t>;
    using panel_set_ptr = boost::shared_ptr<panel_set_t>;
    using part_ptr = boost::shared_ptr<part_t>;

    /// Binds the 30 settings by name; a missing one is bound to the manager's
    /// shared zero value (with the manager's message).
    joinery_t(mesh_ptr mesh, props_ptr props);
    virtual ~joinery_t();

    /// Keeps the panel set and numbers its tours 0, 1, ...
    virtual void set_panel_set(const panel_set_ptr& set, bool provisional);
    /// The part of one panel of the set.
    virtual part_ptr make_part(const panel_set_ptr& set, const panel_ptr& panel);

    /// The cut contour, counter-clockwise.
    virtual polygon2 contour(const panel_ptr& panel) = 0;
    /// Appends the holes the style punches into the panel.
    virtual void holes(const panel_ptr& panel, hole_list& list);
    /// The part's number, then add_edge_labels; nothing for a set of one tour.
    virtual void add_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part);
    /// The number of the tour across each joined border edge.
    virtual void add_edge_labels(const panel_set_ptr& set, const panel_ptr& panel, const part_ptr& part);
    /// The polygon the part's number must fit into.
    virtual polygon2 label_contour(const panel_ptr& panel);
    virtual label_circle_t edge_label_circle(const panel_ptr& panel, const flat_edge_t& edge) = 0;
    /// Border edges that are joined, then the folds inside the panel.
    virtual void perforate(const panel_ptr& panel, const part_ptr& part, hole_list& list);
    virtual void perforate_border_edge(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge,
                                       hole_list& list);
    /// A full cut (full_perforate) or a row of dashes along the fold, then its
    /// angle label.
    virtual void perforate_fold_edge(const panel_ptr& panel, const part_ptr& part, OpenMesh::EdgeHandle edge,
                                     hole_list& list);
    /// Whether holes become polygons of their own instead of being cut away.
    virtual bool holes_are_separate();
    /// The fold-angle text beside the edge, with is_label_angles.
    virtual void add_angle_label(const panel_ptr& panel, const part_ptr& part, const flat_edge_t& edge);

    /// @name Joint room along an edge
    ///@{
    /// The (radius, height) of the best joint in the middle of a border edge:
    /// (tick_radius, tick_radius) with is_use_tick_radius, else searched over
    /// eight depths; (0, 0) when nothing fits.
    std::pair<double, double> tick_size(const panel_ptr& panel, bool corner_flag, const flat_edge_t& edge) const;
    std::pair<double, double> tick_size(const panel_ptr& panel, const flat_edge_t& edge) const;
    /// The widest half-width u <= |edge| * gap_factor / 2 (found by six
    /// bisection steps) of a joint centred on the edge whose two sides leave
    /// more than depth between the edge and the limit lines of its corners.
    double max_stretched_ctr_tri_dist(const panel_ptr& panel, bool corner_flag, const flat_edge_t& edge,
                                      double gap_factor, double depth) const;
    ///@}

    /// The number of the tour in the set (0 for one it does not number).
    static int panel_number(panel_set_t& set, const panel_t* panel);

    mesh_ptr mesh;
    props_ptr props;
    panel_set_ptr panel_set;

    const bool& is_use_tick_radius;
    const bool& perforate_on;  ///< the "perforate" setting
    const bool& full_perforate;
    const bool& is_bw;
    const bool& is_label_angles;
    const double& seam_tick_spacing;
    const double& seam_tick_min_offset;
    const double& seam_label_spacing;
    const double& seam_radius;
    const double& seam_tooth_radius;
    const double& seam_outer_tooth_scale;
    const double& joint_spacing;
    const double& perforation_spacing;
    const double& perforation_fraction;
    const double& multitab_fraction;
    const double& kerf;
    const double& stock_depth;
    const double& tick_radius;
    const double& hole_radius;
    const double& max_gap_fac;
    const double& min_tick_height;
    const double& min_tick_rad;
    const double& min_gap_pad;
    const double& label_scale;
    const double& angle_label_scale;
    const double& gap_size;
    const double& gap_spacing;
    const double& min_point_spacing;
    const double& min_perforate_angle;
    const bool& is_check_thinness;

protected:
    /// max_stretched_ctr_tri_dist with the corner rule given: whether the
    /// panel may use the whole corner beside the other edge of the triangle.
    double stretched_dist(const panel_ptr& panel, const flat_edge_t& edge, double gap_factor, double depth,
                          const std::function<bool(const flat_edge_t&)>& corner_free) const;
    /// The search of tick_size over eight depths with the given half-width
    /// probe of a depth.
    std::pair<double, double> tick_search(const std::function<double(double)>& probe) const;

    /// The hole test: one error naming every hole that crosses the part's
    /// rings or another hole.
    void check_holes(const part_ptr& part, const hole_list& list) const;
};

/// The unit direction from a to b; (1, 0) when they coincide.
point2 unit_direction(const point2& a, const point2& b);

}  // namespace panel_joinery
}  // namespace quillfab
