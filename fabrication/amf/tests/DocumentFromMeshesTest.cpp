// Documents built from meshes: shared vertices, one object per placement with
// a constellation, materials and textures copied once under fresh ids.

#include "AmfTestMeshes.h"

#include "quill/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using quill::AMF;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;
using Meshes = std::vector<std::vector<Ref<TriMesh>>>;
using Metadata = std::vector<AMF::VolumeMetadata>;

struct Built
{
    Ref<AMF> doc;
    std::string out;
};

// Like quiet_document, but keeps the progress text for the tests to compare. Without metadata each
// object gets an empty entry, so that both lists have the same length.
Built build(const Meshes& volumes, Metadata metadata = {})
{
    if (metadata.empty()) {
        metadata.resize(volumes.size());
    }
    testing::internal::CaptureStdout();
    try {
        Ref<AMF> doc = quill::make_ref<AMF>(volumes, metadata);
        return {doc, testing::internal::GetCapturedStdout()};
    } catch (...) {
        // Ends the capture and drops its text; left open, it would make the next CaptureStdout()
        // fail, as googletest allows one capture at a time.
        testing::internal::GetCapturedStdout();
        throw;
    }
}

// A source document's table with materials and textures, as a read document
// offers them to the meshes made from it.
struct Source
{
    Ref<quill::AMFMaterials> materials = quill::make_ref<quill::AMFMaterials>();
    Ref<quill::AMFTextures> textures = quill::make_ref<quill::AMFTextures>();

    // The table and the caller share the returned material, so a test can fill it in after it has
    // been added.
    Ref<quill::AMFMaterial> add(int id)
    {
        auto m = quill::make_ref<quill::AMFMaterial>(id);
        materials->emplace(id, m);
        return m;
    }
    void texture(int id)
    {
        // A single grey texel whose byte is ten times the id, so a copied texture can be traced to
        // its source whatever its new id is: id 5 reads 50 / 255.
        auto t = quill::make_ref<quill::AMFTexture>(id, 1, 1, 1, "grayscale", false);
        t->data = std::string(1, static_cast<char>(id * 10));
        textures->emplace(id, t);
    }
    quill::Ptr<quill::AMFInstanceMaterial> instance(int id)
    {
        // Instances from one Source share its tables; two Sources may use the same id for
        // different materials.
        return quill::make_ref<quill::AMFInstanceMaterial>(id, materials, textures);
    }
};

// Two unit boxes that touch along x = 1 have four corners in common: 8 + 8 - 4 = 12 positions.
// Without instance materials there is no placement, hence no constellation.
TEST(DocumentFromMeshes, BoxesSharingCornersBecomeOneObjectWithSharedVertices)
{
    const Built b = build({{amftest::box(V3(0, 0, 0), V3(1, 1, 1)), amftest::box(V3(1, 0, 0), V3(2, 1, 1))}});
    EXPECT_EQ(b.out, "adding object with 2 volumes. \n0 different transformations.\n");
    ASSERT_EQ(b.doc->objects.size(), 1u);
    EXPECT_TRUE(b.doc->constellations.empty());
    const auto& mesh = *b.doc->objects[0]->mesh;
    EXPECT_EQ(mesh.vertices.positions.size(), 12);
    ASSERT_EQ(mesh.volumes.size(), 2u);
    EXPECT_EQ(mesh.volumes[0]->triangles.size(), 12);
    EXPECT_FALSE(mesh.volumes[0]->materialid.has_value());
    EXPECT_EQ(b.doc->objects[0]->id, 1);
    EXPECT_TRUE(b.doc->unit.empty());
}

TEST(DocumentFromMeshes, ColoursOfVerticesAndFacesAreKeptAsFixedColours)
{
    auto mesh = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    mesh->request_vertex_colors();
    mesh->request_face_colors();
    for (const auto v : mesh->vertices()) {
        mesh->set_color(v, TriMesh::Color(33, 0, 0, 255));
    }
    for (const auto f : mesh->faces()) {
        mesh->set_color(f, TriMesh::Color(0, 128, 0, 255));
    }
    const Built b = build({{mesh}});
    const auto& amf = *b.doc->objects[0]->mesh;
    // Bytes become fractions of 1, 33 giving about 0.129. The comparison is exact, so the expected
    // value is written as a product with the factor 1 / 255 and not as a division, which could
    // round differently. Index 11 below is the last of the box's 12 triangles.
    EXPECT_EQ(amf.vertices.fixed_colors.at(0)[0], 33 * 0.00392156862745098);
    EXPECT_EQ(amf.volumes[0]->fixed_colors.at(11)[1], 128 * 0.00392156862745098);
}

