/*
 * Works out which ids of a document are in use, which is free next and which nothing places. Each
 * call reads the public fields afresh, so an id handed out counts as taken only once its owner has
 * been added.
 */
#include "quill/amf_format/Document.h"

#include <algorithm>
#include <unordered_set>

namespace quill {

QUILL_DEFINE_TYPE(AMF, "quill::AMF");
QUILL_DEFINE_TYPE(AMFObject, "quill::AMFObject");
QUILL_DEFINE_TYPE(AMFMesh, "quill::AMFMesh");
QUILL_DEFINE_TYPE(AMFVolume, "quill::AMFVolume");

AMFVolume::AMFVolume(std::optional<int> materialid_) : materialid(materialid_) {}

AMFObject::AMFObject(int id_) : id(id_) {}

AMFInstance::AMFInstance(int objectid_, const Frame<Vector<double, 3>>& frame_) : objectid(objectid_), frame(frame_)
{
}

AMFConstellation::AMFConstellation(int id_) : id(id_) {}
AMFConstellation::~AMFConstellation() = default;

AMF::AMF() : materials(make_ref<AMFMaterials>()), textures(make_ref<AMFTextures>()) {}

std::vector<int> AMF::all_ids() const
{
    // The set merges an id used twice; root_ids relies on each id appearing once.
    std::unordered_set<int> ids;
    for (const Ref<AMFObject>& object : objects) {
        ids.insert(object->id);
    }
    for (const AMFConstellation& constellation : constellations) {
        ids.insert(constellation.id);
    }
    return std::vector<int>(ids.begin(), ids.end());
}

namespace {

// The smallest integer from 1 up that is not among the ids.
template <class Ids>
int smallest_free_id(const Ids& used)
{
    // Ids below 1 never block a number: {-1, 1, 2, 4} gives 3, and an empty set gives 1.
    for (int i = 1;; ++i) {
        if (used.count(i) == 0) {
            return i;
        }
    }
}

}  // namespace

int AMF::get_next_id() const
{
    const std::vector<int> ids = all_ids();
    return smallest_free_id(std::unordered_set<int>(ids.begin(), ids.end()));
}

int AMF::next_material_id() const
{
    std::unordered_set<int> used;
    for (const auto& entry : *materials) {
        used.insert(entry.second->id);
    }
    return smallest_free_id(used);
}

int AMF::texture_id_offset() const
{
    int largest = 0;
    for (const auto& entry : *textures) {
        largest = std::max(largest, entry.second->id);
    }
    return largest;
}

std::vector<int> AMF::root_ids() const
{
    std::vector<int> ids = all_ids();
    for (const AMFConstellation& constellation : constellations) {
        for (const AMFInstance& instance : constellation.instances) {
            const auto it = std::find(ids.begin(), ids.end(), instance.objectid);
            // Order does not matter, so the last id fills the gap. A second instance of the same
            // id finds nothing and is skipped. Constellations that name each other all drop out.
            if (it != ids.end()) {
                *it = ids.back();
                ids.pop_back();
            }
        }
    }
    return ids;
}

}  // namespace quill
