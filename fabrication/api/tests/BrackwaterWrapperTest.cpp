// The flat fabrication API through its exports alone, as the program links
// it: the settings record, the assembly records. Every case starts from the
// state a fresh process would see, with the printers file in a folder of its
// own (none there: the built-in printers).

#include "bwx/BrackwaterAPI.h"
#include "bwx/BrackwaterTesting.h"

#include "BwxTestSupport.h"

#include "quill/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bwx_test::FreshState;

// Passes settings, assembly and printer records through the exported Bwx calls and checks both the
// result code and the records that come back. The calls share one state per process, so a case
// sets an assembly before it reads, prepares or selects against one, and a refused call is
// followed by a read that shows what stayed. Hooks from Bwx::testing stand in for the pipeline,
// raise exceptions at chosen points or drop the state. Hooks that capture locals or the fixture
// have to be replaced before what they refer to is used up.
Bwx::APIMesh box_record(double size = 10)
{
    // Eight shared corners and twelve triangles, so the counts checked below are 24 coordinates
    // and 36 vertex numbers. One corner sits at the origin, which puts the centre at half the size
    // on each axis.
    return bwx_test::box(0, size);
}

/// Each triple turned to start at its smallest vertex number.
std::vector<uint64_t> canonical(std::vector<uint64_t> triangles)
{
    // Rotating a triple keeps its winding, while swapping two entries would reverse it. {7, 5, 2}
    // becomes {5, 2, 7}, then {2, 7, 5}. The order of the triples is left alone, so comparing two
    // results also compares triangle order. The bound t + 2 skips an incomplete last triple.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        while (triangles[t] > triangles[t + 1] || triangles[t] > triangles[t + 2])
            std::rotate(triangles.begin() + long(t), triangles.begin() + long(t) + 1, triangles.begin() + long(t) + 3);
    return triangles;
}

TEST_F(FreshState, SettingsStartAtTheirDefaults)
{
    Bwx::BrackwaterState s;
    // Both fields start away from their defaults, so the checks below show that the call wrote
    // them and did not merely leave a default record alone.
    s.thicken = true;
    s.scale = 3;
    ASSERT_EQ(Bwx::GetBrackwaterState(s), Bwx::API_OK);
    EXPECT_FALSE(s.thicken);
    EXPECT_EQ(s.thicken_amount, 1.0);
    EXPECT_TRUE(s.repair);
    EXPECT_FALSE(s.hollow);
    EXPECT_EQ(s.hollow_wall_thickness, 6.0);
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_EQ(s.copy_count, 0u);
    EXPECT_TRUE(s.worry_about_overlaps);
    EXPECT_EQ(s.internal_boundary_spacing, 0.5);
    EXPECT_EQ(s.simplification_tolerance, 0.001);
    EXPECT_FALSE(s.orient_for_support);
}

TEST_F(FreshState, ScaleAndUnitComeBackAndResetKeepsTheUnit)
{
    ASSERT_EQ(Bwx::SetScale(2.5), Bwx::API_OK);
    ASSERT_EQ(Bwx::SetUnit(Bwx::Unit(2)), Bwx::API_OK);
    Bwx::BrackwaterState s;
    ASSERT_EQ(Bwx::GetBrackwaterState(s), Bwx::API_OK);
    EXPECT_EQ(s.scale, 2.5);
    EXPECT_EQ(s.unit, Bwx::Unit(2));

    // These edits and reset() act on the local record only. The fields are moved off their
    // defaults first so that each check after the reset has something to prove; scale already
    // holds 2.5 from the state.
    s.thicken = true;
    s.repair = false;
    s.hollow_wall_thickness = 1;
    s.copy_count = 4;
    s.simplification_tolerance = 0.5;
    s.reset();
    EXPECT_EQ(s.unit, Bwx::Unit(2));
    EXPECT_FALSE(s.thicken);
    EXPECT_TRUE(s.repair);
    EXPECT_EQ(s.hollow_wall_thickness, 6.0);
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_EQ(s.copy_count, 0u);
    EXPECT_EQ(s.simplification_tolerance, 0.001);
}

TEST_F(FreshState, GetAssemblyBeforeAnySetAssemblyFailsAndLeavesTheRecords)
{
    Bwx::APIAssembly records;
    // The record is filled beforehand so that a failing call that cleared or resized its output
    // would show up.
    records.meshes.push_back(box_record());
    EXPECT_EQ(Bwx::GetAssembly(records), Bwx::API_FAILED);
    ASSERT_EQ(records.meshes.size(), 1u);
    EXPECT_EQ(records.meshes[0].triangles.size(), 36u);
}

