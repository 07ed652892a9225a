// The session's assembly and file commands: regrouping the selected objects
// into a new or another assembly, deleting them, loading the assemblies of a
// file and saving all of them. Every change keeps the list before in
// `old_assemblies` and edits shallow copies of the assemblies it touches.

#include "quill/session/Print3d.h"

#include "quill/Debug.h"
#include "quill/model/Assembly.h"
#include "quill/model/LoadAssemblies.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/Printer.h"
#include "quill/printers/PrinterSet.h"
#include "quill/output/SaveTray.h"

#include <algorithm>
#include <iostream>

namespace quill {

namespace {

/// The objects of `a` at the positions of `indices`, in set order; positions
/// that name no object are skipped.
std::vector<Ref<Print3dObject>> objects_at(const Assembly& a, const Print3d::IndexSet& indices)
{
    // Positions are resolved against one snapshot, so callers may remove the returned objects from
    // `a` in a loop without shifting those still to come.
    const std::vector<Ref<Print3dObject>> all = a.objects();
    std::vector<Ref<Print3dObject>> chosen;
    for (const int i : indices) {
        if (i >= 0 && size_t(i) < all.size()) chosen.push_back(all[size_t(i)]);
    }
    return chosen;
}

/// Replaces every entry that is `a` by one shallow copy, which is returned.
Ref<Assembly> replace_by_copy(Print3d::Assemblies& list, const Assembly& a)
{
    // One copy serves all matching entries. The caller must hold its own reference to `a`, because
    // overwriting the entries drops the list's.
    Ptr<Assembly> copy;
    for (Ref<Assembly>& entry : list) {
        if (entry.get() != &a) continue;
        if (!copy) copy = a.shallow_copy();
        entry = ref(*copy);
    }
    // Fails when `a` is not in the list, for instance when it was looked up before the list
    // changed.
    QUILL_ASSERT("quill::Print3d::replace_by_copy", copy);
    return ref(*copy);
}

}  // namespace

// Splits the selected objects off into a new assembly. With "tray" holding five objects and {1, 3}
// selected, "tray-subset-1" receives objects 1 and 3, and a copy of "tray" keeps the other three.
void Print3d::make_new_assembly()
{
    const Selection s = selected();
    if (s.second.empty()) {
        std::cout << "nothing selected, quitting." << std::endl;
        return;
    }
    const Ptr<Assembly> a = get_assembly(s.first);
    QUILL_ASSERT("quill::Print3d::make_new_assembly", a);
    // Taking everything would leave the source empty; this guard is what the assertion after the
    // loop relies on.
    if (s.second.size() >= a->objects().size()) {
        std::cout << "everything in assembly selected, quitting." << std::endl;
        return;
    }
    std::cout << "making new assembly for " << s.second.size() << " objects." << std::endl;
    // `list` is a private copy of the list, so the value stored for undo keeps the original
    // entries while this one is edited.
    Assemblies list = assemblies();
    old_assemblies->set(list);
    const Ref<Assembly> n =
        append_uniquely_named(list, make_ref<Assembly>(a->name + "-subset", *a->printer(), std::vector<Ref<Print3dObject>>()));
    const Ref<Assembly> copy = replace_by_copy(list, *a);
    // `n` and `copy` are already entries of `list`, so editing them here edits the list that is
    // published below.
    for (const Ref<Print3dObject>& o : objects_at(*copy, s.second)) {
        n->add_object(o);
        copy->remove_object(o);
    }
    QUILL_ASSERT("quill::Print3d::make_new_assembly", !copy->objects().empty());
    assemblies->set(list);
    // The selected positions refer to the source before the removal and would now name other
    // objects.
    reset_selection();
    update_allowed_assembly_names(n->name);
}

// Only remembers the selection and opens a mode. The target is whichever assembly is current when
// the mode is accepted; abandoning forgets the positions and moves nothing.
void Print3d::move_to_assembly()
{
    orphans = selected();
    if (orphans.second.empty()) {
        std::cout << "no objects selected, not moving anything." << std::endl;
        return;
    }
    std::cout << "selected " << orphans.second.size() << " objects for moving." << std::endl;
    // Passing `assemblies` itself means that no listener is installed: the mode just saves the
    // undo list and holds the two callbacks.
    enter_modification_mode(mod_move, Ref<Value<Assemblies>>(quill::ref(*assemblies)), [this] { move_orphans(); },
                            [this] { orphans.second.clear(); });
}

// Runs as the accepter of the move mode. The source comes from the remembered selection, the
// target from the current assembly.
void Print3d::move_orphans()
{
    QUILL_ASSERT("quill::Print3d::move_orphans", orphans.second.size());
    const Ptr<Assembly> t = get_current_assembly();
    const Ptr<Assembly> s = get_assembly(orphans.first);
    QUILL_ASSERT("quill::Print3d::move_orphans", t && s);
    // Moving into the same assembly changes no list, but the selection is still reset below.
    if (t.get() != s.get()) {
        Assemblies list = assemblies();
        old_assemblies->set(list);
        // Both are copied before any object moves, so the undo list keeps the two originals with
        // their objects.
        const Ref<Assembly> target = replace_by_copy(list, *t);
        const Ref<Assembly> source = replace_by_copy(list, *s);
        for (const Ref<Print3dObject>& o : objects_at(*source, orphans.second)) {
            target->add_object(o);
            source->remove_object(o);
        }
        // An emptied source disappears from the allowed names as well as from the list, so it can
        // no longer be chosen.
        if (source->objects().empty()) {
            std::vector<std::string> names = current_assembly->allowed();
            const auto name = std::find(names.begin(), names.end(), s->name);
            if (name != names.end()) names.erase(name);
            current_assembly->set_allowed(names);
            current_assembly->signal();
            list.erase(std::find(list.begin(), list.end(), source));
        }
        assemblies->set(list);
    }
    // The remembered positions are used up; an empty set keeps them from being applied again.
    orphans = Selection(t->name, IndexSet());
    reset_selection();
}

void Print3d::delete_selection()
{
    const Selection s = selected();
    std::cout << "deleting selection: (" << s.first << ", {";
    bool first = true;
    for (const int i : s.second) {
        std::cout << (first ? "" : ", ") << i;
        first = false;
    }
    std::cout << "})" << std::endl;
    const Ptr<Assembly> a = get_assembly(s.first);
    // Returns before the undo list is touched, so a deletion without effect does not cost the user
    // the last undo step.
    if (!a || s.second.empty()) return;
    old_assemblies->set(assemblies());
    Assemblies list = assemblies();
    // The copy takes the original's place in the list and is edited after the list is set; the
    // original, still in the undo list, keeps its objects.
    Ref<Assembly> copy = a->shallow_copy();
    *std::find(list.begin(), list.end(), ref(*a)) = copy;
    assemblies->set(list);
    for (const Ref<Print3dObject>& o : objects_at(*copy, s.second)) copy->remove_object(o);
    // If all objects were selected, the assembly itself goes too, and the list is set a second
    // time without it.
    if (copy->objects().empty()) {
        Assemblies remaining = assemblies();
        remaining.erase(std::find(remaining.begin(), remaining.end(), copy));
        assemblies->set(remaining);
        assemblies->signal();
        update_allowed_assembly_names(copy->name);
    }
    reset_selection();
}

void Print3d::load_mesh(const std::string& file_name)
{
    // Ends a pending mode first, so that its listener cannot later overwrite the list with the
    // loaded assemblies.
    abandon();
    std::vector<Ref<Assembly>> loaded = assemblies_from_file(file_name, *props->printer_set, printer_object());
    // An assembly without objects (an empty file) is nothing to add.
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [](const Ref<Assembly>& a) { return a->objects().empty(); }),
                 loaded.end());
    if (loaded.empty()) return;
    old_assemblies->set(assemblies());
    Assemblies list = assemblies();
    std::string first;
    for (const Ref<Assembly>& a : loaded) {
        // Names are checked against the growing list, so two assemblies called "part" in one file
        // become "part-1" and "part-2" if those are free.
        const Ref<Assembly> named = append_uniquely_named(list, a);
        // Names given here end in a number and are never empty, so an empty `first` marks the
        // first pass.
        if (first.empty()) first = named->name;
    }
    assemblies->set(list);
    update_allowed_assembly_names(first);
}

void Print3d::save_meshes(std::string file_name) const
{
    // Saves the current list, which during a mode over the assemblies already contains the pending
    // change.
    save_assemblies(std::move(file_name), save_file_type(), assemblies(), props->save_amf_compressed());
}

}  // namespace quill
