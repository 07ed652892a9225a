// The print session's joinery part table and connector meshes, its 19
// registered properties and the links that tie the printer properties to the
// printer definition both ways, switching printers and current assemblies,
// and the laziness of its computed values.

#include "quill/Listen.h"
#include "quill/Error.h"
#include "quill/split/JoineryParts.h"
#include "quill/printers/Printer.h"

#include "SessionFixture.h"

#include <filesystem>
#include <tuple>

namespace {

using print3dtest::add_box;
using print3dtest::Assemblies;
using print3dtest::session_box;
using print3dtest::SessionFixture;
using print3dtest::tree_of;
using print3dtest::V3;
using print3dtest::what_of;
using quill::Assembly;
using quill::make_ref;
using quill::Print3d;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;
using quill::Prop;

// Tallies change notifications from one watched value, so a test can tell a single update from an
// echo that comes back through a link.
struct Counter
{
    int count = 0;
    // The callback captures this, so the Counter has to stay at its address and outlive the
    // listening. The tests declare their counters before the returned handles; locals are
    // destroyed in reverse order, so the handles go first. They are also kept in named variables
    // rather than dropped, so that they live through the edits being counted.
    Ref<quill::Listen> on(quill::ValueBase& v)
    {
        return quill::listen(v, [this] { ++count; });
    }
};

using Print3dSession = SessionFixture;

// == Joinery ===================================================================

TEST(JoineryParts, EachTypeNamesItsConnectorFiles)
{
    struct Row
    {
        const char* type;
        const char* male;
        const char* female;
    };
    const Row rows[] = {
        {"FlexibleSwivel-5mm", "FlexibleSwivel/FlexibleSwivelMale-5mm.stl",
         "FlexibleSwivel/FlexibleSwivelFemale-5mm.stl"},
        {"FlexibleSwivel-10mm", "FlexibleSwivel/FlexibleSwivelMale-10mm.stl",
         "FlexibleSwivel/FlexibleSwivelFemale-10mm.stl"},
        {"FlexibleStationary-5mm", "FlexibleStationary/FlexibleStationaryMale-5mm.stl",
         "FlexibleStationary/FlexibleStationaryFemale-5mm.stl"},
        // The stationary 10 mm male part carries the swivel's file name.
        {"FlexibleStationary-10mm", "FlexibleStationary/FlexibleSwivelMale-10mm.stl",
         "FlexibleStationary/FlexibleStationaryFemale-10mm.stl"},
        {"BrittleSwivel-Small", "BrittleSwivel/BrittleSwivelMale-Small.stl",
         "BrittleSwivel/BrittleSwivelFemale-Small.stl"},
        {"BrittleSwivel-Big", "BrittleSwivel/BrittleSwivelMale-Big.stl", "BrittleSwivel/BrittleSwivelFemale-Big.stl"},
        {"BrittleStationary", "BrittleStationary/BrittleStationaryMale.stl",
         "BrittleStationary/BrittleStationaryFemale.stl"},
    };
    // The expected paths are relative to the resources directory, so the lookup itself needs no
    // session and no environment. The existence checks add the root by hand.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const auto files = quill::joinery_part_files(row.type);
        EXPECT_EQ(files.first, row.male);
        EXPECT_EQ(files.second, row.female);
        // Every file the table names is shipped with the tests.
        EXPECT_TRUE(std::filesystem::exists(std::string(PRINT3D_TEST_RESOURCE_ROOT) + "/resources/" + files.first));
        EXPECT_TRUE(std::filesystem::exists(std::string(PRINT3D_TEST_RESOURCE_ROOT) + "/resources/" + files.second));
    }
    EXPECT_EQ(what_of<quill::KeyError>([] { quill::joinery_part_files("x"); }),
              "Unrecognized joinery_type: \"x\"");
    // Names compare exactly.
    EXPECT_EQ(what_of<quill::KeyError>([] { quill::joinery_part_files("brittlestationary"); }),
              "Unrecognized joinery_type: \"brittlestationary\"");
}

