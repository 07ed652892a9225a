/*
 * Holds a group of print objects for one printer and derives cost, weight, support, outline and
 * readiness from them. The object list, frame and printer are properties; the derived values are
 * computed by the compute_ methods, which read those properties and each other: cost reads
 * consumption, and consumption reads the support volume. Edits to the list go through
 * objects->set(), and edits made inside an object's mesh must be followed by mesh->signal(), or
 * dependent values would not learn of them. Object ids are positions in the list.
 */
#include "quill/model/Assembly.h"

#include "quill/orient/LowerHull.h"

#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Texture.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"
#include "quill/bridge/Conversions.h"
#include "quill/bridge/PolygonUtilities.h"
#include "quill/bridge/Silhouette.h"

#include "fab/mesh/offset.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/simplify.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace quill {

QUILL_DEFINE_TYPE(Assembly, "Assembly");

namespace {

template <class T>
PropRef<T> prop(const char* name, const T& value)
{
    return PropRef<T>(make_ref<Prop<T>>(name, value));
}

// T cannot be deduced from a lambda, so callers name it, as in computed<double>.
template <class T>
ValueRef<T> computed(std::function<T()> f)
{
    return ValueRef<T>(make_ref<Compute<T>>(std::move(f)));
}

/// A print object's computed value or property, brought up to date (and
/// recorded as an input of the computation running).
template <class V>
auto current(const Ref<V>& value) -> decltype(value->get())
{
    value->pull();
    return value->get();
}

bool contains(const std::vector<Ref<Print3dObject>>& list, const Ref<Print3dObject>& o)
{
    return std::find(list.begin(), list.end(), o) != list.end();
}

/// The objects' meshes, one after another in one new mesh.
Ref<TriMesh> merged_meshes(const std::vector<Ref<Print3dObject>>& objects)
{
    // Merges into a new mesh, so the objects' own meshes stay unchanged.
    Ref<TriMesh> merged = make_ref<TriMesh>();
    for (const auto& o : objects) merged->add_mesh(*current(o->mesh));
    return merged;
}

std::string vector_text(const Vector<double, 3>& v)
{
    std::ostringstream out;
    out << "[" << v[0] << "," << v[1] << "," << v[2] << "]";
    return out.str();
}

}  // namespace

// Every computed value captures this and so belongs to this one instance. The copy methods
// therefore build a new Assembly through this constructor, which gives the copy lambdas of its
// own. The printer is held by reference count and not duplicated.
Assembly::Assembly(const std::string& name, const Printer& printer, const std::vector<Ref<Print3dObject>>& list)
    : objects(prop("objects", list)),
      name(name),
      frame(prop("frame", Frame<Vector<double, 3>>())),
      printer(prop("printer", Ref<const Printer>(ref(printer)))),
      cost(computed<double>([this] { return compute_cost(); })),
      weight(computed<double>([this] { return compute_weight(); })),
      support_volume(computed<double>([this] { return compute_support_volume(); })),
      support_material(computed<Ref<TriMesh>>([this] { return compute_support_material(); })),
      consumption(computed<Consumption>([this] { return compute_consumption(); })),
      has_materials(computed<bool>([this] { return compute_has_materials(); })),
      silhouette(computed<Nested<Vector<double, 2>>>([this] { return compute_silhouette(); })),
      ready_to_print(computed<bool>([this] { return compute_ready_to_print(); }))
{
}

Assembly::~Assembly() = default;

// == Objects and copies =========================================================

int Assembly::add_object(const Ref<Print3dObject>& o)
{
    // Edits a copy of the list and puts it back as a whole with set(), so that the change goes
    // through the property.
    std::vector<Ref<Print3dObject>> list = objects();
    if (contains(list, o)) {
        debug::assertion_failed("quill::Assembly::add_object", __FILE__, __LINE__, "!contains(objects(), o)", nullptr);
    }
    list.push_back(o);
    objects->set(list);
    // The new object is last, so its index is the new size minus one and earlier ids stay as they
    // were.
    return static_cast<int>(list.size()) - 1;
}

