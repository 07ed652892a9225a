#pragma once
// Shrink-wrapping: a closed, clean shape a small distance outside the input,
// with gaps narrower than the distance closed. In 3-D the input is dilated by
// the distance and eroded back by a little less (a closing) on a sampled
// distance field, and the surface is decimated and repaired; in 2-D the line
// drawing is only dilated and the outer contour of every piece kept.
//
// The cell size is d/2 clamped to [lo, hi] (lo when lo > hi). Before any
// field is sampled the memory the fields need is estimated; when it exceeds
// half of the memory available the call throws std::bad_alloc at once, so a
// caller can retry with a coarser spacing instead of the system ending the
// process.

#include "quill/Nested.h"
#include "quill/RawArray.h"
#include "quill/Ref.h"
#include "quill/Vector.h"

#include <cstddef>

namespace quill {

class TriMesh;
class TriangleMesh;
class SegmentMesh;

/// The wrapped surface of the triangles (corners indexed into X): closed and
/// manifold, around every input point. t1 and t2 are the tolerances of the
/// decimation after the dilation and of the final one.
Ref<TriMesh> shrinkwrap(const TriangleMesh& mesh, RawArray<const Vector<double, 3>> X, double d, double lo, double hi,
                        double t1, double t2);
Ref<TriMesh> shrinkwrap(const TriMesh& mesh, double d, double lo, double hi, double t1, double t2);

/// The outer contours, one closed ring per piece (counter-clockwise, last point
/// not repeated), at distance max(d/2, band) outside the segments.
Nested<Vector<double, 2>> shrinkwrap(const SegmentMesh& mesh, RawArray<const Vector<double, 2>> X, double d,
                                     double lo, double hi);
Nested<Vector<double, 2>> shrinkwrap(const Nested<Vector<double, 2>>& polygons, double d, double lo, double hi);

/// The cell size of a wrap: d/2 clamped to [lo, hi], lo when lo > hi.
double shrinkwrap_spacing(double d, double lo, double hi);

/// The bytes a 3-D wrap of the mesh at this distance and cell size is
/// estimated to need at its peak (both distance fields, their sweeps and
/// the contoured surfaces).
double shrinkwrap_memory_estimate(const TriangleMesh& mesh, RawArray<const Vector<double, 3>> X, double d,
                                  double dx);

/// How many bytes a wrap may take: half of the memory the system reports
/// available (MemAvailable), or of the physical memory when it reports none.
double shrinkwrap_memory_budget();

/// The back end's fallback wrap of a mesh whose repair failed: prints
/// "Shrinkwrap d, spacing, t1, t2", wraps with the spacing as both the least
/// and the largest cell size, and when memory runs out prints "out of memory in
/// shrinkwrap. Trying with increased spacing S" and tries again with 1.5 times
/// the spacing, at most `max_retries` times (then the std::bad_alloc passes on).
Ref<TriMesh> shrinkwrap_with_coarser_retries(const TriMesh& mesh, double d, double spacing, double t1, double t2,
                                             int max_retries = 8);

}  // namespace quill
