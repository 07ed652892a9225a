// The working properties of self-intersection resolution: replacing cut
// faces by their retriangulations (with the faces' origin) and removing every
// working property at the end of a run.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "IntersectionTestUtil.h"
#include "fab/intersections/working_properties.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using Mesh = quill::TriMesh;
using Vec3 = quill::Vector<double, 3>;
using Tri = quill::Vector<int, 3>;

// The names of the live properties of one element kind.
template <class Iterator>
std::multiset<std::string> Names(Iterator begin, Iterator end)
{
    std::multiset<std::string> names;
    for (Iterator it = begin; it != end; ++it)
        if (*it != nullptr) names.insert((*it)->name());
    return names;
}

bool HasFaceProperty(Mesh& mesh, const std::string& name)
{
    return Names(mesh.fprops_begin(), mesh.fprops_end()).count(name) > 0;
}

// One triangle (0, 1, 2) with a spare vertex 3 at its centre, the lists the
// record search leaves, and "origin" 7 on the face.
struct CutFace
{
    CutFace()
    {
        add_faces(mesh, {Vec3(0, 0, 0), Vec3(3, 0, 0), Vec3(0, 3, 0), Vec3(1, 1, 0)}, {Tri(0, 1, 2)});
        add_search_properties(mesh);
        mesh.add_property(origin, quillfab::origin_property);
        mesh.property(origin, Mesh::FaceHandle(0)) = 7;
        // The face split at its centre; the last triangle repeats the first,
        // which the mesh refuses.
        split.face = 0;
        split.vertices = {0, 1, 2, 3};
        split.triangles = {Tri(0, 1, 3), Tri(1, 2, 3), Tri(2, 0, 3), Tri(0, 1, 3)};
    }
    Mesh mesh;
    quillfab::OriginHandle origin;
    quillfab::retriangulation_t split;
};

TEST(WorkingPropertiesTest, SplitReplacesCutFacesAndCopiesTheirOrigin)
{
    CutFace cut;
    quillfab::split_intersecting_primitives(cut.mesh, {cut.split}, cut.origin);

    EXPECT_TRUE(cut.mesh.status(Mesh::FaceHandle(0)).deleted());
    EXPECT_EQ(4u, cut.mesh.n_faces());  // the deleted face stays until garbage is collected
    int live = 0;
    for (const auto f : cut.mesh.faces()) {
        ++live;
        EXPECT_EQ(7, cut.mesh.property(cut.origin, f));
        bool centre = false;
        for (const auto v : cut.mesh.fv_range(f)) centre = centre || v.idx() == 3;
        EXPECT_TRUE(centre);
    }
    EXPECT_EQ(3, live);
    EXPECT_FALSE(HasFaceProperty(cut.mesh, quillfab::intersections_property));
    EXPECT_EQ(0u, Names(cut.mesh.eprops_begin(), cut.mesh.eprops_end()).count(quillfab::intersections_property));
    quillfab::VertexIntersectionHandle intersection;
    EXPECT_TRUE(quillfab::find_property(cut.mesh, intersection, quillfab::intersection_property));
}

TEST(WorkingPropertiesTest, SplitWithoutHandleLeavesNewFacesTheDefault)
{
    CutFace cut;
    quillfab::split_intersecting_primitives(cut.mesh, {cut.split});
    for (const auto f : cut.mesh.faces()) EXPECT_EQ(0, cut.mesh.property(cut.origin, f));
}

TEST(WorkingPropertiesTest, SplitWithoutRecordsOnlyDropsTheLists)
{
    CutFace cut;
    quillfab::split_intersecting_primitives(cut.mesh, {}, cut.origin);
    EXPECT_EQ(1u, cut.mesh.n_faces());
    EXPECT_FALSE(cut.mesh.status(Mesh::FaceHandle(0)).deleted());
    EXPECT_EQ(7, cut.mesh.property(cut.origin, Mesh::FaceHandle(0)));
    EXPECT_FALSE(HasFaceProperty(cut.mesh, quillfab::intersections_property));
}

