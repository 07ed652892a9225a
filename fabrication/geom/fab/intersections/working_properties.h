#pragma once
// The two steps that bracket the working properties of self-intersection
// resolution: replacing every cut face by its retriangulation, and removing
// all working properties at the end of a run.

#include <vector>

#include "fab/intersections/intersection_props.h"
#include "fab/intersections/retriangulate.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// Replaces each retriangulated face, in order, by its triangles: the face is
/// deleted (its vertices stay) and the triangles are added through the
/// vertices they select. A triangle the mesh refuses (non-manifold) is left
/// out. Where `origin` is valid, every added face gets the cut face's value.
/// Then removes the face and edge "intersections" lists. Collects no garbage.
/// Assertion "there" when either list is missing.
void split_intersecting_primitives(quill::TriMesh& mesh, const std::vector<retriangulation_t>& retriangulations,
                                   OriginHandle origin);
/// As above, with no property to copy.
void split_intersecting_primitives(quill::TriMesh& mesh, const std::vector<retriangulation_t>& retriangulations);

/// Removes, where present and whatever their value type: the vertex
/// properties "vertex type" and "intersection", the face and edge
/// "intersections", the face property "patch", the face properties "side_0",
/// "side_1", ... up to the first number missing, and "to be deleted".
/// "origin" stays. Harmless when run again.
void remove_intersection_properties(quill::TriMesh& mesh);

}  // namespace quillfab
