// The MakerBot thing writer: the manifest line for line for one placed
// object, valid JSON whatever the names hold, the extruder slots of the
// materials with the once-per-process warning, file numbers running over
// the call, transforms and instances of copies, and archives that hold only
// the files of their own call and replace the old one only when complete.

#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/output/ThingWriter.h"

#include "JobFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace jobtest;
using quill::Assembly;
using quill::AssemblyFrames;
using quill::Frame;
using quill::Printer;
using quill::Rotation;
using json = nlohmann::json;

std::vector<std::string> g_warnings;

void keep_warning(const std::string& message, const char*, const char*, int)
{
    g_warnings.push_back(message);
}

struct Thing : JobFolder
{
    Ref<Printer> printer = make_ref<Printer>("MakerBot Replicator Dual");
    Ref<quill::AMFMaterials> table =
        materials({"Right Extruder", "Left Extruder", "PLA Red", "PLA Green", "PLA Blue"});
    quill::debug::WarningHandler previous = nullptr;

    void SetUp() override
    {
        JobFolder::SetUp();
        g_warnings.clear();
        previous = quill::debug::set_warning_handler(keep_warning);
    }
    void TearDown() override
    {
        quill::debug::set_warning_handler(previous);
        JobFolder::TearDown();
    }

    /// An assembly of boxes in the materials of the table's ids.
    Ref<Assembly> assembly(const std::string& name, const std::vector<int>& material_ids) const
    {
        std::vector<Ref<quill::Print3dObject>> objects;
        for (const int id : material_ids) objects.push_back(box_object(table, id));
        return make_ref<Assembly>(name, *printer, objects);
    }

    /// The manifest written into a fresh folder, parsed.
    json manifest(const std::vector<Ref<const Assembly>>& assemblies, const AssemblyFrames& frames)
    {
        const fs::path work = dir / "work";
        fs::remove_all(work);
        fs::create_directories(work);
        quill::write_thing_files(work.string(), assemblies, frames);
        return json::parse(read_file(work / "manifest.json"));
    }
};

TEST_F(Thing, TheManifestOfOnePlacedObjectLineForLine)
{
    const fs::path work = dir / "work";
    fs::create_directories(work);
    const std::vector<std::string> files = quill::write_thing_files(
        work.string(), {assembly("C:\\models\\part.obj", {1})}, AssemblyFrames{{Frame<V3>(V3(10, 20, 0), Rotation())}});
    EXPECT_EQ(files, (std::vector<std::string>{(work / "part-0.stl").string(), (work / "manifest.json").string()}));
    const std::vector<std::string> lines = {
        "{",
        "  \"construction\" : {",
        "      \"plastic A\" : {}",
        "   },",
        "  \"namespace\" : \"http://spec.makerbot.com/ns/thing.0.1.1.1\",",
        "  \"transformations\" : {",
        "      \"transform1\" : {",
        "         \"matrix\" : [",
        "            [ 1, 0, 0, 10],",
        "            [ 0, 1, 0, 20],",
        "            [ 0, 0, 1, 0],",
        "            [ 0.0, 0.0, 0.0, 1.0]",
        "         ]",
        "      }",
        "   },",
        "  \"objects\" : {",
        "      \"part-0.stl\" : {}",
        "   },",
        "   \"instances\" : {",
        "      \"instance1\" : {",
        "         \"construction\" : \"plastic A\",",
        "         \"object\" : \"part-0.stl\",",
        "         \"scale\" : \"mm\",",
        "         \"xform\" : \"transform1\"",
        "      }",
        "   }",
        "}",
    };
    std::string expected;
    for (const std::string& l : lines) expected += l + "\n";
    const std::string text = read_file(work / "manifest.json");
    EXPECT_EQ(text, expected);
    EXPECT_NO_THROW(static_cast<void>(json::parse(text)));
    EXPECT_EQ(read_file(work / "part-0.stl").size(), 84u + 50u * 12u);
}

TEST_F(Thing, NamesWithQuotesBackslashesAndControlsStayValidJson)
{
    const json m = manifest({assembly("say \"hi\"\tthere.obj", {1}), assembly("dir\\sub\\plain.obj", {2})},
                            AssemblyFrames{{Frame<V3>()}, {Frame<V3>()}});
    ASSERT_EQ(m["objects"].size(), 2u);
    EXPECT_TRUE(m["objects"].contains("say \"hi\"\tthere-0.stl"));
    // A backslash separates folders in an assembly's name, so none reaches
    // a file name.
    EXPECT_TRUE(m["objects"].contains("plain-1.stl"));
    EXPECT_EQ(m["instances"]["instance1"]["object"], "say \"hi\"\tthere-0.stl");
    EXPECT_TRUE(fs::exists(dir / "work" / "say \"hi\"\tthere-0.stl"));
}

TEST_F(Thing, MaterialsTakeTheExtruderSlotsAndExtraOnesAreCombinedWithOneWarning)
{
    struct Case
    {
        const char* what;
        std::vector<int> materials;
        std::vector<std::string> slots;
        std::vector<std::string> construction;
    };
    const std::vector<Case> cases = {
        {"left only", {2, 2}, {"plastic B", "plastic B"}, {"plastic A"}},
        {"right, left, then another", {1, 2, 3}, {"plastic A", "plastic B", "plastic A"}, {"plastic A", "plastic B"}},
        {"three others", {3, 4, 5}, {"plastic A", "plastic B", "plastic A"}, {"plastic A", "plastic B"}},
        {"three others again", {5, 4, 3, 5}, {"plastic A", "plastic B", "plastic A", "plastic A"},
         {"plastic A", "plastic B"}},
    };
    for (const Case& c : cases) {
        const json m = manifest({assembly("a.obj", c.materials)}, AssemblyFrames{{Frame<V3>()}});
        std::vector<std::string> slots, construction;
        for (size_t i = 1; i <= c.materials.size(); ++i) {
            slots.push_back(m["instances"]["instance" + std::to_string(i)]["construction"]);
        }
        for (const auto& entry : m["construction"].items()) construction.push_back(entry.key());
        EXPECT_EQ(slots, c.slots) << c.what;
        EXPECT_EQ(construction, c.construction) << c.what;
    }
    // Once for the process, however many jobs combine materials.
    EXPECT_EQ(g_warnings, std::vector<std::string>{
                              "More materials used than supported by .thing files. Combining materials"});
}

