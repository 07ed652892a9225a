// Print3D's 3MF model: one mesh object, the copies as a separate object of
// components, numbers as "%f" writes them in any locale, and meshes as users
// bring them (CAD boxes, thin triangles, broken downloads, dense scans).

#include "JobMeshes.h"
#include "ScopedFakeService.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using triform_test::CadBox;
using triform_test::JobArrays;
using triform_test::LoadModel;
using triform_test::PrintArrays;
using triform_test::ScopedFakeService;

// GoogleTest builds a new fixture for each test, so every test starts with its own fake service,
// one printer and no jobs.
class Print3DTest : public ::testing::Test
{
protected:
    void SetUp() override { m_service->AddPrinter("Replicator", "separate_materials.xml"); }

    // Prints `job` and parses the spooled model.
    void PrintAndLoad(const JobArrays& job, pugi::xml_document& model, double offsetX = 0, double offsetY = 0)
    {
        // ASSERT macros need a function returning void, hence the model as an out parameter. A
        // failed one leaves only this helper; the calling test goes on with the document as it
        // stands.
        ASSERT_TRUE(PrintArrays("Replicator", job, offsetX, offsetY));
        ASSERT_FALSE(m_service->Jobs().empty());
        // The last job is the one just printed, so a test may print several times through one
        // fixture.
        ASSERT_TRUE(LoadModel(m_service->Jobs().back(), model));
    }

    ScopedFakeService m_service;
};

pugi::xml_node Resources(const pugi::xml_document& model)
{
    // A missing child gives pugixml's null node, on which further lookups are harmless and give
    // null or empty again; a model without these elements fails the comparisons instead of
    // crashing.
    return model.child("model").child("resources");
}

TEST_F(Print3DTest, CadBoxJobHasItsPartsAndOneObject)
{
    pugi::xml_document model;
    PrintAndLoad(CadBox(-10, -10, 0, 10, 10, 20), model);
    const triform_test::SpooledJob& job = m_service->Jobs().back();
    EXPECT_EQ(job.printer, "Replicator");
    EXPECT_EQ(job.jobName, "Fennic-PRX Object");
    EXPECT_EQ(job.documentSequencePart, "/FixedDocumentSequence.fdseq");
    EXPECT_EQ(job.modelPart, "/3D/3dModel.model");
    EXPECT_EQ(job.modelTicketPart, "/3D/Metadata/Model_PT.xml");
    // ReadPackage returns a sorted map, so the names come in byte order whatever their order in
    // the zip: "3" before "[" before "_". Zip entries carry no leading slash, unlike the part
    // names above.
    std::vector<std::string> names;
    for (const auto& entry : triform_test::ReadPackage(job.packagePath)) {
        names.push_back(entry.first);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"3D/3dModel.model", "3D/Metadata/Model_PT.xml",
                                               "[Content_Types].xml", "_rels/.rels"}));

    const pugi::xml_node root = model.child("model");
    EXPECT_STREQ(root.attribute("xmlns").value(), "http://schemas.microsoft.com/3dmanufacturing/2013/01");
    EXPECT_STREQ(root.attribute("unit").value(), "millimeter");
    const pugi::xml_node object = Resources(model).child("object");
    EXPECT_STREQ(object.attribute("id").value(), "0");
    EXPECT_STREQ(object.attribute("type").value(), "model");
    EXPECT_FALSE(object.next_sibling("object"));
    const pugi::xml_node mesh = object.child("mesh");
    // A box shares its 8 corners among 6 faces of two triangles each, 12 in all.
    EXPECT_EQ(std::distance(mesh.child("vertices").begin(), mesh.child("vertices").end()), 8);
    EXPECT_EQ(std::distance(mesh.child("triangles").begin(), mesh.child("triangles").end()), 12);
    EXPECT_STREQ(root.child("build").child("item").attribute("objectid").value(), "0");
    EXPECT_EQ(m_service->OpenObjects(), 0);
}

