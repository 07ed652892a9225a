/*
 * Defines the out-of-line members of the mesh defects, whose constructors hand a fixed text to the
 * base and store the location.
 */
#include "fab/mesh/mesh_error.h"

namespace quillfab {

mesh_error_t::~mesh_error_t() = default;

nonmanifold_vertex_error_t::nonmanifold_vertex_error_t(const quill::Vector<double, 3>& p)
    : mesh_error_t("a nonmanifold vertex"), point(p)
{
}

nonmanifold_edge_error_t::nonmanifold_edge_error_t(const segment_t<3>& s) : mesh_error_t("a nonmanifold edge"), edge(s)
{
}

}  // namespace quillfab
