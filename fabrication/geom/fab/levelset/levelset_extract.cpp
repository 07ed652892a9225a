// Extraction of one level of a level set: every cube of the band whose corners
// change sign is polygonised on its own. The contour is traced on the cube's
// six faces, the face segments are chained into loops and each loop is closed
// by a fan around its centre. Crossing vertices are shared through their grid
// edge, so the cubes' pieces join into one closed surface.

#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/levelset/detail/levelset_log.h"
#include "fab/levelset/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/debug.h"

namespace quillfab {

namespace {

using VH = OpenMesh::VertexHandle;
using cell_type = levelset_t::cell_type;
using V3 = quill::Vector<double, 3>;

// A grid edge: the cell at its lower end and its axis (0, 1, 2 for x, y, z).
struct edge_key
{
    int i, j, k, axis;
    bool operator==(const edge_key& o) const { return i == o.i && j == o.j && k == o.k && axis == o.axis; }
};

struct edge_key_hash
{
    size_t operator()(const edge_key& e) const
    {
        size_t h = quill::hash_value(cell_type(e.i, e.j, e.k));
        return h * 3 + static_cast<size_t>(e.axis);
    }
};

// Cube edges: lower corner, upper corner, axis.
const int kEdgeCorners[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                 {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
const int kEdgeAxis[12] = {0, 1, 2, 1, 2, 0, 2, 2, 0, 1, 1, 0};

// Cube faces: corners counter-clockwise from outside, and the cube edge from
// face corner m to face corner m + 1.
const int kFaceCorners[6][4] = {{2, 0, 4, 6}, {3, 7, 5, 1}, {0, 1, 5, 4},
                                {3, 2, 6, 7}, {1, 0, 2, 3}, {6, 4, 5, 7}};
const int kFaceEdges[6][4] = {{1, 2, 9, 6}, {7, 10, 4, 3}, {0, 4, 8, 2},
                              {5, 6, 11, 7}, {0, 1, 5, 3}, {9, 8, 10, 11}};

// Face cases (bit m set: face corner m positive): up to two segments, each
// from one face edge to another; -1 ends the list.
const int kFaceSegments[16][4] = {
    {-1, -1, -1, -1}, {0, 3, -1, -1}, {1, 0, -1, -1}, {1, 3, -1, -1}, {2, 1, -1, -1}, {2, 1, 0, 3},
    {2, 0, -1, -1},   {2, 3, -1, -1}, {3, 2, -1, -1}, {0, 2, -1, -1}, {1, 0, 3, 2},   {1, 2, -1, -1},
    {3, 1, -1, -1},   {0, 1, -1, -1}, {3, 0, -1, -1}, {-1, -1, -1, -1}};

cell_type corner_offset(int corner)
{
    return cell_type(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
}

using segment = std::pair<VH, VH>;

// Chains the segments, in the order made, into closed loops (the repeated
// first vertex dropped).
std::vector<std::vector<VH>> chain_loops(const std::vector<segment>& segments)
{
    std::vector<std::vector<VH>> loops;
    std::vector<bool> used(segments.size(), false);
    for (size_t start = 0; start < segments.size(); ++start) {
        if (used[start]) continue;
        used[start] = true;
        std::vector<VH> chain = {segments[start].first, segments[start].second};
        for (size_t s = start + 1; s < segments.size();) {
            if (used[s]) {
                ++s;
                continue;
            }
            if (segments[s].first == chain.back()) {
                chain.push_back(segments[s].second);
            } else if (segments[s].second == chain.front()) {
                chain.insert(chain.begin(), segments[s].first);
            } else {
                ++s;
                continue;
            }
            used[s] = true;
            s = start + 1;
        }
        if (chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
        loops.push_back(std::move(chain));
    }
    return loops;
}

}  // namespace

quill::Ref<quill::TriMesh> levelset_t::extract_surface(double iso) const
{
    LEVELSET_LOG << "extracting " << iso << "-isosurface";
    auto mesh = quill::make_ref<quill::TriMesh>();
    boost::unordered_map<edge_key, VH, edge_key_hash> edge_vertices;

    std::vector<segment> segments;
    for (const auto& entry : grid) {
        const cell_type& c = entry.first;
        double value[8];
        bool complete = true;
        int positive = 0;
        for (int k = 0; k < 8 && complete; ++k) {
            const auto it = grid.find(c + corner_offset(k));
            complete = it != grid.end();
            if (!complete) break;
            value[k] = it->second - iso;
            if (value[k] > 0) ++positive;
        }
        if (!complete || positive == 0 || positive == 8) continue;

        VH edge_vertex[12];
        for (int e = 0; e < 12; ++e) {
            const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
            if ((value[a] > 0) == (value[b] > 0)) continue;
            const cell_type ca = c + corner_offset(a);
            const edge_key key{ca[0], ca[1], ca[2], kEdgeAxis[e]};
            const auto found = edge_vertices.find(key);
            if (found != edge_vertices.end()) {
                edge_vertex[e] = found->second;
                continue;
            }
            const cell_type cb = c + corner_offset(b);
            const V3 xa = origin + grid_spacing * V3(ca[0], ca[1], ca[2]);
            const V3 xb = origin + grid_spacing * V3(cb[0], cb[1], cb[2]);
            const double t = (0 - value[a]) / (value[b] - value[a]);
            const VH v = mesh->add_vertex(quill::to_ovec((1 - t) * xa + t * xb));
            if (mesh->has_vertex_colors()) mesh->set_color(v, quill::TriMesh::Color(100, 100, 100, 255));
            edge_vertices.emplace(key, v);
            edge_vertex[e] = v;
        }

        segments.clear();
        for (int f = 0; f < 6; ++f) {
            int face_case = 0;
            for (int m = 0; m < 4; ++m)
                if (value[kFaceCorners[f][m]] > 0) face_case |= 1 << m;
            const int* seg = kFaceSegments[face_case];
            for (int s = 0; s < 4 && seg[s] >= 0; s += 2)
                segments.emplace_back(edge_vertex[kFaceEdges[f][seg[s]]], edge_vertex[kFaceEdges[f][seg[s + 1]]]);
        }

        for (const auto& loop : chain_loops(segments)) {
            V3 centre(0.0, 0.0, 0.0);
            for (const VH v : loop) centre += quill::to_vector(mesh->point(v));
            centre /= static_cast<double>(loop.size());
            const VH middle = mesh->add_vertex(quill::to_ovec(centre));
            add_fan(*mesh, loop, middle, true);
        }
    }

    for (const auto ei : mesh->edges())
        QUILL_ASSERT("quillfab::levelset_t::extract_surface", !mesh->is_boundary(ei));

    LEVELSET_LOG << "extracted mesh with " << mesh->n_faces() << " faces.";
    return mesh;
}

}  // namespace quillfab