TEST_F(FreshState, AClosedMeshComesBackWithItsCountsAndVertexNormals)
{
    Bwx::APIAssembly in;
    in.meshes = {box_record(), box_record(4)};
    // Two values for each of the eight vertices, the size a record with uvs must have. The
    // assembly is accepted, but the uvs are not part of what GetAssembly returns.
    in.meshes[1].uvs.assign(16, 0.5f);
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);

    Bwx::APIAssembly out;
    out.meshes.resize(5);  // replaced, not appended to
    ASSERT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
    ASSERT_EQ(out.meshes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Bwx::APIMesh& m = out.meshes[i];
        EXPECT_EQ(m.vertices.size(), 24u) << i;
        EXPECT_EQ(m.triangles.size(), 36u) << i;
        ASSERT_EQ(m.normals.size(), 24u) << i;
        EXPECT_TRUE(m.uvs.empty()) << i;
        EXPECT_TRUE(m.material.empty()) << i;
        // Unit normals pointing away from the box's centre.
        const double c = i == 0 ? 5 : 2;
        // One pass per vertex: dot is the normal against the vector from the centre to the corner,
        // so a positive value means outward. The length is left squared, which is enough to
        // compare with 1.
        for (size_t v = 0; v < 8; ++v) {
            double dot = 0, length = 0;
            for (int k = 0; k < 3; ++k) {
                dot += m.normals[3 * v + k] * (m.vertices[3 * v + k] - c);
                length += m.normals[3 * v + k] * m.normals[3 * v + k];
            }
            EXPECT_GT(dot, 0) << i << " " << v;
            EXPECT_NEAR(length, 1, 1e-5) << i << " " << v;
        }
    }
    // The triangles keep their corners and winding (each may start at
    // another corner).
    EXPECT_EQ(canonical(out.meshes[0].triangles), canonical(in.meshes[0].triangles));

    // An empty list is an assembly without objects.
    ASSERT_EQ(Bwx::SetAssembly(Bwx::APIAssembly()), Bwx::API_OK);
    // out still holds the two meshes of the previous read, so an empty result shows that the old
    // contents were replaced.
    ASSERT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
    EXPECT_TRUE(out.meshes.empty());
}

// One way to spoil a valid record. A plain function pointer is enough because the lambdas in the
// table capture nothing.
struct BadRecord
{
    const char* name;
    void (*spoil)(Bwx::APIMesh&);
};

// Records the library cannot trust are refused whole, before anything
// changes: the previous assembly stays current. The last one fails only at
// its material, which the printer (MakerBot Replicator 2: PLA) lacks.
TEST_F(FreshState, ARecordThatCannotBeUsedFailsAndKeepsThePreviousAssembly)
{
    // A box has vertices 0 to 7, so 8 is the first number out of range. The huge one guards
    // against wrapping arithmetic: 3 * v + 3 comes to 0 in 64 bits and would slip under a size
    // check written that way. The shortened lists leave 23 coordinates, 35 vertex numbers, 7
    // normals for 8 vertices and 3 uv values instead of 16.
    const BadRecord cases[] = {
        {"vertex number past the list", [](Bwx::APIMesh& m) { m.triangles[4] = 8; }},
        {"huge vertex number", [](Bwx::APIMesh& m) { m.triangles[0] = ~uint64_t(0); }},
        {"vertices not whole triples", [](Bwx::APIMesh& m) { m.vertices.pop_back(); }},
        {"triangles not whole triples", [](Bwx::APIMesh& m) { m.triangles.pop_back(); }},
        {"normals short of one per vertex", [](Bwx::APIMesh& m) { m.normals.assign(21, 0.f); }},
        {"uvs short of one pair per vertex", [](Bwx::APIMesh& m) { m.uvs.assign(3, 0.f); }},
        {"a material the printer lacks", [](Bwx::APIMesh& m) { m.material = "ABS White"; }},
    };
    Bwx::APIAssembly good;
    // Two meshes, the second of size 2, so this assembly can be told from the refused ones, which
    // have three meshes of size 10.
    good.meshes = {box_record(), box_record(2)};
    good.meshes[0].material = "PLA Red";
    ASSERT_EQ(Bwx::SetAssembly(good), Bwx::API_OK);
    for (const BadRecord& c : cases) {
        SCOPED_TRACE(c.name);
        Bwx::APIAssembly bad;
        bad.meshes = {box_record(), box_record(), box_record()};
        bad.meshes[0].material = "PLA White";
        // Only the last mesh is spoiled. A call that took over records one by one would have
        // replaced the first two before it failed, and the read below would show it.
        c.spoil(bad.meshes[2]);
        EXPECT_EQ(Bwx::SetAssembly(bad), Bwx::API_FAILED);
        Bwx::APIAssembly out;
        ASSERT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
        ASSERT_EQ(out.meshes.size(), 2u);
        // Entry 3 is the x of the second vertex, which equals the box size: 2 for the kept
        // assembly, 10 for a refused one.
        EXPECT_EQ(out.meshes[1].vertices[3], 2.0);
    }
}

