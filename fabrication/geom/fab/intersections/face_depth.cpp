#include "fab/intersections/face_depth.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <boost/random/mersenne_twister.hpp>

#include "fab/mesh/mesh_utils.h"

namespace quillfab {

namespace {

using Vec3 = quill::Vector<double, 3>;
using FH = OpenMesh::FaceHandle;
using Hit = ray_intersection_result_t<3>;

// Hits closer than this along the ray count as one crossing point.
constexpr double coincident_t = 1e-10;
// A crossing whose smallest corner weight is below this counts as passing
// through the face's border.
constexpr double border_weight = 1e-9;
// How many jittered rays decide a depth once the retries are used up.
constexpr int majority_rays = 9;

struct ray_t
{
    Vec3 start;
    Vec3 direction;
};

double box_diagonal(const box_t<3>& box)
{
    for (int i = 0; i < 3; ++i)
        if (box.min[i] > box.max[i]) return 0;
    return (box.max - box.min).length();
}

// The ray from the centroid along the triangle's normal.
ray_t centroid_ray(const triangle_t<3>& t)
{
    return {(t.p0 + t.p1 + t.p2) / 3.0, (t.p1 - t.p0).cross(t.p2 - t.p0).unit_vector()};
}

// A ray from a random point of the triangle in a direction near the given one.
ray_t jittered_ray(const triangle_t<3>& t, const Vec3& direction, boost::random::mt19937& random)
{
    ray_t ray;
    ray.direction = jitter_position<3>(direction, 0.2, random).unit_vector();
    const Vec3 w = jitter_position<3>(Vec3(1.0 / 3, 1.0 / 3, 1.0 / 3), 0.2, random);
    ray.start = w[0] * t.p0 + w[1] * t.p1 + (1 - w[0] - w[1]) * t.p2;
    return ray;
}

// Whether the crossing lies within a hair of the border of the face it
// crosses.
bool near_border(const Hit& hit)
{
    const Vec3& w = hit.barycentric;
    return std::min(w[0], std::min(w[1], w[2])) < border_weight;
}

struct cast_t
{
    bool doubtful = false;  // the count cannot be trusted: perturb
    int depth = 0;
};

// Casts the ray through the tree, sorted by t, and counts the crossings that
// are not on the own triangle (-1 for none).
cast_t cast(const ray_t& ray, const quill::TriMesh& mesh, int own_triangle, const abb_tree_t<3, 2>& tree,
            std::vector<Hit>& hits, const FaceIndexMap& triangle_to_face)
{
    const double length = box_diagonal(tree.box());
    hits.clear();
    tree.ray_intersection(ray.start, ray.start + length * ray.direction, hits);
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });

    cast_t result;
    const auto face_of = [&](const Hit& hit) { return FH(triangle_to_face.at(hit.leaf->id)); };
    for (size_t k = 0; k < hits.size() && !result.doubtful; ++k) {
        const Hit& hit = hits[k];
        if (hit.leaf->id == own_triangle) continue;
        // Nearly parallel to the face, or through (or next to) one of its
        // edges or corners: rounding decides whether the faces there count
        // the crossing once, twice or not at all.
        if (hit.grazing || near_border(hit)) {
            result.doubtful = true;
            break;
        }
        const FH f = face_of(hit);
        for (size_t m = k + 1; m < hits.size() && hits[m].t - hit.t <= coincident_t; ++m) {
            // Through the common edge of two faces crossed in the same sense,
            // the one crossing would count twice.
            if (hits[m].entering == hit.entering && mesh.common_edge(f, face_of(hits[m])).is_valid()) {
                result.doubtful = true;
                break;
            }
        }
    }
    for (const Hit& hit : hits)
        if (hit.leaf->id != own_triangle) result.depth += hit.entering ? -1 : 1;
    return result;
}

// The most frequent count among jittered rays; the smallest of equally
// frequent ones.
int majority_depth(const triangle_t<3>& triangle, const Vec3& direction, const quill::TriMesh& mesh,
                   int own_triangle, const abb_tree_t<3, 2>& tree, std::vector<Hit>& hits,
                   const FaceIndexMap& triangle_to_face, boost::random::mt19937& random)
{
    std::map<int, int> votes;
    for (int i = 0; i < majority_rays; ++i)
        ++votes[cast(jittered_ray(triangle, direction, random), mesh, own_triangle, tree, hits, triangle_to_face)
                    .depth];
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return best->first;
}