// The stationary 10 mm type is used on purpose: its male file name cannot be derived from the type
// string, so paths glued together from the type would fail here while a table lookup passes.
TEST_F(Print3dSession, JoineryFilesAreResourcePathsOfTheType)
{
    props->joinery_type->set("FlexibleStationary-10mm");
    const std::string root = std::string(PRINT3D_TEST_RESOURCE_ROOT) + "/resources/";
    EXPECT_EQ(session->joinery_male_file(), root + "FlexibleStationary/FlexibleSwivelMale-10mm.stl");
    EXPECT_EQ(session->joinery_female_file(), root + "FlexibleStationary/FlexibleStationaryFemale-10mm.stl");
    // A type outside the table (the allowed list lifted) fails on the next read.
    props->joinery_type->set_allowed({});
    props->joinery_type->set("x");
    // Setting the bad type succeeded, and the error belongs to the read. Both reads have to throw:
    // a failure met through the meshes must not leave the file names looking as if they had been
    // computed.
    EXPECT_EQ(what_of<quill::KeyError>([&] { session->joinery_male_mesh(); }),
              "Unrecognized joinery_type: \"x\"");
    EXPECT_EQ(what_of<quill::KeyError>([&] { session->joinery_files(); }), "Unrecognized joinery_type: \"x\"");
}

TEST_F(Print3dSession, ConnectorMeshesAreReadOnFirstUseAndAgainAfterATypeChange)
{
    // Nothing was read at construction: the meshes appear on the first read.
    EXPECT_TRUE(session->joinery_meshes->stale());
    // The stale check has to come before this line, since any mesh read computes the pair. Both
    // references are held to the end of the test because later checks compare addresses.
    const Ref<quill::TriMesh> male = session->joinery_male_mesh();
    const Ref<quill::TriMesh> female = session->joinery_female_mesh();
    // Twelve triangles is a property of the connector files shipped with the tests. Replacing them
    // with more detailed shapes would break these counts, though nothing in the session would have
    // changed.
    EXPECT_EQ(male->n_faces(), 12u);
    EXPECT_EQ(female->n_faces(), 12u);
    EXPECT_LT(male->volume(), female->volume());  // the socket is the wider shape
    // Further reads hand back the same meshes.
    EXPECT_EQ(session->joinery_male_mesh().get(), male.get());
    // The pair is one computed value with the male mesh at index 0 and the female at index 1, and
    // the two single-mesh readers hand out its members instead of loading copies.
    EXPECT_EQ(std::get<1>(session->joinery_meshes()).get(), female.get());

    props->joinery_type->set("FlexibleSwivel-10mm");
    const Ref<quill::TriMesh> bigger = session->joinery_male_mesh();
    EXPECT_NE(bigger.get(), male.get());
    EXPECT_GT(bigger->volume(), male->volume());
    // Back to the first type: read from its file again, as new meshes.
    props->joinery_type->set("FlexibleSwivel-5mm");
    const Ref<quill::TriMesh> again = session->joinery_male_mesh();
    // Different addresses prove a fresh load because male is still held, so its memory cannot have
    // been reused. The volumes agree since both meshes came from the same file. A cache kept per
    // type would fail this check.
    EXPECT_NE(again.get(), male.get());
    EXPECT_DOUBLE_EQ(again->volume(), male->volume());
}

TEST_F(Print3dSession, AMissingConnectorFileFailsTheReadNotTheConstruction)
{
    // The directory exists but holds no resources, so the root itself is valid and the failure
    // comes from opening a connector file.
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "fennic-print3d-no-resources";
    std::filesystem::create_directories(empty);
    setenv("QUILL_RESOURCE_ROOT", empty.c_str(), 1);
    const Ref<quill::PropManager> other_manager = make_ref<quill::PropManager>();
    const Ref<quill::Print3dProps> other_props = make_ref<quill::Print3dProps>(*other_manager, *set);
    // A second session with its own manager and assembly list, sharing the fixture's printer set.
    // It is built after the root was redirected, and this line must not throw: a constructor that
    // loaded connectors eagerly would fail here, outside the expected-error check.
    const Ref<Print3d> other = make_ref<Print3d>(*other_props, quill::make_assemblies_prop());
    // The female mesh is requested, yet the message names the male file. One computation loads
    // both connectors and reads the male first, so that is where it stops. The name also shows
    // that a new session starts on FlexibleSwivel-5mm.
    const std::string message = what_of<quill::IOError>([&] { other->joinery_female_mesh(); });
    EXPECT_NE(message.find("FlexibleSwivelMale-5mm.stl"), std::string::npos) << message;
    std::filesystem::remove_all(empty);
}

