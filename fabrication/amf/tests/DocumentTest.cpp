// The document model's id rules.

#include "quill/amf_format/Document.h"
#include "quill/Debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using quill::AMF;

// Sorts its own copy, so the id tests compare contents and don't depend on the order in which the
// document lists its ids.
std::vector<int> sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A default frame is enough here, because these tests ask only what is placed and not where.
quill::Frame<quill::Vector<double, 3>> identity() { return {}; }

TEST(DocumentIds, AnEmptyDocumentStartsAtOne)
{
    const auto doc = quill::make_ref<AMF>();
    EXPECT_TRUE(doc->all_ids().empty());
    EXPECT_EQ(doc->get_next_id(), 1);
    EXPECT_EQ(doc->next_material_id(), 1);
    EXPECT_EQ(doc->texture_id_offset(), 0);
    // Anonymous ids start below zero and so stay clear of those from get_next_id, which begin at
    // 1.
    EXPECT_EQ(doc->next_anonymous_id, -1);
    EXPECT_TRUE(doc->unit.empty());
}

TEST(DocumentIds, ObjectsAndConstellationsShareOneIdSpace)
{
    const auto doc = quill::make_ref<AMF>();
    doc->objects.push_back(quill::make_ref<quill::AMFObject>(1));
    doc->objects.push_back(quill::make_ref<quill::AMFObject>(4));
    doc->objects.push_back(quill::make_ref<quill::AMFObject>(-1));  // read without an id
    doc->constellations.emplace_back(2);
    EXPECT_EQ(sorted(doc->all_ids()), (std::vector<int>{-1, 1, 2, 4}));
    // The next id is the lowest positive one not in use. With -1, 1, 2 and 4 taken that is 3; the
    // negative id plays no part.
    EXPECT_EQ(doc->get_next_id(), 3);
    doc->objects.push_back(quill::make_ref<quill::AMFObject>(3));  // added by hand: seen at once
    // Filling the gap at 3 makes 1 to 4 all taken, so the answer moves to 5. It follows from the
    // present contents, not from a counter that a direct push_back would bypass.
    EXPECT_EQ(doc->get_next_id(), 5);
    doc->objects.push_back(quill::make_ref<quill::AMFObject>(4));  // a duplicate id counts once
    // Six elements have been added by now, but the ids -1, 1, 2, 3 and 4 are only five different
    // values.
    EXPECT_EQ(doc->all_ids().size(), 5u);
}

TEST(DocumentIds, MaterialsAndTexturesHaveTheirOwn)
{
    const auto doc = quill::make_ref<AMF>();
    for (const int id : {1, 3}) {
        doc->materials->emplace(id, quill::make_ref<quill::AMFMaterial>(id));
    }
    // Materials 1 and 3 leave a gap at 2, which is used first.
    EXPECT_EQ(doc->next_material_id(), 2);
    for (const int id : {0, 7}) {
        doc->textures->emplace(id, quill::make_ref<quill::AMFTexture>(id, 1, 1, 1, "grayscale", false));
    }
    // Unlike the other two, the texture offset is the highest id in use: 0 and 7 give 7, with the
    // gap between them ignored.
    EXPECT_EQ(doc->texture_id_offset(), 7);
    EXPECT_EQ(doc->get_next_id(), 1);  // objects' ids are apart from both

    const auto negative = quill::make_ref<AMF>();
    negative->textures->emplace(-3, quill::make_ref<quill::AMFTexture>(-3, 1, 1, 1, "grayscale", false));
    // The offset doesn't go below 0, even when -3 is the only texture id.
    EXPECT_EQ(negative->texture_id_offset(), 0);
}

TEST(DocumentIds, RootsAreWhatNoConstellationPlaces)
{
    const auto doc = quill::make_ref<AMF>();
    for (const int id : {5, 6}) {
        doc->objects.push_back(quill::make_ref<quill::AMFObject>(id));
    }
    doc->constellations.emplace_back(10);
    doc->constellations.back().instances.emplace_back(5, identity());
    doc->constellations.back().instances.emplace_back(5, identity());  // placed twice
    // Object 5 is placed, and being placed twice changes nothing, so object 6 and constellation 10
    // remain.
    EXPECT_EQ(sorted(doc->root_ids()), (std::vector<int>{6, 10}));
    doc->constellations.emplace_back(11);
    doc->constellations.back().instances.emplace_back(10, identity());
    // Placing 10 takes it out of the roots in turn. Object 5 stays out as well, although the
    // constellation that places it is no longer a root.
    EXPECT_EQ(sorted(doc->root_ids()), (std::vector<int>{6, 11}));
}

TEST(DocumentModel, NewElementsStartEmpty)
{
    const auto object = quill::make_ref<quill::AMFObject>(3);
    EXPECT_FALSE(object->mesh);
    EXPECT_FALSE(object->color.has_value());
    const auto volume = quill::make_ref<quill::AMFVolume>(7);
    EXPECT_EQ(volume->materialid, 7);
    // Without an argument the material id has no value at all, which differs from an id of 0.
    EXPECT_FALSE(quill::make_ref<quill::AMFVolume>()->materialid.has_value());
    quill::AMFTexmap map;
    EXPECT_FALSE(map.rtexid.has_value());
    EXPECT_EQ(map.utex[2], 0.0);
    const auto mesh = quill::make_ref<quill::AMFMesh>();
    // append returns the index of the new position, and the first index is 0.
    EXPECT_EQ(mesh->vertices.positions.append(quill::Vector<double, 3>(1, 2, 3)), 0);
    EXPECT_TRUE(mesh->volumes.empty());
}

TEST(DocumentModel, GetCheckOfAMissingMaterialFailsItsPrecondition)
{
    const auto doc = quill::make_ref<AMF>();
    doc->materials->emplace(2, quill::make_ref<quill::AMFMaterial>(2));
    EXPECT_EQ(quill::get_check(*doc->materials, 2)->id, 2);
    try {
        quill::get_check(*doc->materials, 3);
        FAIL() << "a missing material was found";
    } catch (const quill::debug::assertion_error& error) {
        // The condition is compared as source text, so renaming the iterator or the parameter
        // inside get_check breaks this test even if its behaviour is unchanged.
        EXPECT_EQ(error.condition(), "it != materials.end()");
        EXPECT_EQ(error.function(), "quill::get_check");
    }
}

}  // namespace
