// The end of automatic splitting: aggregates fused into printable pieces,
// and the driver on parts larger than the bed.

#include "SplitFixtures.h"

#include "fab/intersections/edge_face_search.h"
#include "quill/model/Assembly.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/PrinterSet.h"
#include "quill/split/SplitInterfaces.h"
#include "quill/split/SplitMeshing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace print3dtest;
using namespace quill::split;
using quill::Assembly;
using quill::Print3dObject;

namespace {

/// The faces of the mesh lying in the plane x = at.
InterfaceSide faces_at_x(const TriMesh& mesh, double at)
{
    // Only `faces` is filled here; `boundary` stays empty. The 1e-9 tolerance is enough because
    // the box corners are placed at `at` itself.
    InterfaceSide side;
    const CutPlane plane{V3(1, 0, 0), V3(at, 0, 0)};
    for (const auto f : mesh.faces()) {
        if (face_on_plane(f.idx(), mesh, plane, 1e-9))
            side.faces.push_back(f.idx());
    }
    return side;
}

// Gives three values per face, so a vertex shared by two faces appears twice. That suits a check
// that each corner has moved.
std::vector<double> x_of_faces(const TriMesh& mesh, const InterfaceSide& side)
{
    std::vector<double> xs;
    for (const int f : side.faces) {
        for (const auto v : mesh.fv_range(TriMesh::FaceHandle(f)))
            xs.push_back(mesh.point(v)[0]);
    }
    return xs;
}

Ref<Print3dObject> object_of(const Ref<TriMesh>& mesh)
{
    return quill::make_ref<Print3dObject>(Ref<const TriMesh>(mesh), false);
}

}  // namespace

TEST(SplitFinalMeshing, InternalInterfaceFacesArePushedPastEachOther)
{
    // Two regions across x = 10; the aggregate's box [0,20] x [0,20] x
    // [0,sqrt(1700)] has the diagonal 50, so the push is 0.005.
    const double top = std::sqrt(1700.0);
    std::vector<Ref<TriMesh>> meshes = {box_mesh(V3(0, 0, 0), V3(10, 20, top)), box_mesh(V3(10, 0, 0), V3(20, 20, top))};
    std::vector<Region> regions;
    // Region r belongs to meshes[r], and each region starts in an aggregate of its own. The
    // interface below uses the same numbers for region_a, region_b and the keys of `sides`.
    AggregateList aggregates = make_regions(meshes, regions);
    Interface face;
    face.region_a = 0;
    face.region_b = 1;
    face.sides[0] = faces_at_x(*meshes[0], 10);
    face.sides[1] = faces_at_x(*meshes[1], 10);
    face.plane = CutPlane{V3(1, 0, 0), V3(10, 0, 0)};
    std::vector<Interface> interfaces = {face};
    // A region refers to an interface by its position in `interfaces`, so both regions have to
    // list index 0 before the aggregates are merged.
    regions[0].interfaces.insert(0);
    regions[1].interfaces.insert(0);
    // The aggregate passed as argument ends up holding both regions. It alone goes to
    // final_meshing below, and the resulting piece has the volume of both boxes.
    aggregates[1]->absorb(aggregates[0], regions, interfaces);
    ASSERT_TRUE(interfaces[0].internal);

    // The vertices are moved in `meshes` itself, which is why the checks read the meshes again
    // after the call. The left face goes from 10 to 10.005 and the right one from 10 to 9.995, so
    // the boxes overlap by 0.01 instead of merely touching.
    const auto pieces = final_meshing(meshes, box_joinery(bed, 1), {aggregates[0]}, interfaces, regions);
    for (const double x : x_of_faces(*meshes[0], interfaces[0].sides[0]))
        EXPECT_NEAR(x, 10.005, 1e-12);
    for (const double x : x_of_faces(*meshes[1], interfaces[0].sides[1]))
        EXPECT_NEAR(x, 9.995, 1e-12);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].separate_parts.empty());
    EXPECT_FALSE(pieces[0].mesh->has_boundary());
    // One component shows that the boxes were really fused; two closed boxes kept side by side in
    // one mesh would also have no boundary.
    EXPECT_EQ(pieces[0].mesh->component_meshes().size(), 1u);
    EXPECT_NEAR(pieces[0].mesh->volume(), 20 * 20 * top, 1e-3 * 20 * 20 * top);
}

