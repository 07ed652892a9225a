#pragma once
// Moving the surface of a mesh by a distance, or giving it an inner wall. A
// positive distance moves the surface outward (along the outward normals of a
// consistently oriented closed mesh), a negative one inward.
//
// - offset_mesh_normal moves every vertex along its own offset direction, in
//   steps, after splitting the faces at sharp edges before each step;
// - offset_mesh_approximate moves every vertex to the point nearest to the
//   offset planes of its faces, in steps;
// - offset_mesh_implicit replaces the mesh by the zero level of its signed
//   level set offset by the distance; hollow appends the level at the wall
//   thickness inside, facing the cavity.

#include "quill/TriMesh.h"

namespace quillfab {

/// Moves every vertex by distance / steps along its offset direction, `steps`
/// times; before each step, the faces next to an edge whose dihedral angle is
/// at least `angle` degrees are split near that edge. Writes "offset mesh in
/// normal direction by D in N step." (" steps." unless N is 1).
void offset_mesh_normal(quill::TriMesh& mesh, double distance, int steps, double angle);

/// offset_mesh_normal in one step, splitting at 178 degrees.
void offset_mesh(quill::TriMesh& mesh, double distance);

/// Moves every vertex of valence 3 or more, `steps` times, to the point
/// nearest to the planes of its faces moved by distance / steps, but no
/// farther than limit_factor * distance / steps; vertices with fewer than
/// three distinct planes or at a sharp edge move along their offset
/// direction. With verbose, writes "offset mesh using face offsets by D in N
/// step." (" steps." unless N is 1).
void offset_mesh_approximate(quill::TriMesh& mesh, double distance, int steps, bool verbose, double limit_factor);

/// Replaces the mesh by the zero level of its signed level set at grid
/// spacing diag / resolution, offset outward by distance. A mesh without
/// faces is left as it is. A mesh whose level set cannot be closed throws
/// quill::debug::assertion_error and is left as it is.
void offset_mesh_implicit(quill::TriMesh& mesh, double distance, int resolution);

/// Appends the surface at depth `thickness` inside the mesh, reversed so that
/// it faces the cavity, from its signed level set at grid spacing
/// diag / resolution. Where the solid is thinner than twice the thickness
/// there is no inner surface. A mesh whose signed volume is not positive
/// (empty, open or inside out) is left as it is.
void hollow(quill::TriMesh& mesh, double thickness, int resolution);

}  // namespace quillfab
