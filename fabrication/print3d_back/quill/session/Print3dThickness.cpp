// The session's thickness commands: adaptive thickening and thinning and a
// uniform offset previewed in the assemblies, hollowing and puncturing
// previewed on the selection's union and cut from the selected objects when
// accepted; the level set of the first selected object.

#include "quill/session/Print3d.h"

#include "quill/Cylinder.h"
#include "quill/Levelset.h"
#include "quill/Reactive.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/ImplicitOffset.h"
#include "quill/thickness/AdaptiveThin.h"
#include "quill/model/Assembly.h"
#include "quill/repair/Hollow.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/Printer.h"
#include "quill/repair/Puncture.h"
#include "quill/thickness/Thickening.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace quill {

namespace {

Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    o.mesh->pull();
    return o.mesh->get();
}

}  // namespace

// The thickened assemblies are themselves the preview, so there is no accept step to pass, only
// undo() as the last callback. thin() and offset() work the same way, while hollow() and
// puncture() still have a cut to make on accepting.
void Print3d::thicken()
{
    const Ref<Value<Assemblies>> value = make_ref<Compute<Assemblies>>([this] {
        // Read once per evaluation, so that every selected object goes through the same algorithm.
        const bool fresh = props->new_adaptive_thickening();
        return apply_to_selected_objects([this, fresh](Assembly& a, Print3dObject& o) {
            const Ref<const Printer> p = a.printer();
            if (fresh) {
                adaptive_thicken_new(o, *props, *p);
            } else {
                adaptive_thicken(o, *props, *p);
            }
        });
    });
    enter_modification_mode(mod_thickness, value, {}, [this] { undo(); });
}

// Starts from old_assemblies each time, so evaluating again with other settings thins the original
// objects and does not add to an earlier thinning.
Print3d::Assemblies Print3d::compute_thin() const
{
    const Selection s = selected();
    Assemblies result = old_assemblies();
    const Ptr<Assembly> a = get_old_assembly(s.first);
    QUILL_ASSERT("quill::Print3d::compute_thin", a);
    // Only a message: the work goes on with an empty movable list.
    if (s.second.empty()) std::cout << "no objects selected." << std::endl;
    std::cout << "thinning..." << std::endl;
    const auto it = std::find_if(result.begin(), result.end(), [&](const Ref<Assembly>& e) { return e.get() == a.get(); });
    QUILL_ASSERT("quill::Print3d::compute_thin", it != result.end());
    // Only the selected assembly is deep-copied and swapped into the result, matched by identity.
    // Thinning changes the copy, so the old assembly keeps its shape.
    const Ref<Assembly> copy = a->deep_copy();
    *it = copy;
    std::vector<Ref<Print3dObject>> movable;
    std::vector<Ref<const Print3dObject>> fixed;
    const std::vector<Ref<Print3dObject>> objects = copy->objects();
    // The unselected objects go along as fixed neighbours, because the separation threshold
    // concerns them too. With {0, 2} selected out of four, 0 and 2 may change while 1 and 3 stay
    // as they are.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (s.second.count(int(i))) {
            movable.push_back(objects[i]);
        } else {
            fixed.push_back(objects[i]);
        }
    }
    adaptive_thin(movable, fixed, separation_threshold(), props->thinning_spacing(), props->simplification_tolerance());
    return result;
}

void Print3d::thin()
{
    const Ref<Value<Assemblies>> value = make_ref<Compute<Assemblies>>([this] { return compute_thin(); });
    enter_modification_mode(mod_thickness, value, {}, [this] { undo(); });
}

void Print3d::offset()
{
    const Ref<Value<Assemblies>> value = make_ref<Compute<Assemblies>>([this] {
        const int resolution = props->offset_resolution();
        const double amount = props->offset_amount();
        // Both settings are captured by value, so all selected objects get the same amount and
        // resolution.
        return apply_to_selected_objects([=](Assembly&, Print3dObject& o) {
            o.modify_geometry(offset_implicit(*mesh_of(o)->copy(), amount, resolution));
        });
    });
    enter_modification_mode(mod_offset, value, {}, [this] { undo(); });
}

// The preview hollows the union of the selection, not the single objects. Accepting takes the
// cavity out of that preview and subtracts it from each selected object.
void Print3d::hollow()
{
    const Ref<Value<Ref<TriMesh>>> value = make_ref<Compute<Ref<TriMesh>>>(
        [this] { return hollow_mesh(*selected_union(), props->hollow_wall_thickness(), props->hollow_spacing()); });
    enter_modification_mode(
        mod_hollow, value,
        [this] {
            const Ref<TriMesh> hollowed = mesh_of(*modified_selected_union);
            std::vector<TriMesh::FaceHandle> cavity;
            for (const TriMesh::FaceHandle f : hollowed->faces()) {
                // The faces with the selected flag are taken as the cavity's wall; the outer
                // surface is left out.
                if (!hollowed->status(f).deleted() && hollowed->status(f).selected()) cavity.push_back(f);
            }
            const Ref<TriMesh> solid = hollowed->extract_faces(cavity);
            // The cavity's faces point into the empty space, away from the material. Turned round,
            // they bound the cavity as a solid, which is what a subtraction needs.
            solid->invert();
            subtract_from_selected_objects(*solid);
        },
        {});
}

void Print3d::puncture()
{
    enter_modification_mode(mod_puncture, Ref<Value<Ref<TriMesh>>>(modified_selected_union->mesh),
                            [this] { accept_puncture(); }, {});
}

// Needs a picked point and throws without one. The pick must be on the union, since the cylinder
// is worked out from the union's mesh at that point.
void Print3d::accept_puncture()
{
    if (!picked_object) {
        throw std::runtime_error(
            "Print3d::accept_puncture: no puncture point selected, need to shift-click on the selection");
    }
    QUILL_ASSERT("quill::Print3d::accept_puncture", &*picked_object == &*modified_selected_union);
    // The setting is a diameter and the cylinder takes a radius: 4 becomes 2. The hole below has
    // this radius at both ends.
    const Cylinder c = puncture_cylinder(*modified_selected_union, picked_frame.t, props->puncture_diameter() * 0.5);
    const Ref<TriMesh> hole = make_ref<TriMesh>();
    hole->add_cylinder(c.base, c.base + c.axis * c.height, c.radius, c.radius, props->puncture_resolution(), true);
    subtract_from_selected_objects(*hole);
}

// Covers only the first selected object, whatever else is selected. With no indices the result is
// a constant minus infinity, and no assembly is looked up.
Ref<const Levelset<3>> Print3d::relevant_ls() const
{
    const Selection s = selected();
    if (s.second.empty()) return make_ref<Levelset<3>>(-std::numeric_limits<double>::infinity());
    const Ptr<Assembly> a = get_assembly(s.first);
    QUILL_ASSERT("quill::Print3d::relevant_ls", a);
    const std::vector<Ref<Print3dObject>> objects = a->objects();
    const int first = *s.second.begin();
    // The selection may hold an index the assembly no longer has, so it is checked before the
    // access; the negative case comes first because the cast would turn it into a huge number.
    if (first < 0 || size_t(first) >= objects.size()) throw std::out_of_range("invalid vector<T> subscript");
    // Half the thin threshold is passed: a threshold of 1 gives 0.5.
    return mesh_levelset(*objects[size_t(first)], thin_threshold() * 0.5, -1);
}

}  // namespace quill
