#pragma once
// quill::Assembly: the print objects to be printed together on one printer,
// with a placement frame. What it reports about itself (cost, weight,
// consumption of each base material, support volume and mesh, footprint,
// readiness) are computed values: computed when first read, and again only
// when read after something they read has changed.

#include "quill/Box.h"
#include "quill/Frame.h"
#include "quill/Nested.h"
#include "quill/Object.h"
#include "quill/Reactive.h"
#include "quill/Ref.h"
#include "quill/Vector.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/Printer.h"

#include <boost/unordered_map.hpp>

#include <set>
#include <string>
#include <vector>

namespace quill {

class TriMesh;

class Assembly : public Object
{
public:
    QUILL_DECLARE_TYPE(Assembly);

    using Consumption = boost::unordered_map<std::string, double>;

    ~Assembly() override;
    Assembly(const Assembly&) = delete;
    Assembly& operator=(const Assembly&) = delete;

    // == Objects and copies ======================================================

    /// Appends the object and returns its index; an object already held fails
    /// "!contains(objects(), o)".
    int add_object(const Ref<Print3dObject>& o);
    /// An object not held fails "contains(objects(), o)".
    void remove_object(const Ref<Print3dObject>& o);
    /// Puts `replacement` where `old` was and returns that index.
    int replace_object(const Ref<Print3dObject>& old, const Ref<Print3dObject>& replacement);
    /// The box of the objects' meshes (already placed: the frame is not applied).
    Box<Vector<double, 3>> bounding_box() const;
    /// The same objects, printer and name; the identity frame.
    Ref<Assembly> shallow_copy() const;
    /// Copies of the objects (meshes and their materials), the identity frame.
    Ref<Assembly> deep_copy() const;

    // == Materials ===============================================================

    /// The names of the objects' materials.
    std::set<std::string> materials() const;
    /// The base materials those materials are made of, without "Support".
    std::set<std::string> base_materials() const;
    Ptr<AMFInstanceMaterial> get_material(int object_id) const;
    std::string get_material_name(int object_id) const;
    /// Gives object `object_id` the printer's material of that name (KeyError
    /// "Assembly::set_material: printer 'P' has no material 'M'" when there is
    /// none); on an "objet" printer, "print glossy" switches its glossy finish.
    void set_material(int object_id, const std::string& name);

    // == Readiness ===============================================================

    /// Everything that stands in the way of printing, one line each; empty
    /// when the assembly is ready.
    std::vector<std::string> ready_to_print_errors() const;

    // == The methods behind the computed values ==================================

    double compute_cost() const;
    double compute_weight() const;
    double compute_support_volume() const;
    Ref<TriMesh> compute_support_material() const;
    Consumption compute_consumption() const;
    bool compute_has_materials() const;
    Nested<Vector<double, 2>> compute_silhouette() const;
    bool compute_ready_to_print() const;

    const PropRef<std::vector<Ref<Print3dObject>>> objects;
    const std::string name;
    const PropRef<Frame<Vector<double, 3>>> frame;
    const PropRef<Ref<const Printer>> printer;
    const ValueRef<double> cost;
    const ValueRef<double> weight;
    const ValueRef<double> support_volume;
    const ValueRef<Ref<TriMesh>> support_material;
    const ValueRef<Consumption> consumption;
    const ValueRef<bool> has_materials;
    const ValueRef<Nested<Vector<double, 2>>> silhouette;
    const ValueRef<bool> ready_to_print;

protected:
    /// `printer` must be held by a quill::Ref: the assembly keeps it.
    Assembly(const std::string& name, const Printer& printer, const std::vector<Ref<Print3dObject>>& objects);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    /// The object at the index; "size_t(object_id) < <condition>" fails otherwise.
    const Ref<Print3dObject>& object_at(int object_id, const char* function, const char* condition) const;
    std::set<std::string> material_names(bool base) const;
};

/// A reactive list of assemblies, "assemblies", empty at first.
PropRef<std::vector<Ref<Assembly>>> make_assemblies_prop();

}  // namespace quill
