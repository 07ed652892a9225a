// Documents built from triangle meshes, as the print back end saves its
// assemblies.

#include "quill/amf_format/Document.h"

#include "quill/TriMesh.h"
#include "quill/Debug.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Utils/Property.hh>

#include <iostream>
#include <utility>

namespace quill {

namespace {

using Frame3 = Frame<Vector<double, 3>>;

/// The instance material a mesh carries as its property "material", if any.
Ptr<AMFInstanceMaterial> instance_material_of(const TriMesh& mesh)
{
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> handle;
    if (!mesh.get_property_handle(handle, "material")) {
        return Ptr<AMFInstanceMaterial>();
    }
    return mesh.property(handle);
}

bool same_rotation(const Rotation& a, const Rotation& b)
{
    return (a.s == b.s && a.x == b.x && a.y == b.y && a.z == b.z) ||
           (a.s == -b.s && a.x == -b.x && a.y == -b.y && a.z == -b.z);
}

Frame3 inverse(const Frame3& frame)
{
    const Rotation r = frame.r.conjugate();
    return Frame3(-(r * frame.t), r);
}

/// The index of an equal placement (the same rotation up to sign), appended
/// when there is none.
int placement_index(std::vector<Frame3>& placements, const Frame3& frame)
{
    for (size_t i = 0; i < placements.size(); ++i) {
        if (placements[i].t == frame.t && same_rotation(placements[i].r, frame.r)) {
            return static_cast<int>(i);
        }
    }
    placements.push_back(frame);
    return static_cast<int>(placements.size()) - 1;
}

}  // namespace

Ref<AMFVolume> AMFMesh::add_mesh(const TriMesh& mesh, AMFPositionMap& positions)
{
    boost::unordered_map<int, int> handles;  // mesh vertex -> AMF vertex
    for (const auto v : mesh.all_vertices()) {
        if (mesh.status(v).deleted() || mesh.status(v).hidden()) {
            continue;
        }
        const TriMesh::Point& p = mesh.point(v);
        const std::array<double, 3> key{p[0], p[1], p[2]};
        const auto found = positions.find(key);
        if (found != positions.end()) {
            handles[v.idx()] = found->second;
            continue;
        }
        const int index = vertices.positions.append(Vector<double, 3>(p[0], p[1], p[2]));
        handles[v.idx()] = index;
        positions.emplace(key, index);
        if (mesh.has_vertex_colors()) {
            vertices.fixed_colors[index] = AMFColor::from_color(mesh.color(v));
        }
    }

    // The faces, as add_mesh_helper builds the volume.
    const Ref<AMFVolume> volume = make_ref<AMFVolume>();
    volumes.push_back(volume);
    for (const auto f : mesh.all_faces()) {
        if (mesh.status(f).deleted() || mesh.status(f).hidden()) {
            continue;
        }
        const Vector<TriMesh::VertexHandle, 3> corners = mesh.vertex_handles(f);
        const auto i0 = handles.find(corners[0].idx());
        const auto i1 = handles.find(corners[1].idx());
        const auto i2 = handles.find(corners[2].idx());
        QUILL_ASSERT("quill::AMFMesh::add_mesh_helper",
                     i0 != handles.end() && i1 != handles.end() && i2 != handles.end());
        const int t = volume->triangles.append(Vector<int, 3>(i0->second, i1->second, i2->second));
        if (mesh.has_face_colors()) {
            volume->fixed_colors[t] = AMFColor::from_color(mesh.color(f));
        }
    }
    return volume;
}

AMF::AMF(const std::vector<std::vector<Ref<TriMesh>>>& volumes, const std::vector<VolumeMetadata>& volume_metadata)
    : AMF()
{
    QUILL_ASSERT("quill::AMF::AMF", volumes.size() == volume_metadata.size());
    MaterialMap materialMap;
    TextureMap textureMap;
    for (size_t i = 0; i < volumes.size(); ++i) {
        add_object(volumes[i], materialMap, textureMap, volume_metadata[i]);
    }
}

int AMF::add_object(const std::vector<Ref<TriMesh>>& volumes, MaterialMap& materialMap, TextureMap& textureMap,
                    const VolumeMetadata& metadata)
{
    std::cout << "adding object with " << volumes.size() << " volumes. " << std::endl;

    // Each volume's material in this document and its placement.
    std::vector<int> materialOf(volumes.size(), -1);
    std::vector<int> placementOf(volumes.size(), -1);
    std::vector<Frame3> placements;
    for (size_t v = 0; v < volumes.size(); ++v) {
        const Ptr<AMFInstanceMaterial> m = instance_material_of(*volumes[v]);
        if (!m) {
            continue;
        }
        int offset = 0;
        if (!m->textures->empty()) {
            bool copied = true;
            int common = 0;
            bool first = true;
            for (const auto& entry : *m->textures) {
                const auto known = textureMap.find(&*entry.second);
                if (known == textureMap.end() || (!first && known->second != common)) {
                    copied = false;
                    break;
                }
                common = known->second;
                first = false;
            }
            if (copied) {
                offset = common;
            } else {
                offset = add_textures(*m->textures);
                for (const auto& entry : *m->textures) {
                    textureMap[&*entry.second] = offset;
                }
            }
        }
        add_material(*m->material, *m->materials, materialMap, offset);
        materialOf[v] = materialMap.at(&*m->material);
        if (m->transformed) {
            placementOf[v] = placement_index(placements, inverse(m->frame));
        }
    }
    std::cout << placements.size() << " different transformations." << std::endl;

    // One object per placement, then one for the volumes placed by none.
    auto fill = [&](AMFObject& object, int placement) {
        AMFPositionMap positions;
        for (size_t v = 0; v < volumes.size(); ++v) {
            if (placementOf[v] != placement) {
                continue;
            }
            if (!object.mesh) {
                object.mesh = make_ref<AMFMesh>();
            }
            const Ref<AMFVolume> volume = object.mesh->add_mesh(*volumes[v], positions);
            if (materialOf[v] != -1) {
                volume->materialid = materialOf[v];
            }
            // Volumes without a placement keep their metadata too (the
            // frameless object would otherwise lose what the caller gave).
            if (v < metadata.size()) {
                volume->metadata.insert(volume->metadata.end(), metadata[v].begin(), metadata[v].end());
            }
        }
    };
    std::vector<size_t> objectIndex;
    for (size_t p = 0; p < placements.size(); ++p) {
        const Ref<AMFObject> object = make_ref<AMFObject>(get_next_id());
        fill(*object, static_cast<int>(p));
        QUILL_ASSERT("quill::AMF::add_object", object->mesh->volumes.size());
        objectIndex.push_back(objects.size());
        objects.push_back(object);
    }
    int id = -1;
    const Ref<AMFObject> frameless = make_ref<AMFObject>(get_next_id());
    fill(*frameless, -1);
    const bool framelessAdded = static_cast<bool>(frameless->mesh);
    if (framelessAdded) {
        objects.push_back(frameless);
        id = frameless->id;
    }
    if (!placements.empty()) {
        AMFConstellation constellation(get_next_id());
        for (size_t p = 0; p < placements.size(); ++p) {
            constellation.instances.emplace_back(objects[objectIndex[p]]->id, placements[p]);
        }
        if (framelessAdded) {
            constellation.instances.emplace_back(frameless->id, Frame3());
        }
        id = constellation.id;
        constellations.push_back(std::move(constellation));
    }
    QUILL_ASSERT("quill::AMF::add_object", id != -1);
    return id;
}

void AMF::add_material(const AMFMaterial& source, const AMFMaterials& instance_material_map, MaterialMap& materialMap,
                       int offset)
{
    // Copies are made in the order a depth-first walk from `source` meets the
    // materials (each gets its id when first met, so composites that refer
    // to each other end); the walk keeps its own stack, so a deep chain of
    // composites needs no deep call stack.
    std::vector<std::pair<const AMFMaterial*, AMFMaterial*>> made;  // source, copy
    std::vector<const AMFMaterial*> todo{&source};
    while (!todo.empty()) {
        const AMFMaterial* from = todo.back();
        todo.pop_back();
        if (materialMap.count(from) != 0) {
            continue;
        }
        const int id = next_material_id();
        const Ref<AMFMaterial> copy = make_ref<AMFMaterial>(id);
        materials->emplace(id, copy);
        materialMap[from] = id;
        made.emplace_back(from, &*copy);
        if (from->color) {
            AMFColor color;
            color.r = from->color->r.with_texture_offset(offset);
            color.g = from->color->g.with_texture_offset(offset);
            color.b = from->color->b.with_texture_offset(offset);
            color.a = from->color->a.with_texture_offset(offset);
            copy->color = color;
        }
        copy->metadata = from->metadata;
        for (auto c = from->composites.rbegin(); c != from->composites.rend(); ++c) {
            if (c->materialid == 0) {
                continue;  // void: copied as it is below
            }
            QUILL_ASSERT("quill::AMF::add_material", instance_material_map.count(c->materialid));
            todo.push_back(&*instance_material_map.at(c->materialid));
        }
    }
    for (const auto& [from, copy] : made) {
        for (const AMFComposite& c : from->composites) {
            // A composite of void (material 0) is kept as void rather than
            // refused: documents with empty space in their mixes stay savable.
            const int id = c.materialid == 0 ? 0 : materialMap.at(&*instance_material_map.at(c.materialid));
            copy->composites.push_back({id, c.value.with_texture_offset(offset)});
        }
    }
}

int AMF::add_textures(const AMFTextures& table)
{
    // The offset is the largest texture id present; where a copied id would
    // land on a texture already there (a source id of 0, or negative ids),
    // the offset moves up until none does, so no copy is dropped and no
    // colour reads another document's texture.
    int offset = texture_id_offset();
    for (bool clash = true; clash;) {
        clash = false;
        for (const auto& entry : table) {
            if (textures->count(offset + entry.first) != 0) {
                clash = true;
                ++offset;
                break;
            }
        }
    }
    for (const auto& entry : table) {
        const Ref<AMFTexture> copy = make_ref<AMFTexture>(*entry.second);
        copy->id = offset + entry.first;
        textures->emplace(copy->id, copy);
    }
    return offset;
}

}  // namespace quill