void Assembly::remove_object(const Ref<Print3dObject>& o)
{
    std::vector<Ref<Print3dObject>> list = objects();
    const auto found = std::find(list.begin(), list.end(), o);
    if (found == list.end()) {
        debug::assertion_failed("quill::Assembly::remove_object", __FILE__, __LINE__, "contains(objects(), o)",
                                nullptr);
    }
    // Later objects move down one place: after id 1 of three is removed, the former id 2 is id 1.
    // Ids kept by a caller must be adjusted.
    list.erase(found);
    objects->set(list);
}

int Assembly::replace_object(const Ref<Print3dObject>& old, const Ref<Print3dObject>& replacement)
{
    std::vector<Ref<Print3dObject>> list = objects();
    const auto found = std::find(list.begin(), list.end(), old);
    if (found == list.end()) {
        debug::assertion_failed("quill::Assembly::replace_object", __FILE__, __LINE__, "contains(objects(), o)",
                                nullptr);
    }
    *found = replacement;
    objects->set(list);
    // The replacement takes the old object's place, so the ids of the other objects stay valid.
    return static_cast<int>(found - list.begin());
}

Box<Vector<double, 3>> Assembly::bounding_box() const
{
    Box<Vector<double, 3>> box;
    for (const auto& o : objects()) {
        // Uses the objects' own boxes; the assembly's frame is not applied.
        const Box<Vector<double, 3>> b = current(o->bounding_box);
        for (int i = 0; i < 3; ++i) {
            box.min[i] = std::min(box.min[i], b.min[i]);
            box.max[i] = std::max(box.max[i], b.max[i]);
        }
    }
    return box;
}

Ref<Assembly> Assembly::shallow_copy() const
{
    Ref<Assembly> copy = make_ref<Assembly>(name, *printer(), std::vector<Ref<Print3dObject>>());
    // The copy lists the same objects, so a material set through one assembly shows in the other.
    // Adding or removing objects affects only the assembly it is done on.
    copy->objects->set(objects());
    return copy;
}

Ref<Assembly> Assembly::deep_copy() const
{
    Ref<Assembly> copy = make_ref<Assembly>(name, *printer(), std::vector<Ref<Print3dObject>>());
    std::vector<Ref<Print3dObject>> list;
    // Each object is copied too, so later edits stay apart. The printer object is still the same
    // one, and tray_printer accepts both assemblies in one tray.
    for (const auto& o : objects()) list.push_back(o->deep_copy());
    copy->objects->set(list);
    return copy;
}

Nested<Vector<double, 2>> Assembly::compute_silhouette() const
{
    std::vector<std::vector<Vector<double, 2>>> rings;
    for (const auto& o : objects()) {
        const Ref<TriMesh> mesh = current(o->mesh);
        // The request only makes room for the normals; the update fills them. Face normals come
        // first because vertex normals are built from them.
        mesh->request_face_normals();
        if (mesh->has_face_normals()) mesh->update_face_normals();
        if (mesh->has_vertex_normals()) mesh->update_vertex_normals();
        // Rotation() is the identity: the outline is taken of the mesh as it stands.
        const FabRings<2> own = to_fab(quill::silhouette(*mesh, Rotation()));
        rings.insert(rings.end(), own.begin(), own.end());
    }
    const auto clean = [](const quillfab::polygon_set_t& set) {
        return simplify_coincident_lines(quillfab::polygon_simplify(set, 1e-6), 1e-6);
    };
    // The union makes overlapping objects of one assembly count once in the outline. Rings are
    // cleaned before it and the result is cleaned again, as a union can bring new coincident
    // lines.
    const quillfab::polygon_set_t united = clean(quillfab::polygon_union(clean(rings)));
    return Nested<Vector<double, 2>>::from_lists(united);
}

// == Materials ==================================================================

