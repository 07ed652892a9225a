// Print objects on coarse CAD boxes and a dense sphere: the copy they hold,
// their lazily computed box, tree and defects, picking, print settings and
// materials, and the transfer of what a mesh carries onto a rebuilt one:
// material, settings, metadata, normals and coating colours.

#include "quill/Levelset.h"
#include "quill/TriMesh.h"
#include "quill/Contour.h"
#include "quill/Debug.h"
#include "quill/Shapes.h"
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Texture.h"
#include "quill/model/CopyMaterial.h"
#include "quill/model/Print3dObject.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

using print3dtest::add_box;
using quill::AMFInstanceMaterial;
using quill::AMFMaterial;
using quill::AMFMaterials;
using quill::AMFTextures;
using quill::make_ref;
using quill::Print3dObject;
using quill::PrintInfo;
using quill::Ptr;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

// The default leaveOut of -1 gives a closed box of 12 triangles; a side's index drops that side
// and leaves the mesh open.
Ref<TriMesh> box(const V3& lo, const V3& hi, int leaveOut = -1)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi, false, leaveOut);
    return mesh;
}

/// A material table with material 3 named "Vero Blue" of two base materials.
Ptr<AMFInstanceMaterial> vero_blue()
{
    // The material refers to its table by id, so the key used in emplace() has to match the 3
    // given to both the material and the instance.
    Ref<AMFMaterials> table = make_ref<AMFMaterials>();
    Ref<AMFMaterial> m = make_ref<AMFMaterial>(3);
    // The base_material entries have another key between them and one value repeated, so a lookup
    // that stops early, sorts or removes duplicates would show up.
    m->metadata = {{"name", "Vero Blue"}, {"base_material", "VeroCyan"}, {"cost", "2"},
                   {"base_material", "VeroClear"}, {"base_material", "VeroCyan"}};
    table->emplace(3, m);
    return Ptr<AMFInstanceMaterial>(make_ref<AMFInstanceMaterial>(3, table, make_ref<AMFTextures>()));
}

// OpenMesh finds a property by name and value type together, so T must be exactly the type the
// library stores under that name. The lookup comes first because add_property() would otherwise
// add a second property of the same name.
template <class T>
void set_mesh_property(TriMesh& mesh, const char* name, const T& value)
{
    OpenMesh::MPropHandleT<T> handle;
    if (!mesh.get_property_handle(handle, name)) mesh.add_property(handle, name);
    mesh.property(handle) = value;
}

// Only looks the handle up and adds nothing, so it can check that a call under test left a
// property uncreated.
template <class T>
bool has_mesh_property(const TriMesh& mesh, const char* name)
{
    OpenMesh::MPropHandleT<T> handle;
    return mesh.get_property_handle(handle, name);
}

// Reads the stale flag without pulling, because a pull would compute the value and spoil the
// check.
int computed(const quill::ValueBase& v) { return v.stale() ? 0 : 1; }

TEST(Print3dObject, HoldsItsOwnCopyWithNormalsOnlyWhenAsked)
{
    // Both objects are built from one mesh and differ only in the last argument, which asks for
    // normals.
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(10, 20, 5));
    const Ref<Print3dObject> plain = make_ref<Print3dObject>(Ref<const TriMesh>(source), false);
    const Ref<Print3dObject> shaded = make_ref<Print3dObject>(Ref<const TriMesh>(source), true);

    // A different address shows that the constructor copied the mesh.
    EXPECT_NE((*plain->mesh).get().get(), source.get());
    EXPECT_FALSE((*plain->mesh).get()->has_face_normals());
    EXPECT_FALSE((*plain->mesh).get()->has_vertex_normals());
    const TriMesh& held = *(*shaded->mesh).get();
    ASSERT_TRUE(held.has_face_normals());
    ASSERT_TRUE(held.has_vertex_normals());
    // Computed, not left at zero: the box's bottom faces point down.
    EXPECT_NEAR(held.normal(TriMesh::FaceHandle(0))[2], -1, 1e-12);
    EXPECT_NEAR(held.normal(TriMesh::VertexHandle(0)).length(), 1, 1e-12);

    // Changing the caller's mesh changes nothing held.
    source->set_point(TriMesh::VertexHandle(7), TriMesh::Point(99, 99, 99));
    plain->bounding_box->pull();
    EXPECT_EQ(plain->bounding_box->get().max, V3(10, 20, 5));
}