// == Properties ================================================================

TEST_F(Print3dSession, RegistersNineteenPropertiesAfterTheToolParameters)
{
    struct Row
    {
        const char* name;
        const char* group;
    };
    // Row order is significant: it is the registration order that the index comparison below
    // relies on. A new property has to be added here at the position where the session registers
    // it.
    const Row rows[] = {{"filename", "files"},
                        {"current_assembly", "view"},
                        {"save_file_type", "files"},
                        {"printer", "printer"},
                        {"technology", "printer"},
                        {"objet_print_quality", "printer"},
                        {"bed_width", "printer"},
                        {"bed_depth", "printer"},
                        {"bed_height", "printer"},
                        {"thin_threshold", "printer"},
                        {"separation_threshold", "printer"},
                        {"min_feature_size", "printer"},
                        {"makerbot_fill_mode", "printer"},
                        {"extrusion_width", "extrusion pv"},
                        {"extrusion_height", "extrusion pv"},
                        {"extrusion_distance", "extrusion pv"},
                        {"perimeter_overlap", "extrusion pv"},
                        {"shell_thickness", "extrusion pv"},
                        {"layer_height", "extrusion pv"}};
    const std::vector<std::string> names = manager->names();
    // The first 63 names are registered ahead of the session's 19, so row i sits at index 63 + i:
    // filename at 63 and layer_height at 81, for 82 in all. This is an ASSERT because the loop
    // would index past the end of a shorter list. Adding a tool parameter means raising the 63
    // here and in the loop.
    ASSERT_EQ(names.size(), 63u + 19u);
    for (size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(names[63 + i], rows[i].name);
    }
    EXPECT_EQ(manager->get<std::string>("filename").category(), "files");
    EXPECT_EQ(manager->get<std::string>("save_file_type").help(),
              "file type to use when saving assemblies. One assembly per .amf, otherwise, one file per object.");
    // The type given to get is part of the expectation: shell_thickness is registered as an int,
    // while the bed extents are doubles.
    EXPECT_EQ(manager->get<int>("shell_thickness").category(), "extrusion pv");
    EXPECT_EQ(manager->get<double>("bed_depth").help(), "depth of the printer bed (y axis)");
    EXPECT_EQ(manager->get<std::string>("makerbot_fill_mode").allowed(),
              (std::vector<std::string>{"Circular", "Hexagonal", "Rectangular", "Line"}));
    EXPECT_EQ(manager->get<std::string>("printer").allowed(), set->all_names());
    // Selection, undo snapshot, mode and current volume are session state that the manager does
    // not know by name, so code that walks the manager's properties does not meet them.
    EXPECT_FALSE(manager->contains("selected"));
    EXPECT_FALSE(manager->contains("old_assemblies"));
    EXPECT_FALSE(manager->contains("mod_mode"));
    EXPECT_FALSE(manager->contains("current_volume"));
    for (const Row& row : rows) {
        EXPECT_EQ(manager->get(row.name).name(), row.name);
    }
}

