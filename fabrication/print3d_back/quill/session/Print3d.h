#pragma once
// quill::Print3d: the interactive print session a front end drives. It
// shares the list of assemblies with the front end, names one of them as the
// current assembly, keeps the selection (an assembly name and positions in
// its objects) and the last pick, and shows the printer and its settings as
// session properties tied both ways to the printer of the printer set. A few
// computed values follow what they read: the joinery connector files and
// meshes, whether the selected objects are ready, the union of the selected
// meshes and the printer named by `printer`.
//
// Commands change the assemblies copy-on-write: a new list in which only the
// touched assembly is a shallow copy and only the touched objects are new,
// the list before kept in `old_assemblies` for one level of undo. A pending
// change (a modification mode) is previewed and then accepted or abandoned.
//
// The session's code lies in Print3d.cpp (construction, properties, computed
// values), Print3dSelection.cpp (selection, picking and the bookkeeping of
// assembly names and statistics), Print3dModes.cpp (modification modes, the
// command frames and undo) and one file per group of commands
// (Print3dRepair.cpp, Print3dOrient.cpp, Print3dThickness.cpp,
// Print3dSplit.cpp, Print3dFiles.cpp).

#include "quill/Frame.h"
#include "quill/Object.h"
#include "quill/Reactive.h"
#include "quill/Ref.h"
#include "quill/Tuple.h"
#include "quill/Vector.h"
#include "quill/model/Print3dObject.h"

#include <boost/function.hpp>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quill {

class Assembly;
class Listen;
class Print3dProps;
class Printer;
class Rotation;
class TriMesh;

/// The pending modification of a session. 6 is never used.
enum modification_mode
{
    mod_none = 0,
    mod_hollow = 1,
    mod_puncture = 2,
    mod_scale = 3,
    mod_thickness = 4,
    mod_split = 5,
    mod_move = 7,
    mod_mesh_filter = 8,
    mod_offset = 9,
};

class Print3d : public Object
{
public:
    QUILL_DECLARE_TYPE(Print3d);

    using TV = Vector<double, 3>;
    using Assemblies = std::vector<Ref<Assembly>>;
    using IndexSet = std::unordered_set<int>;
    /// An assembly name and positions in its objects.
    using Selection = std::pair<std::string, IndexSet>;
    /// The object hit (null for none), its face (index -1) and the point.
    using Pick = Tuple<Ptr<Print3dObject>, OpenMesh::FaceHandle, TV>;
    using ObjectFunction = boost::function<void(Assembly&, Print3dObject&)>;
    using MeshFunction = boost::function<Ref<TriMesh>(const TriMesh&)>;
    using Callback = boost::function<void()>;
    using AssemblyFunction = boost::function<void(Assembly&)>;
    using FactorFunction = boost::function<double(const Assembly&)>;

    /// A selection checked against the objects it names.
    struct SelectionSnapshot
    {
        std::string name;
        IndexSet indices;
        std::vector<Ref<Print3dObject>> objects;
    };

    ~Print3d() override;
    Print3d(const Print3d&) = delete;
    Print3d& operator=(const Print3d&) = delete;

    // == Assemblies and computed values (Print3d.cpp) =========================

    /// The assembly named by `current_assembly`, or null.
    Ptr<Assembly> get_current_assembly() const;
    /// The first assembly of that exact name, or null.
    Ptr<Assembly> get_assembly(const std::string& name) const;

    /// The bodies of the computed values. compute_objects_ready writes
    /// "calling objects ready..." to standard output.
    bool compute_objects_ready() const;
    Ref<TriMesh> compute_selected_union() const;
    Tuple<std::string, std::string> compute_joinery_files() const;
    Tuple<Ref<TriMesh>, Ref<TriMesh>> compute_joinery_meshes() const;
    Ref<Printer> compute_printer_object() const;

    /// Re-links the printer properties to the printer `printer` names and
    /// gives it to the current assembly.
    void on_printer_changed();
    /// Resets the selection and the pick and follows the current assembly's
    /// printer.
    void on_current_assembly_changed();

    // == Selection and picking (Print3dSelection.cpp) =========================

    void reset_selection();
    /// Adds every position of the selected assembly to the selection;
    /// std::runtime_error "Print3d::select_whole_assembly: No assembly
    /// selected" (selection unchanged) when the name matches no assembly.
    Ref<Assembly> select_whole_assembly();
    /// The objects at the selected positions (none for an empty set); an
    /// index out of range fails "size_t(i)<all.size()".
    std::vector<Ref<Print3dObject>> selected_objects() const;
    /// The validated selection's objects: an empty set means all objects.
    std::vector<Ref<Print3dObject>> selected_or_all_objects() const;
    bool nothing_selected() const;
    /// The nearest surface point of the selected assembly's objects (mesh
    /// coordinates); on equal distances the object searched first wins.
    Pick closest_object(TV p) const;
    /// The same among the selected objects only.
    Pick closest_object_in_selection(TV p) const;
    SelectionSnapshot validated_selection() const;
    /// Stores the validated selection and returns its objects.
    std::vector<Ref<Print3dObject>> fix_selected_objects();
    /// Allows the current assembly names ("None" without assemblies) and
    /// selects `name` when allowed, else the first; always signals.
    void update_allowed_assembly_names(const std::string& name);
    /// Seeds target_cost and target_weight from the current assembly.
    void update_assembly_statistics();

