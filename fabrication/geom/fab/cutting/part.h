#pragma once
// quillfab::part_t: a flat part of a cut file. Its rings are one outer cut
// line (ring 0, counter-clockwise, once the part is complete) and the holes
// inside it (clockwise, green (0,1,0), no gap), each with a colour and the
// length of the small uncut gaps left in its line. Labels are stroke-font
// polylines with a colour each. The box covers the rings, not the labels.
//
// Colours: blue (0,0,1) is an outer line, green (0,1,0) a hole or inner cut;
// red (1,0,0) is for labels only and refused for a ring. A ring whose red
// component is negative is never plotted.
//
// Parts live on the heap and travel as boost::shared_ptr; a part is used by
// one thread at a time. Broken preconditions throw
// quill::debug::assertion_error.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "fab/basics/box.h"
#include "quill/Vector.h"

namespace quillfab {

class error_t;
class plotter_t;

class part_t
{
public:
    using point_t = quill::Vector<double, 2>;
    using color_t = quill::Vector<double, 3>;
    using ring_t = std::vector<point_t>;
    using ring_list_t = std::vector<ring_t>;

    /// An empty part: no rings, no labels, an empty box.
    part_t(double gap_spacing, double min_point_spacing);
    ~part_t();

    /// Appends the ring with its colour and gap and refreshes the box; a ring
    /// of fewer than three points is ignored. A red ring fails the
    /// precondition.
    void install_polygon(const ring_t& ring, const color_t& color, double gap);
    /// Appends a label polyline and its colour as they are.
    void add_raw_label(const ring_t& polyline, const color_t& color);
    /// Appends the text as red label polylines in the stroke font scaled by
    /// 0.8 * size, turned to direction and centred on position along it
    /// (letters 0.3 font units apart); the glyphs' base line y = 0 passes
    /// through position.
    void do_label_at(const std::string& text, const point_t& position, double size, const point_t& direction);
    /// Rotates rings and labels by angle radians about the centre of the box.
    void rot(double angle);
    /// Sets the box to that of every point of every ring.
    void update_box();

    /// @name Editing (the part must be complete)
    ///@{
    /// Unites the rings with the part; the largest outer ring becomes ring 0.
    /// Several outer rings afterwards add a split_part_error_t.
    void union_polygons(const ring_list_t& rings);
    /// Subtracts the rings from the part. With min_area not 0, pieces whose
    /// net area is below it are dropped. The largest outer ring becomes ring
    /// 0; several outer rings left add a split_part_error_t. The box is
    /// refreshed, except by an edit that removes everything: that part keeps
    /// its old box and has no colours, gaps or error.
    void subtract_polygons(const ring_list_t& rings, double min_area);
    /// Makes the part the region the outline rings cover (whatever their
    /// orientation or crossings, by nonzero winding) less the holes, in the
    /// colour and gap given: the largest outer ring becomes ring 0, holes
    /// are green; several outer rings add a split_part_error_t. Labels stay.
    void set_region(const ring_list_t& outline, const ring_list_t& holes, const color_t& color, double gap);
    /// Adds a thin_part_error_t naming the regions narrower than about
    /// 2 * width, if any.
    void check_thinness(double width);
    ///@}

    /// Draws the part with its box minimum at position (page units), turned
    /// by angle degrees about that point, every coordinate times scale. Rings
    /// whose colour is in the filter (and whose red is not negative) are
    /// drawn with their uncut gaps and thinned points, kind 1 when inside
    /// another ring of the part, else 0; with labels set, so are the labels
    /// whose colour is in the filter, whole. The plotter's attributes are
    /// pushed before and popped after.
    void print_at(plotter_t& plotter, const point_t& position, double angle, double scale,
                  const std::vector<color_t>& filter, bool labels) const;

    std::string name;
    /// Parts of different groups never share a page of the k-d tree layout.
    std::string layout_group;
    bool is_flipped = false;
    /// On-length of the dashes of a ring drawn with gaps.
    double gap_spacing;
    /// Plotted points closer than this to the previous plotted point are dropped.
    double min_point_spacing;
    ring_list_t polygons;
    std::vector<color_t> colors;
    /// Per ring, the length of the uncut gaps in its line; 0 is a solid line.
    std::vector<double> gaps;
    std::vector<ring_t> labels;
    std::vector<color_t> label_colors;
    box_t<2> box;
    std::vector<boost::shared_ptr<error_t>> errors;
    std::vector<boost::weak_ptr<part_t>> notched_with;
    std::vector<point_t> connector_centers;
    /// The part this one was split from, if any.
    boost::shared_ptr<part_t> parent;
    /// Further polylines carried with the part; never plotted.
    std::vector<ring_t> extra_polylines;
};

using part_list_t = std::vector<boost::shared_ptr<part_t>>;

/// Rotates every ring and label of the part by angle radians,
/// counter-clockwise about centre, then refreshes its box.
void rotate_part(part_t& part, double angle, const part_t::point_t& centre);

/// Groups rings into parts: a ring's parent is the smallest larger ring that
/// holds it; rings at even depth become parts (counter-clockwise, blue, gap
/// gap_size) with the rings directly inside them as holes (clockwise, green,
/// gap 0). Rings of zero area are dropped; parts come in ring order.
part_list_t make_parts(part_t::ring_list_t rings, double gap_spacing, double gap_size, double min_point_spacing);
/// make_parts with the model's gap spacing, first gap and point spacing. A
/// model without rings throws std::out_of_range.
part_list_t make_parts_like(const boost::shared_ptr<part_t>& model, const part_t::ring_list_t& rings);

/// The angle among 0, 10, ..., 180 (taken as radians, as the callers pass
/// them on to rot) that gives the outer ring the smallest box that is at
/// least as wide as high; 0 when none does.
double part_best_rot(part_t::ring_t ring);

/// Extent of the part's box; 0 on an axis where the box is empty.
part_t::point_t part_extent(const part_t& part);

}  // namespace quillfab
