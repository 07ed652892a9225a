// Saving trays and assemblies by extension: placed STL and OBJ meshes (single,
// merged, numbered), the jobs of a tray, the extension errors, AMF files with
// the print metadata read back, one mesh file per object named after its
// material (kept inside the folder), jobs of unplaced assemblies with the
// printer instance they need, and a dense scan through a job archive.

#include "quill/TriMesh.h"
#include "quill/amf_format/Document.h"
#include "quill/amf_format/ReadAmf.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/model/AssemblyFrame.h"
#include "quill/printers/PrinterSet.h"
#include "quill/output/SaveTray.h"
#include "quill/Shapes.h"

#include "JobFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <set>
#include <stdexcept>

namespace {

using namespace jobtest;
using quill::Assembly;
using quill::AssemblyFrame;
using quill::Frame;
using quill::Rotation;
using quill::Tray;

/// The corners of the triangles of a binary STL file.
std::vector<V3> stl_points(const fs::path& file)
{
    const std::string bytes = read_file(file);
    std::vector<V3> points;
    // A binary STL opens with an 80-byte header and a 4-byte triangle count, so anything shorter
    // than 84 bytes holds no triangles and gives an empty list.
    if (bytes.size() < 84) return points;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(bytes.size(), 84u + 50u * count) << file;
    // The second condition admits only records that lie wholly inside the file. A cut-off file
    // therefore fails the size check above without being read past its end.
    for (uint32_t t = 0; t < count && 84 + 50 * (t + 1) <= bytes.size(); ++t) {
        for (int c = 0; c < 3; ++c) {
            float xyz[3];
            // A record is 50 bytes: a 12-byte normal, skipped here, three corners of 12 bytes and
            // 2 trailing bytes. Corner 2 of triangle 1 starts at 84 + 50 + 12 + 24 = 170. Corners
            // shared by triangles are repeated, so a mesh gives three points per triangle.
            std::memcpy(xyz, bytes.data() + 84 + 50 * t + 12 + 12 * c, 12);
            points.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
    }
    return points;
}

// The corners of the smallest axis-aligned box around the points. With no points the start values
// come back, a box turned inside out at 1e300, which cannot equal an expected box, so an
// unreadable STL fails the comparison.
std::pair<V3, V3> bounds(const std::vector<V3>& points)
{
    V3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const V3& p : points) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    return {lo, hi};
}

// Runs f and gives the text of the exception of type E, or of a type derived from it. Other
// exceptions pass through and fail the test, so a comparison of the text checks the type as well.
template <class E, class F>
std::string message_of(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

struct Save : JobFolder
{
    // Declared before connex because members are initialised in this order and connex refers to a
    // printer got from this set.
    Ref<quill::PrinterSet> set = make_ref<quill::PrinterSet>();
    quill::Printer& connex = set->get("Objet Connex 500");

    /// Boxes 10 wide along x, 20 apart, in the Connex materials named ("" for none).
    Ref<Assembly> boxes(const std::string& name, const std::vector<std::string>& materials)
    {
        std::vector<Ref<quill::Print3dObject>> objects;
        for (size_t i = 0; i < materials.size(); ++i) {
            // Each object gets a mesh of its own. For i = 1 the box runs from x = 20 to x = 30,
            // which leaves a gap of 10 after the first.
            Ref<TriMesh> mesh = make_ref<TriMesh>();
            print3dtest::add_box(*mesh, V3(20.0 * i, 0, 0), V3(20.0 * i + 10, 10, 10));
            objects.push_back(make_ref<quill::Print3dObject>(Ref<const TriMesh>(mesh), false));
        }
        Ref<Assembly> a = make_ref<Assembly>(name, connex, objects);
        for (size_t i = 0; i < materials.size(); ++i) {
            // An object whose name is empty is left without a material, which the tests use to see
            // how missing materials are written.
            if (!materials[i].empty()) a->set_material(static_cast<int>(i), materials[i]);
        }
        return a;
    }
    // Places each assembly by translation only, as the rotation is the identity. Giving the same
    // assembly twice puts two copies of it on the tray.
    static Tray tray(const std::vector<std::pair<Ref<Assembly>, V3>>& placed)
    {
        Tray t;
        for (const auto& p : placed) t.push_back(make_ref<AssemblyFrame>(p.first, Frame<V3>(p.second, Rotation())));
        return t;
    }
};

TEST_F(Save, TrayMeshesArePlacedAndNamedByCount)
{
    const Ref<Assembly> one = boxes("one", {"VeroWhite"}), two = boxes("two", {"VeroWhite", ""});
    struct Case
    {
        const char* name;
        Tray tray;
        bool merge;
        std::vector<std::string> files;
    };
    // A tray that yields one mesh keeps the file name as given, capitals included. Otherwise an
    // index goes before the extension, counted over the whole tray: two objects of one assembly
    // and two copies of a one-object assembly both give 0 and 1. Merging brings the count back to
    // one file.
    const std::vector<Case> cases = {
        {"Tray.STL", tray({{one, V3(100, 0, 0)}}), false, {"Tray.STL"}},
        {"tray.stl", tray({{two, V3(0, 0, 0)}}), false, {"tray0.stl", "tray1.stl"}},
        {"tray.obj", tray({{two, V3(0, 0, 0)}}), false, {"tray0.obj", "tray1.obj"}},
        {"merged.stl", tray({{two, V3(0, 0, 0)}}), true, {"merged.stl"}},
        {"copies.stl", tray({{one, V3(0, 0, 0)}, {one, V3(0, 50, 0)}}), false, {"copies0.stl", "copies1.stl"}},
    };
    for (const Case& c : cases) {
        // Each case has a folder of its own, so the listing shows just the files of that case, and
        // the checks after the loop can still find them.
        const fs::path folder = dir / "out" / c.name;
        fs::create_directories(folder);
        quill::save_tray((folder / c.name).string(), c.tray, "", c.merge);
        EXPECT_EQ(listing(folder), c.files) << c.name;
    }
    // The frame moves the copy; the object's own mesh stays where it was.
    EXPECT_EQ(bounds(stl_points(dir / "out/Tray.STL/Tray.STL")), std::make_pair(V3(100, 0, 0), V3(110, 10, 10)));
    // File 1 is the second copy on the tray, moved by 50 along y, so its box covers y from 50 to
    // 60.
    EXPECT_EQ(bounds(stl_points(dir / "out/copies.stl/copies1.stl")), std::make_pair(V3(0, 50, 0), V3(10, 60, 10)));
    // Both boxes are in the one file: 2 boxes of 12 triangles with 3 corners each make 72 points.
    EXPECT_EQ(stl_points(dir / "out/merged.stl/merged.stl").size(), 2u * 12u * 3u);
    const Ref<quill::Print3dObject> first = one->objects()[0];
    first->bounding_box->pull();
    EXPECT_EQ(first->bounding_box->get().min, V3(0, 0, 0));
    // An OBJ request gives OBJ text.
    const std::string obj = read_file(dir / "out/tray.obj/tray1.obj");
    // The newline in front and the space behind make this match a line that starts with a bare v,
    // so normals written as vn do not count.
    EXPECT_NE(obj.find("\nv "), std::string::npos);
    EXPECT_NE(obj.find("\nf "), std::string::npos);
}

TEST_F(Save, TrayExtensionsOtherThanTheFiveAreRefusedBeforeAnything)
{
    const Tray t = tray({{boxes("one", {"VeroWhite"}), V3(0, 0, 0)}});
    // The last name shows that only the final extension counts: .stl in the middle does not help.
    // The error repeats the whole path, not just the file name.
    for (const std::string name : {"plate.ply", "plate", "plate.stl.bak"}) {
        const std::string path = (dir / "out" / name).string();
        EXPECT_EQ(message_of<quill::ValueError>([&] { quill::save_tray(path, t, "", false); }),
                  "save_tray: expected .stl, .obj, .objzf, .objtf, or .thing extension, got '" + path + "'");
    }
    quill::save_tray("", t, "", false);
    // A job of an empty tray writes nothing.
    for (const char* name : {"none.objzf", "none.objtf", "none.thing"}) quill::save_tray(out(name).string(), {}, "", false);
    // One check at the end covers the refused names and the jobs of an empty tray alike.
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(Save, AnObjetJobWithoutItsTrayMeshIsRefusedWithTheReason)
{
    // No tray mesh is installed, as no tray meshes come with the program:
    // the job names why it cannot be made and what to save instead, and
    // writes nothing.
    fs::remove(resources / "resources" / "Connex500 Tray.stl");
    const Tray t = tray({{boxes("one", {"VeroWhite"}), V3(0, 0, 0)}});
    for (const char* name : {"job.objzf", "job.objtf"}) {
        SCOPED_TRACE(name);
        // Output printed while the job is tried is swallowed. The capture has to end before the
        // next round, since googletest allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        const std::string message = message_of<quill::IOError>([&] { quill::save_tray(out(name).string(), t, "", false); });
        testing::internal::GetCapturedStdout();
        // The message is matched in parts, so the folder in front of the mesh's file name may
        // differ from run to run.
        for (const char* part : {"Connex500 Tray.stl' of printer 'Objet Connex 500' cannot be read: it is not installed",
                                 "save the tray as .thing, .stl or .obj instead"})
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_TRUE(fs::is_empty(dir / "out"));
    }
}

TEST_F(Save, TrayJobsGroupCopiesOfAnAssembly)
{
    const Ref<Assembly> a = boxes("a", {"VeroWhite"}), b = boxes("b", {"VeroClear"});
    // The copies of a are kept apart by b, so grouping has to go by the assembly and cannot rely
    // on neighbours in the tray.
    const Tray t = tray({{a, V3(0, 0, 0)}, {b, V3(0, 40, 0)}, {a, V3(40, 0, 0)}});
    quill::save_tray(out("job.OBJZF").string(), t, "", false);
    const auto job = unzip_map(out("job.OBJZF"));
    // Three placements give two meshes, numbered by first appearance: a is 0 and b is 1. The
    // entries take the base name and lower-case extensions although the archive itself was asked
    // for as .OBJZF.
    EXPECT_EQ(job.at("gpack.lst"), "MODEL: job.objtf\r\nMODEL: job-ass-0-vol-0.stl\r\nMODEL: job-ass-1-vol-0.stl\r\n");
    const std::string text = job.at("job.objtf");
    EXPECT_NE(text.find("Value VeroWhite\r\n"), std::string::npos);
    EXPECT_NE(text.find("Value VeroClear\r\n"), std::string::npos);
    size_t bodies = 0;
    // Counts how often the text names a's mesh file, restarting one character after each hit. Both
    // placements of a must refer to the same file.
    for (size_t at = text.find("File job-ass-0-vol-0.stl"); at != std::string::npos;
         at = text.find("File job-ass-0-vol-0.stl", at + 1)) {
        ++bodies;
    }
    EXPECT_EQ(bodies, 2u);

    const fs::path work = dir / "work";
    fs::create_directories(work);
    quill::save_tray(out("job.thing").string(), t, work.string(), false);
    // Two distinct assemblies give three entries, where a tray of one assembly gives two: the
    // second copy of a adds none.
    EXPECT_EQ(unzip_map(out("job.thing")).size(), 3u);
    quill::save_tray(out("temp.thing").string(), t, "", false);
    EXPECT_EQ(unzip_map(out("temp.thing")).size(), 3u);
}

TEST_F(Save, AnExtensionInCapitalsWithAnIIsKnownUnderATurkishLocale)
{
    // The Turkish lower case of I is no single byte: the C library keeps it.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // This call may overwrite the text that the earlier setlocale returned, which is why the old
    // name was taken into a string first. A null result leaves the locale as it was, so skipping
    // needs no restore.
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) {
        GTEST_SKIP() << "the tr_TR.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }
    const Tray t = tray({{boxes("a", {"VeroWhite"}), V3(0, 0, 0)}});
    // A throw is caught and reported here, so the next line still runs. The locale belongs to the
    // whole process and would otherwise stay Turkish for the tests that follow.
    EXPECT_NO_THROW(quill::save_tray(out("job.THING").string(), t, "", false));
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(unzip_map(out("job.THING")).size(), 2u);
}

TEST_F(Save, AssembliesAsAmfCarryTheirPrintSettingsAndPrinter)
{
    const Ref<Assembly> first = boxes("first", {"VeroWhite", ""}), second = boxes("second", {"VeroClear"});
    // The two spaces in the material name are deliberate input: the text has to come back from the
    // file with its spacing unchanged.
    first->objects()[0]->get_print_info() = quill::PrintInfo{1.5, 0.25, "VeroBlack  glossy", true};
    // The base already ends in .amf and the extension is passed in capitals. The ending is taken
    // off before the index is added, and the files get the lower-case form.
    quill::save_assemblies(out("plate.amf").string(), ".AMF", {first, second}, false);
    EXPECT_EQ(listing(dir / "out"), (std::vector<std::string>{"plate-assembly-0.amf", "plate-assembly-1.amf"}));

    const Ref<quill::AMF> amf = quill::read_amf(out("plate-assembly-0.amf").string());
    ASSERT_EQ(amf->objects.size(), 2u);
    ASSERT_EQ(amf->constellations.size(), 2u);
    std::set<int> placed;
    // Each object is put into a constellation of its own with a single instance at the identity
    // frame. Comparing the ids as sets shows that the two constellations refer to different
    // objects and leave none out.
    for (const quill::AMFConstellation& c : amf->constellations) {
        ASSERT_EQ(c.instances.size(), 1u);
        EXPECT_EQ(c.instances[0].frame, Frame<V3>());
        placed.insert(c.instances[0].objectid);
    }
    std::set<int> objects;
    for (const auto& o : amf->objects) objects.insert(o->id);
    EXPECT_EQ(placed, objects);
    ASSERT_EQ(amf->metadata.size(), 1u);
    EXPECT_EQ(amf->metadata[0].type, "printer");
    EXPECT_EQ(amf->metadata[0].data, "Objet Connex 500");

    std::vector<std::vector<std::pair<std::string, std::string>>> volume_metadata;
    for (const auto& o : amf->objects) {
        ASSERT_EQ(o->mesh->volumes.size(), 1u);
        std::vector<std::pair<std::string, std::string>> entries;
        for (const quill::AMFMetadata& m : o->mesh->volumes[0]->metadata) {
            // Searching backwards from position 0 can only match at the start, so this keeps the
            // entries whose type begins with print:: and ignores other volume metadata.
            if (m.type.rfind("print::", 0) == 0) entries.emplace_back(m.type, m.data);
        }
        volume_metadata.push_back(entries);
    }
    // The test does not fix the order of the objects in the file. After sorting, the volume with
    // default settings comes first, because print::glossy sorts before
    // print::hollow_shell_thickness.
    std::sort(volume_metadata.begin(), volume_metadata.end());
    // Default settings write the glossy flag alone; the thicknesses and the coating material
    // appear just for the object that sets them, with numbers in six decimals.
    EXPECT_EQ(volume_metadata, (std::vector<std::vector<std::pair<std::string, std::string>>>{
                                   {{"print::glossy", "0"}},
                                   {{"print::hollow_shell_thickness", "1.500000"},
                                    {"print::coating_thickness", "0.250000"},
                                    {"print::coating_material", "VeroBlack  glossy"},
                                    {"print::glossy", "1"}}}));

    // A base ending in another case keeps its extension.
    fs::create_directories(dir / "upper");
    quill::save_assemblies((dir / "upper" / "plate.AMF").string(), ".AMF", {second}, true);
    EXPECT_EQ(listing(dir / "upper"), std::vector<std::string>{"plate.AMF-assembly-0.amf"});
}

TEST_F(Save, ObjectMeshesAreNamedAfterTheirMaterialsInsideTheFolder)
{
    const Ref<Assembly> first = boxes("first", {"VeroWhite", ""}), second = boxes("second", {"VeroClear"});
    // A material name from a loaded file that tries to climb out.
    const Ref<quill::AMFMaterials> foreign = materials({"../x", "a/b\\c"});
    Ref<Assembly> odd = make_ref<Assembly>("odd", connex,
                                           std::vector<Ref<quill::Print3dObject>>{box_object(foreign, 1),
                                                                                  box_object(foreign, 2)});
    // The numbers in a name are the assembly and the object within it, so the only box of second
    // becomes plate-1-0. Slashes and backslashes in a material turn into underscores, which makes
    // a/b\c into a_b_c.
    quill::save_assemblies(out("plate").string(), ".stl", {first, second, odd}, false);
    EXPECT_EQ(listing(dir / "out"),
              (std::vector<std::string>{"plate-0-0-material-VeroWhite.stl", "plate-0-1-material-none.stl",
                                        "plate-1-0-material-VeroClear.stl", "plate-2-0-material-.._x.stl",
                                        "plate-2-1-material-a_b_c.stl"}));
    // Nothing may have appeared beside the output folder. This has to run before the om folder is
    // made below, which would show up in the listing.
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"out", "share"}));

