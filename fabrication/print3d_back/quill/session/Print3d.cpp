/*
 * Builds the print session, evaluates its computed values and keeps its printer settings in step
 * with the printer in use. A change of `current_assembly` clears the selection and pick and writes
 * the assembly's printer name into `printer`; the listener on `printer` then looks up the printer
 * object, hands it to the assembly and ties the session's settings to it. Joinery values form a
 * chain from the joinery type through file names to meshes, each stage reading the one before.
 * Construction depends on member order, because many settings take their initial value from
 * `printer_object`, which itself needs `props` and `printer`. `printer_links` owns the ties to one
 * printer at a time and has to be emptied before new ones are made.
 */
#include "quill/session/Print3d.h"

#include "quill/Listen.h"
#include "quill/PropManager.h"
#include "quill/TriMesh.h"
#include "quill/Error.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/Path.h"
#include "quill/model/Assembly.h"
#include "quill/split/JoineryParts.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/Printer.h"
#include "quill/printers/PrinterSet.h"

#include "fab/io/mesh_io.h"

#include <iostream>

namespace quill {

QUILL_DEFINE_TYPE(Print3d, "quill.Print3d");

namespace {

// Makes a property, hands it to the manager and returns a handle for the member to keep. An empty
// `allowed` leaves the values unrestricted, as for `filename` or the bed sizes.
template <class T>
PropRef<T> session_prop(PropManager& manager, const std::string& name, const T& initial, const char* group,
                        const char* help, std::vector<T> allowed = {})
{
    // The property configured and kept is the one the manager returns, not the temporary passed
    // in, so the session and the manager work on the same object.
    const Ref<Prop<T>> prop = manager.add(make_ref<Prop<T>>(name, initial));
    if (!allowed.empty()) prop->set_allowed(std::move(allowed));
    prop->set_category(group);
    prop->set_help(help);
    return PropRef<T>(prop);
}

/// A property of the session that the manager does not list.
template <class T>
PropRef<T> own_prop(const std::string& name, const T& initial)
{
    return PropRef<T>(make_ref<Prop<T>>(name, initial));
}

// Wraps a function as a computed value. The bodies passed in this file capture the session's
// `this`, so such a value must not be evaluated once the session is gone.
template <class T, class F>
ValueRef<T> computed(F&& body)
{
    return ValueRef<T>(make_ref<Compute<T>>(std::function<T()>(std::forward<F>(body))));
}

// Reads into a fresh mesh, so a failed read leaves no half-filled mesh with the caller. A file
// that reads without error but yields no faces is refused as well, since a connector without faces
// has no surface to cut or join with.
Ref<TriMesh> read_connector(const std::string& file)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    if (!quillfab::read_mesh(*mesh, file, OpenMesh::IO::Options()) || mesh->n_faces() == 0) {
        throw IOError("Print3d::joinery_meshes: cannot read the connector mesh '" + file + "'");
    }
    return mesh;
}

}  // namespace

