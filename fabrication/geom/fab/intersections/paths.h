#pragma once
// Intersection paths (records chained along a curve) and patches (the pieces
// into which the paths cut the surface).

#include <set>
#include <vector>

#include "fab/intersections/ef_intersection.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// One intersection path; its id is its position in find_paths' result.
struct path_t
{
    /// The path returns to its start, or both its ends meet at one record.
    bool closed = false;
    /// How many vertex records (kind 1) the path ends at: 0, 1 or 2.
    int end_vertices = 0;
    /// How many distinct records the path passes through, its ends included.
    int length = 0;
};

/// One patch; the patch with id k is element k - 1 of find_patches' result.
struct patch_t
{
    /// 1 for the first patch, counting up; the faces carry it in "patch".
    int id = 0;
    double area = 0;
    int face_count = 0;
    /// Ids of the paths along the patch's border.
    std::set<int> paths;
    /// The classification value; 0 until the patches are classified.
    int depth = 0;
};

/// The record after cur on its curve when coming from prev (-1 at a start),
/// or -1 where the curve ends: curves end at vertex records, go straight
/// through junctions, and leave an edge-face record by its first other
/// neighbour.
int next_intersection(const std::vector<EFIntersection>& records, int prev, int cur);

/// Chains the records into paths, lowest free edge-face record first, and
/// writes each path's id into the `paths` of every record it passes. Needs the
/// vertex properties "vertex type" and "intersection".
std::vector<path_t> find_paths(quill::TriMesh& mesh, std::vector<EFIntersection>& records);

/// The id of the path running along the edge from-to (two vertex indices),
/// or -1 when the edge is no piece of a path. Needs "intersection".
int path_id(const quill::TriMesh& mesh, const std::vector<EFIntersection>& records, int from, int to);

/// Floods the live faces into patches that no path crosses, writing the ids
/// into the face property "patch" (created when missing). Seeds are taken in
/// face order. Needs "vertex type" and "intersection".
std::vector<patch_t> find_patches(quill::TriMesh& mesh, const std::vector<EFIntersection>& records);

}  // namespace quillfab
