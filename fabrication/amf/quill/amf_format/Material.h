#pragma once
// AMF materials: a material's own colour or its weighted mix of other
// materials (composites), its metadata accessors, the document's material
// table, and the instance material through which a triangle mesh outside the
// document refers to one material of it (the mesh property "material").
//
// Reference counts are plain integers: a table, its materials and the meshes
// whose instance materials share them belong to one thread at a time.

#include "quill/Frame.h"
#include "quill/Object.h"
#include "quill/Ref.h"
#include "quill/Vector.h"
#include "quill/amf_format/Color.h"
#include "quill/amf_format/Expression.h"
#include "quill/amf_format/Metadata.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Mesh/Handles.hh>
#include <boost/unordered_map.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill {

class AMFMaterials;
class AMFTextures;
class TriMesh;

/// One component of a composite material: another material of the table (0:
/// void, empty space) and its weight at a point.
struct AMFComposite
{
    int materialid = 0;
    AMFExpression value;
};

class AMFMaterial : public Object
{
public:
    QUILL_DECLARE_TYPE(AMFMaterial);

    /// The first "name" entry, or the id as decimal text.
    std::string name() const;
    /// The number at the start of the first "cost", "weight" or
    /// "youngs_modulus" entry. No entry of the type: std::runtime_error
    /// ("AMFMaterial::cost: no cost metadata available"); an entry that does not
    /// start with a number: quill::ValueError.
    double cost() const;
    double weight() const;
    double youngs_modulus() const;
    /// The "base_material" texts in order, and the "base_material_consumption"
    /// numbers in order (-1 for a text without one).
    std::pair<std::vector<std::string>, std::vector<double>> base_material_densities() const;

    /// The material's colour at the point: its own colour, or the weighted mean
    /// of its composites' colours ((0, 0, 0, 0) with no composites, no weight,
    /// or any weight on void). A composite naming a material the table lacks
    /// throws quill::KeyError "Cannot find material <id>"; a material met again
    /// on its own composite path counts as void.
    Vector<double, 4> evaluate_color(Vector<double, 3> point, const AMFMaterials& materials,
                                     const AMFTextures& textures) const;

    int id;
    std::optional<AMFColor> color;
    std::vector<AMFComposite> composites;
    std::vector<AMFMetadata> metadata;

protected:
    explicit AMFMaterial(int id);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

/// The material table of a document, keyed by material id. Made by
/// quill::make_ref<AMFMaterials>() only; empty at first.
class AMFMaterials : public Object, public boost::unordered_map<int, Ref<AMFMaterial>>
{
public:
    QUILL_DECLARE_TYPE(AMFMaterials);

private:
    AMFMaterials() = default;

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

/// The material stored under `id`; a missing id fails the precondition
/// "it != materials.end()".
Ref<AMFMaterial> get_check(const AMFMaterials& materials, int id);

class AMFInstanceMaterial : public Object
{
public:
    QUILL_DECLARE_TYPE(AMFInstanceMaterial);

    AMFInstanceMaterial(const AMFInstanceMaterial& other) = default;

    /// The material's colour at r(point + t) of this instance's frame.
    Vector<double, 4> color(const Vector<double, 3>& point) const;
    /// color() as 8-bit RGBA.
    OVec<unsigned char, 4> mesh_color(const Vector<double, 3>& point) const;
    OVec<unsigned char, 4> vertex_color(const TriMesh& mesh, OpenMesh::VertexHandle vertex) const;

    /// Whether `frame` places the mesh that carries this instance material.
    bool transformed = false;
    Frame<Vector<double, 3>> frame;
    Ref<AMFMaterials> materials;
    Ref<AMFTextures> textures;
    Ref<AMFMaterial> material;

protected:
    /// Material `id` of the table (missing: the precondition of get_check),
    /// untransformed, with the identity frame.
    AMFInstanceMaterial(int id, const Ref<AMFMaterials>& materials, const Ref<AMFTextures>& textures);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

}  // namespace quill
