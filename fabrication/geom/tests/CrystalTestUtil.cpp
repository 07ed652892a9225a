/*
 * Builds closed triangle surfaces and classifies grid nodes against them, giving rasterizing tests
 * an answer to compare with. The shapes are assembled as meshes and handed out as plain triangle
 * lists, the form the classifier takes. It walks a grid around the triangles and fills arrays that
 * share one index per node, with nearness and side found by separate routines. A sorting helper
 * puts cell sets into a fixed order for messages.
 */
#include "CrystalTestUtil.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "InsideReference.h"
#include "MeshTestUtil.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/soup.h"
#include "fab/basics/triangle.h"
#include "quill/Rotation.h"

namespace crystaltest {

void add_blob(quill::TriMesh& mesh, int rings, int segments, double radius, double bumps, const Vec3& centre,
              unsigned seed)
{
    quill::TriMesh sphere;
    geomtest::add_sphere(sphere, rings, segments, radius);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    // The rotation takes its random numbers before the vertex loop takes its own. Adding, removing
    // or moving a draw changes every blob for a given seed.
    const quill::Rotation turn =
        quill::Rotation::from_angle_axis(3 * unit(random), Vec3(unit(random), unit(random), unit(random)));
    for (auto v : sphere.vertices()) {
        const Vec3 p = quill::to_vector(sphere.point(v));
        // Scaling and turning act about the origin, so the centre is added last. The factor stays
        // within 1 - bumps and 1 + bumps: radius 2.2 with bumps 0.25 gives radii from 1.65 to
        // 2.75. While bumps is below 1, vertices move only along their own rays and the surface
        // cannot cross itself.
        const Vec3 q = turn * (p * (1 + bumps * unit(random)));
        sphere.set_point(v, quill::to_ovec(Vec3(q + centre)));
    }
    mesh.add_mesh(sphere);
}

std::vector<shape_case> closed_shapes()
{
    std::vector<shape_case> shapes;
    const auto add = [&](const std::string& label, const quill::TriMesh& mesh) {
        shapes.push_back({label, quillfab::triangles(mesh)});
    };
    {
        quill::TriMesh box;
        geomtest::add_cube(box, Vec3(-1.3, -0.45, -2.05), 2.7);
        add("coarse 12-triangle box off the grid", box);
    }
    {
        quill::TriMesh rod;
        rod.add_cylinder(Vec3(-3.1, -1.2, -0.7), Vec3(2.9, 1.7, 1.3), 0.6, 0.6, 12, true);
        add("long thin cylinder of sliver triangles, diagonal", rod);
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        quill::TriMesh blob;
        add_blob(blob, 10, 16, 2.2, 0.25, Vec3(0.1 * seed, -0.2, 0.3), seed);
        add("lumpy blob, seed " + std::to_string(seed), blob);
    }
    {
        // A cavity: an inner shell facing inward.
        quill::TriMesh shell;
        geomtest::add_sphere(shell, 12, 20, 2.6, Vec3(0.2, 0.1, -0.1));
        quill::TriMesh cavity;
        geomtest::add_sphere(cavity, 8, 12, 1.3, Vec3(0.3, 0, 0));
        cavity.invert();
        shell.add_mesh(cavity);
        add("shell with a cavity", shell);
    }
    {
        quill::TriMesh two;
        geomtest::add_cube(two, Vec3(-2.5, -1, -1), 1.9);
        add_blob(two, 8, 12, 1.1, 0.2, Vec3(1.4, 0.5, 0.2), 7);
        add("two separate shells", two);
    }
    return shapes;
}

reference_nodes classify_grid(const std::vector<triangle_t<3>>& triangles, double spacing, const Vec3& origin,
                              double margin)
{
    quillfab::box_t<3> box;
    for (const auto& t : triangles)
        for (const Vec3* p : {&t.p0, &t.p1, &t.p2})
            for (int a = 0; a < 3; ++a) {
                box.min[a] = std::min(box.min[a], (*p)[a]);
                box.max[a] = std::max(box.max[a], (*p)[a]);
            }
    const quillfab::abb_tree_t<3, 2> tree(triangles);
    reference_nodes nodes;
    std::vector<std::array<double, 3>> points;
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // One extra layer on each side puts the outermost nodes strictly outside the box. With
        // origin 0 and spacing 0.5, a box from -1.3 to 1.4 gives indices -4 to 4, so nodes from -2
        // to 2.
        lo[a] = int(std::floor((box.min[a] - origin[a]) / spacing)) - 1;
        hi[a] = int(std::ceil((box.max[a] - origin[a]) / spacing)) + 1;
    }
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k) {
                const Vec3 p = origin + spacing * Vec3(i, j, k);
                nodes.cells.emplace_back(i, j, k);
                points.push_back({p[0], p[1], p[2]});
                nodes.near_surface.push_back(tree.closest(p, margin) != nullptr);
            }
    std::vector<std::array<double, 9>> tris;
    for (const auto& t : triangles)
        tris.push_back({t.p0[0], t.p0[1], t.p0[2], t.p1[0], t.p1[1], t.p1[2], t.p2[0], t.p2[1], t.p2[2]});
    // Points were pushed in step with the cells, so entry n of all three result arrays describes
    // the same node.
    nodes.side = insidereference::side_of_surface(tris, points);
    return nodes;
}

std::vector<cell_t> sorted(const cell_set_t& cells)
{
    std::vector<cell_t> list(cells.begin(), cells.end());
    // Orders by i, then j, then k, so (0, 5, 9) comes before (1, 0, 0).
    std::sort(list.begin(), list.end(), [](const cell_t& a, const cell_t& b) {
        return std::lexicographical_compare(&a[0], &a[0] + 3, &b[0], &b[0] + 3);
    });
    return list;
}

}  // namespace crystaltest
