// Material sanitizing on assemblies of coarse CAD boxes for the built-in
// printers: the report of the printable materials in use, unknown and
// missing materials, and which materials fit the printer's base-material
// limit (a material is kept when its objects are left alone; the others are
// given their best match again, which for a printable one is itself).

#include "quill/TriMesh.h"
#include "quill/amf_format/Color.h"
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Texture.h"
#include "quill/model/Assembly.h"
#include "quill/printers/PrinterSet.h"
#include "quill/model/SanitizeMaterials.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::AMFInstanceMaterial;
using quill::Assembly;
using quill::make_ref;
using quill::Print3dObject;
using quill::PrinterSet;
using quill::Ptr;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

Ref<Print3dObject> cube(double side, double x = 0)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, V3(x, 0, 0), V3(x + side, side, side));
    return make_ref<Print3dObject>(Ref<const TriMesh>(mesh), false);
}

/// A material of another catalogue, named `name`, of the colour given.
Ptr<AMFInstanceMaterial> foreign(const std::string& name, unsigned char r, unsigned char g, unsigned char b)
{
    Ref<quill::AMFMaterials> table = make_ref<quill::AMFMaterials>();
    Ref<quill::AMFMaterial> m = make_ref<quill::AMFMaterial>(1);
    m->metadata = {{"name", name}, {"base_material", name}};
    m->color = quill::AMFColor(quill::OVec<unsigned char, 4>(r, g, b, 255));
    table->emplace(1, m);
    return Ptr<AMFInstanceMaterial>(make_ref<AMFInstanceMaterial>(1, table, make_ref<quill::AMFTextures>()));
}

void give(Print3dObject& object, const Ptr<AMFInstanceMaterial>& material)
{
    object.mesh->pull();
    TriMesh& mesh = *object.mesh->get();
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> handle;
    if (!mesh.get_property_handle(handle, "material")) mesh.add_property(handle, "material");
    mesh.property(handle) = material;
    object.mesh->signal();
}

struct Sanitize : ::testing::Test
{
    Ref<PrinterSet> printers = make_ref<PrinterSet>();

    /// An assembly for the printer of cubes of the sides, each in the
    /// material named beside it ("" for none).
    Ref<Assembly> job(const char* printer, const std::vector<std::pair<double, std::string>>& cubes)
    {
        std::vector<Ref<Print3dObject>> objects;
        double x = 0;
        for (const auto& c : cubes) {
            objects.push_back(cube(c.first, x));
            x += c.first + 5;
        }
        Ref<Assembly> a = make_ref<Assembly>("job", printers->get(printer), objects);
        for (size_t i = 0; i < cubes.size(); ++i) {
            if (!cubes[i].second.empty()) a->set_material(int(i), cubes[i].second);
        }
        return a;
    }

    /// The material instances, to tell which objects were given one anew.
    static std::vector<const AMFInstanceMaterial*> instances(const Assembly& a)
    {
        std::vector<const AMFInstanceMaterial*> out;
        for (size_t i = 0; i < a.objects().size(); ++i) out.push_back(a.get_material(int(i)).get());
        return out;
    }