TEST(Print3dObject, BoxTreeAndDefectsAreComputedOnFirstReadAndRenewedByModifyGeometry)
{
    const Ref<Print3dObject> object = make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(0, 0, 0), V3(1, 1, 1))), true);
    // The sum is 0 only if none of the three values has been computed by construction alone.
    EXPECT_EQ(computed(*object->bounding_box) + computed(*object->simplex_tree) + computed(*object->errors), 0);
    object->errors->pull();
    EXPECT_TRUE(object->errors->get().empty());
    // The comma expression pulls first and then yields the value. Keeping the tree in a variable
    // also keeps it alive, so a tree built later cannot reuse its address and pass for the old
    // one.
    const auto tree = (object->simplex_tree->pull(), object->simplex_tree->get());
    object->simplex_tree->pull();
    EXPECT_EQ(object->simplex_tree->get().get(), tree.get());  // read twice, built once

    // These settings and the material are stored on the mesh that is about to be replaced, so they
    // survive only if modify_geometry() carries them over.
    object->get_print_info().coating_thickness = 0.25;
    set_mesh_property(*(*object->mesh).get(), "material", vero_blue());

    // An open box (a download with its lid missing) replaces the geometry.
    object->modify_geometry(box(V3(0, 0, 0), V3(3, 2, 1), 1));
    // Replacing the geometry makes all three derived values stale at once, and none is computed
    // until it is pulled again.
    EXPECT_EQ(computed(*object->bounding_box) + computed(*object->simplex_tree) + computed(*object->errors), 0);
    object->bounding_box->pull();
    EXPECT_EQ(object->bounding_box->get().max, V3(3, 2, 1));
    object->errors->pull();
    ASSERT_FALSE(object->errors->get().empty());
    EXPECT_EQ(object->errors->get()[0]->type, quill::Print3dError::open_boundary);
    object->simplex_tree->pull();
    EXPECT_NE(object->simplex_tree->get().get(), tree.get());
    EXPECT_EQ(object->get_material_name(), "Vero Blue");
    EXPECT_EQ(object->get_print_info().coating_thickness, 0.25);
    // The object was built with normals, and the new mesh arrived without them, so they were
    // computed during the replacement.
    EXPECT_TRUE((*object->mesh).get()->has_vertex_normals());
}

TEST(Print3dObject, ModifyGeometryHoldsTheCallersMeshAndTheSameMeshTwiceSignalsNothing)
{
    const Ref<Print3dObject> object = make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(0, 0, 0), V3(1, 1, 1))), false);
    const Ref<TriMesh> replacement = box(V3(0, 0, 0), V3(2, 2, 2));
    // Here the caller's mesh itself is held, unlike in the constructor, which copies. Later
    // changes to replacement would therefore reach the object.
    object->modify_geometry(replacement);
    EXPECT_EQ((*object->mesh).get().get(), replacement.get());
    // The box must be computed before the second call, since a value that is already stale could
    // not show whether a signal was sent.
    object->bounding_box->pull();
    object->modify_geometry(replacement);
    EXPECT_FALSE(object->bounding_box->stale());
}

TEST(Print3dObject, ClosestPickFindsTheFaceWithinTheDistanceOrFaceMinusOne)
{
    // A coarse 10 x 10 x 10 CAD box: the pick above the top lands on a top face.
    const Ref<Print3dObject> object =
        make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(0, 0, 0), V3(10, 10, 10))), true);
    // The point is 2 above the top at z = 10. A limit of 5 reaches the face straight below, while
    // 1.5 does not and gives the invalid face index -1.
    const auto [point, face] = object->closest_pick(V3(3, 4, 12), 5);
    ASSERT_TRUE(face.is_valid());
    EXPECT_EQ(point, V3(3, 4, 10));
    const TriMesh& held = *(*object->mesh).get();
    EXPECT_NEAR(held.normal(face)[2], 1, 1e-12);
    const auto [far, none] = object->closest_pick(V3(3, 4, 12), 1.5);
    // Only the face tells whether something was found; the returned point is not checked in this
    // case.
    EXPECT_EQ(none.idx(), -1);
    (void)far;
}

