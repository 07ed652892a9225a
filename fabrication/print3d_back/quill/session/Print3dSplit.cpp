// The session's splitting commands: the automatic split of the current
// assembly into assemblies that fit the bed, and the manual split along the
// plane the user picks on the selection.

#include "quill/session/Print3d.h"

#include "quill/model/Assembly.h"
#include "quill/model/CopyMaterial.h"
#include "quill/repair/Hollow.h"
#include "quill/split/ObjectSplitting.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/split/SplitMesh.h"

#include "fab/mesh/decimate.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/bridge/MeshProcessing.h"

#include <stdexcept>

namespace quill {

namespace {

Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    o.mesh->pull();
    return o.mesh->get();
}

// Wraps a mesh made by the split as a new object; source is the mesh whose metadata goes with it.
Ref<Print3dObject> object_from(const TriMesh& source, const Ref<TriMesh>& mesh)
{
    return make_ref<Print3dObject>(Ref<const TriMesh>(copy_metadata(source, *mesh)), false);
}

}  // namespace

void Print3d::auto_split()
{
    const Ptr<Assembly> current = get_current_assembly();
    if (!current)
        return;
    const std::vector<Ref<Assembly>> pieces =
        auto_split_assembly(*current, *joinery_male_mesh(), *joinery_female_mesh(), *props);
    // Fewer than two pieces means there was nothing to split. Returning here leaves the
    // assemblies, old_assemblies and the selection as they were.
    if (pieces.size() < 2)
        return;
    Assemblies list = assemblies();
    // The list is stored as it was, before the current assembly is taken out of it.
    old_assemblies->set(list);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() != current.get())
            continue;
        // The last entry fills the gap, so the order is not kept: removing A from A, B, C leaves
        // C, B. The assembly is found by identity, not by name.
        list[i] = list.back();
        list.pop_back();
        break;
    }
    std::string first;
    for (const Ref<Assembly>& piece : pieces) {
        // The list grows with each piece, so later pieces are named against earlier ones too. The
        // name is read from the returned assembly, as it may differ from the piece's own.
        const Ref<Assembly> named = append_uniquely_named(list, piece);
        if (first.empty())
            first = named->name;
    }
    assemblies->set(list);
    // Has to come before reset_selection, which takes the selection's name from the current
    // assembly.
    update_allowed_assembly_names(first);
    reset_selection();
}

// No preview is computed: the mode shows the union's own mesh, and the cut waits for accept_split,
// which needs the plane picked in the meantime.
void Print3d::manual_split()
{
    enter_modification_mode(mod_split, Ref<Value<Ref<TriMesh>>>(modified_selected_union->mesh),
                            [this] { accept_split(); }, {});
}

