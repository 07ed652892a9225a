// Print assemblies of coarse CAD boxes and meshes users bring: objects,
// copies, footprint, materials, consumption, weight, cost, support and
// readiness, on the built-in printers.

#include "quill/TriMesh.h"
#include "quill/amf_format/Material.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/printers/PrinterSet.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using print3dtest::add_box;
using quill::Assembly;
using quill::make_ref;
using quill::Print3dObject;
using quill::PrinterSet;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

// Every call makes a new mesh and a new object, so boxes with the same corners still count as
// different objects in an assembly.
Ref<Print3dObject> box_object(const V3& lo, const V3& hi)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return make_ref<Print3dObject>(Ref<const TriMesh>(mesh), true);
}

// GoogleTest builds the fixture anew for each case, so each one starts with its own PrinterSet.
// Printers are looked up by name, and the object list may be left out for an empty job.
struct Printers : ::testing::Test
{
    Ref<PrinterSet> set = make_ref<PrinterSet>();
    Ref<Assembly> on(const char* printer, std::vector<Ref<Print3dObject>> objects = {})
    {
        return make_ref<Assembly>("job", set->get(printer), objects);
    }
};

TEST_F(Printers, ObjectsAreHeldOnceByIdentityAndCopiesShareOrCopyThem)
{
    const auto a = box_object(V3(0, 0, 0), V3(10, 10, 10)), b = box_object(V3(0, 0, 0), V3(10, 10, 10));
    const Ref<Assembly> job = on("MakerBot Replicator 2", {a});
    EXPECT_EQ(job->add_object(b), 1);  // equal mesh, another object
    // The same object a second time is refused, since objects are told apart by identity and every
    // call taking an object must find one index for it.
    EXPECT_THROW(job->add_object(a), quill::debug::assertion_error);
    EXPECT_EQ(job->objects().size(), 2u);
    const auto c = box_object(V3(20, 0, 0), V3(30, 10, 10));
    // The replacement takes over index 0 instead of going to the end. The old object is then no
    // longer held, which is why removing it below throws.
    EXPECT_EQ(job->replace_object(a, c), 0);
    EXPECT_EQ(job->objects()[0].get(), c.get());
    EXPECT_THROW(job->remove_object(a), quill::debug::assertion_error);

    // The frame is moved off the identity first; otherwise the check that a shallow copy starts
    // with a default frame would pass even if the frame were copied.
    job->frame->set(quill::Frame<V3>(V3(5, 0, 0), quill::Rotation()));
    const Ref<Assembly> shallow = job->shallow_copy();
    EXPECT_EQ(shallow->objects()[1].get(), b.get());
    EXPECT_EQ(shallow->frame(), quill::Frame<V3>());
    const Ref<Assembly> deep = job->deep_copy();
    ASSERT_EQ(deep->objects().size(), 2u);
    // The deep copy has objects of its own, while the shallow copy above holds the very same ones.
    EXPECT_NE(deep->objects()[0].get(), c.get());
    EXPECT_EQ((deep->bounding_box().max), (job->bounding_box().max));

    const Ref<Assembly> empty = on("MakerBot Replicator 2");
    // The box of an empty assembly has its minimum at the largest double, so code that uses the
    // box must check for objects first.
    EXPECT_EQ(empty->bounding_box().min[0], 1.7976931348623157e308);
    EXPECT_EQ(empty->silhouette().size(), 0);
}

TEST_F(Printers, OverlappingBoxesGiveOneFootprintAndATorusARingWithAHole)
{
    const Ref<Assembly> job =
        on("MakerBot Replicator 2", {box_object(V3(0, 0, 0), V3(10, 10, 10)), box_object(V3(5, 5, 0), V3(15, 15, 4))});
    const auto footprint = job->silhouette();
    ASSERT_EQ(footprint.size(), 1);
    double area = 0;
    // Adds the signed area of each ring by the shoelace formula, the modulo joining the last point
    // to the first. The positive total also requires the outline to run counterclockwise.
    for (int i = 0; i < footprint.size(); ++i) {
        const auto ring = footprint[i];
        for (int k = 0; k < ring.size(); ++k) {
            const auto& p = ring[k];
            const auto& q = ring[(k + 1) % ring.size()];
            area += 0.5 * (p[0] * q[1] - p[1] * q[0]);
        }
    }
    // Seen from above, two 10 x 10 squares share a 5 x 5 corner: 100 + 100 - 25 = 175. Their
    // different heights do not matter.
    EXPECT_NEAR(area, 175, 1e-6);

    Ref<TriMesh> torus = make_ref<TriMesh>();
    const int major = 48, minor = 16;
    // Vertices are added ring by ring, so vertex (i, j) has index i * minor + j, which `at` below
    // relies on. The tube of radius 5 around a circle of radius 20 leaves a hole of radius 15.
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            const double u = 2 * M_PI * i / major, v = 2 * M_PI * j / minor;
            torus->add_vertex(TriMesh::Point((20 + 5 * std::cos(v)) * std::cos(u), (20 + 5 * std::cos(v)) * std::sin(u),
                                             5 * std::sin(v)));
        }
    }
    // Wraps both indices, so the last ring joins the first: at(48, j) is at(0, j). This closes the
    // torus without a seam.
    const auto at = [&](int i, int j) { return TriMesh::VertexHandle(((i + major) % major) * minor + (j + minor) % minor); };
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            // Both triangles of a quad share the diagonal from (i, j) to (i + 1, j + 1) and turn
            // the same way; OpenMesh needs this consistent orientation to accept neighbouring
            // faces.
            torus->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            torus->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    const Ref<Assembly> ring = on("MakerBot Replicator 2", {make_ref<Print3dObject>(Ref<const TriMesh>(torus), true)});
    EXPECT_EQ(ring->silhouette().size(), 2);  // the outline and the hole
}

