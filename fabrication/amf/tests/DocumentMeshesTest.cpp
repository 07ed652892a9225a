// Meshes out of documents: volume meshes with their materials and colours,
// outer surfaces without the faces inside the object, and constellations
// resolved into placed copies.

#include "AmfTestMeshes.h"

#include "quill/Error.h"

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

// Each inner list becomes the volumes of one object, in order. The tests then look up the first
// object under key 1, so a document with one inner list has only that key to read.
Ref<AMF> document(const Meshes& volumes) { return amftest::quiet_document(volumes); }

// Runs f with standard output captured and returns its result by value. The printed text goes to
// out when a pointer is given and is dropped otherwise; if f throws, out keeps its old value.
// Calls can't be nested, because gtest allows one capture of standard output at a time.
template <class F>
auto quietly(F f, std::string* out = nullptr) -> decltype(f())
{
    testing::internal::CaptureStdout();
    try {
        auto result = f();
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out != nullptr) {
            *out = printed;
        }
        return result;
    } catch (...) {
        // The capture has to end before the exception leaves, or the next CaptureStdout in the
        // same process would find one still open and abort.
        testing::internal::GetCapturedStdout();
        throw;
    }
}

// A mesh counts as closed when no halfedge lies on a boundary, that is, when each edge has a face
// on both sides.
bool closed(const TriMesh& mesh)
{
    for (const auto h : mesh.halfedges()) {
        if (mesh.is_boundary(h)) {
            return false;
        }
    }
    // A mesh without faces has no boundary halfedge either and would pass the loop, so the face
    // count keeps an empty result from looking closed.
    return mesh.n_faces() > 0;
}

double volume(const TriMesh& mesh) { return mesh.volume(); }

// Copies a mesh with the winding of each triangle reversed, so that a box whose faces pointed
// outwards has them pointing inwards.
Ref<TriMesh> flipped(const Ref<TriMesh>& mesh)
{
    auto out = quill::make_ref<TriMesh>();
    // Vertices are added in the source's order, so a handle taken from the source names the same
    // point in the copy. The faces below depend on this.
    for (const auto v : mesh->vertices()) {
        out->add_vertex(mesh->point(v));
    }
    for (const auto f : mesh->faces()) {
        const auto c = mesh->vertex_handles(f);
        // Swapping the last two corners turns the face over while its three points stay the same.
        out->add_face(c[0], c[2], c[1]);
    }
    return out;
}

TEST(OuterMesh, AClosedVolumeKeepsEveryFaceEachTestedOnce)
{
    const auto doc = document({{amftest::box(V3(0, 0, 0), V3(1, 1, 1))}});
    std::string out;
    const auto meshes = quietly([&] { return doc->outer_object_meshes(0); }, &out);
    // The whole text is compared, so the wording is part of the test. Both counts are 12, the
    // box's two triangles on each of six sides: no face is listed twice, and none is settled by
    // the first pass.
    EXPECT_EQ(out, "computing outer geometry for 12 total faces.\nafter obvious ones, 12 faces still not clearly inside "
                   "or outside\n");
    const TriMesh& mesh = *meshes.at(1);
    EXPECT_EQ(mesh.n_faces(), 12u);
    EXPECT_TRUE(closed(mesh));
}

TEST(OuterMesh, BoxesSharingAFaceGiveTheClosedBoxAroundBoth)
{
    const auto doc = document({{amftest::box(V3(0, 0, 0), V3(1, 1, 1)), amftest::box(V3(1, 0, 0), V3(2, 1, 1))}});
    const auto meshes = quietly([&] { return doc->outer_object_meshes(0); });
    const TriMesh& mesh = *meshes.at(1);
    // Two boxes have 24 triangles. The shared square at x = 1 takes two from each, which leaves
    // 20; keeping either pair would leave a wall inside the joined box.
    EXPECT_EQ(mesh.n_faces(), 20u);
    EXPECT_TRUE(closed(mesh));
    EXPECT_NEAR(volume(mesh), 2.0, 1e-12);
}

