// The core's services for the print back end: seeded random bits, the Sobol
// sequence, Powell's minimiser, paths and resources, cylinders, fields and
// plane polygon areas.

#include "quill/Cylinder.h"
#include "quill/Field.h"
#include "quill/Hashtable.h"
#include "quill/Random.h"
#include "quill/Rotation.h"
#include "quill/Sobol.h"
#include "quill/Error.h"
#include "quill/Path.h"
#include "quill/Polygon.h"
#include "quill/Powell.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Mesh/Handles.hh>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <unistd.h>

namespace {

using V2 = quill::Vector<double, 2>;

// Exercises small, unrelated services, each test building its own objects. The numeric ones are
// held to properties that can be checked without stored output: repeatability, even coverage, a
// known minimum, signed areas. The path and resource tests work on strings, a scratch directory
// and an environment variable, and remove what they set up. The rest cover cylinders,
// handle-indexed storage and equality of rotations.
TEST(Random, OneSeedGivesTheSameBitsEveryTimeAndUniformDrawsStayInRange)
{
    quill::Random a(998), b(998), c(999);
    std::vector<uint64_t> first;
    for (int i = 0; i < 100; ++i) {
        const uint64_t x = a.bits<uint64_t>();
        EXPECT_EQ(x, b.bits<uint64_t>());
        first.push_back(x);
    }
    EXPECT_NE(first[0], c.bits<uint64_t>());
    // Fixed across builds and platforms: lower hulls and orientations made
    // from a seed are reproduced from it.
    EXPECT_EQ(quill::Random(998).bits<uint64_t>(), first[0]);
    EXPECT_EQ(std::set<uint64_t>(first.begin(), first.end()).size(), first.size());
    quill::Random r(1);
    // The bounds start the wrong way round so that the first draw replaces both.
    double lo = 1, hi = -1;
    for (int i = 0; i < 10000; ++i) {
        const double u = r.uniform(-1, 1);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_GE(lo, -1);
    EXPECT_LE(hi, 1);
    // The strip from -1 to -0.99 is 0.5% of the range, so about 50 of the 10000 draws should fall
    // there; the same holds at the other end.
    EXPECT_LT(lo, -0.99);
    EXPECT_GT(hi, 0.99);
}

TEST(Sobol, StartsAtTheCentreAndFillsTheBoxEvenly)
{
    quill::Sobol sobol(quill::Box<V2>(V2(10, -2), V2(14, 2)));
    const V2 first = sobol.vector();
    EXPECT_EQ(first, V2(12, 0));
    // The first 1024 points of the sequence (the skipped corner point and
    // 1023 drawn): every cell of a 32 x 32 grid over the box holds exactly one.
    std::vector<int> cells(32 * 32, 0);
    // The generator never returns the corner point, so it is entered by hand in the cell it would
    // occupy.
    cells[0]++;
    // The column index times 32 plus the row index: the centre (12, 0) gives 16 * 32 + 16 = 528.
    cells[int((first[0] - 10) / 4 * 32) * 32 + int((first[1] + 2) / 4 * 32)]++;
    // Two points are already counted, so 1022 draws bring the total to 1024, one for each cell.
    for (int i = 2; i < 1024; ++i) {
        const V2 p = sobol.vector();
        // These must stop the test before the index is formed: a coordinate equal to the upper
        // bound would give index 32, outside the grid.
        ASSERT_GE(p[0], 10);
        ASSERT_LT(p[0], 14);
        ASSERT_GE(p[1], -2);
        ASSERT_LT(p[1], 2);
        cells[int((p[0] - 10) / 4 * 32) * 32 + int((p[1] + 2) / 4 * 32)]++;
    }
    for (int n : cells) EXPECT_EQ(n, 1);
}

TEST(Powell, ReachesTheRosenbrockMinimumAndLeavesTheBestPointInPlace)
{
    int calls = 0;
    const auto rosenbrock = [&](quill::RawArray<const double> x) {
        ++calls;
        // The minimum is 0 at (1, 1), at the end of a curved valley. From (-1.2, 1) the search
        // starts at 19.36 + 4.84 = 24.2.
        return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2);
    };
    // The array passed below is a view of this vector, so the starting point is overwritten with
    // the result.
    std::vector<double> x{-1.2, 1.0};
    const auto [value, passes] =
        quill::powell(rosenbrock, quill::RawArray<double>(x.data(), 2), 0.5, 1e-10, 1e-14, 200);
    EXPECT_NEAR(x[0], 1, 1e-6);
    EXPECT_NEAR(x[1], 1, 1e-6);
    EXPECT_LT(value, 1e-10);
    EXPECT_LE(passes, 200);
    EXPECT_GT(calls, 10);

    // A bound on passes is kept.
    std::vector<double> y{-1.2, 1.0};
    const auto [_, one] = quill::powell(rosenbrock, quill::RawArray<double>(y.data(), 2), 0.5, 1e-8, 1e-12, 1);
    EXPECT_EQ(one, 1);
}

TEST(Path, ExtensionKeepsItsDotAndNamesSplitAsWindowsAndPosixWriteThem)
{
    EXPECT_EQ(quill::path::extension("part.STL"), ".STL");
    // A dot in a directory name does not start an extension.
    EXPECT_EQ(quill::path::extension("dir.v2/part"), "");
    EXPECT_EQ(quill::path::extension("tray"), "");
    EXPECT_EQ(quill::path::remove_extension("C:\\models\\part.obj"), "C:\\models\\part");
    EXPECT_EQ(quill::path::basename("C:\\models\\part.obj"), "part.obj");
    EXPECT_EQ(quill::path::basename("/tmp/x/tray.stl"), "tray.stl");
    EXPECT_EQ(quill::path::join("Models", "bed.stl"), "Models/bed.stl");
    EXPECT_EQ(quill::path::join("Models/", "bed.stl"), "Models/bed.stl");
    EXPECT_EQ(quill::path::join("", "bed.stl"), "bed.stl");
    // An absolute second part replaces the first instead of being appended.
    EXPECT_EQ(quill::path::join("Models", "/abs"), "/abs");
}

TEST(Path, CopyFileReplacesTheTargetOnlyWhenTheSourceCouldBeRead)
{
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("quill_copy_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string from = (dir / "a.bin").string(), to = (dir / "b.bin").string();
    // The explicit length is needed because the content begins with a zero byte, which would
    // otherwise end the string at once. The unnamed stream closes at the end of the statement, so
    // the bytes are on file before the copy.
    std::ofstream(from, std::ios::binary) << std::string("\0\1solid", 7);
    std::ofstream(to) << "kept";
    // The target already has content here, so opening it for writing before the source is known to
    // be readable would lose it.
    EXPECT_THROW(quill::path::copy_file((dir / "missing").string(), to), quill::IOError);
    std::ifstream kept(to);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    quill::path::copy_file(from, to);
    std::ifstream copied(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), std::string("\0\1solid", 7));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);  // no pending file left
    std::filesystem::remove_all(dir);
}