TEST_F(Printers, WeightConsumptionAndCost)
{
    // A CAD cube of 100 mm sides, 1e6 mm^3, in a material of density 1.2.
    const auto cube = box_object(V3(0, 0, 0), V3(100, 100, 100));
    const Ref<Assembly> job = on("MakerBot Replicator 2", {cube});
    // The printer hands out its material as const, so the cast is needed to set a known density.
    // The job reads the same record, which is why this must come before the weight is asked for.
    auto* record = const_cast<quill::AMFMaterial*>(set->get("MakerBot Replicator 2").material("PLA Red"));
    for (auto& md : record->metadata) {
        if (md.type == "weight") md.data = "1.2";
    }
    EXPECT_FALSE(job->has_materials());
    EXPECT_THROW(job->weight(), std::runtime_error);
    job->set_material(0, "PLA Red");
    EXPECT_TRUE(job->has_materials());
    // 1e6 mm^3 is 1000 cm^3, and at 1.2 g/cm^3 that is 1200 g: the weight is in kilograms.
    EXPECT_NEAR(job->weight(), 1.2, 1e-12);

    try {
        job->set_material(0, "Unobtainium");
        FAIL();
    } catch (const quill::KeyError& e) {
        EXPECT_NE(std::string(e.what()).find("Assembly::set_material: printer 'MakerBot Replicator 2' has no material "
                                             "'Unobtainium'"),
                  std::string::npos);
    }
    // A refused name leaves the earlier material in place.
    EXPECT_EQ(job->get_material_name(0), "PLA Red");
    EXPECT_THROW(job->get_material(1), quill::debug::assertion_error);
    EXPECT_THROW(job->get_material(-1), quill::debug::assertion_error);

    const Ref<Assembly> empty = on("MakerBot Replicator 2");
    // The "Support" entry is there even without objects, so callers may look it up
    // unconditionally.
    const auto only_support = empty->consumption();
    ASSERT_EQ(only_support.size(), 1u);
    EXPECT_EQ(only_support.count("Support"), 1u);
    // The MakerBot prints its support from the model's filament: no support
    // material is bought, so an empty job costs nothing there either.
    EXPECT_EQ(only_support.at("Support"), 0);
    EXPECT_EQ(empty->cost(), 0);
    // The Objet printers sell "Support", so an empty job costs nothing there.
    EXPECT_EQ(on("Objet Connex 500")->cost(), 0);

    // A cubic metre of a digital material: 28 kg of one resin, 1675 of another.
    const auto metre = box_object(V3(0, 0, 0), V3(1000, 1000, 1000));
    const Ref<Assembly> objet = on("Objet Connex 500", {metre});
    objet->set_material(0, "DM_8505_Grey20");
    // Consumption is listed by base resin, not by the digital material's name: the 1e9 mm^3 box is
    // split between the two resins it is mixed from.
    const auto use = objet->consumption();
    EXPECT_NEAR(use.at("TangoBlack+"), 28, 1e-9);
    EXPECT_NEAR(use.at("VeroWhite"), 1675, 1e-9);
    EXPECT_NEAR(use.at("Support"), 0, 1);  // a box standing on its face needs no support
    EXPECT_GT(objet->cost(), 0);
    // Only the resins of the model count as base materials; "Support" appears in the consumption
    // but not here.
    EXPECT_EQ(objet->base_materials(), (std::set<std::string>{"TangoBlack+", "VeroWhite"}));
}

