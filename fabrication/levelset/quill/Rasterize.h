#pragma once
// Level sets of triangle surfaces: the distance from every cell of a sparse
// grid to the triangles, in units of the spacing.
//
// The grid: a given grid keeps its blocks and their order; otherwise the
// blocks are those with a cell within the reach of a triangle, in the order
// the triangles first reach them. The reach is the band (a length), and at
// least 1.001 cell diagonals, so that every cell next to a crossing of the
// surface has its value; a band of -1 asks for that least reach.
//
// Cells within the reach hold their exact distance to the nearest triangle.
// Its sign comes from the surface's orientation at the nearest point (the
// face normal there, or the angle-weighted normal of the edge or corner it
// lies on): negative behind the surface, that is inside a closed, outward
// facing mesh. An open mesh gets the sign of the side of its nearest
// triangle: past a hole's rim the zero level continues the surface until the
// reach ends, and a contour of it is open there (close holes before
// rasterizing a mesh whose inside matters). Faces turned the wrong way turn
// the sign around them. Shells that overlap keep their walls inside each
// other, where the contour may stay open too (combine the shells' own level
// sets for their union). Farther cells hold +-infinity with the sign of
// the nearest cell within reach (a given grid's blocks that none reaches
// take it from an inside test of the block's centre), unless every cell is
// asked for exactly. The level set's range is the reach, [-reach, reach]
// ([0, reach] unsigned).
//
// Triangles with no area are passed over. Points must be finite and every
// triangle's corners must be points of X.

#include "quill/Levelset.h"
#include "quill/RawArray.h"
#include "quill/Ref.h"
#include "quill/SparseGrid.h"
#include "quill/TriangleMesh.h"
#include "quill/Vector.h"

namespace quill {

/// The level set of the triangles at spacing dx. `signed_values`: negative
/// behind the surface (otherwise the unsigned distance); `exact_everywhere`:
/// every cell of the grid gets its exact distance, not only those within the
/// reach. band: a length, or -1 for the least reach.
Ref<Levelset<3>> rasterize(const TriangleMesh& topology, RawArray<const Vector<double, 3>> X, double dx,
                           bool signed_values, bool exact_everywhere, double band,
                           const Ptr<const SparseGrid<3>>& grid = Ptr<const SparseGrid<3>>());

/// The level set of the region within `thickness` of the triangles, the
/// thickness given per point and interpolated over each triangle at its
/// point nearest to the cell: value (distance - thickness) / dx, minimised
/// over the triangles, negative within the region. Cells beyond the reach
/// (the band past the largest thickness of a triangle) hold +infinity.
/// Thicknesses must be finite and 0 or more.
Ref<Levelset<3>> rasterize_thick_shell(const TriangleMesh& topology, RawArray<const Vector<double, 3>> X,
                                       RawArray<const double> thickness, double dx, double band,
                                       const Ptr<const SparseGrid<3>>& grid = Ptr<const SparseGrid<3>>());

}  // namespace quill