TEST(Print3dObject, ClosestPickOnADenseSphereMatchesItsRadius)
{
    // About 1.1 M triangles, as scans come.
    Ref<TriMesh> sphere = make_ref<TriMesh>();
    // There are 599 rings of 960 vertices plus two poles. The caps give 2 * 960 triangles and the
    // 598 strips between rings 2 * 960 each, 1,150,080 in all.
    const int rings = 600, segments = 960;
    std::vector<TriMesh::VertexHandle> v;
    v.push_back(sphere->add_vertex(TriMesh::Point(0, 0, 1)));
    for (int r = 1; r < rings; ++r) {
        const double th = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double ph = 2 * M_PI * s / segments;
            v.push_back(sphere->add_vertex(TriMesh::Point(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph),
                                                          std::cos(th))));
        }
    }
    v.push_back(sphere->add_vertex(TriMesh::Point(0, 0, -1)));
    // Vertex 0 is the upper pole, so ring r starts at 1 + (r - 1) * 960. The modulo closes each
    // ring: at(2, 960) is at(2, 0), index 961. Valid rings run from 1 to 599, as the poles are not
    // rings.
    const auto at = [&](int r, int s) { return v[1 + (r - 1) * segments + (s % segments)]; };
    for (int s = 0; s < segments; ++s) sphere->add_face(v[0], at(1, s), at(1, s + 1));
    // The last strip joins rings 598 and 599; one step further would index past the rings.
    for (int r = 1; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            sphere->add_face(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            sphere->add_face(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    }
    // The two ring vertices are swapped compared with the upper cap, since seen from below the
    // ring turns the other way. This keeps the triangles facing outward.
    for (int s = 0; s < segments; ++s) sphere->add_face(v.back(), at(rings - 1, s + 1), at(rings - 1, s));
    ASSERT_GT(sphere->n_faces(), 1000000u);

    const Ref<Print3dObject> object = make_ref<Print3dObject>(Ref<const TriMesh>(sphere), false);
    // One point lies to the side, one inside the sphere and one off a diagonal. The nearest
    // surface point is in the same direction from the centre, so both unit vectors must nearly
    // agree.
    for (const V3& p : {V3(2, 0.3, -0.1), V3(0.1, 0.2, 0.3), V3(-1, -1, 1)}) {
        const auto [q, face] = object->closest_pick(p, 10);
        ASSERT_TRUE(face.is_valid());
        // Flat triangles dip slightly below the true sphere, here by about 1e-5, so the tolerance
        // of 1e-4 leaves room for it.
        EXPECT_NEAR(q.length(), 1, 1e-4);
        EXPECT_NEAR((q.unit_vector() - p.unit_vector()).length(), 0, 1e-2);
    }
}

TEST(Print3dObject, PrintInfoDefaultsAndIsTheSameStorageEachTime)
{
    const Ref<Print3dObject> object = make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(0, 0, 0), V3(1, 1, 1))), false);
    // The property does not exist until the first get_print_info(), which creates it with default
    // values.
    EXPECT_FALSE(has_mesh_property<PrintInfo>(*(*object->mesh).get(), "print_info"));
    PrintInfo& info = object->get_print_info();
    EXPECT_EQ(info.hollow_shell_thickness, 0);
    EXPECT_EQ(info.coating_thickness, 0);
    EXPECT_EQ(info.coating_material, "");
    EXPECT_FALSE(info.glossy);
    info.coating_material = "matte";
    // The same address must come back each time. Callers change settings through the reference, so
    // a returned copy would lose their changes.
    EXPECT_EQ(&object->get_print_info(), &info);
    EXPECT_EQ(object->get_print_info().coating_material, "matte");
    object->bounding_box->pull();
    info.glossy = true;  // in-place settings make nothing stale
    EXPECT_FALSE(object->bounding_box->stale());
}

TEST(Print3dObject, MaterialLookupsAddNothingAndBaseMaterialsKeepOrderAndRepeats)
{
    const Ref<Print3dObject> object = make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(0, 0, 0), V3(1, 1, 1))), false);
    // A mesh without the property gives a null material and an empty name, and the lookups must
    // not create the property as a side effect.
    EXPECT_FALSE(object->get_material());
    EXPECT_EQ(object->get_material_name(), "");
    EXPECT_FALSE(has_mesh_property<Ptr<AMFInstanceMaterial>>(*(*object->mesh).get(), "material"));
    // A null material is valid input and has no base materials.
    EXPECT_TRUE(quill::get_base_materials(Ptr<AMFInstanceMaterial>()).empty());

    set_mesh_property(*(*object->mesh).get(), "material", vero_blue());
    EXPECT_EQ(object->get_material_name(), "Vero Blue");
    EXPECT_EQ(quill::get_base_materials(object->get_material()),
              (std::vector<std::string>{"VeroCyan", "VeroClear", "VeroCyan"}));
    // The property now exists but holds null, which must read the same as having no property.
    set_mesh_property(*(*object->mesh).get(), "material", Ptr<AMFInstanceMaterial>());
    EXPECT_EQ(object->get_material_name(), "");
}