TEST_F(Thing, FileNumbersRunOverTheCallAndCopiesShareTheirTransforms)
{
    const json m = manifest(
        {assembly("a.obj", {1, 2}), assembly("b.obj", {1}), assembly("none.obj", {2}), assembly("b.obj", {1})},
        AssemblyFrames{{Frame<V3>(V3(1, 0, 0), Rotation()), Frame<V3>(V3(2, 0, 0), Rotation(0, 0, 0, 1))},
                       {Frame<V3>(V3(3, 0, 0), Rotation())},
                       {},
                       {Frame<V3>(V3(4, 0, 0), Rotation())}});
    std::vector<std::string> objects;
    for (const auto& entry : m["objects"].items()) objects.push_back(entry.key());
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects, (std::vector<std::string>{"a-0.stl", "a-1.stl", "b-2.stl", "b-4.stl", "none-3.stl"}));
    ASSERT_EQ(m["transformations"].size(), 4u);
    EXPECT_EQ(m["transformations"]["transform2"]["matrix"],
              json::parse("[[-1, 0, 0, 2], [0, -1, 0, 0], [0, 0, 1, 0], [0.0, 0.0, 0.0, 1.0]]"));
    // (assembly, object, frame) in that nesting order; the assembly without
    // frames has its file but no instance.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a-0.stl", "transform1"}, {"a-0.stl", "transform2"}, {"a-1.stl", "transform1"},
        {"a-1.stl", "transform2"}, {"b-2.stl", "transform3"}, {"b-4.stl", "transform4"}};
    ASSERT_EQ(m["instances"].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const json& instance = m["instances"]["instance" + std::to_string(i + 1)];
        EXPECT_EQ(instance["object"], expected[i].first) << i;
        EXPECT_EQ(instance["xform"], expected[i].second) << i;
        EXPECT_EQ(instance["scale"], "mm");
    }

    const json first_unplaced = manifest({assembly("x", {1}), assembly("x", {1})}, AssemblyFrames{{}, {Frame<V3>()}});
    EXPECT_EQ(first_unplaced["instances"]["instance1"]["object"], "x-1.stl");
    EXPECT_EQ(first_unplaced["transformations"].size(), 1u);

    const json empty = manifest({}, {});
    EXPECT_TRUE(empty["construction"].empty());
    EXPECT_TRUE(empty["objects"].empty());
    EXPECT_TRUE(empty["instances"].empty());
}

TEST_F(Thing, AMeshWithoutMaterialFailsItsCheck)
{
    try {
        manifest({assembly("a.obj", {0})}, AssemblyFrames{{Frame<V3>()}});
        ADD_FAILURE() << "nothing thrown";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.function(), "quill::get_material_name");
        EXPECT_EQ(e.condition(), "found");
    }
}

TEST_F(Thing, TheArchiveHoldsOnlyThisCallsFiles)
{
    const fs::path work = dir / "work";
    write_file(work / "stale-9.stl", "left over from an earlier save");
    quill::write_thing(out("plate.thing").string(), {assembly("plate.obj", {1, 2})}, AssemblyFrames{{Frame<V3>()}},
                       work.string());
    const auto entries = unzip_map(out("plate.thing"));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.json", "plate-0.stl", "plate-1.stl"}));
    EXPECT_EQ(entries.at("manifest.json"), read_file(work / "manifest.json"));
    EXPECT_TRUE(fs::exists(work / "stale-9.stl"));

    // The form without a folder leaves nothing behind.
    quill::write_thing(out("temp.thing").string(), {assembly("t.obj", {1})}, AssemblyFrames{{Frame<V3>()}});
    EXPECT_EQ(unzip_map(out("temp.thing")).size(), 2u);
    EXPECT_EQ(listing(dir / "out"), (std::vector<std::string>{"plate.thing", "temp.thing"}));
}

TEST_F(Thing, AFailedWriteRaisesAndKeepsTheOldArchive)
{
    write_file(out("plate.thing"), "old archive");
    const fs::path work = dir / "work";
    // A folder where the manifest should go.
    fs::create_directories(work / "manifest.json");
    const std::vector<Ref<const Assembly>> plate = {assembly("plate.obj", {1})};
    try {
        quill::write_thing(out("plate.thing").string(), plate, AssemblyFrames{{Frame<V3>()}}, work.string());
        ADD_FAILURE() << "nothing thrown";
    } catch (const quill::IOError& e) {
        EXPECT_EQ(std::string(e.what()), "failed to open '" + (work / "manifest.json").string() + "' for writing");
    }
    write_file(dir / "plain file", "not a folder");
    EXPECT_THROW(quill::write_thing((dir / "plain file" / "x.thing").string(), plate, AssemblyFrames{{Frame<V3>()}}),
                 quill::IOError);
    EXPECT_EQ(read_file(out("plate.thing")), "old archive");
    EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{"plate.thing"});
}

}  // namespace