    // == Modification modes and command frames (Print3dModes.cpp) =============

    /// Preview form: the preview object's mesh follows `modified_value`.
    /// A mode already pending fails "!modification_listener &&
    /// !modification_accepter && !modification_abandoner".
    void enter_modification_mode(modification_mode mode, const Ref<Value<Ref<TriMesh>>>& modified_value,
                                 Callback accepter, Callback abandoner);
    /// Assemblies form: `assemblies` follows `modified_value`, the list
    /// before kept in `old_assemblies`.
    void enter_modification_mode(modification_mode mode, const Ref<Value<Assemblies>>& modified_value,
                                 Callback accepter, Callback abandoner);
    void accept();
    void abandon();
    /// Puts `old_assemblies` back.
    void undo();

    /// `old_assemblies` with the selected assembly copied and each selected
    /// object replaced by a new one that `f` changed.
    Assemblies apply_to_selected_objects(const ObjectFunction& f) const;
    /// `old_assemblies` with the selected objects merged, passed through `g`
    /// and split into its parts, which become the selection.
    Assemblies apply_to_merged_selected_objects(const MeshFunction& g);
    /// The merged frame as a one-shot command on the current assembly.
    void modify_merged_selected_objects(const MeshFunction& g);
    /// Snapshots the assemblies and copies the selected assembly (and, with
    /// `copy_objects`, its selected objects) so they can be edited in place.
    void copy_selection_for_edit(bool copy_objects);
    void subtract_from_selected_objects(const TriMesh& tool);
    /// Drops selected objects without vertices, and the assembly when none
    /// is left.
    void delete_empty_selected_objects();

    // == Repair and clean-up (Print3dRepair.cpp) ==============================
    // The merged commands re-partition the selection into the components of
    // their result; fill_holes and invert_normals change each selected object
    // at once; relax, simplify and repair_individually are previewed in mode
    // mod_mesh_filter until accepted or abandoned.

    void repair();
    void simple_repair();
    void weld();
    void shrinkwrap();
    void eat();
    void find_components();
    void union_meshes();
    /// Closes the holes of objects with a boundary up to max_fill_hole_size
    /// (an area); closed objects keep their mesh.
    void fill_holes();
    void invert_normals();
    void relax();
    void simplify();
    void repair_individually();
    /// Replaces the selected objects by pieces that do not overlap, drops
    /// pieces without vertices and the assembly when none is left.
    void resolve_intersections();

    // == Orientation, sizing and preparation (Print3dOrient.cpp) =============

    /// The first assembly of `old_assemblies` of that name, or null.
    Ptr<Assembly> get_old_assembly(const std::string& name) const;
    /// Snapshots the assemblies, puts a deep copy of the current assembly in
    /// its place and calls `f` on it; nothing without a current assembly.
    void apply_to_current_assembly(const AssemblyFunction& f);
    /// The assembly at `index` ready to be edited in place: itself, or, when
    /// the undo snapshot still holds it, one of its objects or their meshes,
    /// a deep copy (same frame) put in its place in a new list.
    Ref<Assembly> writable_assembly(size_t index);
    void maximize_size();
    /// Scales the current assembly about its box centre to the bed's size.
    void maximize_size_fixed();
    void minimize_support();
    void minimize_support_inside_box();
    void minimize_time();
    /// Turns the current assembly by the inverse of `r` about its box centre,
    /// without a snapshot (copied first when the snapshot holds it).
    void axis_cb(const Rotation& r);
    /// Scale modes on the whole selected assembly, previewed from the
    /// snapshot: the factor is always relative to the size at entry.
    void scale();
    void scale_to_cost();
    void scale_to_weight();
    /// Gives the volume `current_volume` names the material, without a
    /// snapshot (copied first when the snapshot holds its assembly).
    void set_material(const std::string& name);
    /// Prepares the current assembly (a deep copy replaces it). Returns why
    /// a merged object was shrink-wrapped in place of its repair, one line
    /// each; empty when every repair held.
    std::vector<std::string> prepare_for_printing();

    // == Thickness, hollowing and puncture (Print3dThickness.cpp) ===========
    // thicken, thin and offset preview the assemblies (abandon undoes);
    // hollow and puncture preview the selection's union and cut the selected
    // objects when accepted.

