// The tray through the exports: the placed meshes and their box read back,
// and the tray saved by extension, with what bad paths, missing assemblies
// and failing writers give. Models are a single triangle and a CAD box.

#include "bwx/BrackwaterAPI.h"
#include "bwx/BrackwaterTesting.h"

#include "BwxTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Tray = bwx_test::FreshState;

Bwx::APIMesh box_record(double size = 10)
{
    return bwx_test::box(0, size);
}

// A right triangle with legs of 10, lying flat at z = 3 and away from the origin, so that a lost
// or added offset shows in its coordinates.
Bwx::APIMesh one_triangle()
{
    Bwx::APIMesh mesh;
    mesh.vertices = {1, 2, 3, 11, 2, 3, 1, 12, 3};
    mesh.triangles = {0, 1, 2};
    return mesh;
}

// ASSERT_EQ leaves only this helper when it fails; the calling test is marked failed but runs on.
void set_assembly(std::vector<Bwx::APIMesh> meshes)
{
    Bwx::APIAssembly records;
    records.meshes = std::move(meshes);
    ASSERT_EQ(Bwx::SetAssembly(records), Bwx::API_OK);
}

/// Triangles of an STL file, binary or text.
size_t stl_triangles(const std::string& path)
{
    // A missing file reads as no bytes and ends as 0 triangles. The word "solid" alone does not
    // prove a text file, since a binary header may start with it too, so "facet normal" is also
    // required. "endfacet" is counted because it occurs once per triangle, while "facet" would
    // match twice.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 5, "solid") == 0 && bytes.find("facet normal") != std::string::npos) {
        size_t count = 0;
        for (size_t at = bytes.find("endfacet"); at != std::string::npos; at = bytes.find("endfacet", at + 1))
            ++count;
        return count;
    }
    if (bytes.size() < 84) return 0;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle. The 12
    // triangles of a box need 84 + 600 = 684 bytes; any other length means a cut or padded file
    // and gives 0.
    return bytes.size() == 84 + 50 * size_t(count) ? count : 0;
}

TEST_F(Tray, ATriangleComesBackAsVertexPositionsUnmovedBeforeLayout)
{
    set_assembly({one_triangle()});
    uint64_t vertex_count = 0, triangle_count = 0;
    double* vertices = nullptr;
    uint64_t* triangles = nullptr;
    ASSERT_EQ(Bwx::GetMesh(0, vertex_count, vertices, triangle_count, triangles), Bwx::API_OK);
    ASSERT_EQ(vertex_count, 3u);
    ASSERT_EQ(triangle_count, 1u);
    // The indices that come back are positions in the flat coordinate array, not vertex numbers:
    // vertex 1 starts at double 3 and vertex 2 at double 6.
    EXPECT_EQ(std::vector<uint64_t>(triangles, triangles + 3), (std::vector<uint64_t>{0, 3, 6}));
    EXPECT_EQ(std::vector<double>(vertices, vertices + 9), one_triangle().vertices);
}

TEST_F(Tray, LayoutMovesEveryVertexByOnePlacement)
{
    set_assembly({box_record(), one_triangle()});
    uint64_t objects = 0, offsets = 5;
    // Starts as a non-null pointer, and the offset count as 5, so the checks below prove that the
    // call overwrites both. The pointer is never read through.
    double* offset_values = reinterpret_cast<double*>(&objects);
    ASSERT_EQ(Bwx::InitializeGetMesh(objects, offsets, offset_values), Bwx::API_OK);
    EXPECT_EQ(objects, 2u);
    EXPECT_EQ(offsets, 0u);
    EXPECT_EQ(offset_values, nullptr);

    const std::vector<Bwx::APIMesh> given = {box_record(), one_triangle()};
    double shift[3] = {0, 0, 0};
    for (uint64_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        uint64_t vertex_count = 0, triangle_count = 0;
        double* vertices = nullptr;
        uint64_t* triangles = nullptr;
        ASSERT_EQ(Bwx::GetMesh(index, vertex_count, vertices, triangle_count, triangles), Bwx::API_OK);
        // Must stop the test on a mismatch, because the loop below indexes the given vertices by
        // the returned count.
        ASSERT_EQ(vertex_count * 3, given[index].vertices.size());
        EXPECT_EQ(triangle_count * 3, given[index].triangles.size());
        // The shift is measured at the first vertex of the first object and then demanded of all
        // the others, so the test does not depend on where the layout puts the tray. The small
        // tolerance allows for rounding when the shift is added and taken off again.
        if (index == 0)
            for (int k = 0; k < 3; ++k) shift[k] = vertices[k] - given[0].vertices[size_t(k)];
        // No rotation: the same translation for every vertex of every object.
        for (size_t v = 0; v < vertex_count * 3; ++v)
            EXPECT_NEAR(vertices[v] - given[index].vertices[v], shift[v % 3], 1e-9) << v;
    }
    // The box stays where the meshes are, not moved onto the tray.
    double box[6] = {};
    ASSERT_EQ(Bwx::GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5], false), Bwx::API_OK);
    // The values run as low and high per axis. The box covers 0 to 10 everywhere and the triangle
    // reaches x = 11 and y = 12 at z = 3, so together they give 0..11, 0..12 and 0..10.
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{0, 11, 0, 12, 0, 10}));
}

