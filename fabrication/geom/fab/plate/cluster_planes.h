#pragma once
// quillfab::cluster_planes: greedy agglomerative clustering of a triangle
// mesh into planar regions, the first step of building a polymesh_t.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fab/basics/plane.h"
#include "fab/basics/plane_fit.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

/// One planar region: the moment sums of its triangles, its fitted plane and
/// its triangle indices (empty once absorbed into another region).
struct cluster_t
{
    plane_fit_t fit;
    plane_t plane;
    std::vector<int> faces;
};

using cluster_map_t = std::unordered_map<int, std::shared_ptr<cluster_t>>;

/// Groups the triangles into regions whose corners lie within tolerance of
/// their fitted plane (tolerance times the longest side of the mesh's box
/// unless absolute). Merges go smallest error first; errors below a hundredth
/// of the tolerance tie, and then the smaller merge goes first. Returns the
/// region of every triangle index.
cluster_map_t cluster_planes(const quill::TriMesh& mesh, double tolerance, bool absolute);

/// The largest distance from the plane of any corner of the region's
/// triangles; 0 for an empty region.
double cluster_error(const cluster_t& cluster, const quill::TriMesh& mesh, const plane_t& plane);

/// "i;" for every triangle index of the region of polymesh face `face`
/// (named by its smallest triangle index), ascending: "3;7;12;".
std::string source_faces(const quill::TriMesh& mesh, const cluster_map_t& clusters, int face);

/// The tolerance and merge floor cluster_planes works with.
void cluster_tolerances(const quill::TriMesh& mesh, double tolerance, bool absolute, double* absolute_tolerance,
                        double* floor);

}  // namespace quillfab