// With a single region the connectors come from the region's own `joins`. A male becomes a
// separate part beside the piece, while a female is cut out of the piece's mesh.
TEST(SplitFinalMeshing, SingleRegionTakesItsOwnJoins)
{
    std::vector<Ref<TriMesh>> meshes = {box_mesh(V3(0, 0, 0), V3(40, 40, 40))};
    std::vector<Region> regions;
    const AggregateList aggregates = make_regions(meshes, regions);
    // Only the first point sets `male`; the second relies on the default, which selects the
    // socket.
    JoinPoint male, female;
    male.frame.t = V3(10, 10, 40);
    male.male = true;
    female.frame.t = V3(20, 20, 30);  // the socket 5 x 5 x 7 inside the box
    regions[0].joins = {male, female};
    const auto context = box_joinery(bed, 1);
    const auto pieces = final_meshing(meshes, context, aggregates, {}, regions);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].separate_parts.size(), 1u);
    // The male block is 4 x 4 x 6 and centred on its frame in x and y, so a frame at (10, 10, 40)
    // gives 8 to 12 in both and 40 to 46 in z. It stands on the top face and does not enter the
    // piece's volume.
    const Box3 placed = pieces[0].separate_parts[0]->bounding_box();
    EXPECT_EQ(placed.min, V3(8, 8, 40));
    EXPECT_EQ(placed.max, V3(12, 12, 46));
    // The socket spans z = 30 to 37 and so lies wholly inside the box: 64000 - 175 = 63825.
    EXPECT_NEAR(pieces[0].mesh->volume(), 40 * 40 * 40 - 5 * 5 * 7, 1e-6);
}

TEST(SplitFinalMeshing, FemaleJoinPlacesTheInvertedFemaleAtItsFrame)
{
    JoinPoint j;
    j.frame.t = V3(5, 0, 0);
    const auto context = box_joinery(bed, 1);
    const Ref<TriMesh> m = j.place_join_mesh(*context.male_mesh, *context.female_mesh);
    // The signed volume is negative because the placed socket has its faces turned inwards, which
    // is what makes it count as a hole when combined with a piece.
    EXPECT_NEAR(m->volume(), -5 * 5 * 7, 1e-9);
    EXPECT_EQ(m->bounding_box().min, V3(2.5, -2.5, 0));
    EXPECT_EQ(m->bounding_box().max, V3(7.5, 2.5, 7));
}

namespace {

// A struct, so that the free function split_runs can call these helpers from outside the fixture.
struct AutoSplit : ::testing::Test
{
    Ref<quill::PrinterSet> set = quill::make_ref<quill::PrinterSet>();
    const quill::split::JoineryContext connectors = box_joinery(bed, 1);

    Ref<Assembly> assembly_of(const Ref<TriMesh>& mesh)
    {
        const Ref<Assembly> a = quill::make_ref<Assembly>("part", set->get("MakerBot Replicator 2"),
                                                          std::vector<Ref<Print3dObject>>{object_of(mesh)});
        a->set_material(0, "PLA Red");
        return a;
    }

    // Runs the whole driver with one fixed set of parameters, so results of different tests can be
    // compared. The capture is ended even when no log is wanted, since googletest allows only one
    // stdout capture at a time.
    std::vector<Ref<Assembly>> split(const Assembly& a, std::string* log = nullptr)
    {
        ::testing::internal::CaptureStdout();
        auto result = split_assembly(a, bed, *connectors.male_mesh, *connectors.female_mesh, 1.0, 5, 1.0, 1, 0.5);
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (log)
            *log = out;
        return result;
    }
};

}  // namespace

TEST_F(AutoSplit, AssemblyThatFitsComesBackAsOneShallowCopyWithoutLog)
{
    // The fit is strict, so 99 passes on a bed of 100. The result is a new assembly that keeps the
    // name and the very same objects; pieces that were really split are named "part-split"
    // instead.
    const Ref<Assembly> a = assembly_of(box_mesh(V3(0, 0, 0), V3(99, 50, 50)));
    std::string log;
    const auto result = split(*a, &log);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_NE(result[0].get(), a.get());
    EXPECT_EQ(result[0]->name, "part");
    EXPECT_EQ(result[0]->objects(), a->objects());
    EXPECT_EQ(log, "");
}

namespace {

struct SplitCase
{
    const char* name;
    // A function pointer rather than a mesh, so that the static table builds no geometry at
    // program start.
    Ref<TriMesh> (*mesh)();
};

Ref<TriMesh> big_box() { return box_mesh(V3(0, 0, 0), V3(250, 100, 50)); }
Ref<TriMesh> big_torus() { return torus_mesh(60, 15, 32, 12); }

const SplitCase split_cases[] = {{"box 250 x 100 x 50", big_box}, {"L bracket", l_part}, {"torus", big_torus},
                                 {"U", u_part}};

/// Each case split once for the program: its input, pieces and log.
struct SplitRun
{
    Ref<TriMesh> input;
    Ref<Assembly> assembly;
    std::vector<Ref<Assembly>> pieces;
    std::string log;
};

}  // namespace