const Ref<Print3dObject>& Assembly::object_at(int object_id, const char* function, const char* condition) const
{
    // The result refers into the property's own list and lasts only until that list is set again.
    // A caller that goes on to change things should hold its own Ref, as set_material does.
    objects->pull();
    const std::vector<Ref<Print3dObject>>& list = objects->get();
    // The sign is tested before the cast, since a negative id would turn into a huge size_t.
    if (object_id < 0 || size_t(object_id) >= list.size()) {
        debug::assertion_failed(function, __FILE__, __LINE__, condition, nullptr);
    }
    return list[object_id];
}

std::set<std::string> Assembly::material_names(bool base) const
{
    std::set<std::string> names;
    for (const auto& o : objects()) {
        const Ptr<AMFInstanceMaterial> material = o->get_material();
        // An object without a material adds no name and raises no error here;
        // ready_to_print_errors reports it.
        if (!material) continue;
        if (!base) {
            names.insert(material->material->name());
            continue;
        }
        for (const AMFMetadata& md : material->material->metadata) {
            // Support is left out, so the comparisons with max_materials() count model materials
            // only.
            if (md.type == "base_material" && md.data != "Support") names.insert(md.data);
        }
    }
    return names;
}

std::set<std::string> Assembly::materials() const
{
    return material_names(false);
}

std::set<std::string> Assembly::base_materials() const
{
    return material_names(true);
}

Ptr<AMFInstanceMaterial> Assembly::get_material(int object_id) const
{
    return object_at(object_id, "quill::Assembly::get_material", "size_t(object_id) < objects().size()")->get_material();
}

std::string Assembly::get_material_name(int object_id) const
{
    return object_at(object_id, "quill::Assembly::get_material_name", "size_t(object_id) < objects().size()")
        ->get_material_name();
}

void Assembly::set_material(int object_id, const std::string& material_name)
{
    const Ref<Print3dObject> object =
        object_at(object_id, "quill::Assembly::set_material", "size_t(object_id) < objects.size()");
    const Ref<const Printer> p = printer();
    const Ref<TriMesh> mesh = current(object->mesh);
    // On this technology the name is a switch and not a material: each call flips the finish, and
    // a second call flips it back. The return comes before the lookup, so the object's material
    // stays as it is.
    if (p->technology() == "objet" && material_name == "print glossy") {
        PrintInfo& info = object->get_print_info();
        info.glossy = !info.glossy;
        // The print info is changed outside the property system, so values that depend on the mesh
        // must be told by hand.
        object->mesh->signal();
        return;
    }
    // Looked up before the mesh is touched, so an unknown name leaves the old material in place.
    const AMFMaterial* record = p->material(material_name);
    if (!record) {
        throw KeyError(format_helper("Assembly::set_material: printer '%s' has no material '%s'", p->name.c_str(),
                                     material_name.c_str()));
    }
    const Ptr<AMFInstanceMaterial> instance(
        make_ref<AMFInstanceMaterial>(record->id, p->materials(), make_ref<AMFTextures>()));
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> handle;
    // The property is found by name and added only when absent, so setting a material again
    // overwrites the old one instead of adding a second property called "material".
    if (!mesh->get_property_handle(handle, "material")) mesh->add_property(handle, "material");
    mesh->property(handle) = instance;
    // Reads the material back through the object, which checks that get_material() finds the
    // property written above under the same name and type.
    if (object->get_material().get() != instance.get()) {
        debug::assertion_failed("quill::Assembly::set_material", __FILE__, __LINE__,
                                "object->get_material() == material", nullptr);
    }
    // Writing the mesh property does not mark anything as changed by itself. Without this signal
    // weight, consumption and cost could keep values for the old material.
    object->mesh->signal();
}

bool Assembly::compute_has_materials() const
{
    // One object without a material is enough for false; an assembly with no objects gives true.
    for (const auto& o : objects()) {
        if (!o->get_material()) return false;
    }
    return true;
}