// The members initialise in declaration order; the registered ones go into
// the manager in the order a front end lists them.
Print3d::Print3d(Print3dProps& table, PropRef<Assemblies> shared_assemblies)
    : props(ref(table)),
      filename(session_prop<std::string>(*table.manager, "filename", "", "files", "Filename to be loaded")),
      picked_object(),
      picked_frame(),
      assemblies(shared_assemblies),
      current_assembly(session_prop<std::string>(*table.manager, "current_assembly", "None", "view",
                                                 "show this assembly in the main view", {"None"})),
      old_assemblies(own_prop<Assemblies>("old_assemblies", shared_assemblies())),
      selected(own_prop<Selection>("selected", Selection())),
      orphans(),
      joinery_files(computed<Tuple<std::string, std::string>>([this] { return compute_joinery_files(); })),
      joinery_male_file(computed<std::string>([this] { return std::get<0>(joinery_files()); })),
      joinery_female_file(computed<std::string>([this] { return std::get<1>(joinery_files()); })),
      joinery_meshes(computed<Tuple<Ref<TriMesh>, Ref<TriMesh>>>([this] { return compute_joinery_meshes(); })),
      joinery_male_mesh(computed<Ref<TriMesh>>([this] { return std::get<0>(joinery_meshes()); })),
      joinery_female_mesh(computed<Ref<TriMesh>>([this] { return std::get<1>(joinery_meshes()); })),
      save_file_type(session_prop<std::string>(
          *table.manager, "save_file_type", ".amf", "files",
          "file type to use when saving assemblies. One assembly per .amf, otherwise, one file per object.",
          {".stl", ".amf", ".obj", ".om"})),
      objects_ready(computed<bool>([this] { return compute_objects_ready(); })),
      current_volume(own_prop<Tuple<int, int>>("current_volume", Tuple<int, int>(-1, -1))),
      mod_mode(own_prop<modification_mode>("mod_mode", mod_none)),
      selected_union(computed<Ref<TriMesh>>([this] { return compute_selected_union(); })),
      modified_selected_union(make_ref<Print3dObject>(Ref<const TriMesh>(make_ref<TriMesh>()), false)),
      modification_listener(),
      modification_accepter(),
      modification_abandoner(),
      printer(session_prop<std::string>(*table.manager, "printer", "MakerBot Replicator 2", "printer",
                                        "the printer the current assembly will be printed on.",
                                        table.printer_set->all_names())),
      printer_object(computed<Ref<Printer>>([this] { return compute_printer_object(); })),
      technology(session_prop<std::string>(
          *table.manager, "technology", printer_object()->technology(), "printer",
          "the technology the printer uses. Determines which preview and time estimation algorithms to use.",
          {"unknown", "objet", "extrusion"})),
      objet_print_quality(session_prop<std::string>(*table.manager, "objet_print_quality",
                                                    printer_object()->print_quality(), "printer",
                                                    "For technology objet only: Choose which quality setting to use.",
                                                    {"High Quality", "High Speed", "Digital Material"})),
      bed_width(session_prop<double>(*table.manager, "bed_width", printer_object()->bed_size()[0], "printer",
                                     "width of the printer bed (x axis)")),
      bed_depth(session_prop<double>(*table.manager, "bed_depth", printer_object()->bed_size()[1], "printer",
                                     "depth of the printer bed (y axis)")),
      bed_height(session_prop<double>(*table.manager, "bed_height", printer_object()->bed_size()[2], "printer",
                                      "height of the printer bed (z axis)")),
      thin_threshold(session_prop<double>(*table.manager, "thin_threshold", printer_object()->thin_threshold(),
                                          "printer", "thickness of the thinnest wall that can be printed")),
      separation_threshold(session_prop<double>(*table.manager, "separation_threshold",
                                                printer_object()->separation_threshold(), "printer",
                                                "thinnest gap between parts that reliably do not fuse")),
      min_feature_size(session_prop<double>(*table.manager, "min_feature_size", printer_object()->min_feature_size(),
                                            "printer", "curvature radius of the sharpest edge the printer can print")),
      makerbot_fill_mode(session_prop<std::string>(*table.manager, "makerbot_fill_mode",
                                                   printer_object()->fill_mode(), "printer",
                                                   "fillin pattern to use for Makerbot, used in time estimates",
                                                   {"Circular", "Hexagonal", "Rectangular", "Line"})),
      printer_links(),
      extrusion_width(session_prop<double>(*table.manager, "extrusion_width", printer_object()->extrusion_width(),
                                           "extrusion pv", "width of an extruded bead")),
      extrusion_height(session_prop<double>(*table.manager, "extrusion_height",
                                            printer_object()->extrusion_height_over_width(), "extrusion pv",
                                            "height/width ratio of an extruded bead")),
      extrusion_distance(session_prop<double>(*table.manager, "extrusion_distance",
                                              printer_object()->extrusion_distance_over_width(), "extrusion pv",
                                              "distance between fillin beads in units of extrusion_width")),
      perimeter_overlap(session_prop<double>(
          *table.manager, "perimeter_overlap", printer_object()->perimeter_overlap(), "extrusion pv",
          "overlap between perimeter beads and fillin beads in units of extrusion_width")),
      shell_thickness(session_prop<int>(*table.manager, "shell_thickness", printer_object()->shell_thickness(),
                                        "extrusion pv", "number of perimeter beads")),
      layer_height(session_prop<double>(*table.manager, "layer_height", printer_object()->layer_height_fraction(),
                                        "extrusion pv", "ratio of layer spacing to vertical bead diameter")),
      current_assembly_listener(listen(*current_assembly, [this] { on_current_assembly_changed(); })),
      printer_listener(listen(*printer, [this] { on_printer_changed(); }))
{
    // The initialisers only copied the printer's values. This call makes the two-way ties, without
    // which a later edit of a session setting would not reach the printer.
    on_printer_changed();
}

// The two listeners held as const members cannot be reset here; they are declared last, so they
// are the first members destroyed after this body.
Print3d::~Print3d()
{
    // Nothing released after this may call back into the session.
    modification_listener.reset();
    // `printer_links` is declared before `extrusion_width` and the settings after it. Left to
    // member destruction, those properties would be released while links to them were still held.
    printer_links.clear();
}

Ptr<Assembly> Print3d::get_current_assembly() const { return get_assembly(current_assembly()); }

// A linear search by exact name. With duplicates the earlier one wins: in a list named a, b, b the
// third cannot be reached from here. The initial name "None" gives null unless an assembly really
// bears it.
Ptr<Assembly> Print3d::get_assembly(const std::string& name) const
{
    for (const Ref<Assembly>& a : assemblies()) {
        if (a->name == name) return a;
    }
    return Ptr<Assembly>();
}

// Stops at the first object with errors, so the errors of later objects are not pulled in that
// call. No objects at all counts as ready.
bool Print3d::compute_objects_ready() const
{
    std::cout << "calling objects ready..." << std::endl;
    for (const Ref<Print3dObject>& o : selected_or_all_objects()) {
        o->errors->pull();
        if (!o->errors->get().empty()) return false;
    }
    return true;
}