TEST(WorkingPropertiesTest, SplitNeedsBothLists)
{
    for (const bool keep_faces : {false, true}) {
        SCOPED_TRACE(keep_faces);
        CutFace cut;
        quillfab::FaceIntersectionsHandle faces;
        quillfab::EdgeIntersectionsHandle edges;
        quillfab::find_property(cut.mesh, faces, quillfab::intersections_property);
        quillfab::find_property(cut.mesh, edges, quillfab::intersections_property);
        if (keep_faces)
            cut.mesh.remove_property(edges);
        else
            cut.mesh.remove_property(faces);
        try {
            quillfab::split_intersecting_primitives(cut.mesh, {cut.split}, cut.origin);
            ADD_FAILURE() << "no assertion";
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ("there", e.condition());
            EXPECT_EQ("quillfab::split_intersecting_primitives", e.function());
        }
        EXPECT_EQ(1u, cut.mesh.n_faces());
        EXPECT_FALSE(cut.mesh.status(Mesh::FaceHandle(0)).deleted());
    }
}

// Whatever subset of the working properties is present (of any value type),
// only "origin" and side numbers after a gap remain, and a second run finds
// nothing more to do.
TEST(WorkingPropertiesTest, RemovalLeavesOnlyOriginAndSidesAfterAGap)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> face_names;  // besides the search lists
        bool search_lists;
        bool curve_properties;
        std::vector<std::string> faces_left;  // besides "origin"
    };
    const std::vector<Case> cases = {
        {"nothing", {}, false, false, {}},
        {"search lists", {}, true, false, {}},
        {"everything", {"patch", "side_0", "side_1", "side_2", "to be deleted"}, true, true, {}},
        {"side_1 missing", {"side_0", "side_2"}, true, true, {"side_2"}},
        {"no side_0", {"side_1", "patch"}, false, true, {"side_1"}},
        {"curve properties only", {}, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        add_grid(mesh, 1);
        // The kernel's own properties stay.
        const auto kernel_faces = Names(mesh.fprops_begin(), mesh.fprops_end());
        const auto kernel_edges = Names(mesh.eprops_begin(), mesh.eprops_end());
        const auto kernel_vertices = Names(mesh.vprops_begin(), mesh.vprops_end());
        if (c.search_lists) add_search_properties(mesh);
        if (c.curve_properties) {
            quillfab::VertexIntersectionHandle intersection;
            quillfab::VertexTypeHandle types;
            quillfab::find_or_add_property(mesh, intersection, quillfab::intersection_property);
            quillfab::find_or_add_property(mesh, types, quillfab::vertex_type_property);
        }
        quillfab::OriginHandle origin;
        mesh.add_property(origin, quillfab::origin_property);
        for (const std::string& name : c.face_names) {
            // Sides hold anything; "patch" is an int.
            if (name == "patch") {
                quillfab::PatchHandle patch;
                mesh.add_property(patch, name);
            } else {
                OpenMesh::FPropHandleT<double> any;
                mesh.add_property(any, name);
            }
        }

        for (int run = 0; run < 2; ++run) {
            quillfab::remove_intersection_properties(mesh);
            auto expected_faces = kernel_faces;
            expected_faces.insert(c.faces_left.begin(), c.faces_left.end());
            expected_faces.insert(quillfab::origin_property);
            EXPECT_EQ(expected_faces, Names(mesh.fprops_begin(), mesh.fprops_end()));
            EXPECT_EQ(kernel_edges, Names(mesh.eprops_begin(), mesh.eprops_end()));
            EXPECT_EQ(kernel_vertices, Names(mesh.vprops_begin(), mesh.vprops_end()));
        }
        EXPECT_TRUE(quillfab::find_property(mesh, origin, quillfab::origin_property));
        EXPECT_EQ(2u, mesh.n_faces());
    }
}

}  // namespace
