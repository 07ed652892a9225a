#pragma once
// A defect found on the mesh of a print object: its kind and the points that
// locate it, read according to `shape`. The kinds' display messages and
// colours are kept in two tables for front ends. Errors are handed out as
// Ref<const Print3dError>: read-only once published.

#include "quill/Object.h"
#include "quill/Ref.h"
#include "quill/Vector.h"

#include <map>
#include <string>
#include <vector>

namespace quill {

class TriMesh;

class Print3dError : public Object
{
public:
    QUILL_DECLARE_TYPE(Print3dError);

    enum Type : int32_t {
        degenerate_intersection = 0,
        self_intersection = 1,
        open_boundary = 2,
        negative_volume = 3,
        degenerate_triangle = 4,
        small_triangle = 5,
    };
    /// How `points` is read.
    enum Shape : int32_t {
        none = 0,       ///< no points: the mesh as a whole
        points_ = 1,    ///< separate points
        loop = 2,       ///< one closed polyline
        triangles = 3,  ///< every three points one triangle
    };

    Print3dError() = default;

    Type type = degenerate_intersection;
    int32_t shape = none;
    std::vector<Vector<double, 3>> points;

    /// The display message of each kind (indexing with another value gives "").
    static std::map<Type, std::string> messages_for_error_type;
    /// The RGBA colour of each kind.
    static std::map<Type, Vector<double, 4>> colors_for_error_type;
};

/// The defects of a mesh, in this order: degenerate intersections (one error),
/// self-intersections (one per crossing), open boundaries (one per loop), a
/// negative volume once its holes are filled, degenerate and small triangles.
/// The mesh is not changed.
std::vector<Ref<const Print3dError>> find_mesh_errors(const TriMesh& mesh);

/// The quality find_mesh_errors judges triangles by: the area over that of
/// the equilateral triangle of the same mean squared side, 1 for an
/// equilateral triangle, exactly 0 for one without area, NaN for a corner
/// that is not finite. Below 1e-10 (or NaN) the triangle is degenerate.
double triangle_quality(const Vector<double, 3>& a, const Vector<double, 3>& b, const Vector<double, 3>& c);

}  // namespace quill