TEST_F(Print3dSession, StartsOnTheDefaultPrinterWithItsValuesAndEighteenLinks)
{
    const quill::Printer& p = printer_named("MakerBot Replicator 2");
    EXPECT_EQ(session->printer(), "MakerBot Replicator 2");
    EXPECT_EQ(session->current_assembly(), "None");
    EXPECT_EQ(session->save_file_type(), ".amf");
    EXPECT_EQ(session->filename(), "");
    EXPECT_EQ(session->technology(), p.technology());
    EXPECT_EQ(session->objet_print_quality(), p.print_quality());
    // The three extents are separate session properties, but the printer holds one vector: width
    // is component 0, depth 1 and height 2.
    EXPECT_EQ(session->bed_width(), p.bed_size()[0]);
    EXPECT_EQ(session->bed_depth(), p.bed_size()[1]);
    EXPECT_EQ(session->bed_height(), p.bed_size()[2]);
    EXPECT_EQ(session->thin_threshold(), p.thin_threshold());
    EXPECT_EQ(session->separation_threshold(), p.separation_threshold());
    EXPECT_EQ(session->min_feature_size(), p.min_feature_size());
    EXPECT_EQ(session->makerbot_fill_mode(), p.fill_mode());
    EXPECT_EQ(session->extrusion_width(), p.extrusion_width());
    // The names differ across the link: the session's extrusion_height and extrusion_distance
    // carry the printer's ratios over width, and layer_height carries its layer height fraction.
    // None of them is a length to be used as it stands.
    EXPECT_EQ(session->extrusion_height(), p.extrusion_height_over_width());
    EXPECT_EQ(session->extrusion_distance(), p.extrusion_distance_over_width());
    EXPECT_EQ(session->perimeter_overlap(), p.perimeter_overlap());
    EXPECT_EQ(session->shell_thickness(), p.shell_thickness());
    EXPECT_EQ(session->layer_height(), p.layer_height_fraction());
    EXPECT_EQ(session->printer_links.size(), 18u);
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
    // The pair (-1, -1) stands for no current volume. A new session also has a null picked_object,
    // whereas modified_selected_union exists from the start with an empty mesh.
    EXPECT_EQ(session->current_volume(), (quill::Tuple<int, int>(-1, -1)));
    EXPECT_FALSE(session->picked_object);
    EXPECT_TRUE(session->modified_selected_union->mesh->get()->n_vertices() == 0);
}

TEST_F(Print3dSession, ABedExtentEditsOnlyItsComponentOfThePrinterAndBack)
{
    quill::Printer& p = printer_named("MakerBot Replicator 2");
    const V3 before = p.bed_size();
    Counter printer_bed;
    Counter session_depth;
    Counter session_width;
    const auto l1 = printer_bed.on(*p.bed_size);
    const auto l2 = session_depth.on(*session->bed_depth);
    const auto l3 = session_width.on(*session->bed_width);

    // With a bed of (w, d, h) this writes (w, d + 10, h) to the printer. The printer's vector
    // changes once, and the width listener stays at 0 because its component kept its value.
    session->bed_depth->set(before[1] + 10);
    EXPECT_EQ(p.bed_size(), V3(before[0], before[1] + 10, before[2]));
    // One change each way, no echo back into the session property.
    EXPECT_EQ(printer_bed.count, 1);
    EXPECT_EQ(session_depth.count, 1);
    EXPECT_EQ(session_width.count, 0);

    p.bed_size->set(V3(100, 110, 120));
    EXPECT_EQ(session->bed_width(), 100);
    EXPECT_EQ(session->bed_depth(), 110);
    EXPECT_EQ(session->bed_height(), 120);
    // One vector assignment updates all three session extents. If each of them wrote itself back
    // as a further change, this count would go beyond 2.
    EXPECT_EQ(printer_bed.count, 2);
    EXPECT_EQ(session_width.count, 1);
    EXPECT_EQ(session_depth.count, 2);
}

TEST_F(Print3dSession, LinkedValuesFollowBothWaysWithoutEcho)
{
    quill::Printer& p = printer_named("MakerBot Replicator 2");
    Counter on_printer;
    Counter on_session;
    const auto l1 = on_printer.on(*p.thin_threshold);
    const auto l2 = on_session.on(*session->thin_threshold);
    session->thin_threshold->set(2.5);
    EXPECT_EQ(p.thin_threshold(), 2.5);
    // Each edit must add exactly one to both counters, whichever side it starts from: 1 and 1
    // after the session's 2.5, then 2 and 2 after the printer's 0.75. A link that answered its own
    // update would raise the side that was edited.
    EXPECT_EQ(on_printer.count, 1);
    EXPECT_EQ(on_session.count, 1);
    p.thin_threshold->set(0.75);
    EXPECT_EQ(session->thin_threshold(), 0.75);
    EXPECT_EQ(on_printer.count, 2);
    EXPECT_EQ(on_session.count, 2);
    p.layer_height_fraction->set(0.5);
    EXPECT_EQ(session->layer_height(), 0.5);
    session->shell_thickness->set(4);
    EXPECT_EQ(p.shell_thickness(), 4);
}

