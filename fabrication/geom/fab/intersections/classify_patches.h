#pragma once
// Which patches of a cut surface stay: each patch is classified by the depth
// of its first face, the faces of the patches that go are marked by a
// negative "patch" id, and then deleted.

#include <vector>

#include "fab/intersections/paths.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// Classifies the patches against another mesh: each patch (a face's patch
/// is the absolute value of its "patch") takes the face depth of its largest
/// live face (the first in index order among equal ones) against `other`, with
/// no own face; a patch without a live face gets INT_MAX. A face keeps +k in
/// "patch" when the depth of its patch k equals `value`, else gets -k.
/// Assertion "there" without the face property "patch".
void classify_patches(quill::TriMesh& mesh, const quill::TriMesh& other, std::vector<patch_t>& patches, int value);

/// As above against the mesh itself, each chosen face being its own face; a
/// patch without a live face gets depth 0. Faces of the patches whose depth
/// equals `depth` keep a positive "patch".
void classify_patches(quill::TriMesh& mesh, std::vector<patch_t>& patches, int depth);

/// Deletes every live face whose "patch" is negative, with the vertices left
/// isolated, collects garbage and returns how many faces went. Assertion
/// "found" without the face property "patch".
int delete_inside_faces(quill::TriMesh& mesh);

}  // namespace quillfab
