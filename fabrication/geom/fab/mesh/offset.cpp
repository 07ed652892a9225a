/*
 * Moves a mesh's surface in or out by two routes. The vertex routes work in steps, finding for
 * each vertex a direction from the edges or faces around it, or a point from the shifted planes of
 * its faces, and writing it back at once. The level set routes sample the whole surface on a grid,
 * shift the field and extract a new surface, which replaces the mesh or is appended reversed as an
 * inner wall.
 */
#include "fab/mesh/offset.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

#include "fab/basics/bounding_box.h"
#include "fab/basics/plane.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/mesh_utils.h"

namespace quillfab {

namespace {

using quill::TriMesh;
using V3 = quill::Vector<double, 3>;
using VH = OpenMesh::VertexHandle;
using FH = OpenMesh::FaceHandle;
using HH = OpenMesh::HalfedgeHandle;

const double kPi = 3.141592653589793;

double radians(double degrees)
{
    return degrees / 180 * kPi;
}

V3 position(const TriMesh& mesh, VH v)
{
    return quill::to_vector(mesh.point(v));
}

// The corner angle at the to-vertex of h, in h's face.
double sector_angle(const TriMesh& mesh, HH h)
{
    return std::acos(std::max(-1.0, std::min(1.0, mesh.cos_sector_angle(h))));
}

// The angle is the one between face normals, 0 where flat, so the 175 and 178 degrees used below
// pick only faces folded almost back on each other; a cube's edge, at 90, is not sharp.
bool is_sharp_vertex(const TriMesh& mesh, VH v, double angle)
{
    const double limit = radians(angle);
    for (const HH h : mesh.voh_range(v)) {
        const auto e = mesh.edge_handle(h);
        if (mesh.is_boundary(e)) continue;
        if (std::fabs(mesh.dihedral_angle(e)) > limit) return true;
    }
    return false;
}

V3 offset_direction(const TriMesh& mesh, VH v, double angle)
{
    const V3 p = position(mesh, v);
    V3 sum(0.0, 0.0, 0.0);
    if (is_sharp_vertex(mesh, v, angle)) {
        // Away from the neighbours, each edge weighted by the angles its
        // faces make at v.
        for (const HH h : mesh.voh_range(v)) {
            double w = 0;
            // The halfedge before h ends at v, so its sector angle is this face's corner at v;
            // back ends at v itself and serves directly.
            if (!mesh.is_boundary(h)) w += sector_angle(mesh, mesh.prev_halfedge_handle(h));
            const HH back = mesh.opposite_halfedge_handle(h);
            if (!mesh.is_boundary(back)) w += sector_angle(mesh, back);
            const V3 e = p - position(mesh, mesh.to_vertex_handle(h));
            const double length = e.length();
            if (length != 0) sum += w * (e / length);
        }
        return sum.unit_vector();
    }
    for (const HH h : mesh.voh_range(v)) {
        if (mesh.is_boundary(h)) continue;
        // Weighting by corner angle makes the result independent of how a flat side is cut: a
        // square corner counts 90 degrees whether one triangle covers it or two of 45.
        const double a = sector_angle(mesh, mesh.prev_halfedge_handle(h));
        if (a > 0) sum += a * face_triangle(mesh, mesh.face_handle(h)).normal();
    }
    // A vertex without faces, or whose normals cancel exactly, gets no direction and stays where
    // it is.
    if (sum == V3(0.0, 0.0, 0.0)) return sum;
    return sum.unit_vector();
}

void update_kept_normals(TriMesh& mesh)
{
    if (mesh.has_face_normals()) mesh.update_face_normals();
    if (mesh.has_vertex_normals()) mesh.update_vertex_normals();
}

// Splits every face next to an edge whose dihedral angle has a magnitude of
// at least `angle` degrees at a new vertex pulled toward those edges.
void split_sharp_faces(TriMesh& mesh, double angle, double weight)
{
    update_kept_normals(mesh);
    const double limit = radians(angle);
    // Splits wait until all faces are judged, so no decision sees an edge or face made by another
    // split.
    std::vector<std::pair<FH, VH>> splits;
    for (const FH f : mesh.faces()) {
        bool sharp[3] = {false, false, false};
        VH corner[3];
        int i = 0;
        for (const HH h : mesh.fh_range(f)) {
            // The corner opposite h's edge is the to-vertex of the next halfedge.
            corner[i] = mesh.to_vertex_handle(mesh.next_halfedge_handle(h));
            const auto e = mesh.edge_handle(h);
            sharp[i] = !mesh.is_boundary(e) && std::fabs(mesh.dihedral_angle(e)) >= limit;
            ++i;
        }
        if (!sharp[0] && !sharp[1] && !sharp[2]) continue;
        V3 sum(0.0, 0.0, 0.0);
        double total = 0;
        // corner[k] lies opposite edge k, so a light weight there moves the point toward that
        // edge. With weight 0.1 and one sharp edge the total is 2.1: the opposite corner has a
        // share of 0.048, the two on the edge 0.476 each. Three sharp edges give the centroid.
        for (int k = 0; k < 3; ++k) {
            // A corner counts as sharp once, whichever edge made it so.
            const double w = sharp[k] ? weight : 1.0;
            sum += w * position(mesh, corner[k]);
            total += w;
        }
        splits.emplace_back(f, mesh.add_vertex(quill::to_ovec(sum / total)));
    }
    for (const auto& s : splits) mesh.split(s.first, s.second);
    update_kept_normals(mesh);
}

std::string steps_text(int steps)
{
    return steps == 1 ? " step." : " steps.";
}

void print_line(const std::string& head, double distance, int steps)
{
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << head << distance << " in " << steps << steps_text(steps) << '\n';
    std::cout << line.str() << std::flush;
}

double box_diagonal(const TriMesh& mesh)
{
    const auto box = bounding_box(mesh);
    for (int i = 0; i < 3; ++i)
        if (box.min[i] > box.max[i]) return 0;
    return (box.max - box.min).length();
}

bool has_live_faces(const TriMesh& mesh)
{
    return mesh.faces().begin() != mesh.faces().end();
}

}  // namespace

void offset_mesh_normal(TriMesh& mesh, double distance, int steps, double angle)
{
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    for (int step = 0; step < steps; ++step) {
        split_sharp_faces(mesh, angle, 0.1);
        // Positions change in place: later vertices see the moved ones.
        for (const VH v : mesh.vertices()) {
            const V3 moved = position(mesh, v) + offset_direction(mesh, v, 175) * (distance / steps);
            mesh.set_point(v, quill::to_ovec(moved));
        }
    }
    print_line("offset mesh in normal direction by ", distance, steps);
}

void offset_mesh(TriMesh& mesh, double distance)
{
    offset_mesh_normal(mesh, distance, 1, 178);
}

void offset_mesh_approximate(TriMesh& mesh, double distance, int steps, bool verbose, double limit_factor)
{
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    const double s = distance / steps;
    // Carries the sign of distance: for -2 in 4 steps with factor 3, s is -0.5 and limit -1.5, so
    // the fallback moves inward while the length test needs the magnitude.
    const double limit = s * limit_factor;
    for (int step = 0; step < steps; ++step) {
        mesh.update_face_normals();
        mesh.update_vertex_normals();
        for (const VH v : mesh.vertices()) {
            if (mesh.valence(v) < 3) continue;
            const V3 p = position(mesh, v);
            std::vector<plane_t> planes;
            for (const FH f : mesh.vf_range(v)) {
                const V3 m = quill::to_vector(mesh.normal(f));
                if (std::fabs(m.length() - 1) > 1e-10) continue;
                // 0.9 is the cosine of about 26 degrees. Planes closer to parallel than that,
                // facing either way, count as one, since their intersection would be poorly fixed;
                // the first one met is kept.
                const bool repeated = std::any_of(planes.begin(), planes.end(),
                                                  [&](const plane_t& q) { return std::fabs(m.dot(q.n)) > 0.9; });
                if (!repeated) planes.push_back(plane_t{p + s * m, m});
            }
            if (planes.empty()) continue;
            V3 moved;
            if (planes.size() < 3 || is_sharp_vertex(mesh, v, 178)) {
                moved = p + offset_direction(mesh, v, 178) * s;
            } else {
                // At a cube's corner the three planes meet s away along each axis, a distance of
                // 1.73 s, so a limit_factor below that cuts the move short.
                const V3 x = closest_point_to_planes(planes, 1e-10);
                moved = (x - p).length() <= std::fabs(limit) ? x : p + offset_direction(mesh, v, 178) * limit;
            }
            mesh.set_point(v, quill::to_ovec(moved));
        }
    }
    if (verbose) print_line("offset mesh using face offsets by ", distance, steps);
}

void offset_mesh_implicit(TriMesh& mesh, double distance, int resolution)
{
    // With no faces the grid spacing would be 0: nothing to offset.
    if (!has_live_faces(mesh)) return;
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
    {
        // The level set is freed when the lambda returns, and the mesh keeps its geometry until
        // the surface exists, so a throw in here does not lose the input.
        const quill::Ref<TriMesh> surface = [&] {
            levelset_t levelset(mesh, box_diagonal(mesh) / resolution, true, -1);
            // The field is lower inside than outside, so lowering it by distance grows the solid;
            // hollow raises it by the thickness to shrink it.
            levelset.offset(-distance, false);
            return levelset.extract_surface(0);
        }();
        // The old arrays go before the copy is made and the surface before
        // the normals are, so that no three of them are held at once.
        mesh.clear();
        mesh = *surface;
    }
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
}

void hollow(TriMesh& mesh, double thickness, int resolution)
{
    if (measure_volume(mesh) <= 0) return;
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
    const quill::Ref<TriMesh> inner = [&] {
        levelset_t levelset(mesh, box_diagonal(mesh) / resolution, true, -1);
        levelset.offset(thickness, false);
        return levelset.extract_surface(0);
    }();
    // Must come before add_mesh, as flipping afterwards would turn the outer wall too. Reversed,
    // the inner wall counts negative in the signed volume: a cube of side 10 with thickness 1
    // keeps about 1000 - 512 = 488.
    flip_mesh(*inner);
    mesh.add_mesh(*inner);
}

}  // namespace quillfab