TEST_F(Print3dSession, SwitchingPrinterRereadsAndLaterEditsGoToTheNewPrinterOnly)
{
    quill::Printer& first = printer_named("MakerBot Replicator 2");
    quill::Printer& second = printer_named("MakerBot Replicator 2X");
    const double first_thin = first.thin_threshold();
    const V3 first_bed = first.bed_size();
    // Edited while this printer is not the current one, so no link carries the value over. The
    // session can show 1.75 later only by reading the printer again when it switches.
    second.thin_threshold->set(1.75);

    session->printer->set("MakerBot Replicator 2X");
    // Compares addresses: the session works on the very Printer object in the set, which is why
    // its edits can be checked through second.
    EXPECT_EQ(&*session->printer_object(), &second);
    EXPECT_EQ(session->thin_threshold(), 1.75);
    EXPECT_EQ(session->bed_width(), second.bed_size()[0]);
    EXPECT_EQ(session->bed_height(), second.bed_size()[2]);
    // Still 18 after the switch: the old printer's links are replaced. Keeping them would send
    // later edits to both printers.
    EXPECT_EQ(session->printer_links.size(), 18u);

    session->thin_threshold->set(3.0);
    session->bed_height->set(77);
    EXPECT_EQ(second.thin_threshold(), 3.0);
    EXPECT_EQ(second.bed_size()[2], 77);
    EXPECT_EQ(first.thin_threshold(), first_thin);
    EXPECT_EQ(first.bed_size(), first_bed);
    // And the previous printer's edits no longer reach the session.
    first.thin_threshold->set(9.0);
    EXPECT_EQ(session->thin_threshold(), 3.0);
}

TEST_F(Print3dSession, ChoosingAnAssemblyOnAnotherPrinterSwitchesPrinter)
{
    const Ref<Assembly> a = assembly("dual", {session_box(V3(0, 0, 0), V3(10, 10, 10))}, "MakerBot Replicator Dual");
    const Ref<Assembly> b = assembly("two", {session_box(V3(0, 0, 0), V3(10, 10, 10))});
    // The empty name matches no assembly, so the first in the list becomes current; b is listed
    // first to make that "two".
    show({b, a}, "");
    EXPECT_EQ(session->current_assembly(), "two");
    EXPECT_EQ(session->printer(), "MakerBot Replicator 2");
    // A pick is planted so that the change of assembly has something to clear.
    session->picked_object = b->objects()[0];
    session->current_assembly->set("dual");
    EXPECT_EQ(session->printer(), "MakerBot Replicator Dual");
    EXPECT_EQ(session->technology(), printer_named("MakerBot Replicator Dual").technology());
    EXPECT_EQ(session->selected().first, "dual");
    EXPECT_FALSE(session->picked_object);
    // Switching printer now moves the current assembly to it.
    session->printer->set("MakerBot Replicator 2X");
    // The move applies to the assembly that is current at that moment. The other one, on the same
    // printer as the session was at the start, must stay where it is.
    EXPECT_EQ(&*a->printer(), &printer_named("MakerBot Replicator 2X"));
    EXPECT_EQ(&*b->printer(), &printer_named("MakerBot Replicator 2"));
    // "None": selection reset, pick cleared, printer left alone.
    session->current_assembly->set_allowed({"None", "two", "dual"});
    // The pick is planted again because the earlier switch cleared it. "None" had to be allowed by
    // hand first, since the allowed names are just the assemblies' while the list has some.
    session->picked_object = a->objects()[0];
    session->current_assembly->set("None");
    EXPECT_EQ(session->printer(), "MakerBot Replicator 2X");
    EXPECT_EQ(session->selected(), Print3d::Selection());
    EXPECT_FALSE(session->picked_object);
}