    static std::string sanitize(Assembly& a)
    {
        testing::internal::CaptureStdout();
        quill::sanitize_materials(a);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Sanitize, TheReportListsPrintableMaterialsByTotalVolumeAndOneMaterialChangesNothing)
{
    const Ref<Assembly> mixed =
        job("MakerBot Replicator 2", {{20, "PLA Yellow"}, {10, "PLA Red"}, {10, "PLA Red"}, {5, ""}});
    give(*mixed->objects()[3], foreign("Unobtainium", 1, 2, 3));
    EXPECT_EQ(sanitize(*mixed), "used materials: [2000:PLA Red, 8000:PLA Yellow]\n");

    const Ref<Assembly> single = job("MakerBot Replicator 2", {{10, "PLA Red"}, {20, "PLA Red"}});
    const auto before = instances(*single);
    EXPECT_EQ(sanitize(*single), "used materials: [9000:PLA Red]\n");
    EXPECT_EQ(instances(*single), before);

    const Ref<Assembly> empty = job("MakerBot Replicator 2", {});
    EXPECT_EQ(sanitize(*empty), "used materials: []\n");
}

TEST_F(Sanitize, AnUnknownMaterialGetsThePrintersNearestOne)
{
    const Ref<Assembly> a = job("MakerBot Replicator 2", {{10, ""}, {10, ""}, {20, "PLA White"}});
    give(*a->objects()[0], foreign("Scarlet", 240, 30, 45));
    give(*a->objects()[1], foreign("Canary", 250, 210, 90));
    const std::string out = sanitize(*a);
    EXPECT_EQ(out, "used materials: [8000:PLA White]\n");
    EXPECT_EQ(a->get_material_name(0), "PLA Red");
    EXPECT_EQ(a->get_material_name(1), "PLA Yellow");
    EXPECT_EQ(a->get_material_name(2), "PLA White");
}

TEST_F(Sanitize, NoMaterialGetsTheBestMatchOfTheMostUsedPrintableMaterial)
{
    const Ref<Assembly> a =
        job("MakerBot Replicator 2", {{10, "PLA Red"}, {5, ""}, {20, "PLA Translucent Blue"}, {10, "PLA Red"}});
    sanitize(*a);
    EXPECT_EQ(a->get_material_name(1), "PLA Translucent Blue");

    // Nothing printable in use: the printer's first material.
    const Ref<Assembly> bare = job("MakerBot Replicator 2", {{5, ""}, {10, ""}});
    sanitize(*bare);
    const std::string first = bare->printer()->best_match_material(Ptr<AMFInstanceMaterial>())->name();
    EXPECT_EQ(bare->get_material_name(0), first);
    EXPECT_EQ(bare->get_material_name(1), first);
}

TEST_F(Sanitize, WithOneBaseMaterialOnlyTheLargerIsKeptAndTheSmallerKeepsItsOwn)
{
    const Ref<Assembly> a = job("MakerBot Replicator 2", {{10, "PLA Red"}, {20, "PLA Yellow"}, {11, "PLA Red"}});
    a->printer()->max_materials->set(1);
    const auto before = instances(*a);
    sanitize(*a);
    const auto after = instances(*a);
    EXPECT_EQ(after[1], before[1]);  // kept: left alone
    EXPECT_NE(after[0], before[0]);  // not kept: matched again ...
    EXPECT_NE(after[2], before[2]);
    EXPECT_EQ(a->get_material_name(0), "PLA Red");  // ... to itself
    EXPECT_EQ(a->get_material_name(2), "PLA Red");
    EXPECT_EQ(a->get_material_name(1), "PLA Yellow");
    // Still two base materials: the readiness report says so.
    const std::vector<std::string> errors = a->ready_to_print_errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "assembly references 2 base materials, but printer allows only 1"),
              errors.end());
}

TEST_F(Sanitize, AMixtureOfMoreBaseMaterialsThanThePrinterTakesIsNeverKept)
{
    // A printer held to one base material at a time; a digital material
    // mixes two.
    const Ref<Assembly> a = job("Objet Connex 500", {{20, "DM_4510_DurusBlack"}, {10, "VeroBlue"}});
    a->printer()->max_materials->set(1);
    const auto before = instances(*a);
    EXPECT_EQ(sanitize(*a), "used materials: [1000:VeroBlue, 8000:DM_4510_DurusBlack]\n");
    const auto after = instances(*a);
    EXPECT_NE(after[0], before[0]);  // the larger, but too many bases
    EXPECT_EQ(after[1], before[1]);  // the smaller fits
    EXPECT_EQ(a->get_material_name(0), "DM_4510_DurusBlack");

    // Two bases fit a limit of two, and a single-base material sharing one
    // of them fits beside it.
    const Ref<Assembly> b = job("Objet Connex 500", {{20, "DM_4510_DurusBlack"}, {10, "VeroBlack"}, {5, "VeroBlue"}});
    b->printer()->max_materials->set(2);
    const auto b_before = instances(*b);
    sanitize(*b);
    const auto b_after = instances(*b);
    EXPECT_EQ(b_after[0], b_before[0]);
    EXPECT_EQ(b_after[1], b_before[1]);
    EXPECT_NE(b_after[2], b_before[2]);  // a third base would be one too many
}

}  // namespace
