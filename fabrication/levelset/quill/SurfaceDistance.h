#pragma once
// Distances measured over a triangle mesh's surface, from seeds at vertices,
// from points inside faces, or from the zero contour of a per-vertex field.
//
// All of them run one fast-marching front over the mesh's live (not deleted)
// faces. A vertex takes the smallest value its faces give it: inside a face,
// from two known corners, the planar front through them when its direction
// reaches the vertex through the face (for points in faces also the circle
// about a point source fitted to the two, where the corner beyond them does
// not contradict it); otherwise a known corner's value plus the edge
// length. At a corner whose angle is obtuse, the faces beyond the
// opposite edge are unfolded until a vertex splits the angle, and the front
// also comes through the two unfolded faces; a vertex settled before a
// better value reaches it is reopened (a bounded number of times). Long,
// obtuse slivers therefore give neither values far above the true distance
// nor below it. Around a coarse mesh's sharp corners (a 12-triangle box)
// values can come out a few per cent short. Distances are lengths in the
// mesh's units.

#include "quill/Field.h"
#include "quill/Hashtable.h"
#include "quill/RawArray.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Mesh/Handles.hh>

namespace quill {

class TriMesh;

/// Signed surface distances from vertex seeds, in place. On entry `distances`
/// holds the seeds: vertex -> signed distance, the sign telling the side of
/// some boundary the seed lies on (a negative zero counts as negative). On
/// return every live vertex has an entry: the seeds keep their values, every
/// other vertex gets the surface distance to the seeds (the seed's magnitude
/// added), signed like the seed set it was reached from: positive on the
/// positive seeds' side. A vertex that no seed reaches (a shell without
/// seeds, or no seeds at all) gets +infinity; the caller that needs to know
/// the side of such a shell must find it some other way. Entries of deleted
/// vertices are left as they are. An invalid vertex or a NaN seed fails the
/// core assertion.
void propagate_geodesic_distance(const TriMesh& mesh, Hashtable<OpenMesh::VertexHandle, double>& distances);

/// The surface distance from every vertex to the zero contour of `field` (one
/// value per vertex, indexed by vertex index): the points of the edges whose
/// ends have values of opposite signs, where the linear interpolation of the
/// values is zero (an end at +-infinity puts the point at the other end), and
/// the vertices whose value is zero. The result is >= 0, 0 on the contour,
/// and +infinity at every vertex of a shell the contour does not touch (so
/// everywhere when there is no contour). The field must have one value per
/// vertex and no NaN (core assertion).
Field<double, OpenMesh::VertexHandle> distance_to_contour(const TriMesh& mesh,
                                                          RawField<const double, OpenMesh::VertexHandle> field);

/// distance_to_contour with the sign of the field: positive where the field
/// is positive, negative where it is negative, 0 where it is 0. Without a
/// contour on a shell, its vertices get +infinity or -infinity by their sign.
Field<double, OpenMesh::VertexHandle> signed_distance_to_contour(const TriMesh& mesh,
                                                                 RawField<const double, OpenMesh::VertexHandle> field);

/// A seed inside a face: barycentric coordinates in the order of the face's
/// corners (TriMesh::vertex_handles), and the face.
using SurfaceSeed = Tuple<Vector<double, 3>, OpenMesh::FaceHandle>;

/// Surface distances from two lists of points inside faces, one entry per
/// vertex the front reaches (vertices of shells without a seed get none).
/// The coordinates need not sum to 1: the seed is their weighted mean of the
/// face's corners (a point outside the face, in its plane, when one is
/// negative); a seed whose coordinates do not have a positive finite sum
/// places no point and is passed over. Without `signed_by_list` every value
/// is the distance from the nearest seed of either list; with it, values
/// reached from the second list are negated. A seed on an invalid or deleted
/// face fails the core assertion.
Hashtable<OpenMesh::VertexHandle, double> geodesic_distance(const TriMesh& mesh, RawArray<const SurfaceSeed> first,
                                                            RawArray<const SurfaceSeed> second,
                                                            bool signed_by_list);

}  // namespace quill