struct PlacementCase
{
    const char* what;
    // Flat x, y pairs: {0, 0, 60, 0, 0, 45.5} is three placements, at (0, 0), (60, 0) and (0,
    // 45.5).
    std::vector<double> placements;
    // Ids of all objects in the resources, in document order. The component object, id 1, is
    // expected only from two placements on.
    std::vector<const char*> objectIds;
    const char* itemId;
    // Transforms of the component object's components ("" for none).
    std::vector<const char*> components;
};

// Each transform is a 3MF matrix of twelve numbers: nine for the identity, then the shift in x, y
// and z. The pair 60, 0 therefore ends in "60.000000 0.000000 0". The first placement, at the
// origin, has no transform.
TEST_F(Print3DTest, PlacementsBecomeComponentsOfTheMeshObject)
{
    const PlacementCase cases[] = {
        {"no placement", {}, {"0"}, "0", {}},
        {"one placement", {5, 5}, {"0"}, "0", {}},
        {"three placements",
         {0, 0, 60, 0, 0, 45.5},
         {"0", "1"},
         "1",
         {"", "1 0 0 0 1 0 0 0 1 60.000000 0.000000 0", "1 0 0 0 1 0 0 0 1 0.000000 45.500000 0"}},
        {"two placements, negative", {0, 0, -30.25, -0.5}, {"0", "1"}, "1", {"", "1 0 0 0 1 0 0 0 1 -30.250000 -0.500000 0"}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        JobArrays job = CadBox(0, 0, 0, 20, 20, 20);
        job.placements = c.placements;
        pugi::xml_document model;
        PrintAndLoad(job, model);
        std::vector<std::string> ids;
        size_t bodies = 0;
        for (const pugi::xml_node object : Resources(model).children("object")) {
            ids.push_back(object.attribute("id").value());
            const bool hasMesh = bool(object.child("mesh"));
            const bool hasComponents = bool(object.child("components"));
            // Unequal flags mean exactly one of the two is present; an object with both or with
            // neither fails.
            EXPECT_NE(hasMesh, hasComponents) << "object " << ids.back() << " holds a mesh or components";
            EXPECT_FALSE(object.child("mesh").child("components"));
            if (hasComponents) {
                std::vector<std::string> transforms;
                for (const pugi::xml_node component : object.child("components").children("component")) {
                    EXPECT_STREQ(component.attribute("objectid").value(), "0");
                    // An absent attribute reads as an empty string, which is how the table's ""
                    // stands for a component without a transform.
                    transforms.push_back(component.attribute("transform").value());
                }
                EXPECT_EQ(transforms, std::vector<std::string>(c.components.begin(), c.components.end()));
            }
        }
        EXPECT_EQ(ids, std::vector<std::string>(c.objectIds.begin(), c.objectIds.end()));
        const pugi::xml_node build = model.child("model").child("build");
        EXPECT_EQ(std::distance(build.begin(), build.end()), 1);
        const std::string item = build.child("item").attribute("objectid").value();
        EXPECT_EQ(item, c.itemId);
        // Every placement prints one body, the first where the mesh is.
        const pugi::xml_node printed = Resources(model).find_child_by_attribute("object", "id", item.c_str());
        // Follows the build item to the object it prints: a mesh is one body, a component object
        // as many as it has components. With three placements the item names object 1, which gives
        // 3.
        bodies = printed.child("mesh") ? 1
                                       : size_t(std::distance(printed.child("components").begin(),
                                                              printed.child("components").end()));
        // Two numbers make one placement; with none at all the mesh is still printed once, hence
        // the lower bound of 1.
        EXPECT_EQ(bodies, std::max<size_t>(1, c.placements.size() / 2));
    }
}

// The first vertex (1, 2, 3) with the offsets 100 and 50 is expected at (101, 52, 3). The offsets
// go into the vertex coordinates themselves, not into a transform.
TEST_F(Print3DTest, OffsetsMoveXAndYOnly)
{
    JobArrays job;
    job.vertices = {1, 2, 3, 11, 2, 3, 1, 12, 3};
    job.Triangle(0, 1, 2);
    pugi::xml_document model;
    PrintAndLoad(job, model, 100, 50);
    const pugi::xml_node vertex = Resources(model).child("object").child("mesh").child("vertices").child("vertex");
    EXPECT_STREQ(vertex.attribute("x").value(), "101.000000");
    EXPECT_STREQ(vertex.attribute("y").value(), "52.000000");
    EXPECT_STREQ(vertex.attribute("z").value(), "3.000000");
}

// The reference text for a coordinate. snprintf takes its decimal point from the current locale,
// so this has to run while the C locale is set. The longest finite double needs 309 digits, a
// sign, a point and six decimals, which fits in 400 characters.
std::string PrintfFixed(double value)
{
    char text[400];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

// Long thin triangles and far-off coordinates, written as "%f" writes them
// in the C locale, also while the process runs in a comma locale.
TEST_F(Print3DTest, CoordinatesAsPrintfWritesThemInAnyLocale)
{
    // Values around the sixth decimal, where rounding shows: 9.9999996 becomes "10.000000",
    // 0.0000006 becomes "0.000001", and -0.0000004 keeps its sign as "-0.000000". The large ones
    // need many digits before the point.
    const double values[] = {250.0000004, 0.0000006, -0.0000004, 0.0000005, 123456.7890125, -1e9 - 0.5,
                             1e15 + 0.25, 9.9999996, 3.0000005, -249.99999949};
    JobArrays job;
    for (double v : values) {
        job.vertices.insert(job.vertices.end(), {v, -v, v * 0.5});
    }
    // A strip over neighbouring vertices: ten vertices give eight triangles. Adding to i instead
    // of subtracting from the count avoids unsigned wrap-around on a short list.
    for (uint64_t i = 0; i + 2 < job.VertexCount(); ++i) {
        job.Triangle(i, i + 1, i + 2);
    }
    // Built before the locale changes, or the expected text would itself contain commas.
    std::vector<std::string> expected;
    for (double v : values) {
        expected.insert(expected.end(), {PrintfFixed(v), PrintfFixed(-v), PrintfFixed(v * 0.5)});
    }
    // Copied into a string, since a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Null when the system lacks this locale; the locale then stays as it was, and the test checks
    // the numbers in that one only.
    const bool comma = std::setlocale(LC_ALL, "de_DE.utf8") != nullptr;
    pugi::xml_document model;
    PrintAndLoad(job, model);
    // Runs even when the helper above failed, because its ASSERT returns from the helper only.
    // Without it the comma locale would stay on for later tests in the process.
    std::setlocale(LC_ALL, before.c_str());
    if (comma) {
        SCOPED_TRACE("written under de_DE.utf8");
    }
    size_t i = 0;
    for (const pugi::xml_node vertex :
         Resources(model).child("object").child("mesh").child("vertices").children("vertex")) {
        // Stops before reading past the expected list when the model has too many vertices; the
        // count after the loop catches too few.
        ASSERT_LT(i + 2, expected.size());
        EXPECT_EQ(vertex.attribute("x").value(), expected[i]);
        EXPECT_EQ(vertex.attribute("y").value(), expected[i + 1]);
        EXPECT_EQ(vertex.attribute("z").value(), expected[i + 2]);
        i += 3;
    }
    EXPECT_EQ(i, expected.size());
}

// Two overlapping shells, a flipped triangle and a hole: the job carries the
// mesh as it is, corner for corner.
TEST_F(Print3DTest, BrokenDownloadsAreWrittenAsTheyAre)
{
    JobArrays job = CadBox(0, 0, 0, 10, 10, 10);
    const JobArrays second = CadBox(5, 5, 5, 15, 15, 15);
    for (double v : second.vertices) {
        job.vertices.push_back(v);
    }
    for (size_t i = 0; i + 3 < second.corners.size(); i += 3) {  // the last triangle missing
        // The first box has 8 vertices, so its coordinates fill offsets 0 to 23 and the second
        // box's corners move up by 24. Swapping the second and third corner reverses the winding.
        // Eleven of the twelve triangles are added, which leaves the hole.
        job.corners.insert(job.corners.end(), {second.corners[i] + 24, second.corners[i + 2] + 24,
                                               second.corners[i + 1] + 24});  // flipped
    }
    // Sets the first triangle to vertices 0, 1 and 2, so that its written indices can be checked
    // as literal text below.
    job.corners[0] = 0, job.corners[1] = 3, job.corners[2] = 6;
    pugi::xml_document model;
    PrintAndLoad(job, model);
    std::vector<uint64_t> written;
    for (const pugi::xml_node t :
         Resources(model).child("object").child("mesh").child("triangles").children("triangle")) {
        for (const char* corner : {"v1", "v2", "v3"}) {
            // The model numbers vertices while the job holds offsets into the doubles, so index 2
            // is compared as 6. Comparing the whole list also fixes the order of triangles and
            // corners.
            written.push_back(t.attribute(corner).as_ullong() * 3);
        }
    }
    EXPECT_EQ(written, job.corners);
    const pugi::xml_node first = Resources(model).child("object").child("mesh").child("triangles").child("triangle");
    EXPECT_STREQ(first.attribute("v1").value(), "0");
    EXPECT_STREQ(first.attribute("v2").value(), "1");
    EXPECT_STREQ(first.attribute("v3").value(), "2");
}

// Counts matches that do not overlap, as the search resumes behind each one. The word must not be
// empty, or the search would never advance.
size_t Occurrences(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        ++n;
    }
    return n;
}

// A dense scan: a bumpy sphere of a million triangles, as one job.
TEST_F(Print3DTest, DenseScanOfAMillionTriangles)
{
    // Two poles and 500 rings of 1000 vertices make 500002 vertices. The caps take 2 * 1000
    // triangles and the 499 bands between rings 2000 each, together 1000000.
    const uint64_t segments = 1000, rings = 501;
    JobArrays scan;
    // The fixed seed repeats the same bumps on each run with the same library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> bump(-0.05, 0.05);
    scan.vertices.insert(scan.vertices.end(), {0, 0, 40 + bump(random)});
    for (uint64_t r = 1; r < rings; ++r) {
        const double polar = M_PI * double(r) / double(rings);
        for (uint64_t s = 0; s < segments; ++s) {
            const double azimuth = 2 * M_PI * double(s) / double(segments);
            const double radius = 40 + bump(random);
            scan.vertices.insert(scan.vertices.end(), {radius * std::sin(polar) * std::cos(azimuth),
                                                       radius * std::sin(polar) * std::sin(azimuth),
                                                       40 + radius * std::cos(polar)});
        }
    }
    scan.vertices.insert(scan.vertices.end(), {0, 0, 40 - 40 + bump(random)});
    const uint64_t south = scan.VertexCount() - 1;
    // Vertex number of step s on ring r, counted from 1 because 0 is the north pole. The modulo
    // closes the ring: at(1, 1000) is at(1, 0), vertex 1. The last ring ends at 500000, just
    // before the south pole at 500001.
    auto at = [&](uint64_t r, uint64_t s) { return 1 + (r - 1) * segments + s % segments; };
    for (uint64_t s = 0; s < segments; ++s) {
        scan.Triangle(0, at(1, s), at(1, s + 1));
        // The ring corners run the other way than in the north cap, so that both caps face
        // outwards.
        scan.Triangle(south, at(rings - 1, s + 1), at(rings - 1, s));
    }
    for (uint64_t r = 1; r + 1 < rings; ++r) {
        for (uint64_t s = 0; s < segments; ++s) {
            scan.Triangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            scan.Triangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    }
    ASSERT_EQ(scan.TriangleCount(), 1000000u);
    ASSERT_TRUE(PrintArrays("Replicator", scan, 100, 75));
    const auto entries = triform_test::ReadPackage(m_service->Jobs().back().packagePath);
    const std::string& model = entries.at("3D/3dModel.model");
    EXPECT_EQ(Occurrences(model, "<vertex "), scan.VertexCount());
    // The space after the word keeps the enclosing "<triangles>" tag out of the count.
    EXPECT_EQ(Occurrences(model, "<triangle "), scan.TriangleCount());
    // The last triangle added is the second half of the band at r = 499, s = 999: vertices 499000,
    // 499001 and 498001, the latter two wrapped round to the start of their rings. Requiring the
    // closing tag right behind it shows that the list is complete and ends there.
    const std::string last = "<triangle v1=\"" + std::to_string(at(rings - 2, segments - 1)) + "\" v2=\"" +
                             std::to_string(at(rings - 1, segments)) + "\" v3=\"" +
                             std::to_string(at(rings - 2, segments)) + "\" />\n        </triangles>";
    EXPECT_NE(model.find(last), std::string::npos);
}

struct RefusedCase
{
    const char* what;
    JobArrays job;
    const char* printer;
};

// Meshes that would make no valid model leave no job behind.
TEST_F(Print3DTest, MeshesThatMakeNoValidModelAreRefused)
{
    const JobArrays box = CadBox(0, 0, 0, 10, 10, 10);
    // Copies the good box and applies one change, so each row differs from a printable mesh in a
    // single point and the box itself stays intact for the last row.
    auto with = [&](auto change) {
        JobArrays job = box;
        change(job);
        return job;
    };
    // Corners must be multiples of 3 below the coordinate count: 4 falls inside vertex 1, and 24
    // is the first offset past a box whose last vertex starts at 21.
    const RefusedCase cases[] = {
        {"corner between vertices", with([](JobArrays& j) { j.corners[4] = 4; }), "Replicator"},
        {"corner past the last vertex", with([](JobArrays& j) { j.corners[35] = 24; }), "Replicator"},
        {"no triangles", with([](JobArrays& j) { j.corners.clear(); }), "Replicator"},
        {"no vertices", with([](JobArrays& j) { j.vertices.clear(); }), "Replicator"},
        {"NaN coordinate", with([](JobArrays& j) { j.vertices[7] = std::nan(""); }), "Replicator"},
        {"infinite coordinate", with([](JobArrays& j) { j.vertices[2] = INFINITY; }), "Replicator"},
        {"NaN placement", with([](JobArrays& j) { j.placements = {0, 0, std::nan(""), 1}; }), "Replicator"},
        {"unknown printer", box, "Nobody's Printer"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PrintArrays(c.printer, c.job));
    }
    // A good triangle again; each call below spoils one argument of it. These go to Print3D
    // directly, as a null array cannot be expressed through JobArrays.
    const double vertices[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    const uint64_t corners[] = {0, 3, 6};
    EXPECT_FALSE(Print3D("Replicator", 1, 1, nullptr, 3, nullptr, 1, corners, 0, 0, true, true, false));
    EXPECT_FALSE(Print3D("Replicator", 1, 1, nullptr, 3, vertices, 1, nullptr, 0, 0, true, true, false));
    // Three in the third argument with a null array behind it; a null array is accepted where that
    // argument is 1, as PrinterNamesTest shows.
    EXPECT_FALSE(Print3D("Replicator", 1, 3, nullptr, 3, vertices, 1, corners, 0, 0, true, true, false));
    EXPECT_FALSE(Print3D("Replicator", 1, 1, nullptr, 3, vertices, 1, corners, INFINITY, 0, true, true, false));
    EXPECT_FALSE(Print3D(nullptr, 1, 1, nullptr, 3, vertices, 1, corners, 0, 0, true, true, false));
    EXPECT_TRUE(m_service->Jobs().empty());
    // Checked once after all the refusals, so a file left behind by any of them fails the test,
    // even if no job was recorded for it.
    EXPECT_TRUE(std::filesystem::is_empty(m_service.Spool()));
    EXPECT_EQ(m_service->OpenObjects(), 0);
}

}  // namespace