double Assembly::compute_weight() const
{
    double total = 0;
    for (const auto& o : objects()) {
        const double v = current(o->mesh)->volume();
        const Ptr<AMFInstanceMaterial> material = o->get_material();
        // Raises an error instead of skipping the object, so a total is never silently too low.
        if (!material) throw std::runtime_error("Assembly::compute_weight: Cannot compute weight, no material set in object");
        // The material's weight applies to a million cubic units: a volume of 50000 with weight
        // 1200 adds 0.05 * 1200 = 60.
        total += v / 1000000 * material->material->weight();
    }
    return total;
}

double Assembly::compute_support_volume() const
{
    // Merged first, so that the support is measured for all objects together and not one by one.
    const Ref<TriMesh> merged = merged_meshes(objects());
    const Ref<const TriangleTree> tree = triangle_tree(*merged, 8);
    const double s = sampled_shadow_volume(*tree, Rotation(), 1000);
    // The support is what the shadow volume holds beyond the mesh: 1200 against 1000 gives 200. A
    // shadow volume that comes out slightly below the mesh volume gives 0, not a negative amount.
    return std::max(0.0, s - merged->volume());
}

Assembly::Consumption Assembly::compute_consumption() const
{
    Consumption amounts;
    for (const auto& o : objects()) {
        const double v = current(o->mesh)->volume() * 1e-6;
        const Ptr<AMFInstanceMaterial> material = o->get_material();
        if (!material) {
            throw std::runtime_error("Assembly::compute_consumption: Cannot compute weight, no material set in object");
        }
        const AMFMaterial& record = *material->material;
        const auto [names, densities] = record.base_material_densities();
        // The loop below uses one index for both lists, so unequal lengths must be caught before
        // it. The message prints both lists to show which entry is lacking.
        if (names.size() != densities.size()) {
            std::ostringstream lists;
            lists << "([";
            for (size_t i = 0; i < names.size(); ++i) lists << (i ? ", " : "") << names[i];
            lists << "], [";
            for (size_t i = 0; i < densities.size(); ++i) lists << (i ? ", " : "") << densities[i];
            lists << "])";
            throw std::runtime_error(format_helper(
                "Assembly::compute_consumption: bad material definition for material %s: material consumption not "
                "found in %s",
                record.name().c_str(), lists.str().c_str()));
        }
        for (size_t k = 0; k < names.size(); ++k) {
            // A density of -1 marks a missing value; letting it through would subtract material
            // from the total.
            if (densities[k] == -1) {
                throw std::runtime_error(
                    format_helper("Assembly::compute_consumption: bad consumption for material %s used in material %s",
                                  names[k].c_str(), record.name().c_str()));
            }
            // Objects that share a base material add to the same entry. A volume of 50000 is v =
            // 0.05, and with density 1200 it adds 0.05 * 1200 / 1000 = 0.06.
            amounts[names[k]] += v * densities[k] / 1000;
        }
    }
    // Creates the "Support" entry even when the amount is 0, which compute_cost has to allow for.
    // Reading support_volume() here also makes consumption depend on it.
    amounts["Support"] += support_volume() * 1e-6 * printer()->support_density() / 1000;
    return amounts;
}

double Assembly::compute_cost() const
{
    double total = 0;
    const Ref<const Printer> p = printer();
    // Pulled for its effect alone: it brings the base materials up to date and records them as an
    // input of cost, ahead of the plain lookups in the loop.
    p->base_materials->pull();
    for (const auto& [base, amount] : consumption()) {
        const AMFMaterial* record = p->base_material(base);
        // An extrusion printer builds its support from the model's own
        // filament (support_density 0): no support base material is used.
        if (!record && amount == 0) continue;
        if (!record) {
            throw std::runtime_error(
                format_helper("Assembly::compute_cost: base material %s used, but doesn't exist", base.c_str()));
        }
        // An amount of 0.06 at cost 50 adds 3.
        total += record->cost() * amount;
    }
    return total;
}

// == Readiness and support ======================================================