    fs::create_directories(dir / "om");
    quill::save_assemblies((dir / "om" / "plate.om").string(), ".om", {second}, false);
    const fs::path om = dir / "om" / "plate-0-0-material-VeroClear.om";
    ASSERT_TRUE(fs::exists(om));
    EXPECT_GT(fs::file_size(om), 0u);
}

TEST_F(Save, UnplacedJobsBuildTheirPrinterInstance)
{
    const Ref<Assembly> a = boxes("a", {"VeroWhite"}), b = boxes("b", {"VeroClear"});
    quill::save_assemblies(out("plate.objzf").string(), ".objzf", {a, b}, false);
    const std::string job = unzip_map(out("plate.objzf")).at("plate.objtf");
    // Both resins loaded, in the instance's order.
    const size_t color = job.find("Name Color\r\nValue "), resin2 = job.find("Name Resin2\r\nValue ");
    ASSERT_NE(color, std::string::npos);
    ASSERT_NE(resin2, std::string::npos);
    // The offsets skip the searched text: 10 + 2 + 6 = 18 characters for Color and 19 for Resin2.
    // Both resin names are 9 characters long, and a set is compared because either may be loaded
    // first.
    const std::set<std::string> loaded = {job.substr(color + 18, 9), job.substr(resin2 + 19, 9)};
    EXPECT_EQ(loaded, (std::set<std::string>{"VeroClear", "VeroWhite"}));
    // Assemblies saved without a tray have no frame, so the job has to carry the identity matrix.
    EXPECT_NE(job.find("Transform\r\n1 0 0 0\r\n0 1 0 0\r\n0 0 1 0\r\n0 0 0 1\r\nVisible TRUE    \r\nAttr"),
              std::string::npos);

    quill::save_assemblies(out("plate").string(), ".thing", {a, b}, false);
    EXPECT_EQ(unzip_map(out("plate.thing")).size(), 3u);

    // The printer is taken from the assemblies, so an empty list has none to offer and fails with
    // an error, unlike an empty tray given to save_tray.
    EXPECT_EQ(message_of<quill::ValueError>([&] { quill::save_assemblies(out("none").string(), ".objtf", {}, false); }),
              "tray_printer: Can't extract printer from empty tray");
    EXPECT_EQ(message_of<std::runtime_error>([&] { quill::save_assemblies(out("x").string(), ".PLY", {a}, false); }),
              "cannot save stuff as .ply, don't know how");
    // Neither failed call may leave a file behind, so only the two archives saved above are
    // listed.
    EXPECT_EQ(listing(dir / "out"), (std::vector<std::string>{"plate.objzf", "plate.thing"}));
}