TEST_F(Print3dSession, RefusesValuesOutsideTheAllowedLists)
{
    // A refused value throws and leaves the property as it was, which the reads after the refusals
    // confirm.
    EXPECT_EQ(what_of<quill::ValueError>([&] { session->save_file_type->set(".ply"); }),
              "value not in allowed values for save_file_type");
    EXPECT_EQ(session->save_file_type(), ".amf");
    EXPECT_EQ(what_of<quill::ValueError>([&] { session->printer->set("No Such Printer"); }),
              "value not in allowed values for printer");
    EXPECT_EQ(session->printer(), "MakerBot Replicator 2");
    EXPECT_EQ(what_of<quill::ValueError>([&] { session->current_assembly->set("ghost"); }),
              "value not in allowed values for current_assembly");
    session->save_file_type->set(".stl");
    EXPECT_EQ(session->save_file_type(), ".stl");
}

TEST_F(Print3dSession, ComputedValuesRunOncePerReadAfterAChangeAndNotAtConstruction)
{
    // objects_ready prints a line each time it is computed, so captured output shows how often it
    // ran. Empty output here means construction did not run it.
    testing::internal::CaptureStdout();
    const Ref<quill::PropManager> m = make_ref<quill::PropManager>();
    const Ref<quill::Print3dProps> p = make_ref<quill::Print3dProps>(*m, *set);
    const quill::PropRef<Assemblies> list = quill::make_assemblies_prop();
    const Ref<Print3d> s = make_ref<Print3d>(*p, list);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(s->objects_ready->stale());
    EXPECT_TRUE(s->selected_union->stale());

    // Counts computations during read by counting the printed line, so rewording that line would
    // turn the counts into 0. Google Test allows one stdout capture at a time: read must not start
    // its own, and the earlier capture has to be finished first.
    const auto count_runs = [&](auto&& read) {
        testing::internal::CaptureStdout();
        read();
        const std::string out = testing::internal::GetCapturedStdout();
        int n = 0;
        for (size_t at = out.find("calling objects ready..."); at != std::string::npos;
             at = out.find("calling objects ready...", at + 1))
            ++n;
        return n;
    };
    // Nothing to look at: ready.
    EXPECT_EQ(count_runs([&] { EXPECT_TRUE(s->objects_ready()); }), 1);
    EXPECT_EQ(count_runs([&] { s->objects_ready(); s->objects_ready(); }), 0);

    Ref<TriMesh> open = make_ref<TriMesh>();
    add_box(*open, V3(0, 0, 0), V3(5, 5, 5), false, 1);
    const Ref<Assembly> a = make_ref<Assembly>(
        "a", set->get("MakerBot Replicator 2"),
        std::vector<Ref<Print3dObject>>{session_box(V3(0, 0, 0), V3(4, 4, 4)),
                                        make_ref<Print3dObject>(Ref<const TriMesh>(open), true)});
    list->set({a});
    s->update_allowed_assembly_names("a");
    // With no index selected the whole assembly is looked at, and its second object is an open
    // mesh, so the answer is false. Selecting index 0 alone leaves the closed box, and the answer
    // turns true after one more run.
    EXPECT_EQ(count_runs([&] { EXPECT_FALSE(s->objects_ready()); }), 1);
    EXPECT_EQ(count_runs([&] { s->objects_ready(); }), 0);
    s->selected->set(Print3d::Selection("a", {0}));
    EXPECT_EQ(count_runs([&] { EXPECT_TRUE(s->objects_ready()); }), 1);
    // Setting an equal selection changes nothing, so nothing recomputes.
    s->selected->set(Print3d::Selection("a", {0}));
    // Checks staleness instead of reading, because a read would recompute and hide whether the
    // equal selection had invalidated the value.
    EXPECT_FALSE(s->objects_ready->stale());

    // The union of the selection is made once and kept until its input changes.
    const Ref<TriMesh> u = s->selected_union();
    EXPECT_EQ(s->selected_union().get(), u.get());
    // 4 x 4 x 4 = 64, the volume of object 0 alone, so the unselected open box did not enter the
    // union.
    EXPECT_NEAR(u->volume(), 64.0, 1e-9);
    s->selected->set(Print3d::Selection("a", {}));
    EXPECT_TRUE(s->selected_union->stale());
}

}  // namespace
