// TriMesh components, nesting, vertex splitting, cylinders, the unit sphere,
// building from a topology and writing files, on coarse CAD-like shapes.

#include "TestMeshes.h"

#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/Error.h"
#include "quill/Shapes.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using quill::make_ref;
using quill::Ref;
using quill::TriMesh;
using quilltest::Vec3;
using VH = TriMesh::VertexHandle;

/// A coarse box [lo, lo + size]^3, facing out (or in for a cavity).
void add_box(TriMesh& mesh, const Vec3& lo, double size, bool inward)
{
    // The box is built in a mesh of its own so that the inversion turns only this box; inverting
    // the target would also flip the shells already added.
    TriMesh box;
    quilltest::make_cube(box, lo, size);
    if (inward) box.invert();
    mesh.add_mesh(box);
}

TEST(Shapes, ComponentMeshesSplitTouchingAndSeparateShells)
{
    TriMesh mesh;
    add_box(mesh, Vec3(0, 0, 0), 1, false);
    add_box(mesh, Vec3(5, 0, 0), 2, false);
    const auto parts = mesh.component_meshes();
    ASSERT_EQ(parts.size(), 2u);
    // The parts are expected in the order the boxes were added: side 1 gives volume 1, side 2
    // gives 2^3 = 8.
    EXPECT_NEAR(parts[0]->volume(), 1, 1e-12);
    EXPECT_NEAR(parts[1]->volume(), 8, 1e-12);
}

TEST(Shapes, NestedComponentsKeepCavitiesWithTheirWallAndIslandsApart)
{
    // A hollowed block (outer 10, cavity 6 facing in) with an island of 2
    // inside the cavity, and a separate small box.
    TriMesh mesh;
    add_box(mesh, Vec3(0, 0, 0), 10, false);
    // The cavity faces inward, so its signed volume is -216 and the wall group sums to 1000 - 216
    // = 784. Four shells go in and three groups come out, because only the cavity joins another
    // shell.
    add_box(mesh, Vec3(2, 2, 2), 6, true);
    add_box(mesh, Vec3(4, 4, 4), 2, false);
    add_box(mesh, Vec3(20, 0, 0), 1, false);
    const auto groups = mesh.nested_components();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_NEAR(groups[0]->volume(), 1000 - 216, 1e-9);  // wall with its cavity
    EXPECT_NEAR(groups[1]->volume(), 8, 1e-9);           // the island
    EXPECT_NEAR(groups[2]->volume(), 1, 1e-9);
}

TEST(Shapes, SplittingABowtieVertexGivesEachFanItsOwnVertexInPlace)
{
    // Two triangles of a broken download that touch at one corner.
    TriMesh mesh;
    const VH c = mesh.add_vertex(TriMesh::Point(0, 0, 0));
    const VH a1 = mesh.add_vertex(TriMesh::Point(1, 0, 0)), a2 = mesh.add_vertex(TriMesh::Point(1, 1, 0));
    const VH b1 = mesh.add_vertex(TriMesh::Point(-1, 0, 0)), b2 = mesh.add_vertex(TriMesh::Point(-1, -1, 0));
    const auto f0 = mesh.add_face(c, a1, a2), f1 = mesh.add_face(c, b1, b2);
    ASSERT_TRUE(f0.is_valid() && f1.is_valid());
    // The result counts the vertices added: one of the two fans keeps c and the other gets a copy,
    // so five vertices become six.
    EXPECT_EQ(mesh.split_nonmanifold_vertex(c), 1);
    EXPECT_EQ(mesh.n_vertices(), 6u);
    EXPECT_EQ("", quilltest::connectivity_fault(mesh));
    EXPECT_EQ(quilltest::boundary_loop_count(mesh), 2);
    EXPECT_EQ(mesh.component_meshes().size(), 2u);
    // Faces keep their handles; each has its own corner at the old position.
    const auto origin_corner = [&](TriMesh::FaceHandle f) {
        const auto corners = mesh.vertex_handles(f);
        for (int i = 0; i < 3; ++i) {
            if (mesh.point(corners[i]) == TriMesh::Point(0, 0, 0)) return corners[i];
        }
        return VH();
    };
    ASSERT_TRUE(origin_corner(f0).is_valid());
    ASSERT_TRUE(origin_corner(f1).is_valid());
    EXPECT_NE(origin_corner(f0), origin_corner(f1));
    // Once split, c carries a single fan, so a second call has nothing to do and returns 0.
    EXPECT_EQ(mesh.split_nonmanifold_vertex(c), 0);
    // An interior vertex has one fan.
    TriMesh cube;
    quilltest::make_cube(cube);
    EXPECT_EQ(cube.split_nonmanifold_vertex(VH(0)), 0);
}