    void thicken();
    /// `old_assemblies` with the selected assembly deep-copied and its
    /// selected objects thinned against the others; writes "no objects
    /// selected." for an empty selection, then "thinning...".
    Assemblies compute_thin() const;
    void thin();
    void offset();
    void hollow();
    void puncture();
    /// Punches the hole at the pick on the preview; std::runtime_error
    /// without a pick, the mode then stays pending.
    void accept_puncture();
    /// The level set of the first selected object's mesh at a spacing of
    /// half `thin_threshold`, for the front end to show; minus infinity
    /// everywhere when nothing is selected. A selected index beyond the
    /// objects throws std::out_of_range.
    Ref<const Levelset<3>> relevant_ls() const;

    // == Splitting (Print3dSplit.cpp) ==========================================

    /// Replaces the current assembly by the assemblies automatic splitting
    /// cuts it into (when there are two or more), named uniquely at the end
    /// of the list; the first becomes current. One undo step.
    void auto_split();
    /// Previews the selection's union (mode mod_split) for the user to pick
    /// the splitting plane on; accepting cuts the selected objects there,
    /// the far side going into a new assembly "<name>-split-<n>".
    void manual_split();

    // == Assemblies and files (Print3dFiles.cpp) ==============================

    /// Moves the selected objects into a new current assembly "<name>-subset-<n>".
    void make_new_assembly();
    /// Marks the selected objects for moving (mode mod_move); accepting moves
    /// them into the assembly then current (move_orphans).
    void move_to_assembly();
    void move_orphans();
    /// Deletes the selected objects, and their assembly when none is left.
    void delete_selection();
    /// Abandons a pending change, then appends the file's assemblies (those
    /// with objects) under unique names; the first becomes current.
    void load_mesh(const std::string& file_name);
    /// Writes every assembly as `save_file_type` says.
    void save_meshes(std::string file_name) const;

    // == State ===============================================================

    const Ref<Print3dProps> props;
    const PropRef<std::string> filename;
    Ptr<Print3dObject> picked_object;
    Frame<TV> picked_frame;
    const PropRef<Assemblies> assemblies;
    const PropRef<std::string> current_assembly;
    const PropRef<Assemblies> old_assemblies;
    const PropRef<Selection> selected;
    Selection orphans;
    const ValueRef<Tuple<std::string, std::string>> joinery_files;
    const ValueRef<std::string> joinery_male_file;
    const ValueRef<std::string> joinery_female_file;
    const ValueRef<Tuple<Ref<TriMesh>, Ref<TriMesh>>> joinery_meshes;
    const ValueRef<Ref<TriMesh>> joinery_male_mesh;
    const ValueRef<Ref<TriMesh>> joinery_female_mesh;
    const PropRef<std::string> save_file_type;
    const ValueRef<bool> objects_ready;
    const PropRef<Tuple<int, int>> current_volume;
    const PropRef<modification_mode> mod_mode;
    const ValueRef<Ref<TriMesh>> selected_union;
    const Ref<Print3dObject> modified_selected_union;
    Ptr<Listen> modification_listener;
    Callback modification_accepter;
    Callback modification_abandoner;
    const PropRef<std::string> printer;
    const ValueRef<Ref<Printer>> printer_object;
    const PropRef<std::string> technology;
    const PropRef<std::string> objet_print_quality;
    const PropRef<double> bed_width;
    const PropRef<double> bed_depth;
    const PropRef<double> bed_height;
    const PropRef<double> thin_threshold;
    const PropRef<double> separation_threshold;
    const PropRef<double> min_feature_size;
    const PropRef<std::string> makerbot_fill_mode;
    /// The links and listeners that tie the printer properties to the printer.
    std::vector<Ref<Object>> printer_links;
    const PropRef<double> extrusion_width;
    const PropRef<double> extrusion_height;
    const PropRef<double> extrusion_distance;
    const PropRef<double> perimeter_overlap;
    const PropRef<int> shell_thickness;
    const PropRef<double> layer_height;
    const Ref<Listen> current_assembly_listener;
    const Ref<Listen> printer_listener;

protected:
    /// `props` must be held by a quill::Ref: the session keeps it. The 19
    /// session properties are registered in its manager.
    Print3d(Print3dProps& props, PropRef<Assemblies> assemblies);

    void scale_by(const FactorFunction& factor);
    /// The accepter of mod_split; std::runtime_error without a pick.
    void accept_split();

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

/// Appends `assembly` to the list under "<name>-<n>", n the least number
/// from 1 up that no assembly of the list is named with; the name always
/// gets a suffix. An assembly's name is fixed, so what is appended (and
/// returned) is a shallow copy of `assembly` under the new name, with its
/// frame.
Ref<Assembly> append_uniquely_named(std::vector<Ref<Assembly>>& assemblies, const Ref<Assembly>& assembly);

}  // namespace quill
