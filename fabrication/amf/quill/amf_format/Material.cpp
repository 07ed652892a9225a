#include "quill/amf_format/Material.h"

#include "quill/TriMesh.h"
#include "quill/amf_format/Texture.h"
#include "quill/ClassicLocale.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <unordered_set>

namespace quill {

QUILL_DEFINE_TYPE(AMFMaterial, "quill::AMFMaterial");
QUILL_DEFINE_TYPE(AMFMaterials, "quill::AMFMaterials");
QUILL_DEFINE_TYPE(AMFInstanceMaterial, "quill::AMFInstanceMaterial");

AMFMaterial::AMFMaterial(int id_) : id(id_) {}

namespace {

const AMFMetadata* first_of(const std::vector<AMFMetadata>& metadata, const char* type)
{
    for (const AMFMetadata& md : metadata) {
        if (md.type == type) {
            return &md;
        }
    }
    return nullptr;
}

// The number at the start of the text, as strtod reads it in the C locale
// (leading blanks skipped, the rest ignored); false when it starts with none.
bool number_at_start(const std::string& text, double& value)
{
    const classic_locale_scope numbersInTheCLocale;
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    return end != begin;
}

// A numeric metadata value of a material: the number at the start of the
// first entry of the type. No entry is a runtime error with the caller's
// message; an entry that holds no number fails the accessor's precondition.
// Later entries of the type are not tried.
double numeric_metadata(const AMFMaterial& material, const char* type, const char* function, const char* missing)
{
    const AMFMetadata* md = first_of(material.metadata, type);
    if (md == nullptr) {
        throw std::runtime_error(missing);
    }
    double d = 0;
    if (!number_at_start(md->data, d)) {
        debug::assertion_failed(function, __FILE__, __LINE__, "from_string(d,md.data)", nullptr);
    }
    return d;
}

}  // namespace

std::string AMFMaterial::name() const
{
    const AMFMetadata* md = first_of(metadata, "name");
    return md != nullptr ? md->data : std::to_string(id);
}

double AMFMaterial::cost() const
{
    return numeric_metadata(*this, "cost", "quill::AMFMaterial::cost", "AMFMaterial::cost: no cost metadata available");
}

// The missing-weight message keeps its long-standing "AMFMaterial::cost:" prefix.
double AMFMaterial::weight() const
{
    return numeric_metadata(*this, "weight", "quill::AMFMaterial::weight",
                            "AMFMaterial::cost: no weight metadata available");
}

double AMFMaterial::youngs_modulus() const
{
    return numeric_metadata(*this, "youngs_modulus", "quill::AMFMaterial::youngs_modulus",
                            "AMFMaterial::youngs_modulus: no youngs_modulus metadata available");
}

std::pair<std::vector<std::string>, std::vector<double>> AMFMaterial::base_material_densities() const
{
    std::pair<std::vector<std::string>, std::vector<double>> out;
    for (const AMFMetadata& md : metadata) {
        if (md.type == "base_material") {
            out.first.push_back(md.data);
        } else if (md.type == "base_material_consumption") {
            double d = 0;
            out.second.push_back(number_at_start(md.data, d) ? d : -1.0);
        }
    }
    return out;
}

Vector<double, 4> AMFMaterial::evaluate_color(Vector<double, 3> point, const AMFMaterials& materials,
                                              const AMFTextures& textures) const
{
    // Composites of composites are walked with an explicit stack, so a deep
    // chain in a file costs heap, not call depth; a material met again on its
    // own path (composites that refer to each other) counts as void.
    struct Mix
    {
        explicit Mix(const AMFMaterial* m) : material(m) {}

        const AMFMaterial* material;
        size_t next = 0;
        double total = 0;
        double voidWeight = 0;
        double pendingWeight = 0;
        Vector<double, 4> sum;
    };
    const Vector<double, 4> none(0.0, 0.0, 0.0, 0.0);
    std::vector<Mix> path{Mix(this)};
    std::unordered_set<const AMFMaterial*> onPath{this};
    Vector<double, 4> value;
    for (;;) {
        Mix& mix = path.back();
        bool done = false;
        if (mix.material->color) {
            value = mix.material->color->evaluate(point, textures);
            done = true;
        } else if (mix.next < mix.material->composites.size()) {
            const AMFComposite& c = mix.material->composites[mix.next++];
            double k = c.value.evaluate(point, textures);
            if (!(k > 0)) {
                k = 0;  // zero, negative or not a number
            }
            mix.total += k;
            if (c.materialid == 0) {
                mix.voidWeight += k;
                continue;
            }
            const auto found = materials.find(c.materialid);
            if (found == materials.end()) {
                throw KeyError(format_helper("Cannot find material %d", c.materialid));
            }
            const AMFMaterial* component = &*found->second;
            if (onPath.count(component) != 0) {
                mix.voidWeight += k;
                continue;
            }
            mix.pendingWeight = k;
            onPath.insert(component);
            path.emplace_back(component);
            continue;
        } else {
            const bool empty = mix.material->composites.empty() || mix.total == 0 || mix.voidWeight > 0;
            value = empty ? none : mix.sum * (1.0 / mix.total);
            done = true;
        }
        if (done) {
            onPath.erase(mix.material);
            path.pop_back();
            if (path.empty()) {
                return value;
            }
            Mix& parent = path.back();
            parent.sum = parent.sum + value * parent.pendingWeight;
        }
    }
}

Ref<AMFMaterial> get_check(const AMFMaterials& materials, int id)
{
    const auto it = materials.find(id);
    QUILL_ASSERT("quill::get_check", it != materials.end());
    return it->second;
}

AMFInstanceMaterial::AMFInstanceMaterial(int id, const Ref<AMFMaterials>& materials_,
                                         const Ref<AMFTextures>& textures_)
    : materials(materials_), textures(textures_), material(get_check(*materials_, id))
{
}

Vector<double, 4> AMFInstanceMaterial::color(const Vector<double, 3>& point) const
{
    return material->evaluate_color(frame.r * (point + frame.t), *materials, *textures);
}

OVec<unsigned char, 4> AMFInstanceMaterial::mesh_color(const Vector<double, 3>& point) const
{
    return AMFColor::to_color(color(point));
}

OVec<unsigned char, 4> AMFInstanceMaterial::vertex_color(const TriMesh& mesh, OpenMesh::VertexHandle vertex) const
{
    const auto& p = mesh.point(vertex);
    return mesh_color(Vector<double, 3>(p[0], p[1], p[2]));
}

}  // namespace quill
