#pragma once
// Thickening the thin parts of a closed mesh on a level set: around the thin
// parts a working region is grown; inside it the shape is rebuilt as the
// union of the mesh with a tube about its medial axis (radius half the wanted
// thickness, ramping up from the region's edge), blended by a fillet; the
// input triangles outside it stay as they are and are welded to the rebuilt
// part. Neither input changes.
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quill {

/// mesh: the closed mesh; thin: its thin parts (from thin_parts); dx: the
/// level-set spacing; thickness: the thickness to reach; tolerance: the
/// simplification tolerance (a Hausdorff distance); angle: the medial axis's
/// normal threshold in degrees; fillet: the fillet factor (negative: a plain
/// union); iterations: smoothing passes of the medial-axis distance. A thin
/// mesh without vertices gives a copy of mesh.
Ref<TriMesh> adaptive_thicken(const Ref<const TriMesh>& mesh, const Ref<const TriMesh>& thin, double dx,
                              double thickness, double tolerance, double angle, double fillet, int iterations);

/// The chord |(sin a, cos a) - (0, 1)| = 2 sin(a / 2) of the angle in
/// degrees, the medial axis's bound on the difference of unit normals.
double medial_normal_threshold(double angle_degrees);

/// The rebuilt value of a cell from its shape value K and tube value X (grid
/// units, negative inside) and the fillet radius D in grid units: for D >= 0
/// the union rounded by D where both are below D (D - sqrt((lo - D)^2 +
/// (hi - D)^2), so -sqrt(K^2 + X^2) for D = 0 where both are negative),
/// otherwise the smaller; for D < 0 the plain union min(K, X).
float filleted_union(float shape, float tube, float fillet);

}  // namespace quill