quill::Frame<V3> frame(const V3& t, const quill::Rotation& r) { return quill::Frame<V3>(t, r); }

// A quaternion and its negative describe the same rotation, so comparing components alone would
// count two placements here and split the volumes over two objects.
TEST(DocumentFromMeshes, PlacementsThatDifferOnlyByTheQuaternionsSignAreOne)
{
    Source src;
    src.add(1)->color = quill::AMFColor(quill::OVec<unsigned char, 4>(255, 0, 0, 255));
    const double h = std::sqrt(0.5);
    auto a = src.instance(1);
    a->transformed = true;
    // With h = cos 45° this is a quarter turn, a rotation for which a wrong inverse cannot go
    // unnoticed as it could with the identity.
    a->frame = frame(V3(1, 2, 3), quill::Rotation(h, 0, 0, h));
    auto b = src.instance(1);
    b->transformed = true;
    b->frame = frame(V3(1, 2, 3), quill::Rotation(-h, 0, 0, -h));
    auto first = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    auto second = amftest::box(V3(3, 0, 0), V3(4, 1, 1));
    amftest::set_material(*first, a);
    amftest::set_material(*second, b);
    const Built built = build({{first, second}});
    EXPECT_EQ(built.out, "adding object with 2 volumes. \n1 different transformations.\n");
    ASSERT_EQ(built.doc->objects.size(), 1u);
    EXPECT_EQ(built.doc->objects[0]->mesh->volumes.size(), 2u);
    ASSERT_EQ(built.doc->constellations.size(), 1u);
    const auto& c = built.doc->constellations[0];
    ASSERT_EQ(c.instances.size(), 1u);
    EXPECT_EQ(c.instances[0].objectid, built.doc->objects[0]->id);
    // The inverse frame: r' = conjugate, t' = -(r' t).
    const quill::Frame<V3>& inv = c.instances[0].frame;
    // Placing a point and then applying the stored frame must lead back to the point; the
    // tolerance is there because h is rounded.
    const V3 back = inv * (a->frame * V3(0.5, 0.25, 0.125));
    EXPECT_NEAR((back - V3(0.5, 0.25, 0.125)).length(), 0.0, 1e-12);
    // Both instances name material 1 of the same source, so the second volume reuses the copy made
    // for the first.
    EXPECT_EQ(built.doc->objects[0]->mesh->volumes[0]->materialid, built.doc->objects[0]->mesh->volumes[1]->materialid);
    EXPECT_EQ(built.doc->materials->size(), 1u);  // copied once
}

// As soon as one volume has a placement, the object is divided by placement. The volumes without
// one form a separate object, which needs an identity instance to appear in the constellation at
// all.
TEST(DocumentFromMeshes, UnplacedVolumesGoIntoAnObjectOfTheirOwnPlacedByTheIdentity)
{
    Source src;
    src.add(1);
    auto placed = src.instance(1);
    placed->transformed = true;
    placed->frame = frame(V3(5, 0, 0), quill::Rotation(1, 0, 0, 0));
    auto first = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    amftest::set_material(*first, placed);
    auto second = amftest::box(V3(2, 0, 0), V3(3, 1, 1));
    // One object with two volumes: the metadata nests by object, then volume, then name and value.
    // After the split each entry must follow its own volume.
    const Built b = build({{first, second}}, {{{{"name", "placed"}}, {{"name", "unplaced"}}}});
    ASSERT_EQ(b.doc->objects.size(), 2u);
    ASSERT_EQ(b.doc->constellations.size(), 1u);
    const auto& c = b.doc->constellations[0];
    ASSERT_EQ(c.instances.size(), 2u);
    EXPECT_EQ(c.instances[1].objectid, b.doc->objects[1]->id);
    EXPECT_EQ(c.instances[1].frame.t, V3(0, 0, 0));
    EXPECT_EQ(c.instances[1].frame.r.s, 1.0);
    // Objects and constellations draw on one range of ids, and the constellation's comes after
    // those of the objects it places.
    EXPECT_GT(c.id, b.doc->objects[0]->id);
    EXPECT_GT(c.id, b.doc->objects[1]->id);
    // Both volumes keep their metadata, the unplaced one too.
    EXPECT_EQ(b.doc->objects[0]->mesh->volumes[0]->metadata.at(0).data, "placed");
    EXPECT_EQ(b.doc->objects[1]->mesh->volumes[0]->metadata.at(0).data, "unplaced");
    // Only the constellation is a root; the objects are reached through it, and listing them as
    // well would place them twice.
    EXPECT_EQ(b.doc->root_ids(), std::vector<int>{c.id});
}

