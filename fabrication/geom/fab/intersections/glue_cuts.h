#pragma once
// Gluing: once the patches that go are deleted, the coincident copies of each
// intersection point left on the cut boundaries become one vertex, so the
// remaining pieces close up along the intersection curves.

#include "quill/TriMesh.h"

namespace quillfab {

/// Merges the boundary vertices of types face cut, edge cut and junction that
/// stand for one intersection record into the first of them (in vertex
/// order), rebuilding the faces around them. Where the glued surface would
/// touch itself at a vertex (an input vertex on a curve, or a merged one),
/// every fan of its triangles after the first gets a vertex of its own,
/// moved off by 0.001 times the fan's mean edge length along the fan's mean
/// normal. A face the mesh then refuses is added on three new vertices at its
/// corners' positions, coloured (255, 255, 0, 255) (vertex colours are
/// requested only then). A face that merging would leave with a repeated
/// corner has no area and is dropped. Isolated vertices are deleted and
/// garbage collected. Assertion "there" without the vertex properties
/// "vertex type" and "intersection".
void glue_cuts(quill::TriMesh& mesh);

}  // namespace quillfab