void Print3d::accept_split()
{
    if (!picked_object) {
        throw std::runtime_error(
            "Print3d::accept_split: no splitting plane defined, need to shift-click on the selection");
    }
    QUILL_ASSERT("quill::Print3d::accept_split", &*picked_object == &*modified_selected_union);
    const Selection s = selected();
    const Ptr<Assembly> found = get_assembly(s.first);
    QUILL_ASSERT("quill::Print3d::accept_split", found);
    // Receives what lies on the far side of the plane. It joins the session's list only at the
    // end, and only if it holds objects.
    const Ref<Assembly> N = make_ref<Assembly>(found->name + "-split", *found->printer(), std::vector<Ref<Print3dObject>>());
    const Ref<TriMesh> male = joinery_male_mesh();
    const Ref<TriMesh> female = joinery_female_mesh();

    // A single object is split directly. Several are cut with the two halves of their common,
    // slightly enlarged union, so that they share one plane and one set of connectors.
    if (s.second.size() < 2) {
        const std::vector<Ref<Print3dObject>> objs = selected_objects();
        QUILL_ASSERT("quill::Print3d::accept_split", objs.size() == 1);
        const auto [P, Q] = split_object(*objs[0], picked_frame, *male, *female, *props);
        // An empty Q means the plane cut nothing off; the return comes before
        // copy_selection_for_edit, so no assembly has been edited yet.
        if (Q.empty())
            return;
        copy_selection_for_edit(false);
        const Ptr<Assembly> edited = get_assembly(s.first);
        // The first part takes the old object's place and the others go to the end, so the indices
        // of the remaining objects still hold.
        edited->replace_object(objs[0], P[0]);
        std::vector<Ref<Print3dObject>> objects = edited->objects();
        objects.insert(objects.end(), P.begin() + 1, P.end());
        edited->objects->set(objects);
        N->objects->set(Q);
    } else {
        const Ref<TriMesh> U = mesh_of(*modified_selected_union);
        const Box<TV> box = U->bounding_box();
        // The margin is 0.5% of the box diagonal: a diagonal of 200 gives d = 1. The union grows
        // by d, so its halves reach past the surfaces of the objects they will be subtracted from.
        // The wall and edge distances below are raised by the same d to make up for it: a minimum
        // wall of 2 is passed as 3.
        const double d = 0.005 * (box.max - box.min).length();
        const Ref<TriMesh> T = offset_mesh(*U, d, 400);
        decimate(*T, 2147483647, 10.0, props->simplification_tolerance(), 1e-5);
        modified_selected_union->mesh->set(T);
        const auto [A, B] = split::split_mesh(*T, picked_frame, *male, *female, d + props->joinery_min_wall(),
                                              props->joinery_trials(), d + props->joinery_edge_offset(),
                                              props->joinery_n_joins());
        if (std::get<0>(B)->n_vertices() == 0)
            return;
        copy_selection_for_edit(true);
        const Ptr<Assembly> edited = get_assembly(s.first);
        // Makes an object of each loose connector mesh, with the metadata of the selected object
        // nearest to the centre of the connector's box.
        const auto connectors = [&](const split::SplitSide& side) {
            std::vector<Ref<Print3dObject>> list;
            for (const Ref<TriMesh>& m : std::get<1>(side)) {
                const Box<TV> b = m->bounding_box();
                const Pick pick = closest_object_in_selection((b.min + b.max) * 0.5);
                const Ptr<Print3dObject> nearest = std::get<0>(pick);
                QUILL_ASSERT("quill::Print3d::accept_split", nearest);
                list.push_back(object_from(*mesh_of(*nearest), m->copy()));
            }
            return list;
        };
        // Must run before the loop below, which changes the geometry that the nearest-object
        // search looks at.
        const std::vector<Ref<Print3dObject>> LA = connectors(A), LB = connectors(B);
        TriMesh XA, XB;
        for (const Ref<TriMesh>& m : std::get<2>(A))
            XA.add_mesh(*m);
        for (const Ref<TriMesh>& m : std::get<2>(B))
            XB.add_mesh(*m);
        std::vector<Ref<Print3dObject>> n_objects;
        for (const Ref<Print3dObject>& o : selected_objects()) {
            const Ref<TriMesh> mesh = mesh_of(*o);
            // Subtracting the A half leaves the part of the object outside it, with the object's
            // own surface rather than the enlarged one.
            const Ref<TriMesh> b_part = csg_union(*csg_difference(*mesh, *std::get<0>(A)), XB);
            if (b_part->n_vertices() > 0)
                n_objects.push_back(object_from(*mesh, b_part));
            // The object itself keeps the A side. Its mesh was fetched before this change, so both
            // cuts start from the same uncut geometry.
            o->modify_geometry(csg_union(*csg_difference(*mesh, *std::get<0>(B)), XA));
        }
        std::vector<Ref<Print3dObject>> objects = edited->objects();
        objects.insert(objects.end(), LA.begin(), LA.end());
        edited->objects->set(objects);
        n_objects.insert(n_objects.end(), LB.begin(), LB.end());
        N->objects->set(n_objects);
    }

    // Goes before reset_selection, which clears the indices that tell which objects are selected.
    delete_empty_selected_objects();
    reset_selection();
    std::string name = N->name;
    if (!N->objects().empty()) {
        Assemblies list = assemblies();
        // The assembly may get another name on being added, so the name to make current is taken
        // from the result. If it was not added and the list lacks the name, the first assembly
        // becomes current.
        name = append_uniquely_named(list, N)->name;
        assemblies->set(list);
    }
    update_allowed_assembly_names(name);
}

}  // namespace quill
