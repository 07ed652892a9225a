// Triangulation of polymesh_t faces (constrained Delaunay of the face's
// loops in the face frame, the points jittered by the mesh's own generator),
// the triangle-mesh output, and the volume and centroid of the solid.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fab/triangulation/constrained_delaunay.h"
#include "fab/plate/polymesh.h"
#include "quill/TriMesh.h"

namespace quillfab {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = polymesh_t::vec3;

/// One draw in [a, b): a + (b - a) x / 2^32 for one 32-bit output x, drawn
/// again while the value is not below b.
double draw(std::mt19937& random, double a, double b)
{
    for (;;) {
        const double x = static_cast<double>(static_cast<std::uint32_t>(random()));
        const double r = a + (b - a) * x / 4294967296.0;
        if (r < b) return r;
    }
}

vec2 unit2(const vec2& v)
{
    const double len = v.length();
    return len > 0 ? v / len : vec2(1, 0);
}

struct face_input
{
    std::vector<vec2> points2;
    std::vector<quill::Vector<int, 2>> segments;
    std::vector<vec2> seeds;
};

/// The face's loops projected, jittered and closed into constraint loops,
/// with one seed a tiny step to the right of every loop. visit(e) is called
/// for every half-edge in point order.
template <class Visit>
face_input face_constraints(const polymesh_t& mesh, const pm_face_t* face, Visit visit)
{
    const auto& pts = mesh.compute_points();
    const pm_frame_t frame = face_frame(face);
    face_input in;
    std::vector<int> starts;
    for (const pm_edge_t* entry : face->loops) {
        const int start = static_cast<int>(in.points2.size());
        starts.push_back(start);
        const pm_edge_t* e = entry;
        do {
            const vec3& p = pts.at(e->point);
            visit(e, p);
            const int i = static_cast<int>(in.points2.size());
            in.points2.emplace_back(frame.u.dot(p), frame.v.dot(p));
            in.segments.emplace_back(i, i + 1);
            e = e->next;
        } while (e != entry);
        in.segments.back()[1] = start;
    }
    double L = 0;
    if (!in.points2.empty()) {
        vec2 lo = in.points2[0], hi = in.points2[0];
        for (const vec2& p : in.points2)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        L = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    }
    for (vec2& p : in.points2) {
        p[0] += draw(mesh.random, -L * 1e-6, L * 1e-6);
        p[1] += draw(mesh.random, -L * 1e-6, L * 1e-6);
    }
    for (int s : starts) {
        const vec2 P = in.points2[s], A = in.points2[s + 1], C = in.points2[s + 2];
        const vec2 d1 = unit2(A - P), d2 = unit2(C - A);
        const vec2 t = d1 + d2;
        const vec2 w = unit2(vec2(t[1], -t[0]));
        in.seeds.push_back(A + w * (1e-6 * std::max((A - P).length(), (C - A).length())));
    }
    return in;
}

std::vector<quill::Vector<int, 3>> run_triangulator(face_input& in, bool exact, const char* what)
{
    try {
        if (exact) return constrained_delaunay(in.points2, in.segments, true, in.seeds);
        // Without intersection handling: crossing constraints are an invalid
        // face, not something to cut apart.
        std::vector<vec2> points = in.points2;
        std::vector<quill::Vector<int, 2>> segments = in.segments;
        auto tris = constrained_delaunay(points, segments, true, in.seeds);
        if (points.size() != in.points2.size()) throw std::runtime_error("intersecting constraints");
        return tris;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(what) + ": invalid face detected, exception:\n  " + e.what());
    }
}

}  // namespace

std::vector<triangle_t<3>> polymesh_t::triangulate_face(const pm_face_t* face, bool exact) const
{
    std::vector<vec3> p3;
    face_input in = face_constraints(*this, face, [&](const pm_edge_t*, const vec3& p) { p3.push_back(p); });
    const auto tris = run_triangulator(in, exact, "polymesh_t::triangulate_face");
    std::vector<triangle_t<3>> out;
    out.reserve(tris.size());
    for (const auto& t : tris) {
        // The exact triangulator may add crossing points past the given
        // ones: those are lifted from the frame back onto the face's plane.
        auto at = [&](int i) -> vec3 {
            if (i < static_cast<int>(p3.size())) return p3[i];
            const pm_frame_t frame = face_frame(face);
            const vec3 n = face->plane.n;
            return frame.u * in.points2[i][0] + frame.v * in.points2[i][1] + n * n.dot(face->plane.x0);
        };
        triangle_t<3> tri;
        tri.p0 = at(t[0]);
        tri.p1 = at(t[1]);
        tri.p2 = at(t[2]);
        out.push_back(tri);
    }
    return out;
}

std::vector<quill::Vector<int, 3>> polymesh_t::discrete_triangulate_face(const pm_face_t* face) const
{
    std::vector<int> keys;
    face_input in = face_constraints(*this, face, [&](const pm_edge_t* e, const vec3&) { keys.push_back(e->point); });
    auto tris = run_triangulator(in, false, "polymesh_t::discrete_triangulate_face");
    for (auto& t : tris)
        for (int k = 0; k < 3; ++k) t[k] = keys.at(t[k]);
    return tris;
}

std::vector<triangle_t<3>> polymesh_t::triangulate(bool exact) const
{
    std::vector<triangle_t<3>> out;
    for (const pm_face_t* f : faces) {
        auto t = triangulate_face(f, exact);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

void polymesh_t::add_to_trimesh(quill::TriMesh& mesh, bool flip) const
{
    std::map<int, quill::TriMesh::VertexHandle> vmap;
    for (const auto& p : compute_points())
        vmap[p.first] = mesh.add_vertex(quill::TriMesh::Point(p.second[0], p.second[1], p.second[2]));
    for (const pm_face_t* f : faces)
        for (const auto& t : discrete_triangulate_face(f)) {
            if (flip)
                mesh.add_face(vmap.at(t[0]), vmap.at(t[2]), vmap.at(t[1]));
            else
                mesh.add_face(vmap.at(t[0]), vmap.at(t[1]), vmap.at(t[2]));
        }
}

double polymesh_t::volume() const
{
    double total = 0;
    for (const pm_face_t* f : faces) {
        const vec3& P = f->plane.x0;
        for (const auto& q : face_points(f)) {
            vec3 sum(0, 0, 0);
            for (std::size_t k = 0; k < q.size(); ++k) sum += q[(k + q.size() - 1) % q.size()].cross(q[k]);
            total += P.dot(sum);
        }
    }
    return total / 6;
}

vec3 polymesh_t::centroid() const
{
    vec3 sum(0, 0, 0);
    for (const pm_face_t* f : faces) {
        const vec3& P = f->plane.x0;
        for (const auto& q : face_points(f))
            for (std::size_t k = 0; k < q.size(); ++k) {
                const vec3& a = q[(k + q.size() - 1) % q.size()];
                const double t = P.dot(a.cross(q[k]));
                sum += t * (P + a + q[k]);
            }
    }
    return sum / 24.0 / volume();
}

}  // namespace quillfab
