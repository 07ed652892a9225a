#pragma once
// Internal: one pass over a mesh that measures how close its three kinds of
// near-contact come (the configurations has_degenerate_intersections tests
// and remove_primitive_intersections pushes apart) and collects its
// edge-face crossings on the way, so that the near-contact removal, the
// near-contact test and the edge-face search of one unchanged mesh share one
// set of trees and queries.

#include <limits>
#include <vector>

#include "fab/intersections/ef_intersection.h"

namespace quill {
class TriMesh;
}

namespace quillfab {
namespace detail {

/// What one pass finds in a mesh without deleted elements. Each least value
/// is taken over the candidates that the trees give for the margin (boxes
/// grown by it), a superset of the candidates of any test with a tolerance
/// up to the margin: a test with such a tolerance finds nothing when every
/// least value is at least the tolerance. A least value below it may come
/// from a candidate the test itself would not see, so the test has to be
/// made then. A value may also stand for a bound not above the margin that
/// the least value is known to reach (a test that found nothing below it).
struct near_contacts
{
    static constexpr double none = std::numeric_limits<double>::infinity();

    double margin = 0;
    /// The least distance between two edges without a common vertex, either
    /// way round.
    double edges = none;
    /// The least larger one of a vertex's distances to the plane and to the
    /// triangle of a face it is not a corner of.
    double vertex_face = none;
    /// The least distance along an edge between consecutive crossings (in
    /// the order the test sorts them) with faces that hold neither end of the
    /// edge and share no edge.
    double crossings = none;
    /// The records find_edge_face_intersections(mesh, false) gives.
    std::vector<EFIntersection> records;

    /// Whether a test with this tolerance (at most the margin) finds nothing.
    bool clear_of(double tol) const
    {
        return tol <= margin && !(edges < tol) && !(vertex_face < tol) && !(crossings < tol);
    }
};

/// Measures the mesh, which must have no deleted elements, with boxes grown
/// by margin.
near_contacts measure_near_contacts(const quill::TriMesh& mesh, double margin);

}  // namespace detail
}  // namespace quillfab
