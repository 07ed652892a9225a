// The stages of self-intersection resolution run one after the other on two
// overlapping spheres: near-contact removal, the robust record search,
// retriangulation, replacement of the cut faces, paths and patches, and the
// removal of the working properties.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IntersectionTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/paths.h"
#include "fab/intersections/primitive_removal.h"
#include "fab/intersections/retriangulate.h"
#include "fab/intersections/robust_search.h"
#include "fab/intersections/working_properties.h"

namespace {

using namespace geomtest;
using quillfab::EFIntersection;
using Mesh = quill::TriMesh;

// Used while faces have been replaced but the mesh is not yet compacted, so it walks mesh.faces()
// instead of counting indices up to n_faces().
double LiveArea(const Mesh& mesh)
{
    double area = 0;
    for (const auto f : mesh.faces()) area += mesh.area(f);
    return area;
}

TEST(IntersectionPipelineTest, TwoOverlappingSpheres)
{
    // The centres end up about 0.97, 0.74 and 1.59 apart. With radii 1 and 0.8 the surfaces cross
    // only between 0.2 and 1.8, so each offset gives a true crossing rather than separate or
    // nested spheres.
    const std::vector<Vec3> offsets = {Vec3(0.9, 0.31, 0.17), Vec3(0.05, 0.6, -0.43), Vec3(1.3, -0.2, 0.9)};
    for (const Vec3& offset : offsets) {
        SCOPED_TRACE(offset);
        Mesh mesh;
        add_sphere(mesh, 12, 18, 1);
        add_sphere(mesh, 10, 14, 0.8, offset);
        const auto box = quillfab::bounding_box(mesh);
        // Tolerances are fractions of the box diagonal, so they follow the size of the model.
        const double diagonal = (box.max - box.min).length();
        quillfab::remove_primitive_intersections(mesh, 1e-8 * diagonal, 1e-6 * diagonal);
        ASSERT_FALSE(quillfab::has_degenerate_intersections(mesh, 1e-8 * diagonal));
        // Measured after the near-contact removal, which may change the surface. From here on the
        // stages only subdivide faces, so this area must be kept.
        const double area = LiveArea(mesh);

        std::vector<EFIntersection> records = quillfab::find_self_intersections_trusty(mesh, false);
        // Keeps the loop over the records below from passing on an empty or nearly empty result.
        ASSERT_GT(records.size(), 10u);
        // Remembered because junctions found during retriangulation would show as a changed record
        // count.
        const size_t crossings = records.size();
        const auto retriangulations = quillfab::retriangulate_faces(mesh, records);
        // Two spheres in general position cross along one loop without
        // junctions.
        EXPECT_EQ(crossings, records.size());
        quillfab::VertexTypeHandle types;
        ASSERT_TRUE(quillfab::find_property(mesh, types, quillfab::vertex_type_property));
        // On a closed loop without junctions every record is an edge-face crossing with one
        // neighbour on either side. Its point exists twice, as a vertex inside the cut face and as
        // one on the cutting edge.
        for (const EFIntersection& r : records) {
            ASSERT_EQ(0, r.kind);
            EXPECT_EQ(2u, r.neighbors.size());
            EXPECT_EQ(quillfab::VERTEX_FACE_CUT, mesh.property(types, Mesh::VertexHandle(r.face_vertex)));
            EXPECT_EQ(quillfab::VERTEX_EDGE_CUT, mesh.property(types, Mesh::VertexHandle(r.edge_vertex)));
        }

        // Needs the retriangulations made above. The new triangles must cover exactly the faces
        // they replace, and the per-face intersection lists are gone afterwards.
        quillfab::split_intersecting_primitives(mesh, retriangulations);
        EXPECT_NEAR(area, LiveArea(mesh), 1e-9 * area);
        quillfab::FaceIntersectionsHandle face_lists;
        EXPECT_FALSE(quillfab::find_property(mesh, face_lists, quillfab::intersections_property));

        const auto paths = quillfab::find_paths(mesh, records);
        ASSERT_EQ(1u, paths.size());
        EXPECT_TRUE(paths[0].closed);
        // All records lie on the one loop, so none is left over or visited twice.
        EXPECT_EQ(int(records.size()), paths[0].length);
        const auto patches = quillfab::find_patches(mesh, records);
        // Each sphere is cut into the part inside the other and the rest.
        ASSERT_EQ(4u, patches.size());
        double patch_area = 0;
        for (const auto& patch : patches) {
            patch_area += patch.area;
            // The same path bounds patches on both spheres, so all four name path 0.
            EXPECT_EQ(std::set<int>{0}, patch.paths);
        }
        EXPECT_NEAR(area, patch_area, 1e-9 * area);

        // The properties go only after paths and patches have been found, since those stages read
        // them. Compaction follows, and the connectivity is checked on the final mesh.
        quillfab::remove_intersection_properties(mesh);
        quillfab::VertexIntersectionHandle intersection;
        quillfab::PatchHandle patch;
        EXPECT_FALSE(quillfab::find_property(mesh, intersection, quillfab::intersection_property));
        EXPECT_FALSE(quillfab::find_property(mesh, types, quillfab::vertex_type_property));
        EXPECT_FALSE(quillfab::find_property(mesh, patch, quillfab::patch_property));
        mesh.garbage_collection();
        EXPECT_EQ("", connectivity_fault(mesh));
    }
}

// Three spheres overlapping pairwise meet in two triple points, where the
// three loops cross: one junction record each, seen from three faces.
TEST(IntersectionPipelineTest, ThreeSpheresMeetAtTwoJunctions)
{
    // The centres are each about 0.92 apart and the radii close to 1, so each pair of spheres
    // overlaps.
    Mesh mesh;
    add_sphere(mesh, 12, 18, 1, Vec3(0.013, -0.021, 0.017));
    add_sphere(mesh, 11, 16, 0.95, Vec3(0.93, 0.07, -0.05));
    add_sphere(mesh, 10, 15, 1.05, Vec3(0.41, 0.81, 0.06));
    const auto box = quillfab::bounding_box(mesh);
    const double diagonal = (box.max - box.min).length();
    quillfab::remove_primitive_intersections(mesh, 1e-8 * diagonal, 1e-6 * diagonal);
    const double area = LiveArea(mesh);

    std::vector<EFIntersection> records = quillfab::find_self_intersections_trusty(mesh, false);
    const auto retriangulations = quillfab::retriangulate_faces(mesh, records);
    // Collected after retriangulate_faces, when the junction records are in place.
    std::vector<int> junctions;
    for (int i = 0; i < int(records.size()); ++i)
        if (records[i].kind == 2) junctions.push_back(i);
    ASSERT_EQ(2u, junctions.size());
    for (const int j : junctions) {
        // One face from each sphere meets at the point, with one vertex for each face. Three loops
        // pass through, each arriving and leaving, which makes six neighbours.
        EXPECT_EQ(3u, records[j].junction_faces.size());
        EXPECT_EQ(3u, records[j].junction_vertices.size());
        EXPECT_EQ(6u, records[j].neighbors.size());
    }

    quillfab::split_intersecting_primitives(mesh, retriangulations);
    EXPECT_NEAR(area, LiveArea(mesh), 1e-9 * area);
    const auto paths = quillfab::find_paths(mesh, records);
    // One loop for each pair of spheres; each must come out closed although it runs through both
    // junctions.
    ASSERT_EQ(3u, paths.size());
    for (const auto& path : paths) EXPECT_TRUE(path.closed);
    // Each sphere is cut by two loops crossing twice: four pieces each.
    const auto patches = quillfab::find_patches(mesh, records);
    // On one sphere the two crossings are 2 vertices joined by 4 arcs, and Euler's formula 2 - 4 +
    // F = 2 gives F = 4 pieces, so three spheres have 12.
    EXPECT_EQ(12u, patches.size());
    double patch_area = 0;
    for (const auto& patch : patches) patch_area += patch.area;
    EXPECT_NEAR(area, patch_area, 1e-9 * area);

    quillfab::remove_intersection_properties(mesh);
    mesh.garbage_collection();
    EXPECT_EQ("", connectivity_fault(mesh));
}

}  // namespace