TEST(OuterMesh, ACubeInsideAnotherIsDroppedAndAnInwardFacingVolumeDisappears)
{
    const auto nested =
        document({{amftest::box(V3(0, 0, 0), V3(10, 10, 10)), amftest::box(V3(4, 4, 4), V3(6, 6, 6))}});
    // The small cube spans 4 to 6 in each direction and lies wholly inside the large one. Only the
    // large cube's 12 triangles remain, and the volume is 10 * 10 * 10 = 1000 with nothing added
    // for the inner 8.
    const auto outer = quietly([&] { return nested->outer_object_meshes(0); });
    EXPECT_EQ(outer.at(1)->n_faces(), 12u);
    EXPECT_NEAR(volume(*outer.at(1)), 1000.0, 1e-9);

    const auto inward = document({{flipped(amftest::box(V3(0, 0, 0), V3(1, 1, 1)))}});
    // The object still has its entry in the result, as at(1) would throw otherwise; the mesh under
    // it just has no faces.
    EXPECT_EQ(quietly([&] { return inward->outer_object_meshes(0); }).at(1)->n_faces(), 0u);
}

TEST(OuterMesh, ADamagedTriangleIndexIsAnErrorNotAReadBeyondTheVertices)
{
    const auto doc = document({{amftest::box(V3(0, 0, 0), V3(1, 1, 1))}});
    // A box has 8 vertices, so 99 is past the end. The second half of the test overwrites the same
    // triangle with -1, which leaves a negative index as the only bad one and checks the lower
    // bound by itself.
    doc->objects[0]->mesh->volumes[0]->triangles[3] = quill::Vector<int, 3>(0, 1, 99);
    EXPECT_THROW(quietly([&] { return doc->outer_object_meshes(0); }), quill::KeyError);
    doc->objects[0]->mesh->volumes[0]->triangles[3] = quill::Vector<int, 3>(0, -1, 2);
    EXPECT_THROW(quietly([&] { return doc->outer_object_meshes(0); }), quill::KeyError);
}

TEST(VolumeMeshes, EachVolumeHasOnlyItsVerticesItsMaterialAndItsColours)
{
    auto a = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    // The first volume has vertex colours and no material, the second a material and no colours.
    // Anything that leaked from one volume to the other would show in the checks below.
    a->request_vertex_colors();
    for (const auto v : a->vertices()) {
        a->set_color(v, TriMesh::Color(33, 0, 0, 255));
    }
    const auto materials = quill::make_ref<quill::AMFMaterials>();
    const auto textures = quill::make_ref<quill::AMFTextures>();
    auto red = quill::make_ref<quill::AMFMaterial>(3);
    red->color = quill::AMFColor(quill::OVec<unsigned char, 4>(255, 0, 0, 255));
    // The key in the map and the material's own id are both 3, and the instance material below
    // finds its material through that id in this same map.
    materials->emplace(3, red);
    auto b = amftest::box(V3(1, 0, 0), V3(2, 1, 1));
    amftest::set_material(*b, quill::make_ref<quill::AMFInstanceMaterial>(3, materials, textures));
    const auto doc = document({{a, b}});
    const auto meshes = quietly([&] { return doc->volume_meshes(4); });
    const auto& list = meshes.at(1);
    ASSERT_EQ(list.size(), 2u);
    // Four levels are passed to volume_meshes, yet each flat box keeps its 8 corners. Each mesh
    // also has only its own vertices, not the whole list that both volumes of the object share.
    EXPECT_EQ(list[0]->n_vertices(), 8u);
    EXPECT_EQ(list[1]->n_vertices(), 8u);
    EXPECT_TRUE(closed(*list[0]));
    // 33 stored as 33 * 0.00392156862745098 comes back truncated to 32.
    EXPECT_EQ(list[0]->color(TriMesh::VertexHandle(0)), TriMesh::Color(32, 0, 0, 255));
    EXPECT_FALSE(amftest::material_of(*list[0]));
    const auto instance = amftest::material_of(*list[1]);
    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->transformed);
    const quill::OVec<unsigned char, 4> opaqueRed(255, 0, 0, 255);
    // The point is the centre of the second box. The material's colour is constant, so the point
    // has no effect on the result.
    EXPECT_EQ(instance->mesh_color(V3(1.5, 0.5, 0.5)), opaqueRed);
}