TEST(Print3dObject, DeepCopySharesNoMeshAndStartsUncomputed)
{
    const Ref<Print3dObject> object = make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(0, 0, 0), V3(1, 1, 1))), true);
    object->get_print_info().hollow_shell_thickness = 2;
    object->bounding_box->pull();
    // The copy gets its own mesh along with the settings stored on it, but not the computed
    // values. The original's box was pulled before, so a stale box in the copy shows that no
    // result was taken over.
    const Ref<Print3dObject> copy = object->deep_copy();
    EXPECT_NE((*copy->mesh).get().get(), (*object->mesh).get().get());
    EXPECT_TRUE(copy->bounding_box->stale());
    EXPECT_EQ(copy->get_print_info().hollow_shell_thickness, 2);
    // Writing 3 into the copy must leave the original at 2, which proves that the settings are
    // separate storage.
    copy->get_print_info().hollow_shell_thickness = 3;
    EXPECT_EQ(object->get_print_info().hollow_shell_thickness, 2);
    EXPECT_TRUE((*copy->mesh).get()->has_vertex_normals());
}

TEST(PrintInfo, EqualityAndHashAgreeAndGlossyAloneMakesAnotherGroup)
{
    // Only glossy differs in the end, so equality has to include it. Otherwise objects with
    // different finishes would fall into one group.
    PrintInfo a, b;
    a.coating_material = b.coating_material = "clear";
    EXPECT_EQ(a, b);
    b.glossy = true;
    EXPECT_NE(a, b);
    PrintInfo zero, minus_zero;
    // 0.0 and -0.0 compare equal but have different bits. A hash taken over the raw bits would
    // break the rule that equal keys have equal hashes, and an unordered container could then hold
    // both.
    minus_zero.coating_thickness = -0.0;
    EXPECT_EQ(zero, minus_zero);
    EXPECT_EQ(quill::PrintInfoHash()(zero), quill::PrintInfoHash()(minus_zero));
    // The second a is a duplicate and is dropped, so three entries make two groups.
    std::unordered_set<PrintInfo, quill::PrintInfoHash> groups{a, b, a};
    EXPECT_EQ(groups.size(), 2u);
}

TEST(CopyMetadata, CarriesMaterialSettingsMetadataAndInterpolatedColours)
{
    // A coarse box painted red at one corner and a rebuilt, finer target.
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
    set_mesh_property(*source, "material", vero_blue());
    PrintInfo info;
    info.glossy = true;
    set_mesh_property(*source, "print_info", info);
    set_mesh_property(*source, "metadata", std::vector<quill::AMFMetadata>{{"name", "bracket"}});
    source->request_vertex_colors();
    // All corners are blue except corner 0, so a vertex on an edge from that corner shows whether
    // colours are interpolated or taken from the nearest corner.
    for (const auto v : source->vertices()) source->set_color(v, TriMesh::Color(0, 0, 255, 255));
    source->set_color(TriMesh::VertexHandle(0), TriMesh::Color(255, 0, 0, 255));

    const Ref<TriMesh> target = box(V3(0, 0, 0), V3(1, 1, 1));
    // The extra vertex belongs to no face. Colours are looked up by vertex position, so it is
    // coloured like the others.
    const auto mid = target->add_vertex(TriMesh::Point(0.5, 0, 0));  // halfway along the edge from corner 0
    const Ref<TriMesh> returned = quill::copy_metadata(*source, *target);
    EXPECT_EQ(returned.get(), target.get());
    // The two owners are target and returned. The function receives a plain reference, yet the Ref
    // it returns shares ownership with the caller's and no further Ref stays behind.
    EXPECT_EQ(target.use_count(), 2);

    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> material;
    ASSERT_TRUE(target->get_property_handle(material, "material"));
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> source_material;
    source->get_property_handle(source_material, "material");
    // The material is shared by pointer and not cloned, so an edit to it would show on both
    // meshes.
    EXPECT_EQ(target->property(material).get(), source->property(source_material).get());  // shared
    OpenMesh::MPropHandleT<PrintInfo> print_info;
    ASSERT_TRUE(target->get_property_handle(print_info, "print_info"));
    EXPECT_TRUE(target->property(print_info).glossy);
    OpenMesh::MPropHandleT<std::vector<quill::AMFMetadata>> metadata;
    ASSERT_TRUE(target->get_property_handle(metadata, "metadata"));
    EXPECT_EQ(target->property(metadata).at(0).data, "bracket");

    ASSERT_TRUE(target->has_vertex_colors());
    EXPECT_EQ(target->color(TriMesh::VertexHandle(0)), TriMesh::Color(255, 0, 0, 255));
    EXPECT_EQ(target->color(TriMesh::VertexHandle(7)), TriMesh::Color(0, 0, 255, 255));
    const auto half = target->color(mid);
    // Halfway between red and blue both channels are 0.5 * 255 = 127.5. The tolerance of 1 accepts
    // either rounding; the truncation is checked exactly in a later test.
    EXPECT_NEAR(half[0], 127, 1);
    EXPECT_NEAR(half[2], 127, 1);
    EXPECT_TRUE(target->has_face_normals());
    EXPECT_TRUE(target->has_vertex_normals());
}

