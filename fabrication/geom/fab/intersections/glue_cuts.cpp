#include "fab/intersections/glue_cuts.h"
#include "fab/mesh/detail/garbage.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/intersections/intersection_props.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using quill::TriMesh;
using VH = OpenMesh::VertexHandle;
using FH = OpenMesh::FaceHandle;
using Vec3 = quill::Vector<double, 3>;
using Triple = std::array<VH, 3>;

// How far a vertex given to an extra fan moves, in mean edge lengths.
constexpr double fan_offset = 0.001;

bool live(const TriMesh& mesh, VH v)
{
    return !mesh.status(v).deleted() && !mesh.status(v).hidden();
}

bool is_cut_vertex(VertexType type)
{
    return type == VERTEX_FACE_CUT || type == VERTEX_EDGE_CUT || type == VERTEX_JUNCTION;
}

// The face's corners from its first halfedge's to-vertex on.
Triple corners(const TriMesh& mesh, FH f)
{
    auto h = mesh.halfedge_handle(f);
    Triple t;
    for (int i = 0; i < 3; ++i, h = mesh.next_halfedge_handle(h)) t[i] = mesh.to_vertex_handle(h);
    return t;
}

bool contains(const Triple& t, VH v)
{
    return t[0] == v || t[1] == v || t[2] == v;
}

Vec3 position(const TriMesh& mesh, VH v)
{
    return quill::to_vector(mesh.point(v));
}

// The replacement map: the new corner triple of each face to be rebuilt, in
// the order entered, and which entries hold each vertex.
struct replacements_t
{
    std::vector<std::pair<FH, Triple>> entries;
    boost::unordered_map<int, int> entry_of_face;
    boost::unordered_map<int, std::vector<int>> entries_of_vertex;

    bool has(FH f) const { return entry_of_face.count(f.idx()) != 0; }

    int add(FH f, const Triple& t)
    {
        const int index = static_cast<int>(entries.size());
        entries.emplace_back(f, t);
        entry_of_face[f.idx()] = index;
        for (const VH v : t) entries_of_vertex[v.idx()].push_back(index);
        return index;
    }
};

// One triangle around a checked vertex as it will be after the replacement:
// its corners, its face, and its map entry (-1 while it has none).
struct star_triangle_t
{
    Triple corners;
    FH face;
    int entry = -1;
};

// The triangles around s after the replacement: its faces outside the map in
// the order of a walk around s, then the map entries holding s.
std::vector<star_triangle_t> gather_star(const TriMesh& mesh, VH s, const replacements_t& map)
{
    std::vector<star_triangle_t> star;
    for (const FH f : mesh.vf_range(s))
        if (!map.has(f)) star.push_back({corners(mesh, f), f, -1});
    const auto found = map.entries_of_vertex.find(s.idx());
    if (found == map.entries_of_vertex.end()) return star;
    std::vector<int> entries = found->second;
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    for (const int e : entries)
        if (contains(map.entries[e].second, s)) star.push_back({map.entries[e].second, map.entries[e].first, e});
    return star;
}