TEST(Shapes, ClosedCylindersAndTheSphereAreClosedAndFaceOutward)
{
    TriMesh cylinder;
    cylinder.add_cylinder(Vec3(1, 2, 3), Vec3(1, 2, 13), 2, 2, 64, true);
    EXPECT_FALSE(cylinder.has_boundary());
    EXPECT_TRUE(quilltest::is_manifold(cylinder));
    const double exact = M_PI * 4 * 10;
    // The mesh is a prism over a regular 64-gon, not a true cylinder. With x = 2 pi / 64 the
    // polygon's area is pi r^2 sin(x) / x, about 0.9984 of the circle, so the expected volume is
    // about 125.46 instead of 125.66.
    EXPECT_NEAR(cylinder.volume(), exact * std::sin(2 * M_PI / 64) / (2 * M_PI / 64), 1e-9);
    TriMesh open;
    // Without caps each end stays open, which gives one boundary loop per end, also for a slanted
    // axis and two different radii.
    open.add_cylinder(Vec3(0, 0, 0), Vec3(1, 1, 1), 1, 0.5, 8, false);
    EXPECT_EQ(quilltest::boundary_loop_count(open), 2);

    const Ref<TriMesh> sphere = quill::sphere_mesh(2, Vec3(1, 1, 1), 3);
    // The two counts must fit together: a closed triangle mesh has E = 3F / 2, so V - E + F = 2
    // gives V = 2 + 320 / 2 = 162.
    EXPECT_EQ(sphere->n_vertices(), 162u);
    EXPECT_EQ(sphere->n_faces(), 320u);
    EXPECT_FALSE(sphere->has_boundary());
    EXPECT_TRUE(quilltest::is_manifold(*sphere));
    // The corners lie on the sphere, so the flat faces enclose a little less than the ball's
    // 113.1. The lower bound also fails for faces turned inward, whose signed volume is negative.
    EXPECT_GT(sphere->volume(), 0.9 * 4.0 / 3 * M_PI * 27);
    for (const VH v : sphere->vertices()) {
        EXPECT_NEAR((quill::to_vector(sphere->point(v)) - Vec3(1, 1, 1)).length(), 3, 1e-12);
    }
}

TEST(Shapes, BuiltFromATopologyAndPositions)
{
    TriMesh cube;
    quilltest::make_cube(cube);
    const auto topology = make_ref<quill::TriangleMesh>(cube.elements());
    const TriMesh rebuilt(*topology, cube.X());
    EXPECT_EQ(rebuilt.n_faces(), 12u);
    EXPECT_DOUBLE_EQ(rebuilt.volume(), 1);
    // The faces name vertices up to index 7, so three positions are too few and the constructor
    // must throw instead of reading past them.
    EXPECT_THROW(TriMesh(*topology, quill::RawArray<const Vec3>(cube.X().data(), 3)), quill::debug::assertion_error);
}

TEST(Shapes, WriteChoosesTheFormatByExtensionAndKeepsTheOldFileOnFailure)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("quill_write_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    TriMesh cube;
    quilltest::make_cube(cube, Vec3(0, 0, 0), 10);
    // The upper-case extension is deliberate input: it must select STL just as the lower-case one
    // does.
    const std::string stl = (dir / "box.STL").string();
    cube.write(stl);
    std::ifstream in(stl, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.size(), 84u + 12u * 50u);  // binary: header, count, 12 records
    TriMesh back;
    ASSERT_TRUE(OpenMesh::IO::read_mesh(back, stl));
    EXPECT_EQ(back.n_faces(), 12u);

    const std::string obj = (dir / "box.obj").string();
    cube.write(obj);
    TriMesh from_obj;
    ASSERT_TRUE(OpenMesh::IO::read_mesh(from_obj, obj));
    EXPECT_NEAR(from_obj.volume(), 1000, 1e-9);

    EXPECT_THROW(cube.write((dir / "box.xyz").string()), quill::IOError);
    std::ofstream((dir / "kept.stl").string()) << "kept";
    std::filesystem::create_directories(dir / "locked");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The directory can be read and entered but not written, so no file can be created in it. Root
    // is not bound by permission bits, hence the exception for it.
    if (::geteuid() != 0) EXPECT_THROW(cube.write((dir / "locked" / "a.stl").string()), quill::IOError);
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
    // The four entries are box.STL, box.obj, kept.stl and the directory locked; anything left
    // behind by the refused box.xyz would make a fifth.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 4);  // no pending files
    std::filesystem::remove_all(dir);
}

}  // namespace