TEST_F(Printers, GlossOnObjetPrintersAndSupportVolumeUnderAnOverhang)
{
    const auto cube = box_object(V3(0, 0, 0), V3(10, 10, 10));
    const Ref<Assembly> objet = on("Objet Alaris 30", {cube});
    objet->set_material(0, "VeroWhite");
    // "print glossy" works as a switch, not a material: it flips the flag in the object's print
    // info and leaves the material name alone, so a second call turns it off again. On the
    // MakerBot it is just an unknown name and throws.
    objet->set_material(0, "print glossy");
    EXPECT_TRUE(cube->get_print_info().glossy);
    EXPECT_EQ(objet->get_material_name(0), "VeroWhite");
    objet->set_material(0, "print glossy");
    EXPECT_FALSE(cube->get_print_info().glossy);
    EXPECT_THROW(on("MakerBot Replicator 2", {box_object(V3(0, 0, 0), V3(1, 1, 1))})->set_material(0, "print glossy"),
                 quill::KeyError);

    EXPECT_NEAR(objet->support_volume(), 0, 1);
    // A table: a slab held up by one leg leaves the space under the slab to fill.
    const Ref<Assembly> table = on("Objet Alaris 30", {box_object(V3(0, 0, 0), V3(2, 2, 10)),
                                                        box_object(V3(0, 0, 10), V3(20, 20, 11))});
    // The space under the slab is 20 x 20 x 10 = 4000 less the leg's 40, so 3960, with two per
    // cent of 4000 (80) allowed either way.
    EXPECT_NEAR(table->support_volume(), 20 * 20 * 10 - 2 * 2 * 10, 0.02 * 4000);
}

TEST_F(Printers, ReadinessLinesInOrderAndSupportOnlyForSoundMeshes)
{
    EXPECT_TRUE(on("MakerBot Replicator 2")->ready_to_print_errors().empty());
    // Exactly as large as the bed passes; a millimetre more does not.
    const Ref<Assembly> fits = on("MakerBot Replicator 2", {box_object(V3(0, 0, 0), V3(285, 148, 150))});
    fits->set_material(0, "PLA White");
    EXPECT_TRUE(fits->ready_to_print_errors().empty());
    EXPECT_TRUE(fits->ready_to_print());

    Ref<TriMesh> open = make_ref<TriMesh>();
    add_box(*open, V3(0, 0, 0), V3(10, 10, 10), false, 1);  // a download missing its lid
    const Ref<Assembly> job = on("MakerBot Replicator 2", {box_object(V3(0, 0, 0), V3(286, 10, 10)),
                                                           make_ref<Print3dObject>(Ref<const TriMesh>(open), true)});
    // Object 0 is left without material on purpose, so that the job has one problem of each kind:
    // material, mesh and size.
    job->set_material(1, "PLA White");
    const auto lines = job->ready_to_print_errors();
    // Lines about single objects come first, in object order, and those about the whole assembly
    // last. Callers that show or compare the list depend on this order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "object 0 has no material");
    EXPECT_EQ(lines[1], "object 1: Open Boundary");
    EXPECT_EQ(lines[2], "assembly box [[0,0,0],[286,10,10]] too large for bed [285,148,150]");
    EXPECT_FALSE(job->ready_to_print());

    testing::internal::CaptureStdout();
    const Ref<TriMesh> none = job->support_material();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "not ready to print yet; not calculating support material\n");
    // A refusal gives an empty mesh and a message, not an exception, so callers must check for
    // faces.
    EXPECT_EQ(none->n_faces(), 0u);

    // Three base materials on a printer that loads two.
    const auto x = box_object(V3(0, 0, 0), V3(1, 1, 1)), y = box_object(V3(2, 0, 0), V3(3, 1, 1));
    const Ref<Assembly> mixed = on("Objet Connex 500", {x, y});
    // The digital material brings TangoBlack+ and VeroWhite, and VeroBlack makes three: the limit
    // counts base materials, not the two names assigned.
    mixed->set_material(0, "DM_8505_Grey20");
    mixed->set_material(1, "VeroBlack");
    EXPECT_EQ(mixed->ready_to_print_errors(),
              std::vector<std::string>{"assembly references 3 base materials, but printer allows only 2"});
}

TEST_F(Printers, SupportMaterialUnderATable)
{
    // No material is set on either part, yet a support mesh is expected: a missing material alone
    // must not make support_material refuse.
    const Ref<Assembly> table = on("Objet Alaris 30", {box_object(V3(0, 0, 0), V3(2, 2, 10)),
                                                        box_object(V3(0, 0, 10), V3(20, 20, 11))});
    const Ref<TriMesh> support = table->support_material();
    EXPECT_GT(support->n_faces(), 0u);
    // The bound is nine tenths of the table's whole enclosing box, 0.9 x 4400 = 3960.
    EXPECT_GT(support->volume(), 0.9 * (20 * 20 * 11));
    EXPECT_FALSE(support->has_boundary());
}

}  // namespace