TEST(CopyMetadata, ASourceWithoutPropertiesOrColoursLeavesDefaultsAndNoColours)
{
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
    const Ref<TriMesh> target = box(V3(0, 0, 0), V3(2, 2, 2));
    // The target has a setting of its own beforehand, to show that a source without settings does
    // not reset it to the defaults.
    set_mesh_property(*target, "print_info", PrintInfo{1.5, 0, "", false});
    quill::copy_metadata(*source, *target);
    EXPECT_FALSE(target->has_vertex_colors());
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> material;
    // The material is treated differently from the settings: its property is created even when the
    // source has none, and it holds null.
    ASSERT_TRUE(target->get_property_handle(material, "material"));
    EXPECT_FALSE(target->property(material));
    OpenMesh::MPropHandleT<PrintInfo> print_info;
    ASSERT_TRUE(target->get_property_handle(print_info, "print_info"));
    EXPECT_EQ(target->property(print_info).hollow_shell_thickness, 1.5);  // kept: the source has none
}

TEST(CopyMetadata, FaceColoursAreLaidOverTheVertexColours)
{
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
    source->request_face_colors();
    // The source has face colours only. They must still arrive as vertex colours, and the target
    // must not gain face colours.
    for (const auto f : source->faces()) source->set_color(f, TriMesh::Color(0, 255, 0, 255));
    const Ref<TriMesh> target = box(V3(0, 0, 0), V3(1, 1, 1));
    quill::copy_coating_colors(*source, *target);
    ASSERT_TRUE(target->has_vertex_colors());
    EXPECT_EQ(target->color(TriMesh::VertexHandle(3)), TriMesh::Color(0, 255, 0, 255));
    EXPECT_FALSE(target->has_face_colors());
}

TEST(CopyCoatingColors, BytesComeBackTruncatedThroughTheDoubleColour)
{
    // Each corner of the source box painted one grey; the target's corners
    // sit on the source's.
    const struct
    {
        // Some bytes come back a hair below themselves after the trip through a double, and
        // truncation then costs them one: 33 becomes 32. Others, such as 127 and 128, are kept.
        // The eight rows match the eight corners of a box.
        unsigned char in, out;
    } bytes[] = {{0, 0}, {33, 32}, {37, 36}, {41, 40}, {127, 127}, {128, 128}, {255, 255}, {1, 1}};
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
    source->request_vertex_colors();
    for (int i = 0; i < 8; ++i) {
        const unsigned char b = bytes[i].in;
        // Entry i goes to vertex i of the source, and vertex i of the target sits at the same
        // place. No second colour mixes in, so only the conversion is measured.
        source->set_color(TriMesh::VertexHandle(i), TriMesh::Color(b, b, b, 255));
    }
    const Ref<TriMesh> target = box(V3(0, 0, 0), V3(1, 1, 1));
    quill::copy_coating_colors(*source, *target);
    for (int i = 0; i < 8; ++i) {
        const unsigned char b = bytes[i].out;
        EXPECT_EQ(target->color(TriMesh::VertexHandle(i)), TriMesh::Color(b, b, b, 255)) << int(bytes[i].in);
    }
}