TEST(VolumeMeshes, AMissingMaterialIsAKeyError)
{
    const auto doc = document({{amftest::box(V3(0, 0, 0), V3(1, 1, 1))}});
    // The document has no material 9. The id is set on the finished volume, so the failure comes
    // when the meshes are built.
    doc->objects[0]->mesh->volumes[0]->materialid = 9;
    try {
        quietly([&] { return doc->volume_meshes(0); });
        FAIL();
    } catch (const quill::KeyError& error) {
        EXPECT_STREQ(error.what(), "Could not find material '9'.");
    }
}

TEST(VolumeMeshes, ACurvedClosedVolumeStaysClosedAfterFourLevels)
{
    // A coarse octahedron whose vertices carry the sphere's normals.
    const auto doc = quill::make_ref<AMF>();
    auto object = quill::make_ref<quill::AMFObject>(1);
    object->mesh = quill::make_ref<quill::AMFMesh>();
    const V3 points[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        object->mesh->vertices.positions.append(points[i]);
        // Normals are keyed by vertex index, so entry i must belong to the point appended as
        // number i. On a unit sphere around the origin, a point is also its own normal.
        object->mesh->vertices.normals[i] = points[i];
    }
    auto triangles = quill::make_ref<quill::AMFVolume>();
    // Corners run counterclockwise as seen from outside. The first face, +x, +y, +z, has its
    // normal along (1, 1, 1), so the volume comes out positive.
    const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : faces) {
        triangles->triangles.append(quill::Vector<int, 3>(f[0], f[1], f[2]));
    }
    object->mesh->volumes.push_back(triangles);
    doc->objects.push_back(object);
    const auto meshes = quietly([&] { return doc->volume_meshes(4); });
    const TriMesh& mesh = *meshes.at(1)[0];
    EXPECT_TRUE(closed(mesh));
    // Each level splits a triangle into four, so four levels turn one into 4 * 4 * 4 * 4 = 256,
    // and the eight faces into 2048.
    EXPECT_EQ(mesh.n_faces(), 8u * 256u);
    // Rounded from the octahedron's 4/3 towards the unit ball's 4/3 pi.
    EXPECT_GT(volume(mesh), 3.5);
    EXPECT_LT(volume(mesh), 4.18879);
}

// An object 1 (a box) placed twice by constellation `outer`, which a second
// constellation places again.
Ref<AMF> placed_twice()
{
    const auto materials = quill::make_ref<quill::AMFMaterials>();
    const auto textures = quill::make_ref<quill::AMFTextures>();
    auto graded = quill::make_ref<quill::AMFMaterial>(1);
    graded->color = quill::AMFColor();
    // Red and green depend on the position, so a copy coloured at the wrong point gives a
    // different colour. At x = 0.7, y = 0.2 they are 0.07 and 0.02.
    graded->color->r = quill::AMFExpression(std::string("x/10"));
    graded->color->g = quill::AMFExpression(std::string("y/10"));
    graded->color->a = quill::AMFExpression(1.0);
    materials->emplace(1, graded);
    auto box = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    amftest::set_material(*box, quill::make_ref<quill::AMFInstanceMaterial>(1, materials, textures));
    // The document returned holds the object alone. Each test adds its own constellations, so it
    // can choose their order and frames.
    const auto doc = document({{box}});
    return doc;
}