/// The splits of split_cases, made on first use.
const std::vector<SplitRun>& split_runs(AutoSplit& fixture)
{
    // The static is initialised by the first caller only; later calls ignore their fixture. The
    // lambda uses the reference just during that call, and the stored Refs keep the pieces alive
    // after the fixture is gone. Either test can therefore run alone or first.
    static const std::vector<SplitRun> runs = [&] {
        std::vector<SplitRun> made;
        for (const SplitCase& c : split_cases) {
            // The mesh function is called twice, once for the reference input and once for the
            // assembly that is split.
            SplitRun run{c.mesh(), fixture.assembly_of(c.mesh()), {}, {}};
            run.pieces = fixture.split(*run.assembly, &run.log);
            made.push_back(std::move(run));
        }
        return made;
    }();
    return runs;
}

TEST_F(AutoSplit, PiecesAreClosedFitTheBedAndKeepTheVolume)
{
    const double male_volume = connectors.male_mesh->volume();
    const double female_volume = connectors.female_mesh->volume();
    const std::vector<SplitRun>& runs = split_runs(*this);
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(split_cases[r].name);
        const SplitRun& run = runs[r];
        const std::vector<Ref<Assembly>>& result = run.pieces;
        const std::string& log = run.log;
        ASSERT_GE(result.size(), 2u) << log;
        double volume = 0;
        int males = 0;
        for (const Ref<Assembly>& piece : result) {
            EXPECT_EQ(piece->name, "part-split");
            EXPECT_EQ(piece->printer().get(), run.assembly->printer().get());
            const auto objects = piece->objects();
            ASSERT_FALSE(objects.empty());
            // Object 0 is the printable piece and any further objects are its male connectors.
            // Both kinds must be closed, free of self-intersections, of the input's material and
            // smaller than the bed.
            for (size_t k = 0; k < objects.size(); ++k) {
                objects[k]->mesh->pull();
                const Ref<TriMesh> mesh = objects[k]->mesh->get();
                EXPECT_FALSE(mesh->has_boundary());
                EXPECT_EQ(quillfab::find_edge_face_intersections(*mesh, true).size(), 0u);
                EXPECT_EQ(objects[k]->get_material_name(), "PLA Red");
                const Box3 box = mesh->bounding_box();
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_LT(box.max[axis] - box.min[axis], bed[axis]);
                if (k == 0) {
                    // Each male has a socket of 5 x 5 x 7 = 175 missing from some piece, so the
                    // sockets are added back before comparing with the input. With two males, for
                    // example, 350 is added. The males' own volume stays out of the sum.
                    volume += mesh->volume();
                } else {
                    EXPECT_NEAR(mesh->volume(), male_volume, 1e-9);
                    ++males;
                }
            }
        }
        // Every male has its socket in another piece.
        EXPECT_NEAR(volume + males * female_volume, run.input->volume(), 0.01 * run.input->volume());
        // A split without any connector is accepted only if the log reports on the joins found.
        if (males == 0)
            EXPECT_NE(log.find("joins found"), std::string::npos) << log;
    }
}

TEST_F(AutoSplit, TwoRunsGiveTheSamePieces)
{
    // The last case is the U. Its stored assembly is split a second time, so the test also relies
    // on the first split having left that assembly unchanged.
    const SplitRun& first = split_runs(*this).back();
    const auto second = split(*first.assembly);
    ASSERT_EQ(first.pieces.size(), second.size());
    for (size_t k = 0; k < second.size(); ++k) {
        const auto x = first.pieces[k]->objects(), y = second[k]->objects();
        ASSERT_EQ(x.size(), y.size());
        for (size_t o = 0; o < x.size(); ++o) {
            x[o]->mesh->pull();
            y[o]->mesh->pull();
            const auto p = x[o]->mesh->get()->X(), q = y[o]->mesh->get()->X();
            ASSERT_EQ(p.size(), q.size());
            // Exact equality is intended: the pieces, their objects and the vertices must come in
            // the same order with the same coordinates, not just describe the same shape.
            for (int v = 0; v < p.size(); ++v)
                EXPECT_EQ(p[v], q[v]);
        }
    }
}