TEST(CopyCoatingColors, AnEdgeMidpointBetweenBlackAndWhiteIsTruncatedGrey)
{
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
    source->request_vertex_colors();
    for (const auto v : source->vertices()) source->set_color(v, TriMesh::Color(0, 0, 0, 255));
    // Only this end of the edge from corner 0 is white, so its middle is 127.5 in each colour
    // channel. The expected 127 is exact and rules out rounding up to 128. Alpha is 255 at both
    // ends and stays so.
    source->set_color(TriMesh::VertexHandle(1), TriMesh::Color(255, 255, 255, 255));  // corner (1, 0, 0)
    Ref<TriMesh> target = make_ref<TriMesh>();
    const auto mid = target->add_vertex(TriMesh::Point(0.5, 0, 0));
    quill::copy_coating_colors(*source, *target);
    EXPECT_EQ(target->color(mid), TriMesh::Color(127, 127, 127, 255));
}

TEST(CopyCoatingColors, AFaceColourIsLaidOverTheVertexColours)
{
    const struct
    {
        // The face colour is blended over the vertex colour by its alpha. In the first row alpha
        // is 128 / 255, about 0.502, so red becomes 128 and blue keeps 127. Alpha 0 leaves the
        // vertex colour as it is, an opaque face replaces a transparent vertex, and two
        // transparent colours give all zeros.
        TriMesh::Color vertex, face, expected;
    } cases[] = {
        {TriMesh::Color(0, 0, 255, 255), TriMesh::Color(255, 0, 0, 128), TriMesh::Color(128, 0, 127, 255)},
        {TriMesh::Color(0, 0, 255, 255), TriMesh::Color(255, 0, 0, 0), TriMesh::Color(0, 0, 255, 255)},
        {TriMesh::Color(0, 0, 0, 0), TriMesh::Color(10, 20, 30, 255), TriMesh::Color(10, 20, 30, 255)},
        {TriMesh::Color(0, 0, 0, 0), TriMesh::Color(10, 20, 30, 0), TriMesh::Color(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
        source->request_vertex_colors();
        source->request_face_colors();
        for (const auto v : source->vertices()) source->set_color(v, c.vertex);
        for (const auto f : source->faces()) source->set_color(f, c.face);
        // The target is 0.1 smaller on each side, so its corners lie off the source's surface.
        // With one colour for all vertices and one for all faces, it does not matter which source
        // face is found.
        const Ref<TriMesh> target = box(V3(0.1, 0.1, 0.1), V3(0.9, 0.9, 0.9));
        quill::copy_coating_colors(*source, *target);
        for (const auto v : target->vertices()) EXPECT_EQ(target->color(v), c.expected);
        EXPECT_FALSE(target->has_face_colors());
    }
}

TEST(CopyCoatingColors, NoSourceColoursLeaveTheTargetUntouched)
{
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
    const Ref<TriMesh> target = box(V3(0, 0, 0), V3(1, 1, 1));
    // With nothing to copy, the function must return before it requests colours on the target,
    // since that alone would make the target look coloured.
    quill::copy_coating_colors(*source, *target);
    EXPECT_FALSE(target->has_vertex_colors());

    // A target with colours of its own keeps them.
    target->request_vertex_colors();
    target->set_color(TriMesh::VertexHandle(2), TriMesh::Color(1, 2, 3, 4));
    quill::copy_coating_colors(*source, *target);
    EXPECT_EQ(target->color(TriMesh::VertexHandle(2)), TriMesh::Color(1, 2, 3, 4));
}

// The handler is a plain function and cannot capture a local, so the messages go to a variable at
// namespace scope.
std::vector<std::string> g_warnings;
void record_warning(const std::string& message, const char*, const char*, int) { g_warnings.push_back(message); }

TEST(CopyCoatingColors, AMissingFaceIsWarnedOfOncePerProcess)
{
    // A coloured source without faces: no target vertex finds one. This is
    // the only test of the program that misses a face, so the process's one
    // warning is still due here.
    TriMesh source;
    source.request_vertex_colors();
    source.set_color(source.add_vertex(TriMesh::Point(0, 0, 0)), TriMesh::Color(9, 9, 9, 255));
    // The handler has to be in place before the first copy, because the warning is given only
    // once. The previous handler is kept so that it can be put back afterwards.
    const auto previous = quill::debug::set_warning_handler(record_warning);
    g_warnings.clear();
    // Both rounds miss a face for each vertex, yet the list below must hold a single message. The
    // target gets its colour storage even so, with the default value left in it.
    for (int k = 0; k < 2; ++k) {
        const Ref<TriMesh> target = box(V3(0, 0, 0), V3(1, 1, 1));
        quill::copy_coating_colors(source, *target);
        ASSERT_TRUE(target->has_vertex_colors());
        EXPECT_EQ(target->color(TriMesh::VertexHandle(0)), TriMesh::Color(0, 0, 0, 0));  // kept its default
    }
    quill::debug::set_warning_handler(previous);
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Couldn't find face for mapping colors to new volume mesh."});
}

TEST(CopyMetadata, MetadataComesOnlyFromASourceWithItAndNormalsFollowTheTarget)
{
    const Ref<TriMesh> bare = box(V3(0, 0, 0), V3(1, 1, 1));
    // A new target gets an empty list ...
    const Ref<TriMesh> fresh = box(V3(0, 0, 0), V3(3, 3, 3));
    // Afterwards the metadata property exists even though the source has none, so readers can
    // count on finding a list.
    quill::copy_metadata(*bare, *fresh);
    OpenMesh::MPropHandleT<std::vector<quill::AMFMetadata>> metadata;
    ASSERT_TRUE(fresh->get_property_handle(metadata, "metadata"));
    EXPECT_TRUE(fresh->property(metadata).empty());
    // ... and one with a list keeps it.
    const Ref<TriMesh> kept = box(V3(0, 0, 0), V3(3, 3, 3));
    set_mesh_property(*kept, "metadata", std::vector<quill::AMFMetadata>{{"name", "lid"}});
    quill::copy_metadata(*bare, *kept);
    ASSERT_TRUE(kept->get_property_handle(metadata, "metadata"));
    ASSERT_EQ(kept->property(metadata).size(), 1u);
    EXPECT_EQ(kept->property(metadata)[0].data, "lid");

    // The target's normals are its own: a box turned inside out points in.
    const Ref<TriMesh> inward = make_ref<TriMesh>();
    // The reversed box tells computed normals from copied ones: the source's normals point
    // outward, and the target's must follow its own winding.
    add_box(*inward, V3(0, 0, 0), V3(2, 2, 2), true);
    quill::copy_metadata(*bare, *inward);
    ASSERT_TRUE(inward->has_face_normals());
    ASSERT_TRUE(inward->has_vertex_normals());
    // At this corner an outward normal would have three positive components. The reversed faces
    // make all three negative, and the length must still be 1.
    const auto n = inward->normal(TriMesh::VertexHandle(7));  // corner (2, 2, 2)
    EXPECT_NEAR(n.norm(), 1, 1e-12);
    EXPECT_LT(n[0], 0);
    EXPECT_LT(n[1], 0);
    EXPECT_LT(n[2], 0);
    // The same face pointed down, with z = -1, on the box that was not reversed.
    const auto fn = inward->normal(TriMesh::FaceHandle(0));  // the bottom, looking up now
    EXPECT_NEAR(fn[2], 1, 1e-12);
}

TEST(CopyMaterial, CarriesOnlyTheMaterialAndThePrintSettings)
{
    const Ref<TriMesh> source = box(V3(0, 0, 0), V3(1, 1, 1));
    const Ptr<AMFInstanceMaterial> material = vero_blue();
    set_mesh_property(*source, "material", material);
    // No field has its default value, so the comparison below notices any field that is not
    // carried over.
    set_mesh_property(*source, "print_info", PrintInfo{0.5, 0.1, "coat", true});
    set_mesh_property(*source, "metadata", std::vector<quill::AMFMetadata>{{"name", "bracket"}});
    source->request_vertex_colors();
    for (const auto v : source->vertices()) source->set_color(v, TriMesh::Color(5, 6, 7, 255));

    const Ref<TriMesh> target = box(V3(0, 0, 0), V3(1, 1, 1));
    quill::copy_material(*source, *target);
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> m;
    ASSERT_TRUE(target->get_property_handle(m, "material"));
    EXPECT_EQ(target->property(m).get(), material.get());
    OpenMesh::MPropHandleT<PrintInfo> info;
    ASSERT_TRUE(target->get_property_handle(info, "print_info"));
    EXPECT_EQ(target->property(info), (PrintInfo{0.5, 0.1, "coat", true}));
    // Metadata and colours are present on the source but must not follow, and no normals are
    // computed. This is what sets copy_material() apart from copy_metadata().
    EXPECT_FALSE(has_mesh_property<std::vector<quill::AMFMetadata>>(*target, "metadata"));
    EXPECT_FALSE(target->has_vertex_colors());
    EXPECT_FALSE(target->has_face_normals());
    EXPECT_FALSE(target->has_vertex_normals());
}

}  // namespace

// == Level sets of a print object =============================================

namespace {

TEST(Print3dObjectLevelset, TheBandIsTheCellDiagonalPlusTheExtraOrTheLeastOne)
{
    const auto box = quill::make_ref<quill::TriMesh>();
    print3dtest::add_box(*box, print3dtest::V3(0, 0, 0), print3dtest::V3(4, 3, 2));
    const auto object = quill::make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(box), false);
    struct Row
    {
        double dx, extra, reach;
    };
    // The diagonal of a unit cell is the square root of 3, widened by a factor of 1.001, which
    // gives about 1.7338. It scales with dx.
    const double least = std::sqrt(3.0) * 1.001;
    // The reach is least * dx plus the extra, and an extra below zero counts as none. For dx = 1
    // and 0.5 it is 1.7338 + 0.5 = 2.2338; for dx = 0.5 and 1 it is 0.8669 + 1 = 1.8669; for 0 and
    // -3 it stays at 1.7338.
    for (const Row& r : {Row{1, 0.5, 2.2338}, Row{0.5, 1, least * 0.5 + 1}, Row{1, 0, least}, Row{1, -3, least}}) {
        SCOPED_TRACE(r.extra);
        const auto ls = quill::mesh_levelset(*object, r.dx, r.extra);
        EXPECT_DOUBLE_EQ(ls->dx(), r.dx);
        EXPECT_NEAR(ls->range.max, r.reach, 1e-4);
        EXPECT_NEAR(ls->range.min, -r.reach, 1e-4);
        // Signed: negative inside, positive outside.
        EXPECT_LT(ls->interpolate(print3dtest::V3(2, 1.5, 1.0 - 0.4), 1), 0);
        EXPECT_GT(ls->interpolate(print3dtest::V3(2, 1.5, 2.4), -1), 0);
    }
}

TEST(Print3dObjectLevelset, AnOffsetSphereContoursAtTheRadiusPlusTheOffset)
{
    const double r = 5;
    const auto sphere = quill::sphere_mesh(5, print3dtest::V3(0, 0, 0), r);
    const auto object = quill::make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(sphere), false);
    const double dx = 0.25;
    // Two offsets grow the sphere and one shrinks it, so the contours should have radii of 5.5,
    // 6.3 and 4.3. The last two offsets are larger than the band margin or need the sign to be
    // right.
    for (const double offset : {0.5, 1.3, -0.7}) {
        SCOPED_TRACE(offset);
        const auto ls = quill::offset_levelset(*object, dx, offset);
        const double w = quill::band_margin(dx);
        // The band belongs to the offset surface, so its width depends on dx alone and must be the
        // same for all three offsets.
        EXPECT_NEAR(ls->range.max, w, 1e-6);
        for (const float v : ls->values) {
            // Stored values are in units of cells, so they are multiplied by dx before they are
            // compared with the margin, which is a length. Entries that are not finite carry no
            // distance and are skipped.
            if (std::isfinite(v)) EXPECT_LE(std::fabs(v) * dx, w + 1e-6);
        }
        const auto contour = quill::dualcontour(*ls->grid, ls->values);
        const auto& points = std::get<1>(contour);
        // An empty contour would let the loop below pass without checking a single point.
        ASSERT_GT(points.size(), 100);
        // Contour points may stray from the exact radius by up to one cell, here 0.25, which is
        // still less than the smallest offset tried.
        for (const auto& p : points) EXPECT_NEAR(p.length(), r + offset, dx);
    }
}

}  // namespace