TEST_F(Tray, ReadBackWithoutWhatItNeedsFails)
{
    uint64_t vertex_count = 1, triangle_count = 1;
    double dummy = 0;
    uint64_t dummy_index = 0;
    double* vertices = &dummy;
    uint64_t* triangles = &dummy_index;
    // No assembly yet.
    EXPECT_EQ(Bwx::GetMesh(0, vertex_count, vertices, triangle_count, triangles), Bwx::API_FAILED);
    double box[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(Bwx::GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5], false), Bwx::API_FAILED);
    // The sevens must be gone: a failed call still sets all six outputs to zero.
    EXPECT_EQ(std::vector<double>(box, box + 6), std::vector<double>(6, 0.0));
    uint64_t objects = 5, offsets = 5;
    double* offset_values = &dummy;
    EXPECT_EQ(Bwx::InitializeGetMesh(objects, offsets, offset_values), Bwx::API_FAILED);
    // Without an assembly the object count is left as it was; with an empty assembly, further
    // down, it is set to 0.
    EXPECT_EQ(objects, 5u);

    // An index equal to the count.
    set_assembly({one_triangle()});
    // The outputs still hold a count of 1 or the dummy addresses unless the call resets them, so
    // the zeros and nulls below show that a failure leaves nothing stale.
    EXPECT_EQ(Bwx::GetMesh(1, vertex_count, vertices, triangle_count, triangles), Bwx::API_FAILED);
    EXPECT_EQ(vertex_count, 0u);
    EXPECT_EQ(triangle_count, 0u);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(triangles, nullptr);

    // Nothing to place.
    set_assembly({});
    EXPECT_EQ(Bwx::InitializeGetMesh(objects, offsets, offset_values), Bwx::API_FAILED);
    EXPECT_EQ(objects, 0u);
    EXPECT_EQ(Bwx::GetMesh(0, vertex_count, vertices, triangle_count, triangles), Bwx::API_FAILED);
}

TEST_F(Tray, SavingNeedsAPathAndObjects)
{
    // No assembly is set yet, so this also fixes the order of the checks: the path is judged
    // first, then the assembly, and the extension last.
    EXPECT_EQ(Bwx::SaveModel(nullptr, false, false, ""), Bwx::API_EMPTY_PATH);
    EXPECT_EQ(Bwx::SaveModel("", false, false, ""), Bwx::API_EMPTY_PATH);
    EXPECT_EQ(Bwx::SaveModel(out("tray.stl").c_str(), false, false, ""), Bwx::API_NO_ASSEMBLY);
    set_assembly({});
    EXPECT_EQ(Bwx::SaveModel(out("tray.stl").c_str(), false, false, ""), Bwx::API_NO_ASSEMBLY);
    EXPECT_TRUE(fs::is_empty(m_root / "out"));
    set_assembly({box_record()});
    // There is something to save now, so only the extension can be refused, and no file may be
    // left behind.
    EXPECT_EQ(Bwx::SaveModel(out("tray.ply").c_str(), false, false, ""), Bwx::API_SAVE_FAILED);
    EXPECT_TRUE(fs::is_empty(m_root / "out"));
}

TEST_F(Tray, AnUpperCaseExtensionIsWrittenLowerCased)
{
    set_assembly({box_record()});
    uint64_t objects = 0, offsets = 0;
    double* offset_values = nullptr;
    // Lays the tray out first, so that there is a placement for the save to preserve.
    ASSERT_EQ(Bwx::InitializeGetMesh(objects, offsets, offset_values), Bwx::API_OK);
    uint64_t vertex_count = 0, triangle_count = 0;
    double* before = nullptr;
    uint64_t* triangles = nullptr;
    ASSERT_EQ(Bwx::GetMesh(0, vertex_count, before, triangle_count, triangles), Bwx::API_OK);
    // Kept as a number, so the last check does not depend on what later calls do with the array.
    const double first_x = before[0];

    ASSERT_EQ(Bwx::SaveModel(out("Tray.STL").c_str(), false, false, ""), Bwx::API_OK);
    // Only the extension is lowered; the capital in the file's stem stays.
    EXPECT_FALSE(fs::exists(out("Tray.STL")));
    ASSERT_TRUE(fs::exists(out("Tray.stl")));
    EXPECT_EQ(stl_triangles(out("Tray.stl")), 12u);
    // Saving leaves the placement as it was.
    double* after = nullptr;
    ASSERT_EQ(Bwx::GetMesh(0, vertex_count, after, triangle_count, triangles), Bwx::API_OK);
    EXPECT_EQ(after[0], first_x);
}

TEST_F(Tray, AFailedObjetJobAnswersThreeAndKeepsTheEarlierFile)
{
    set_assembly({box_record()});
    uint64_t count = 0;
    char** names = nullptr;
    ASSERT_EQ(Bwx::GetSupportedMaterials("Objet Connex 500", count, names), Bwx::API_OK);
    // Guards names[0] on the next line.
    ASSERT_GT(count, 0u);
    ASSERT_EQ(Bwx::SelectPrinterAndMaterial("Objet Connex 500", names[0]), Bwx::API_OK);
    for (const char* name : {"job.objzf", "job.objtf"}) {
        SCOPED_TRACE(name);
        {
            std::ofstream earlier(out(name));
            earlier << "earlier job";
        }
        // A folder the program may not write to (as root the writer still
        // fails here: the resources hold no Objet template or tray).
        fs::permissions(m_root / "out", fs::perms::owner_read | fs::perms::owner_exec);
        // Taking write permission from the folder stops files being created, renamed or removed in
        // it, but not writing into one that exists. The content check below therefore also catches
        // a writer that opens the earlier job in place. EXPECT lets the test go on to restore the
        // permissions, which the second name needs to create its file.
        EXPECT_EQ(Bwx::SaveModel(out(name).c_str(), false, false, ""), Bwx::API_SAVE_FAILED);
        fs::permissions(m_root / "out", fs::perms::owner_all);
        std::ifstream in(out(name));
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "earlier job");
    }
}

}  // namespace