TEST(ConstellationMeshes, ConstellationsResolveInAnyOrderAndOnlyRootsAppear)
{
    const auto doc = placed_twice();
    // The cosine and sine of 45 degrees. As the scalar part and one axis part of a quaternion they
    // make a quarter turn about that axis, and the squares add up to 1.
    const double h = std::sqrt(0.5);
    // Constellation 3 (listed first) places constellation 2, which places object 1.
    doc->constellations.emplace_back(3);
    doc->constellations.back().instances.emplace_back(2, quill::Frame<V3>(V3(0, 0, 5), quill::Rotation(h, h, 0, 0)));
    doc->constellations.emplace_back(2);
    doc->constellations.back().instances.emplace_back(1, quill::Frame<V3>());
    doc->constellations.back().instances.emplace_back(1, quill::Frame<V3>(V3(3, 0, 0), quill::Rotation(h, 0, 0, h)));
    doc->objects.push_back(quill::make_ref<quill::AMFObject>(7));  // placed by nothing
    doc->objects.back()->mesh = quill::make_ref<quill::AMFMesh>();
    quill::AMFPositionMap positions;
    doc->objects.back()->mesh->add_mesh(*amftest::box(V3(-3, -3, -3), V3(-2, -2, -2)), positions);
    const auto result = quietly([&] { return doc->constellation_meshes(0); });
    // Constellation 2 and object 1 get no entry of their own, because something else places them.
    ASSERT_EQ(result.size(), 2u);  // constellation 3 and object 7
    // The order of the roots is left open. The constellation is recognised by its two volumes,
    // since object 7 has only one.
    size_t placedAt = std::get<1>(result[0]).size() == 2 ? 0 : 1;
    const auto& [outer, volumes] = result[placedAt];
    // The two copies stand apart, so no face is shared or hidden: 2 * 12 = 24 triangles and a
    // volume of 2.
    EXPECT_EQ(outer->n_faces(), 24u);
    EXPECT_NEAR(volume(*outer), 2.0, 1e-9);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(std::get<1>(result[1 - placedAt]).size(), 1u);
}

TEST(ConstellationMeshes, APlacedCopyIsColouredAsTheOriginalWasAtThePointItCameFrom)
{
    const auto doc = placed_twice();
    const double h = std::sqrt(0.5);
    // Both frames turn and shift, about different axes, so applying them in the wrong order or
    // leaving one out moves the point elsewhere.
    const quill::Frame<V3> inner(V3(3, 1, 0), quill::Rotation(h, 0, 0, h));
    const quill::Frame<V3> outer(V3(0, 2, 5), quill::Rotation(h, h, 0, 0));
    doc->constellations.emplace_back(2);
    doc->constellations.back().instances.emplace_back(1, inner);
    doc->constellations.emplace_back(3);
    doc->constellations.back().instances.emplace_back(2, outer);
    const auto result = quietly([&] { return doc->constellation_meshes(0); });
    ASSERT_EQ(result.size(), 1u);
    const auto& copies = std::get<1>(result[0]);
    ASSERT_EQ(copies.size(), 1u);
    const auto instance = amftest::material_of(*copies[0]);
    ASSERT_TRUE(instance);
    EXPECT_TRUE(instance->transformed);
    const V3 original(0.7, 0.2, 0.9);
    // The inner frame applies first, as constellation 2 places the object and constellation 3 then
    // places constellation 2.
    const V3 moved = outer * (inner * original);
    // The expected colour comes from the unplaced material at the original point. The placed copy
    // is asked at the moved point and has to find its way back through both frames; the small
    // tolerance covers rounding in the rotations.
    const auto want = quill::make_ref<quill::AMFInstanceMaterial>(1, doc->materials, doc->textures)->color(original);
    const auto got = instance->color(moved);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    }
}

TEST(ConstellationMeshes, AnIdentityInstanceSharesItsMeshesAndAMissingReferenceIsAKeyError)
{
    const auto doc = placed_twice();
    doc->constellations.emplace_back(2);
    // A quaternion and its negative describe the same rotation, so -1, 0, 0, 0 leaves the object
    // in place just as 1, 0, 0, 0 does and has to be recognised as an identity.
    doc->constellations.back().instances.emplace_back(1, quill::Frame<V3>(V3(0, 0, 0), quill::Rotation(-1, 0, 0, 0)));
    const auto result = quietly([&] { return doc->constellation_meshes(0); });
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FALSE(amftest::material_of(*std::get<1>(result[0])[0])->transformed);  // the object's own mesh

    // No object or constellation has id 42. The instance that worked before is still there, but
    // one unresolved reference makes the whole call fail.
    doc->constellations.back().instances.emplace_back(42, quill::Frame<V3>());
    try {
        quietly([&] { return doc->constellation_meshes(0); });
        FAIL();
    } catch (const quill::KeyError& error) {
        EXPECT_STREQ(error.what(), "Cannot instantiate all constellations, missing references.");
    }
}

}  // namespace