// The preparation calls, with a pipeline that records what it is handed.
class Preparation : public FreshState
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the recorder is installed on the state it has prepared.
        FreshState::SetUp();
        Bwx::testing::SetPipeline([this](const Bwx::testing::PipelineCall& call) { calls.push_back(call); });
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this fixture, so it is removed while the fixture still
        // exists. The order mirrors SetUp.
        Bwx::testing::SetPipeline(nullptr);
        FreshState::TearDown();
    }

    // Reads the flags afresh on every use, so a check sees the state after the latest call. It
    // uses EXPECT because GoogleTest's ASSERT macros return without a value and do not compile in
    // a function that returns one.
    Bwx::BrackwaterState settings()
    {
        Bwx::BrackwaterState s;
        EXPECT_EQ(Bwx::GetBrackwaterState(s), Bwx::API_OK);
        return s;
    }

    // Copies of the arguments in call order. The pointers inside a copy were handed over for the
    // duration of the call, so afterwards they are only compared with null.
    std::vector<Bwx::testing::PipelineCall> calls;
};

TEST_F(Preparation, WithoutAnAssemblyEveryCallFailsAndClearsItsFlag)
{
    EXPECT_EQ(Bwx::RepairAll(), Bwx::API_FAILED);
    // The flag is on in a fresh state, so this shows that even a failed repair switches it off.
    EXPECT_FALSE(settings().repair);
    EXPECT_EQ(Bwx::Hollow(2.0), Bwx::API_FAILED);
    EXPECT_FALSE(settings().hollow);
    // Only the flag is undone on failure; the requested thickness stays in the settings. The same
    // holds for the thickening amount below.
    EXPECT_EQ(settings().hollow_wall_thickness, 2.0);
    EXPECT_EQ(Bwx::Thicken(0.8), Bwx::API_FAILED);
    EXPECT_FALSE(settings().thicken);
    EXPECT_EQ(settings().thicken_amount, 0.8);
    Bwx::APIMesh supports = box_record();
    EXPECT_EQ(Bwx::GetSupports(supports), Bwx::API_FAILED);
    // The box passed in is untouched, since the call fails before it writes its output.
    EXPECT_EQ(supports.triangles.size(), 36u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Preparation, AnAssemblyWithoutObjectsIsNotHandedToThePipeline)
{
    // An empty assembly counts as set, unlike having none: the same three calls now succeed,
    // though there is nothing to process.
    ASSERT_EQ(Bwx::SetAssembly(Bwx::APIAssembly()), Bwx::API_OK);
    EXPECT_EQ(Bwx::Thicken(1.5), Bwx::API_OK);
    EXPECT_EQ(Bwx::Hollow(2.0), Bwx::API_OK);
    EXPECT_EQ(Bwx::RepairAll(), Bwx::API_OK);
    EXPECT_TRUE(calls.empty());
    // The settings end as they would after real work: the flags are off, including repair, and the
    // two amounts are remembered.
    const Bwx::BrackwaterState s = settings();
    EXPECT_FALSE(s.thicken);
    EXPECT_FALSE(s.hollow);
    EXPECT_FALSE(s.repair);
    EXPECT_EQ(s.hollow_wall_thickness, 2.0);
    EXPECT_EQ(s.thicken_amount, 1.5);
}

TEST_F(Preparation, ARepairReplacedByTheShrinkWrapIsNotReportedAsDone)
{
    // A broken download whose repair the pipeline could not keep: every call
    // that repairs fails, and says so, while a kept repair succeeds.
    Bwx::APIAssembly in;
    in.meshes = {box_record()};
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    bool wrap = true;
    // Replaces the fixture's recorder with one that also reports a wrap. It reads wrap by
    // reference, which lets each row below choose the outcome without installing a new hook.
    Bwx::testing::SetPipeline([&](const Bwx::testing::PipelineCall& call) {
        calls.push_back(call);
        ASSERT_NE(call.shrinkwrapped, nullptr);
        // The report depends on the call really asking for repair. That is why the hollowing row
        // succeeds although wrap is true: repair is off by then.
        if (wrap && call.repair_meshes)
            call.shrinkwrapped->push_back("object 0 was shrink-wrapped instead of repaired: no luck");
    });
    // One call with the outcome it should have. The rows share one state, so a row can depend on
    // those before it.
    struct Case
    {
        const char* label;
        bool wrap;
        std::function<Bwx::API_RESULT()> run;
        Bwx::API_RESULT want;
        bool repair_after;  ///< repair stays on until the first RepairAll
    };
    // Order matters here. Thicken fails but leaves repair on, RepairAll fails and turns it off,
    // and Hollow then runs without repairing, so no wrap is reported. The last RepairAll gets no
    // wrap and succeeds.
    const Case cases[] = {
        {"thicken before the first repair repairs too", true, [] { return Bwx::Thicken(1.0); }, Bwx::API_FAILED,
         true},
        {"a wrapped repair", true, [] { return Bwx::RepairAll(); }, Bwx::API_FAILED, false},
        {"hollowing after it does not repair", true, [] { return Bwx::Hollow(2.0); }, Bwx::API_OK, false},
        {"a kept repair", false, [] { return Bwx::RepairAll(); }, Bwx::API_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        wrap = c.wrap;
        // This is GoogleTest's own namespace, not Bwx::testing. The capture has to be ended before
        // the next row starts another, so nothing between the two calls may leave the loop early.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.run(), c.want);
        const std::string err = testing::internal::GetCapturedStderr();
        // Compares two truth values: the message has to appear exactly when failure is expected,
        // so a stray message after a success is caught as well.
        EXPECT_EQ(err.find("shrink-wrapped instead of repaired: no luck") != std::string::npos,
                  c.want == Bwx::API_FAILED)
            << err;
        const Bwx::BrackwaterState s = settings();
        EXPECT_EQ(s.repair, c.repair_after);
        EXPECT_FALSE(s.hollow);
        EXPECT_FALSE(s.thicken);
    }
    // One pipeline run per row: a reported wrap neither skips the run nor causes a second attempt.
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(Preparation, ThePipelineSeesTheSettingsOfEachCall)
{
    Bwx::APIAssembly in;
    in.meshes = {box_record(), box_record(3)};
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    ASSERT_EQ(Bwx::SetScale(2.5), Bwx::API_OK);
    // Before the first repair, thickening and hollowing repair too.
    ASSERT_EQ(Bwx::Thicken(1.5), Bwx::API_OK);
    ASSERT_EQ(Bwx::Hollow(2.0), Bwx::API_OK);
    ASSERT_EQ(Bwx::RepairAll(), Bwx::API_OK);
    ASSERT_EQ(Bwx::Hollow(3.0), Bwx::API_OK);
    // Stops the case here if a call is missing, because the loop below indexes calls[0] to
    // calls[3].
    ASSERT_EQ(calls.size(), 4u);
    // The arguments that differ between the four calls; the loop checks the rest against fixed
    // values.
    struct Want
    {
        double min_thicken;
        bool repair, thicken;
        double wall;
    };
    // In call order: Thicken(1.5), Hollow(2.0), RepairAll, Hollow(3.0). An amount is passed only
    // by its own call, so RepairAll sends a wall of 0.0 although 2.0 was stored just before. The
    // last row has repair off because RepairAll cleared it.
    const Want want[4] = {{1.5, true, true, 0.0}, {0.0, true, false, 2.0}, {0.0, true, false, 0.0},
                          {0.0, false, false, 3.0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Bwx::testing::PipelineCall& c = calls[i];
        EXPECT_EQ(c.objects, 2u);
        EXPECT_TRUE(c.worry_about_overlaps);
        EXPECT_EQ(c.min_thicken, want[i].min_thicken);
        EXPECT_EQ(c.internal_boundary_spacing, 0.5);
        EXPECT_EQ(c.simplification_tolerance, 0.001);
        EXPECT_EQ(c.repair_meshes, want[i].repair);
        EXPECT_EQ(c.thicken_meshes, want[i].thicken);
        EXPECT_FALSE(c.orient_for_support);
        EXPECT_EQ(c.timing_log_path, nullptr);
        EXPECT_EQ(c.hollow_wall_thickness, want[i].wall);
        EXPECT_EQ(c.max_vertices, 100000);
        // The pipeline is offered a place to report a scale. The recorder leaves it alone, so the
        // 2.5 set above has to survive, as the check after the loop confirms.
        EXPECT_NE(c.scale_out, nullptr);
    }
    EXPECT_EQ(settings().scale, 2.5);
}

// The back end's own pipeline on a coarse CAD box: repaired in place, read
// back closed; its supports handed out. An open box has printing errors and
// gets no support.
TEST_F(FreshState, RepairAllPreparesTheBoxAndAnOpenOneGetsNoSupport)
{
    Bwx::APIAssembly in;
    in.meshes = {box_record()};
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    ASSERT_EQ(Bwx::RepairAll(), Bwx::API_OK);
    Bwx::APIAssembly out;
    ASSERT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
    ASSERT_EQ(out.meshes.size(), 1u);
    // Repair may split triangles but must not lose any, hence a lower bound and not an exact
    // count.
    EXPECT_GE(out.meshes[0].triangles.size(), 36u);
    Bwx::APIMesh supports;
    EXPECT_EQ(Bwx::GetSupports(supports), Bwx::API_OK);

    // 36 - 6 = 30 vertex numbers removes the last two triangles. All eight corners stay in the
    // list, so the record itself is still valid and SetAssembly accepts it.
    in.meshes[0].triangles.resize(30);  // one side left out
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    // Filled with a box and a material, so the checks can tell the two effects apart: the geometry
    // is cleared, the material is left as it was.
    supports = box_record();
    supports.material = "kept";
    EXPECT_EQ(Bwx::GetSupports(supports), Bwx::API_OK);
    EXPECT_TRUE(supports.vertices.empty());
    EXPECT_TRUE(supports.triangles.empty());
    EXPECT_TRUE(supports.normals.empty());
    EXPECT_EQ(supports.material, "kept");
}

// == Printers and materials ===================================================

std::vector<std::string> printer_list()
{
    // With these starting values a failed call yields an empty list, since adding 0 to a null
    // pointer is valid. The names are copied into strings, and nothing is freed here because the
    // array stays with the library.
    uint64_t count = 0;
    char** names = nullptr;
    EXPECT_EQ(Bwx::GetSupportedPrinters(count, names), Bwx::API_OK);
    return std::vector<std::string>(names, names + count);
}

// Fetches the list again on each call, so it reflects printers created or deleted a moment before.
bool listed(const std::string& name)
{
    const auto all = printer_list();
    return std::find(all.begin(), all.end(), name) != all.end();
}

TEST_F(FreshState, ANewExtrusionPrinterTakesTheReplicatorsBedForZeroExtents)
{
    ASSERT_EQ(Bwx::CreateNewExtrusionPrinter("Shop", 0, 0, 0, false, true), Bwx::API_OK);
    Bwx::PrinterParams p;
    // 7 is no value the call reports, so a 0 afterwards must have been written by it.
    p.origin_at_corner = 7;
    ASSERT_EQ(Bwx::GetPrinterParameters("Shop", p), Bwx::API_OK);
    EXPECT_EQ(p.origin_at_corner, 0);
    EXPECT_EQ(p.bed_size, (std::array<double, 3>{{285, 148, 150}}));
    EXPECT_EQ(p.bed_size_2, p.bed_size);
    EXPECT_EQ(p.technology, "extrusion");
    // A present name is refused and changes nothing.
    EXPECT_EQ(Bwx::CreateNewExtrusionPrinter("Shop", 10, 10, 10, true, true), Bwx::API_FAILED);
    ASSERT_EQ(Bwx::GetPrinterParameters("Shop", p), Bwx::API_OK);
    // Still 285 and not 10: the refused creation did not overwrite the bed of the existing
    // printer.
    EXPECT_EQ(p.bed_size[0], 285);

    // An unknown printer fails but also clears the record, so the bed read just before does not
    // linger in p.
    EXPECT_EQ(Bwx::GetPrinterParameters("No such printer", p), Bwx::API_FAILED);
    EXPECT_EQ(p.origin_at_corner, 0);
    EXPECT_EQ(p.bed_size, (std::array<double, 3>{{0, 0, 0}}));
}

TEST_F(FreshState, APrinterWithoutBedHeightIsReportedWithItsFieldsFilled)
{
    Bwx::PrinterParams flat;
    flat.bed_size = {{200, 100, 0}};
    flat.thin_threshold = 0.7;
    flat.technology = "extrusion";
    // The last argument decides whether an unknown name may be created. With false the call fails;
    // with true the same parameters make the printer.
    EXPECT_EQ(Bwx::UpdatePrinterParameters("Flat", flat, false), Bwx::API_FAILED);
    ASSERT_EQ(Bwx::UpdatePrinterParameters("Flat", flat, true), Bwx::API_OK);
    Bwx::PrinterParams p;
    // The code reports a missing bed height, yet the record is filled in. A caller can therefore
    // not treat every result other than API_OK as an empty record.
    EXPECT_EQ(Bwx::GetPrinterParameters("Flat", p), Bwx::API_NO_PRINTER);
    EXPECT_EQ(p.bed_size, flat.bed_size);
    EXPECT_EQ(p.bed_size_2, flat.bed_size);
    EXPECT_EQ(p.thin_threshold, 0.7);
    EXPECT_EQ(p.technology, "extrusion");
    EXPECT_EQ(p.origin_at_corner, 0);  // offset (-100, -50, 0)
    // Moved to the corner, then an unknown technology refused.
    flat.bed_size = {{200, 100, 50}};
    flat.origin_at_corner = 1;
    // False works this time because "Flat" now exists.
    ASSERT_EQ(Bwx::UpdatePrinterParameters("Flat", flat, false), Bwx::API_OK);
    EXPECT_EQ(Bwx::GetPrinterParameters("Flat", p), Bwx::API_OK);
    EXPECT_EQ(p.origin_at_corner, 1);
    flat.technology = "laser";
    EXPECT_EQ(Bwx::UpdatePrinterParameters("Laser", flat, true), Bwx::API_FAILED);
}

TEST_F(FreshState, PrintersMadeOrDeletedShowInTheNextList)
{
    uint64_t count = 0;
    char** names = nullptr;
    ASSERT_EQ(Bwx::GetSupportedPrinters(count, names), Bwx::API_OK);
    ASSERT_GT(count, 0u);
    // Keeps the library's own pointer next to a copy of its text. The last check reads through the
    // pointer after several more list calls, a creation and a deletion.
    const char* first = names[0];
    const std::string first_name = first;
    EXPECT_FALSE(listed("Shop"));
    ASSERT_EQ(Bwx::CreateNewExtrusionPrinter("Shop", 100, 100, 100, true, false), Bwx::API_OK);
    EXPECT_TRUE(listed("Shop"));
    EXPECT_EQ(printer_list().size(), count + 1);
    ASSERT_EQ(Bwx::DeletePrinter("Shop"), Bwx::API_OK);
    EXPECT_FALSE(listed("Shop"));
    EXPECT_EQ(Bwx::DeletePrinter("Shop"), Bwx::API_FAILED);
    // The names handed out first are still there.
    EXPECT_EQ(std::string(first), first_name);
}

TEST_F(FreshState, MaterialsAreListedByIdThenName)
{
    uint64_t count = 0;
    char** names = nullptr;
    ASSERT_EQ(Bwx::GetSupportedMaterials("MakerBot Replicator Dual", count, names), Bwx::API_OK);
    ASSERT_GT(count, 1u);
    // Copied at once, because the next call reuses count and names.
    const std::vector<std::string> dual(names, names + count);
    ASSERT_EQ(Bwx::GetSupportedMaterials("MakerBot Replicator 2", count, names), Bwx::API_OK);
    const std::vector<std::string> two(names, names + count);
    EXPECT_LT(two.size(), dual.size());  // PLA only
    EXPECT_NE(std::find(two.begin(), two.end(), "PLA Red"), two.end());
    EXPECT_EQ(std::find(two.begin(), two.end(), "ABS White"), two.end());
    // Ids ascend: a printer made with the same catalogue lists the same.
    ASSERT_EQ(Bwx::CreateNewExtrusionPrinter("Copy", 0, 0, 0, true, true), Bwx::API_OK);
    ASSERT_EQ(Bwx::GetSupportedMaterials("Copy", count, names), Bwx::API_OK);
    EXPECT_EQ(std::vector<std::string>(names, names + count), dual);

    // Values the call would have to overwrite, so the checks show that a failure leaves both
    // outputs alone.
    names = nullptr;
    count = 5;
    EXPECT_EQ(Bwx::GetSupportedMaterials("No such printer", count, names), Bwx::API_FAILED);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(names, nullptr);
}

TEST_F(FreshState, MaterialColoursAndTheirAbsence)
{
    double c[4] = {9, 9, 9, 9};
    ASSERT_EQ(Bwx::GetMaterialColor("MakerBot Replicator 2", "PLA Red", c[0], c[1], c[2], c[3]), Bwx::API_OK);
    EXPECT_NEAR(c[0], 245 / 255.0, 1e-9);
    EXPECT_NEAR(c[1], 37 / 255.0, 1e-9);
    EXPECT_NEAR(c[2], 51 / 255.0, 1e-9);
    EXPECT_EQ(Bwx::GetMaterialColor("MakerBot Replicator 2", "ABS White", c[0], c[1], c[2], c[3]),
              Bwx::API_NO_MATERIAL);
    // A missing material sets all four components to zero, replacing the colour of the call
    // before. An unknown printer, tested next, leaves them as they were.
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 0);
    c[0] = 9;
    EXPECT_EQ(Bwx::GetMaterialColor("No such printer", "PLA Red", c[0], c[1], c[2], c[3]), Bwx::API_FAILED);
    EXPECT_EQ(c[0], 9);
}

// Plain C strings rather than std::string, because the table needs null pointers, which a
// std::string cannot hold.
struct Selection
{
    const char* name;
    const char* printer;
    const char* material;
    Bwx::API_RESULT result;
};

// Every failing choice leaves the active printer (the Replicator 2, whose bed
// is 285 wide) and the selection as they were.
TEST_F(FreshState, ChoosingAPrinterAndMaterialChangesNothingUnlessItSucceeds)
{
    Bwx::APIAssembly in;
    in.meshes = {box_record()};
    in.meshes[0].material = "PLA Red";
    const auto active_width = [] {
        Bwx::PrinterParams p;
        EXPECT_EQ(Bwx::GetActivePrinterParameters(p), Bwx::API_OK);
        return p.bed_size[0];
    };
    // Different mistakes give different codes: a null or empty printer, a null material, a
    // material the printer lacks, and a printer that does not exist. The null material row names a
    // printer with another bed width, so a switch made too early would show in active_width().
    const Selection failing[] = {
        {"null printer", nullptr, "PLA Red", Bwx::API_NO_PRINTER},
        {"empty printer", "", "PLA Red", Bwx::API_NO_PRINTER},
        {"null material", "MakerBot Replicator 2X", nullptr, Bwx::API_NO_MATERIAL_NAME},
        {"material the printer lacks", "MakerBot Replicator 2", "ABS White", Bwx::API_NO_MATERIAL},
        {"unknown printer", "No such printer", "PLA Red", Bwx::API_FAILED},
    };
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    ASSERT_EQ(Bwx::SelectMaterial("PLA Natural"), Bwx::API_OK);
    for (const Selection& c : failing) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bwx::SelectPrinterAndMaterial(c.printer, c.material), c.result);
        EXPECT_EQ(active_width(), 285);
    }
    // The selection stayed "PLA Natural": choosing it again touches nothing.
    EXPECT_EQ(Bwx::SelectPrinterAndMaterial("MakerBot Replicator 2", "PLA Natural"), Bwx::API_OK);

    // Another printer without a current assembly: refused before anything
    // changed (a fresh state has none).
    Bwx::testing::DropState();
    EXPECT_EQ(Bwx::SelectPrinterAndMaterial("MakerBot Replicator 2X", "ABS White"), Bwx::API_FAILED);
    EXPECT_EQ(active_width(), 285);
    // Without one, a material name is stored unchecked.
    EXPECT_EQ(Bwx::SelectMaterial("anything"), Bwx::API_OK);
}

TEST_F(FreshState, OnAPrinterChangeTheMaterialIsStoredNotApplied)
{
    Bwx::APIAssembly in;
    in.meshes = {box_record(), box_record(3)};
    in.meshes[0].material = "PLA Red";
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    // The 2X has no PLA: stored all the same, the objects taken over.
    ASSERT_EQ(Bwx::SelectPrinterAndMaterial("MakerBot Replicator 2X", "PLA Red"), Bwx::API_OK);
    Bwx::PrinterParams p;
    ASSERT_EQ(Bwx::GetActivePrinterParameters(p), Bwx::API_OK);
    // A bed other than the starting printer's, which proves that the switch happened although the
    // material does not belong to the new printer.
    EXPECT_EQ(p.bed_size, (std::array<double, 3>{{250, 150, 160}}));
    Bwx::APIAssembly out;
    ASSERT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
    EXPECT_EQ(out.meshes.size(), 2u);
    // Applying it now is another matter.
    EXPECT_EQ(Bwx::SelectMaterial("PLA Red"), Bwx::API_NO_MATERIAL);
    // The named printer is already active, so this call applies the material instead of just
    // storing it, and needs one the printer has.
    EXPECT_EQ(Bwx::SelectPrinterAndMaterial("MakerBot Replicator 2X", "ABS White"), Bwx::API_OK);
    // A deleted active printer can no longer be read.
    ASSERT_EQ(Bwx::DeletePrinter("MakerBot Replicator 2X"), Bwx::API_OK);
    // Deleting the active printer is allowed and selects no replacement, so reading its parameters
    // fails from then on.
    EXPECT_EQ(Bwx::GetActivePrinterParameters(p), Bwx::API_FAILED);
}

// A printers file of the shop's own, without the Replicator 2 the state
// starts on: the first of its printers by name stands in, and every call
// works, rather than none ever.
TEST_F(FreshState, APrintersFileWithoutTheReplicatorFallsBackToItsFirstPrinter)
{
    {
        // The braces close the stream and so flush the file before the state is dropped and built
        // again. "Shop B" comes first in the file, so picking "Shop A" shows that the name decides
        // and not the position.
        std::ofstream file(m_root / "resources" / "printers.json");
        file << "[{\"name\": \"Shop B\", \"bed_size\": [300, 200, 100]},"
                " {\"name\": \"Shop A\", \"bed_size\": [120, 80, 60], \"materials\": ["
                "{\"id\": 10, \"name\": \"Alpha\"}, {\"id\": 5, \"name\": \"Zeta\"},"
                " {\"id\": 7, \"name\": \"Mu\"}]}]";
    }
    Bwx::testing::DropState();
    Bwx::PrinterParams p;
    ASSERT_EQ(Bwx::GetActivePrinterParameters(p), Bwx::API_OK);
    EXPECT_EQ(p.bed_size, (std::array<double, 3>{{120, 80, 60}}));
    EXPECT_EQ(p.origin_at_corner, 1);
    EXPECT_EQ(printer_list().size(), 2u);
    EXPECT_FALSE(listed("MakerBot Replicator 2"));
    // By id, whatever the names.
    uint64_t count = 0;
    char** names = nullptr;
    ASSERT_EQ(Bwx::GetSupportedMaterials("Shop A", count, names), Bwx::API_OK);
    // Ids 5, 7, 10 give Zeta, Mu, Alpha. Sorting by name would give Alpha, Mu, Zeta and file order
    // Alpha, Zeta, Mu, so only ordering by id passes.
    EXPECT_EQ(std::vector<std::string>(names, names + count), (std::vector<std::string>{"Zeta", "Mu", "Alpha"}));
    Bwx::APIAssembly in;
    in.meshes = {box_record()};
    in.meshes[0].material = "Mu";
    EXPECT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    EXPECT_EQ(Bwx::SetScale(3), Bwx::API_OK);
}

// == The exception boundary ====================================================

struct Export
{
    const char* name;
    std::function<Bwx::API_RESULT()> call;
    /// How often the call reaches into the back end (the state first).
    int touches;
};

// An exception to raise inside the back end. The function throws when called, so the fault hook
// decides the moment.
struct Thrown
{
    const char* name;
    std::function<void()> raise;
};

// A back end that throws, at each place an export reaches into it, whatever
// it throws: every export answers API_FAILED (none lets the exception out,
// none answers 4), clears its task flag, and the next call works.
TEST_F(FreshState, EveryExportTurnsABackEndFailureIntoItsCode)
{
    uint64_t count = 0;
    char** names = nullptr;
    Bwx::BrackwaterState settings;
    Bwx::APIAssembly records;
    Bwx::APIMesh mesh;
    Bwx::PrinterParams params;
    params.bed_size = {{100, 100, 100}};
    params.technology = "extrusion";
    double c[4];
    // The lambdas that take outputs refer to the locals above, which therefore have to outlive the
    // table.
    const std::vector<Export> exports = {
        {"GetBrackwaterState", [&] { return Bwx::GetBrackwaterState(settings); }, 1},
        {"SetScale", [] { return Bwx::SetScale(2); }, 1},
        {"SetUnit", [] { return Bwx::SetUnit(Bwx::Unit(1)); }, 1},
        {"SetAssembly", [&] { return Bwx::SetAssembly(records); }, 1},
        {"GetAssembly", [&] { return Bwx::GetAssembly(records); }, 1},
        {"RepairAll", [] { return Bwx::RepairAll(); }, 3},
        {"Hollow", [] { return Bwx::Hollow(2); }, 4},
        {"Thicken", [] { return Bwx::Thicken(1); }, 4},
        {"GetSupports", [&] { return Bwx::GetSupports(mesh); }, 2},
        {"GetSupportedPrinters", [&] { return Bwx::GetSupportedPrinters(count, names); }, 1},
        {"GetSupportedMaterials", [&] { return Bwx::GetSupportedMaterials("MakerBot Replicator 2", count, names); }, 1},
        {"GetPrinterParameters", [&] { return Bwx::GetPrinterParameters("MakerBot Replicator 2", params); }, 1},
        {"GetActivePrinterParameters", [&] { return Bwx::GetActivePrinterParameters(params); }, 1},
        {"UpdatePrinterParameters", [&] { return Bwx::UpdatePrinterParameters("New", params, true); }, 1},
        {"CreateNewExtrusionPrinter", [] { return Bwx::CreateNewExtrusionPrinter("Other", 0, 0, 0, 1, 1); }, 1},
        {"DeletePrinter", [] { return Bwx::DeletePrinter("MakerBot Replicator Dual"); }, 1},
        {"SelectPrinterAndMaterial", [] { return Bwx::SelectPrinterAndMaterial("MakerBot Replicator 2X", "ABS Red"); }, 1},
        {"SelectMaterial", [] { return Bwx::SelectMaterial("PLA Red"); }, 1},
        {"GetMaterialColor", [&] { return Bwx::GetMaterialColor("MakerBot Replicator 2", "PLA Red", c[0], c[1], c[2], c[3]); }, 1},
    };
    const std::vector<Thrown> thrown = {
        {"runtime_error", [] { throw std::runtime_error("back end failed"); }},
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"ValueError", [] { throw quill::ValueError("value not in allowed values for x"); }},
    };
    // A pipeline that does nothing, so that failures come from the injected fault alone and the
    // closing RepairAll can succeed.
    Bwx::testing::SetPipeline([](const Bwx::testing::PipelineCall&) {});
    for (const Export& e : exports) {
        for (const Thrown& t : thrown) {
            // Moves the fault one step deeper each round. Hollow, with 4 touches and 3 exceptions,
            // runs 12 rounds, each on a new state.
            for (int at = 1; at <= e.touches; ++at) {
                SCOPED_TRACE(std::string(e.name) + " " + t.name + " at touch " + std::to_string(at));
                Bwx::testing::DropState();
                // Filled anew each round, because GetAssembly writes into the same record. The
                // assembly is set before the fault is armed, so its own touches are not counted.
                records.meshes = {box_record()};
                ASSERT_EQ(Bwx::SetAssembly(records), Bwx::API_OK);
                int touched = 0;
                Bwx::testing::SetFault([&] {
                    // Equality makes the fault fire once. Touches after it pass, which lets the
                    // export reach the state again to clear its flag.
                    if (++touched == at) t.raise();
                });
                const Bwx::API_RESULT result = e.call();
                // Disarmed before any check, because the hook refers to locals of this round and
                // the checks below call into the back end themselves.
                Bwx::testing::SetFault(nullptr);
                EXPECT_EQ(result, Bwx::API_FAILED);
                // Shows that the chosen touch was reached, so the failure came from the fault and
                // not from an earlier refusal. More touches are fine, as clearing up may add some.
                EXPECT_GE(touched, at);
                ASSERT_EQ(Bwx::GetBrackwaterState(settings), Bwx::API_OK);
                EXPECT_FALSE(settings.hollow);
                EXPECT_FALSE(settings.thicken);
                // Past the state, RepairAll's flag is set and cleared again.
                if (std::string(e.name) == "RepairAll" && at > 1) EXPECT_FALSE(settings.repair);
                // The same state, with its assembly, has to be usable right after the failure,
                // without another DropState.
                EXPECT_EQ(Bwx::RepairAll(), Bwx::API_OK);
            }
        }
    }
    Bwx::testing::SetPipeline(nullptr);
}

}  // namespace