TEST(Resource, NamesAFileInsideTheResourceRootAndNothingOutsideIt)
{
    // The root comes from the environment, so it must be set before the first lookup; the final 1
    // replaces a value already there.
    setenv("QUILL_RESOURCE_ROOT", "/opt/res", 1);
    EXPECT_EQ(quill::resource("resources", "bed.stl"), "/opt/res/resources/bed.stl");
    EXPECT_EQ(quill::resource("resources", "joints/dowel.stl"), "/opt/res/resources/joints/dowel.stl");
    EXPECT_THROW(quill::resource("resources", "../../etc/passwd"), quill::ValueError);
    // An absolute directory is refused as well, not just steps upwards in the file name.
    EXPECT_THROW(quill::resource("/etc", "passwd"), quill::ValueError);
    // Backslashes count as separators on POSIX too, so this spelling cannot climb out of the root
    // either.
    EXPECT_THROW(quill::resource("resources", "..\\..\\x"), quill::ValueError);
    unsetenv("QUILL_RESOURCE_ROOT");
}

TEST(Cylinder, FromTwoEndsAndEmpty)
{
    const quill::Cylinder empty;
    // Even an empty cylinder has an axis of unit length rather than a zero vector.
    EXPECT_EQ(empty.axis, (quill::Vector<double, 3>(0, 1, 0)));
    EXPECT_EQ(empty.radius, 0);
    const quill::Cylinder c(quill::Vector<double, 3>(1, 1, 1), quill::Vector<double, 3>(1, 1, 4), 0.5);
    // The ends differ by (0, 0, 3), which splits into this unit axis and the height 3; the first
    // end becomes the base.
    EXPECT_EQ(c.axis, (quill::Vector<double, 3>(0, 0, 1)));
    EXPECT_EQ(c.base, (quill::Vector<double, 3>(1, 1, 1)));
    EXPECT_EQ(c.height, 3);
}

TEST(Field, IndexedByHandleAndSharedByCopies)
{
    quill::Field<double, OpenMesh::VertexHandle> field(4);
    field[OpenMesh::VertexHandle(2)] = 1.5;
    const auto copy = field;
    EXPECT_EQ(copy[OpenMesh::VertexHandle(2)], 1.5);
    // A read-only view made from the field takes the same handles as index and keeps the size.
    const quill::RawField<const double, OpenMesh::VertexHandle> view = field;
    EXPECT_EQ(view.size(), 4);
    EXPECT_EQ(view[OpenMesh::VertexHandle(2)], 1.5);
    quill::Hashtable<OpenMesh::VertexHandle, double> seeds;
    // Unlike the field, the table needs no size in advance: handle 7 is simply a key.
    seeds[OpenMesh::VertexHandle(7)] = -0.25;
    EXPECT_EQ(seeds.count(OpenMesh::VertexHandle(7)), 1u);
}

TEST(PolygonArea, SignedByOrientation)
{
    const std::vector<V2> ccw{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const std::vector<V2> cw(ccw.rbegin(), ccw.rend());
    // Counterclockwise corners of a 2 x 1 rectangle give +2, and the same corners reversed give
    // -2.
    EXPECT_EQ(quill::polygon_area(quill::RawArray<const V2>(ccw.data(), 4)), 2);
    EXPECT_EQ(quill::polygon_area(quill::RawArray<const V2>(cw.data(), 4)), -2);
    // Two points enclose nothing, and the result is 0 rather than an error.
    EXPECT_EQ(quill::polygon_area(quill::RawArray<const V2>(ccw.data(), 2)), 0);
}

TEST(Rotation, EqualAlsoWhenEveryComponentIsNegated)
{
    // A quaternion and its negative turn vectors alike, since it enters the product twice and the
    // signs cancel. The third one differs from q in a single sign and is a different rotation.
    const quill::Rotation q(0.5, 0.5, -0.5, 0.5), minus(-0.5, -0.5, 0.5, -0.5), other(0.5, 0.5, 0.5, 0.5);
    EXPECT_EQ(q, minus);
    EXPECT_NE(q, other);
    EXPECT_NE(q, quill::Rotation(-0.5, 0.5, -0.5, 0.5));  // one sign alone is another rotation
}

}  // namespace