// Material 4 refers to 9 and 9 back to 4. A copy has to be remembered before its composites are
// followed, or the two would be copied without end.
TEST(DocumentFromMeshes, CompositesReferringToEachOtherAreCopiedOnceEach)
{
    Source src;
    auto first = src.add(4);
    auto other = src.add(9);
    first->composites.push_back({9, quill::AMFExpression(1.0)});
    first->composites.push_back({0, quill::AMFExpression(0.5)});  // void
    other->composites.push_back({4, quill::AMFExpression(std::string("x"))});
    first->metadata.push_back({"name", "mix"});
    auto mesh = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    amftest::set_material(*mesh, src.instance(4));
    const Built b = build({{mesh}});
    ASSERT_EQ(b.doc->materials->size(), 2u);
    const auto& copyOfFirst = *b.doc->materials->at(*b.doc->objects[0]->mesh->volumes[0]->materialid);
    EXPECT_EQ(copyOfFirst.metadata.at(0).data, "mix");
    ASSERT_EQ(copyOfFirst.composites.size(), 2u);
    EXPECT_EQ(copyOfFirst.composites[1].materialid, 0);  // void stays void
    // The new ids are not fixed by the test; it follows the copied references from the volume to
    // the first material, on to the other and back.
    const auto& copyOfOther = *b.doc->materials->at(copyOfFirst.composites[0].materialid);
    ASSERT_EQ(copyOfOther.composites.size(), 1u);
    EXPECT_EQ(copyOfOther.composites[0].materialid, copyOfFirst.id);
    EXPECT_EQ(quill::str(copyOfOther.composites[0].value), "x");
}

// The first source brings texture 5, so the ids of the second are raised by 5: 1 becomes 6 and 2
// becomes 7. Both sources also have a material 1, and these must stay two materials.
TEST(DocumentFromMeshes, TexturesAreCopiedAboveTheLargestIdAndColoursFollow)
{
    Source one;
    one.texture(5);
    one.add(1);
    Source two;
    two.texture(1);
    two.texture(2);
    // The colour has to exist before its red channel can be set through the table on the next
    // line.
    two.add(1)->color = quill::AMFColor();
    two.materials->at(1)->color->r = quill::AMFExpression(std::string("tex(1,u,v)"));
    auto a = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    auto b = amftest::box(V3(2, 0, 0), V3(3, 1, 1));
    amftest::set_material(*a, one.instance(1));
    amftest::set_material(*b, two.instance(1));
    const Built built = build({{a}, {b}});
    const auto& textures = *built.doc->textures;
    EXPECT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures.at(6)->texel(0, 0, 0) * 255, 10.0);  // source texture 1
    EXPECT_EQ(textures.at(7)->id, 7);
    const int second = *built.doc->objects[1]->mesh->volumes[0]->materialid;
    const auto& color = *built.doc->materials->at(second)->color;
    // The offset is written into the expression's text rather than added up; evaluated, 5 + 1
    // selects texture 6, whose texel is 10 / 255.
    EXPECT_EQ(quill::str(color.r), "tex(5+1,u,v)");
    EXPECT_EQ(color.r.evaluate(0, 0, 0, 0, 0, 0, textures), 10 / 255.0);
}

// Raising by the largest id alone would move texture 0 to 0 + 3 = 3, which is taken. It has to
// land on 4, and the texels 30 and 0 show that neither replaced the other.
TEST(DocumentFromMeshes, ATextureWithIdZeroIsNotDroppedOverAnExistingOne)
{
    Source one;
    one.texture(3);
    one.add(1);
    Source two;
    two.texture(0);
    two.add(1);
    auto a = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    auto b = amftest::box(V3(2, 0, 0), V3(3, 1, 1));
    amftest::set_material(*a, one.instance(1));
    amftest::set_material(*b, two.instance(1));
    const Built built = build({{a}, {b}});
    EXPECT_EQ(built.doc->textures->size(), 2u);
    EXPECT_EQ(built.doc->textures->at(3)->texel(0, 0, 0) * 255, 30.0);
    EXPECT_EQ(built.doc->textures->at(4)->texel(0, 0, 0) * 255, 0.0);
}

TEST(DocumentFromMeshes, AnObjectWithoutVolumesFailsItsPrecondition)
{
    try {
        // One object with an empty list of volumes, not an empty document.
        build({{}});
        FAIL() << "an object without volumes was built";
    } catch (const quill::debug::assertion_error& error) {
        // Compares the asserted expression as source text, so renaming that variable in the
        // constructor changes the expected string.
        EXPECT_EQ(error.condition(), "id != -1");
    }
    EXPECT_THROW(quill::make_ref<AMF>(Meshes(2), Metadata(1)), quill::debug::assertion_error);
}

}  // namespace