std::vector<std::string> Assembly::ready_to_print_errors() const
{
    std::vector<std::string> lines;
    const Ref<const Printer> p = printer();
    const std::vector<Ref<Print3dObject>> list = objects();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string material = list[i]->get_material_name();
        // An empty name is left to the next test, so an object gets one of the two material
        // messages and not both.
        if (!material.empty() && !p->material(material)) {
            lines.push_back(format_helper("object %d has material '%s' which cannot be printed by printer '%s'",
                                          int(i), material.c_str(), p->name.c_str()));
        }
        if (material.empty()) lines.push_back(format_helper("object %d has no material", int(i)));
        for (const auto& error : current(list[i]->errors)) {
            // An error type without a known message still adds a line, with empty text, so it
            // still counts against readiness.
            const auto found = Print3dError::messages_for_error_type.find(error->type);
            const std::string message =
                found == Print3dError::messages_for_error_type.end() ? std::string() : found->second;
            lines.push_back(format_helper("object %d: %s", int(i), message.c_str()));
        }
    }
    const Box<Vector<double, 3>> box = bounding_box();
    const Vector<double, 3> bed = p->bed_size();
    double ratio = -std::numeric_limits<double>::infinity();
    // Compares sizes and not positions: a box from 90 to 110 on a bed of 100 has the ratio 0.2 and
    // passes. A ratio of exactly 1 fits, and the largest of the three axes decides.
    for (int a = 0; a < 3; ++a) ratio = std::max(ratio, (box.max[a] - box.min[a]) / bed[a]);
    if (ratio > 1) {
        const std::string box_text = "[" + vector_text(box.min) + "," + vector_text(box.max) + "]";
        lines.push_back(
            format_helper("assembly box %s too large for bed %s", box_text.c_str(), vector_text(bed).c_str()));
    }
    // The names form a set, so a base material used by several objects counts once.
    const int n = static_cast<int>(base_materials().size());
    if (p->max_materials() < n) {
        lines.push_back(format_helper("assembly references %d base materials, but printer allows only %d", n,
                                      p->max_materials()));
    }
    return lines;
}

bool Assembly::compute_ready_to_print() const
{
    // Uses the same list that is shown to the user, so the flag and the messages cannot disagree.
    return ready_to_print_errors().empty();
}

Ref<TriMesh> Assembly::compute_support_material() const
{
    Ref<TriMesh> merged = make_ref<TriMesh>();
    const std::vector<Ref<Print3dObject>> list = objects();
    for (const auto& o : list) {
        // Checked for all objects before any mesh is merged. The result is then an empty mesh and
        // not a null one. As the errors are pulled, they are inputs of this value, and it can be
        // computed again once they change.
        if (!current(o->errors).empty()) {
            std::cout << "not ready to print yet; not calculating support material" << std::endl;
            return merged;
        }
    }
    for (const auto& o : list) merged->add_mesh(*current(o->mesh));
    const Box<Vector<double, 3>> box = merged->bounding_box();
    // An empty assembly has no meaningful box, so its diagonal is taken as 0 and the box is not
    // used.
    const double d = list.empty() || merged->n_vertices() == 0 ? 0 : (box.max - box.min).length();
    // Ties the small distances below to the size of the part: a diagonal of 200 gives epsilon
    // 0.0002, so the hull is called with -0.0004 and the offset with -0.0002.
    const double epsilon = d * 1e-6;
    std::cout << "calculating lower hull..." << std::endl;
    Ref<TriMesh> hull = lower_hull(*merged, Vector<double, 3>(0.0, 0.0, 1.0), 0.0, -2 * epsilon);
    std::cout << "offsetting mesh..." << std::endl;
    quillfab::offset_mesh_normal(*hull, -epsilon, 1, 175.0);
    // Done after the offset, because moving the vertices would leave earlier normals out of date.
    // Vertex normals again follow the face normals they are built from.
    hull->request_face_normals();
    hull->request_vertex_normals();
    if (hull->has_face_normals()) hull->update_face_normals();
    if (hull->has_vertex_normals()) hull->update_vertex_normals();
    return hull;
}

PropRef<std::vector<Ref<Assembly>>> make_assemblies_prop()
{
    // Each call makes a separate property that starts with an empty list.
    return prop("assemblies", std::vector<Ref<Assembly>>());
}

}  // namespace quill