// The fan of each star triangle, numbered in order of the fans' first
// triangles: triangles sharing an edge through s are in one fan.
std::vector<int> fans_of(const std::vector<star_triangle_t>& star, VH s)
{
    std::vector<int> parent(star.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (size_t i = 0; i < star.size(); ++i)
        for (size_t j = i + 1; j < star.size(); ++j)
            for (const VH v : star[i].corners)
                if (v != s && contains(star[j].corners, v)) {
                    const int a = root(int(i)), b = root(int(j));
                    parent[std::max(a, b)] = std::min(a, b);
                }
    std::vector<int> fan(star.size());
    boost::unordered_map<int, int> number;
    for (size_t i = 0; i < star.size(); ++i) {
        const int r = root(int(i));
        const auto found = number.find(r);
        fan[i] = found != number.end() ? found->second : (number[r] = static_cast<int>(number.size()));
    }
    return fan;
}

// Where the copy of s for one fan goes: off s along the fan's mean normal by
// a thousandth of the mean length of its triangles' first edges.
Vec3 fan_vertex_position(const TriMesh& mesh, VH s, const std::vector<const star_triangle_t*>& fan)
{
    Vec3 normals;
    double length = 0;
    for (const star_triangle_t* t : fan) {
        const Vec3 a = position(mesh, t->corners[0]);
        const Vec3 b = position(mesh, t->corners[1]);
        const Vec3 c = position(mesh, t->corners[2]);
        length += (b - a).length();
        normals += (b - a).cross(c - a).unit_vector();
    }
    length /= double(fan.size());
    return position(mesh, s) + fan_offset * length * normals.unit_vector();
}

// Gives each fan of s after the first a vertex of its own.
void split_fans(TriMesh& mesh, VH s, replacements_t& map)
{
    const std::vector<star_triangle_t> star = gather_star(mesh, s, map);
    const std::vector<int> fan = fans_of(star, s);
    const int fans = fan.empty() ? 0 : *std::max_element(fan.begin(), fan.end()) + 1;
    for (int k = 1; k < fans; ++k) {
        std::vector<const star_triangle_t*> members;
        for (size_t i = 0; i < star.size(); ++i)
            if (fan[i] == k) members.push_back(&star[i]);
        const VH copy = mesh.add_vertex(quill::to_ovec(fan_vertex_position(mesh, s, members)));
        for (const star_triangle_t* t : members) {
            Triple corners = t->corners;
            std::replace(corners.begin(), corners.end(), s, copy);
            if (t->entry >= 0) {
                map.entries[t->entry].second = corners;
                map.entries_of_vertex[copy.idx()].push_back(t->entry);
            } else {
                map.add(t->face, corners);
            }
        }
    }
}

// Adds the face on three new vertices at the corners' positions, coloured so
// that the spot shows in a viewer.
void add_apart(TriMesh& mesh, const Triple& t)
{
    if (!mesh.has_vertex_colors()) mesh.request_vertex_colors();
    const TriMesh::Color yellow(255, 255, 0, 255);
    VH own[3];
    for (int k = 0; k < 3; ++k) {
        const TriMesh::Point corner = mesh.point(t[k]);  // adding may move the points
        own[k] = mesh.add_vertex(corner);
        mesh.set_color(own[k], yellow);
    }
    mesh.add_face(own[0], own[1], own[2]);
}

}  // namespace

void glue_cuts(TriMesh& mesh)
{
    VertexTypeHandle type;
    VertexIntersectionHandle intersection;
    const bool there =
        find_property(mesh, type, vertex_type_property) && find_property(mesh, intersection, intersection_property);
    QUILL_ASSERT("quillfab::glue_cuts", there);

    // The curve vertices, and the boundary cut vertices grouped by record.
    std::vector<VH> curve;
    std::vector<std::vector<VH>> groups;
    boost::unordered_map<int, int> group_of_record;
    for (const VH v : mesh.all_vertices()) {
        if (!live(mesh, v)) continue;
        const VertexType t = mesh.property(type, v);
        if (t == VERTEX_ON_CURVE) {
            curve.push_back(v);
        } else if (is_cut_vertex(t) && mesh.is_boundary(v)) {
            const auto inserted = group_of_record.emplace(mesh.property(intersection, v), int(groups.size()));
            if (inserted.second) groups.emplace_back();
            groups[inserted.first->second].push_back(v);
        }
    }

    boost::unordered_map<int, VH> representative;
    for (const auto& group : groups)
        for (size_t i = 1; i < group.size(); ++i) representative[group[i].idx()] = group[0];
    const auto replaced = [&](VH v) {
        const auto found = representative.find(v.idx());
        return found == representative.end() ? v : found->second;
    };

    replacements_t map;
    for (const auto& group : groups)
        for (size_t i = 1; i < group.size(); ++i)
            for (const FH f : mesh.vf_range(group[i])) {
                if (mesh.status(f).deleted() || map.has(f)) continue;
                Triple t = corners(mesh, f);
                for (VH& v : t) v = replaced(v);
                map.add(f, t);
            }

    std::vector<VH> check = curve;
    for (const auto& group : groups) check.push_back(group[0]);
    for (const VH s : check) split_fans(mesh, s, map);

    for (const auto& entry : map.entries) mesh.delete_face(entry.first, false);
    for (const auto& entry : map.entries) {
        const Triple& t = entry.second;
        if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) continue;
        if (!mesh.add_face(t[0], t[1], t[2]).is_valid()) add_apart(mesh, t);
    }
    // A face added where a fan of its corner closes beside another fan
    // leaves that corner's faces out of reach of rotation around it: such
    // corners get a vertex per fan before unused vertices are looked for.
    mesh.split_unreached_fans();
    for (const VH v : mesh.all_vertices())
        if (!mesh.status(v).deleted() && !mesh.halfedge_handle(v).is_valid()) mesh.delete_vertex(v, false);
    detail::collect_garbage(mesh);
}

}  // namespace quillfab