TEST_F(Save, NamesOutsideAsciiAreWrittenAsUtf8AndInvalidOnesRefused)
{
    // The literal is split after \xbc because the f that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(quill::utf8_to_wstring("Pr\xc3\xbc" "fk\xc3\xb6rper \xf0\x9f\x99\x82"), L"Pr\u00fcfk\u00f6rper \U0001F642");
    EXPECT_EQ(quill::utf8_to_wstring("bad \xc3"), L"");
    // The bytes ed a0 80 would encode U+D800, half of a surrogate pair, which UTF-8 does not
    // allow. The line above ends inside a two-byte sequence.
    EXPECT_EQ(quill::utf8_to_wstring("bad \xed\xa0\x80 surrogate"), L"");

    const Tray t = tray({{boxes("one", {"VeroWhite"}), V3(0, 0, 0)}});
    quill::save_tray(out("Pr\xc3\xbc" "fk\xc3\xb6rper.stl").string(), t, "", false);
    quill::save_tray(out("Pr\xc3\xbc" "fk\xc3\xb6rper.thing").string(), t, "", false);
    // The byte 0xff cannot occur in UTF-8. The mesh file and both archive kinds are tried, and
    // each has to refuse the name.
    for (const char* name : {"bad\xff.stl", "bad\xff.thing", "bad\xff.objzf"}) {
        EXPECT_THROW(quill::save_tray(out(name).string(), t, "", false), quill::IOError) << name;
    }
    EXPECT_EQ(listing(dir / "out"),
              (std::vector<std::string>{"Pr\xc3\xbc" "fk\xc3\xb6rper.stl", "Pr\xc3\xbc" "fk\xc3\xb6rper.thing"}));
}

TEST_F(Save, ADenseScanGoesThroughAJobArchiveWhole)
{
    // A 1.3M-triangle sphere, as a scan brings it.
    const Ref<TriMesh> scan = quill::sphere_mesh(8, V3(0, 0, 0), 50);
    Ref<Assembly> a = make_ref<Assembly>(
        "scan", connex,
        std::vector<Ref<quill::Print3dObject>>{make_ref<quill::Print3dObject>(Ref<const TriMesh>(scan), false)});
    a->set_material(0, "VeroWhite");
    quill::save_tray(out("scan.thing").string(), tray({{a, V3(100, 100, 50)}}), "", false);
    const auto entries = unzip_map(out("scan.thing"));
    ASSERT_EQ(entries.count("scan-0.stl"), 1u);
    const std::string& stl = entries.at("scan-0.stl");
    // For this mesh the entry must be 84 + 50 * 1,310,720 = 65,536,084 bytes long, so a cut-off
    // entry would show here.
    EXPECT_EQ(stl.size(), 84u + 50u * scan->n_faces());
    // The count is 20 * 4^8 = 1,310,720 triangles, which makes sure that the test really ran at
    // the intended size.
    EXPECT_EQ(scan->n_faces(), 20u << 16);
}

}  // namespace
