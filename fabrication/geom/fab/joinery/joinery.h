#pragma once
// quillfab::edge_joinery::joinery_t: the base of the strut-frame joint
// styles. A style turns the edges of a mesh into struts and designs the
// joints where they meet: construct it on a registry that add_props filled,
// compute, then print and query.
//
// A style keeps a raw pointer to the registry and pointers into its values
// (the references prop_manager::get_value_of returns), so values set after
// construction are what compute and print see. The caller keeps the registry
// alive while the style exists. A setting the registry lacks is reported on
// standard output by the registry and reads as zero for the style's life.

#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_set.hpp>

#include "quill/Vector.h"

namespace quillfab {

class prop_manager;

namespace edge_joinery {

class joinery_t
{
public:
    using vec3 = quill::Vector<double, 3>;

    explicit joinery_t(boost::shared_ptr<prop_manager> props);
    virtual ~joinery_t();
    joinery_t(const joinery_t&) = delete;
    joinery_t& operator=(const joinery_t&) = delete;

    /// Installs the joinery settings (board_width ... max_iterations, 22 of
    /// them) and then the print-out settings (add_print_props).
    static void add_props(prop_manager& props);

    virtual void compute() = 0;
    /// Writes the style's reports and drawn output as files named base_name
    /// plus a fixed suffix; format is "eps", "pdf", "dxf" or "none".
    virtual void print(const std::string& base_name, const std::string& format) const = 0;
    virtual int edge_count() const = 0;
    virtual int vertex_count() const = 0;
    virtual double total_length() const = 0;
    /// The count vertices a plane moving along direction meets first (ties
    /// by index); all of them for a count above the vertex count, none for 0.
    virtual boost::unordered_set<int> swept(const vec3& direction, int count) const = 0;

    prop_manager* props;
    const double* board_width;
    const double* board_height;
    const double* board_shrink;
    const std::vector<int>* skip_edges;
    const bool* verbose;
};

/// The print-out settings (page_width ... ball_helper_tip_hole_diameter_fraction,
/// 19 of them); add_props calls it.
void add_print_props(prop_manager& props);

/// The swept set over the given positions (see joinery_t::swept).
boost::unordered_set<int> swept_positions(const std::vector<quill::Vector<double, 3>>& positions,
                                          const quill::Vector<double, 3>& direction, int count);

}  // namespace edge_joinery
}  // namespace quillfab