Ref<TriMesh> Print3d::compute_selected_union() const
{
    MeshList meshes;
    // The loop binds to a member of the returned snapshot, which keeps the whole temporary alive
    // until the loop ends. Going through a function that returns a reference into the temporary
    // would not.
    for (const Ref<Print3dObject>& o : validated_selection().objects) {
        o->mesh->pull();
        meshes.push_back(o->mesh->get());
    }
    return csg_union(meshes);
}

// The order of the pair matters: `joinery_male_file` takes element 0 and `joinery_female_file`
// element 1.
Tuple<std::string, std::string> Print3d::compute_joinery_files() const
{
    const std::pair<std::string, std::string> files = joinery_part_files(props->joinery_type());
    return Tuple<std::string, std::string>(resource("resources", files.first), resource("resources", files.second));
}

// Both files must load, or the exception leaves no pair at all. The male file is read first, so
// its error is the one reported when both are bad.
Tuple<Ref<TriMesh>, Ref<TriMesh>> Print3d::compute_joinery_meshes() const
{
    const Ref<TriMesh> male = read_connector(joinery_male_file());
    const Ref<TriMesh> female = read_connector(joinery_female_file());
    return Tuple<Ref<TriMesh>, Ref<TriMesh>>(male, female);
}

Ref<Printer> Print3d::compute_printer_object() const { return ref(props->printer_set->get(printer())); }

namespace {

/// Sets the session property to the printer's value, then links the two.
template <class T>
void tie_to_printer(std::vector<Ref<Object>>& links, const PropRef<T>& session, const PropRef<T>& of_printer)
{
    // Setting before linking lets the printer win at the start: with 0.4 in the session and 0.3 in
    // the printer, both hold 0.3 afterwards.
    session->set(of_printer());
    // The link is held in `links`, so clearing that list releases it.
    links.push_back(quill::link(*session, *of_printer));
}

}  // namespace

void Print3d::on_printer_changed()
{
    const Ref<Printer> p = printer_object();
    // The assembly receives a reference to the same printer object that is tied below, so edits
    // made through the session's settings show in the assembly's printer too.
    if (const Ptr<Assembly> a = get_current_assembly()) a->printer->set(Ref<const Printer>(p));
    // The old ties must go before any setting is written. Otherwise copying the new printer's 0.5
    // into `thin_threshold` would travel back along the old link and overwrite the previous
    // printer's value.
    printer_links.clear();
    tie_to_printer(printer_links, thin_threshold, p->thin_threshold);
    tie_to_printer(printer_links, separation_threshold, p->separation_threshold);
    tie_to_printer(printer_links, min_feature_size, p->min_feature_size);
    tie_to_printer(printer_links, technology, p->technology);
    tie_to_printer(printer_links, extrusion_width, p->extrusion_width);
    // Despite its name the session's `extrusion_height` is a ratio, as are `extrusion_distance`
    // and `layer_height`. A width of 0.4 with a height ratio of 0.5 means a bead 0.2 high, and a
    // `layer_height` of 0.8 then spaces the layers 0.16 apart.
    tie_to_printer(printer_links, extrusion_height, p->extrusion_height_over_width);
    tie_to_printer(printer_links, extrusion_distance, p->extrusion_distance_over_width);
    tie_to_printer(printer_links, perimeter_overlap, p->perimeter_overlap);
    tie_to_printer(printer_links, shell_thickness, p->shell_thickness);
    tie_to_printer(printer_links, layer_height, p->layer_height_fraction);
    tie_to_printer(printer_links, makerbot_fill_mode, p->fill_mode);
    tie_to_printer(printer_links, objet_print_quality, p->print_quality);
    // The bed size is one vector of the printer and three numbers here: a
    // listener each way per component.
    const PropRef<double> components[3] = {bed_width, bed_depth, bed_height};
    for (int k = 0; k < 3; ++k) {
        const PropRef<double> session = components[k];
        // Written before this component's listeners exist, so the initial copy is not sent back to
        // the printer.
        session->set(p->bed_size()[k]);
        // The captures are copies, because `session` and `k` end with the iteration while the
        // listener lives on in `printer_links`.
        printer_links.push_back(listen(*p->bed_size, [p, session, k] { session->set(p->bed_size()[k]); }));
        printer_links.push_back(listen(*session, [p, session, k] {
            // The vector is read afresh and one component replaced, so the other two keep their
            // current values: with a bed of (200, 150, 100), setting the depth to 180 stores (200,
            // 180, 100).
            Vector<double, 3> size = p->bed_size();
            size[k] = session();
            p->bed_size->set(size);
        }));
    }
}

void Print3d::on_current_assembly_changed()
{
    // Selected positions index the objects of one assembly, so they mean nothing for the next.
    reset_selection();
    picked_object.reset();
    // Writing the name is what brings in the new assembly's settings, through the listener on
    // `printer`. When no assembly matches, the printer stays as it was.
    if (const Ptr<Assembly> a = get_current_assembly()) printer->set(a->printer()->name);
    // Runs last, after the printer has been switched, and also when there is no current assembly.
    update_assembly_statistics();
}

}  // namespace quill