// Whether no face of the component lies on a boundary. Only closed components
// can be turned round in place: an open one would keep its boundary
// halfedges running the old way.
bool is_closed(const quill::TriMesh& mesh, const FaceList& component)
{
    for (const FH f : component)
        for (const auto h : mesh.fh_range(f))
            if (mesh.is_boundary(mesh.opposite_halfedge_handle(h))) return false;
    return true;
}

}  // namespace

depth_query_t::depth_query_t(const quill::TriMesh& mesh)
{
    for (const FH f : mesh.all_faces()) {
        if (mesh.status(f).deleted() || mesh.status(f).hidden()) continue;
        const quill::Triangle<Vec3> t = mesh.triangle(f);
        face_to_triangle[f.idx()] = static_cast<int>(triangles.size());
        triangle_to_face[static_cast<int>(triangles.size())] = f.idx();
        triangles.push_back(triangle_t<3>{t.x0, t.x1, t.x2});
    }
    tree = std::make_unique<abb_tree_t<3, 2>>(triangles);
}

int face_depth(const triangle_t<3>& triangle, const quill::TriMesh& mesh, int own, const abb_tree_t<3, 2>& tree,
               std::vector<ray_intersection_result_t<3>>& hits, const FaceIndexMap& face_to_triangle,
               const FaceIndexMap& triangle_to_face, int retries)
{
    int own_triangle = -1;
    if (own >= 0) {
        const auto found = face_to_triangle.find(own);
        if (found != face_to_triangle.end()) own_triangle = found->second;
    }
    boost::random::mt19937 random(0);
    ray_t ray = centroid_ray(triangle);
    for (int attempt = 0;; ++attempt) {
        const cast_t result = cast(ray, mesh, own_triangle, tree, hits, triangle_to_face);
        if (!result.doubtful) {
            if (attempt > 0) return result.depth;
            // The centroid ray can pass exactly through an edge that neither
            // face beside it reports (rays from congruent faces of a box meet
            // the opposite side on its diagonal): a jittered ray of its own
            // generator must agree, else the centroid ray is perturbed too.
            boost::random::mt19937 check(1);
            const cast_t confirmation =
                cast(jittered_ray(triangle, ray.direction, check), mesh, own_triangle, tree, hits, triangle_to_face);
            if (confirmation.doubtful || confirmation.depth == result.depth) return result.depth;
        }
        if (attempt == retries) break;
        ray = jittered_ray(triangle, ray.direction, random);
    }
    return majority_depth(triangle, ray.direction, mesh, own_triangle, tree, hits, triangle_to_face, random);
}

int face_depth(const quill::TriMesh& mesh, OpenMesh::FaceHandle face, depth_query_t& query)
{
    const quill::Triangle<Vec3> t = mesh.triangle(face);
    return face_depth(triangle_t<3>{t.x0, t.x1, t.x2}, mesh, face.idx(), *query.tree, query.hits,
                      query.face_to_triangle, query.triangle_to_face);
}

std::vector<int> face_depths(const quill::TriMesh& mesh, const std::vector<OpenMesh::FaceHandle>& faces)
{
    depth_query_t query(mesh);
    std::vector<int> depths;
    depths.reserve(faces.size());
    for (const FH f : faces) depths.push_back(face_depth(mesh, f, query));
    return depths;
}

quill::Ref<quill::TriMesh> extract_depth(const quill::TriMesh& mesh, int depth)
{
    quill::Ref<quill::TriMesh> copy = mesh.copy();
    copy->request_face_normals();
    copy->update_face_normals();
    const std::vector<FaceList> components = get_connected_components(*copy);
    for (const FaceList& component : components)
        if (is_closed(*copy, component) && measure_volume(*copy, component) < 0) flip_mesh(*copy, component);
    copy->update_face_normals();

    depth_query_t query(*copy);
    FaceList selected;
    for (const FaceList& component : components) {
        if (component.empty()) continue;
        if (face_depth(*copy, component.front(), query) == depth)
            selected.insert(selected.end(), component.begin(), component.end());
    }
    return copy->extract_faces(selected);
}

}  // namespace quillfab
