/*
 * Turns the ready assemblies into print jobs through a chain of values computed on demand:
 * printer_instances groups and merges the assemblies, printer_jobs nests each group onto trays,
 * and current_printer_jobs picks the job chosen by name. Control also runs the other way: when
 * computed jobs go stale, or the chosen name is signalled, update_selection resets or refreshes
 * the choices on offer, without starting a nesting run itself. Saving a tray and reporting its
 * time read the chosen job and tray, so they set off whatever computation is still due.
 */
#include "quill/tray/Nest3d.h"

#include "quill/PropManager.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Format.h"
#include "quill/model/Assembly.h"
#include "quill/tray/Nesting.h"
#include "quill/printers/Printer.h"
#include "quill/output/SaveTray.h"
#include "quill/estimates/TimeEstimates.h"
#include "quill/estimates/TrayEstimates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace quill {

QUILL_DEFINE_TYPE(Nest3d, "quill.Nest3d");

namespace {

/// The printer jobs' computed value, which also runs a routine each time it
/// goes stale (the listener on the jobs).
class JobsValue : public Compute<std::vector<Ref<const PrinterJobs>>>
{
public:
    JobsValue(std::function<std::vector<Ref<const PrinterJobs>>()> body, std::function<void()> on_stale)
        : Compute(std::move(body)), m_on_stale(std::move(on_stale))
    {
    }

protected:
    // The routine runs only on the step from current to stale. Three property changes in a row
    // after one computation therefore give one call, and the next call needs the jobs to have been
    // computed again.
    void input_changed() override
    {
        // Must be read before the base class handles the change, because afterwards the value no
        // longer tells whether it was current.
        const bool was_current = !stale();
        Compute::input_changed();
        if (was_current && m_on_stale) m_on_stale();
    }

private:
    std::function<void()> m_on_stale;
};

/// Runs a routine each time a property is set to a new value or signalled.
/// Reading a property computes nothing, so watching it is reading it once.
class PropListener : public ValueBase, public Action
{
public:
    // Executing makes this listener the running action while the property is pulled, which is how
    // the property comes to know it as a reader. Without the scope the pull would register nothing
    // and the routine would not be called.
    PropListener(ValueBase& prop, std::function<void()> routine) : Action(this), m_routine(std::move(routine))
    {
        const Executing scope(*this);
        prop.pull();
    }
    // The listener carries no value of its own, hence the void type and the empty update; it
    // exists to be notified.
    const std::type_info& type() const override { return typeid(void); }
    void update() override {}

protected:
    void input_changed() override
    {
        if (m_routine) m_routine();
    }

private:
    std::function<void()> m_routine;
};

// Category and help are set on the property that the manager hands back, and that one is returned,
// so callers hold the registered object.
template <class T>
PropRef<T> registered(PropManager& manager, const Ref<Prop<T>>& made, const std::string& help)
{
    const Ref<Prop<T>> prop = manager.add(made);
    prop->set_category("nesting");
    prop->set_help(help);
    return PropRef<T>(prop);
}

template <class T>
PropRef<T> registered(PropManager& manager, const std::string& name, const T& initial, const std::string& help)
{
    return registered(manager, make_ref<Prop<T>>(name, initial), help);
}

// Starts with "None" as the sole allowed name, the same state update_selection returns to when
// there is no job to choose.
PropRef<std::string> selected_instance_prop(PropManager& manager)
{
    const PropRef<std::string> prop(manager.add("selected_printer_instance", "None"));
    prop->set_category("nesting");
    prop->set_help("show only this printer instance (use with selected_tray)");
    prop->set_allowed({"None"});
    return prop;
}

// The range -1 to -1 leaves "no tray" as the one possible value until update_selection opens it
// for a job.
PropRef<int> selected_tray_prop(PropManager& manager)
{
    const PropRef<int> prop = registered(manager, "selected_tray", -1, "show only this tray");
    prop->set_range(-1, -1);
    return prop;
}

/// The groups of a list in the order their first member came.
template <class Key>
struct Groups
{
    // A vector searched linearly rather than a map, so that iteration follows the order of arrival
    // and not the order of the keys.
    std::vector<std::pair<Key, std::vector<Ref<Assembly>>>> entries;

    // Finds the key's list or appends an empty one. The reference lasts only until the next new
    // key is added, since that may move the entries.
    std::vector<Ref<Assembly>>& operator[](const Key& key)
    {
        for (auto& entry : entries) {
            if (entry.first == key) return entry.second;
        }
        entries.emplace_back(key, std::vector<Ref<Assembly>>());
        return entries.back().second;
    }
};

using MaterialSet = std::set<std::string>;

/// Merges material groups greedily: each entry, in order, absorbs the later
/// ones (tried from the last back) while the union of their materials stays
/// within `max_materials`; an absorbed entry's place is taken by the last.
void merge_material_groups(std::vector<std::pair<MaterialSet, std::vector<Ref<Assembly>>>>& entries,
                           int max_materials)
{
    // Written as k + 1 < size so that an empty list does not wrap around. Example with a limit of
    // 2 and groups {A}, {B}, {C,D}: {C,D} would make three materials and is skipped, {B} is
    // absorbed to give {A,B}, and {C,D} moves into the freed second place.
    for (size_t k = 0; k + 1 < entries.size(); ++k) {
        // Going from the back means that an entry moved into place l has already been tried
        // against k and refused. The union of k only grows, so it would be refused again and need
        // not be retried.
        for (size_t l = entries.size() - 1; l > k; --l) {
            MaterialSet merged = entries[k].first;
            merged.insert(entries[l].first.begin(), entries[l].first.end());
            if (static_cast<int>(merged.size()) > max_materials) continue;
            entries[k].first = std::move(merged);
            auto& into = entries[k].second;
            into.insert(into.end(), entries[l].second.begin(), entries[l].second.end());
            // The test avoids moving the last entry onto itself.
            if (l != entries.size() - 1) entries[l] = std::move(entries.back());
            entries.pop_back();
        }
    }
}

/// Clears the running computation for the scope, so that what a listener
/// reads is not taken for an input of whatever computation signalled.
class OutsideComputation
{
public:
    // The previous action is put back by the destructor, so it is restored when the scope is left
    // by an exception too.
    OutsideComputation() : m_previous(Action::current()) { Action::current() = nullptr; }
    ~OutsideComputation() { Action::current() = m_previous; }
    OutsideComputation(const OutsideComputation&) = delete;
    OutsideComputation& operator=(const OutsideComputation&) = delete;

private:
    Action* m_previous;
};

const char* const k_merge_help =
    "merge trys that can be printed on the same printer (with the same loaded materials) even if their materials "
    "don't match completely";

}  // namespace

// == PrinterJobs ===============================================================

PrinterJobs::PrinterJobs(const Ref<const PrinterInstance>& instance, const std::vector<Tray>& trays)
    : instance(instance),
      trays(trays),
      fraction_filled(make_ref<Compute<std::vector<double>>>([this] { return compute_fraction_filled(); })),
      material_volumes(
          make_ref<Compute<std::vector<MaterialVolumes>>>([this] { return compute_material_volumes(); })),
      estimated_times(make_ref<Compute<std::vector<double>>>([this] { return compute_estimated_times(); }))
{
}

PrinterJobs::~PrinterJobs() = default;

// One entry per tray in tray order, as in the other two computed lists, so a tray index can be
// used in all three.
std::vector<double> PrinterJobs::compute_fraction_filled() const
{
    std::vector<double> result;
    for (const Tray& tray : trays) result.push_back(estimate_fraction_filled(tray));
    return result;
}

// Volumes add up under the material's name: two objects of one material share an entry, and an
// assembly placed twice on a tray counts twice.
std::vector<PrinterJobs::MaterialVolumes> PrinterJobs::compute_material_volumes() const
{
    std::vector<MaterialVolumes> result;
    for (const Tray& tray : trays) {
        MaterialVolumes volumes;
        // Indexing alone creates the entry with 0, so a tray without any placement still reports
        // its support volume.
        volumes["Support"];
        for (const Ref<AssemblyFrame>& placed : tray) {
            const Assembly& a = *placed->assembly;
            volumes["Support"] += a.support_volume();
            const std::vector<Ref<Print3dObject>> objects = a.objects();
            for (size_t i = 0; i < objects.size(); ++i) {
                if (!a.get_material(static_cast<int>(i))) continue;
                // The mesh is a computed value, so it is pulled up to date before its volume is
                // read.
                objects[i]->mesh->pull();
                volumes[a.get_material_name(static_cast<int>(i))] += objects[i]->mesh->get()->volume();
            }
        }
        result.push_back(std::move(volumes));
    }
    return result;
}

std::vector<double> PrinterJobs::compute_estimated_times() const
{
    std::vector<double> result;
    for (const Tray& tray : trays) result.push_back(estimate_time(tray, {}));
    return result;
}

// == Nest3d ====================================================================

Nest3d::Nest3d(PropManager& manager, const PropRef<std::vector<Ref<Assembly>>>& assemblies)
    : manager(ref(manager)),
      assemblies(assemblies),
      allow_rotation(registered(manager, "allow_rotation", true,
                                "allow parts to rotate around the z-axis when computing the layout")),
      overlap_threshold(registered(manager, "overlap_threshold", 0.01,
                                   "ignore overlaps smaller than this (overlaps of thickened pieces, that is)")),
      layout_offset(registered(manager, "layout_offset", 3.0, "stay away from the walls by this much")),
      stack_jobs(registered(manager, "stack_jobs", false, "stack objects in z")),
      maximally_merge_trays(registered(manager, "maximally_merge_trays", true, k_merge_help)),
      printer_instances(make_ref<Compute<std::vector<InstanceAssemblies>>>([this] { return make_printer_instances(); })),
      printer_jobs(make_ref<JobsValue>([this] { return compute_printer_jobs(); }, [this] { update_selection(); })),
      selected_printer_instance(selected_instance_prop(manager)),
      selected_tray(selected_tray_prop(manager)),
      current_printer_jobs(make_ref<Compute<Ref<const PrinterJobs>>>([this] { return get_current_printer_jobs(); }))
{
    // Added last, once every member that update_selection touches has been constructed.
    m_listeners.push_back(make_ref<PropListener>(*selected_printer_instance, [this] { update_selection(); }));
}

Nest3d::~Nest3d()
{
    // The listeners go first, so that nothing released after them calls back.
    m_listeners.clear();
}

// Works in two passes: first by printer object, then within each printer by the exact set of base
// materials. Merging is a separate step on the second grouping, so assemblies with equal sets
// share an instance even when merging is switched off.
std::vector<Nest3d::InstanceAssemblies> Nest3d::make_printer_instances() const
{
    // Keyed by plain pointer; the list of Refs beside it keeps the printers alive. Both grow on
    // the first assembly of a printer, so entry g of one belongs to entry g of the other.
    Groups<const Printer*> by_printer;
    std::vector<Ref<const Printer>> printers;
    for (const Ref<Assembly>& a : assemblies()) {
        const std::vector<std::string> errors = a->ready_to_print_errors();
        // An assembly with errors is dropped before its printer is looked up, so it cannot create
        // an empty group.
        if (!errors.empty()) {
            std::string text = format_helper("Assembly %s is not ready to print, skipping nesting:", a->name.c_str());
            for (const std::string& e : errors) text += "\n  " + e;
            std::cerr << text << std::endl;
            continue;
        }
        const Ref<const Printer> p = a->printer();
        if (std::none_of(printers.begin(), printers.end(), [&](const Ref<const Printer>& q) { return q == p; }))
            printers.push_back(p);
        by_printer[p.get()].push_back(a);
    }

    std::vector<InstanceAssemblies> result;
    for (size_t g = 0; g < by_printer.entries.size(); ++g) {
        const Printer& p = *printers[g];
        Groups<MaterialSet> by_materials;
        for (const Ref<Assembly>& a : by_printer.entries[g].second) by_materials[a->base_materials()].push_back(a);

        if (maximally_merge_trays() && by_materials.entries.size() >= 2)
            merge_material_groups(by_materials.entries, p.max_materials());

        std::set<std::string> printer_materials;
        for (const auto& entry : *p.materials()) printer_materials.insert(entry.second->name());

        for (const auto& group : by_materials.entries) {
            const MaterialSet& base_materials = group.first;
            // A merge never exceeds the limit, so this fails only when a single assembly by itself
            // needs more materials than the printer can hold.
            QUILL_ASSERT("quill::Nest3d::make_printer_instances", p.max_materials() >= (int)base_materials.size());
            for (const std::string& m : base_materials) {
                QUILL_ASSERT("quill::Nest3d::make_printer_instances", printer_materials.count(m));
            }
            // The set hands over the names sorted and without duplicates, whatever order the
            // assemblies came in.
            const Ref<PrinterInstance> instance = make_ref<PrinterInstance>(
                p, std::vector<std::string>(base_materials.begin(), base_materials.end()));
            result.emplace_back(Ref<const PrinterInstance>(instance), group.second);
        }
    }
    return result;
}

// The layout properties are read inside the loop, so with no instances they are not read at all.
// The empty list of copy offsets means that an assembly is placed once.
std::vector<Ref<const PrinterJobs>> Nest3d::compute_printer_jobs()
{
    std::cout << "Computing transforms" << std::endl;
    std::vector<Ref<const PrinterJobs>> jobs;
    for (const InstanceAssemblies& pair : printer_instances()) {
        const bool stack = stack_jobs();
        const double offset = layout_offset();
        const double overlap = overlap_threshold();
        const bool rotate = allow_rotation();
        const std::vector<Tray> trays =
            nest_assemblies(*pair.first->printer, pair.second, rotate, overlap, offset, stack, {});
        jobs.push_back(Ref<const PrinterJobs>(make_ref<PrinterJobs>(pair.first, trays)));
    }
    return jobs;
}

// Reading the jobs first computes them if they are stale. The name is compared only afterwards, so
// an empty job list gives its own message whatever name is selected.
Ref<const PrinterJobs> Nest3d::get_current_printer_jobs() const
{
    const std::vector<Ref<const PrinterJobs>>& jobs = printer_jobs();
    const std::string name = selected_printer_instance();
    for (const Ref<const PrinterJobs>& job : jobs) {
        if (job->instance->name == name) return job;
    }
    const std::string message =
        jobs.empty() ? std::string("no available print jobs")
                     : format_helper("invalid selected printer instance '%s'", name.c_str());
    throw std::runtime_error("Nest3d::get_current_printer_jobs: " + message);
}

void Nest3d::update_selection()
{
    // The signals sent below come back here through the listener on the instance name; the flag
    // ends that nested call at once.
    if (m_updating_selection) return;
    m_updating_selection = true;
    // Clears the flag on every way out, including an exception from get_current_printer_jobs,
    // which would otherwise block all later updates.
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_updating_selection};
    const OutsideComputation outside;

    std::vector<std::string> names;
    // Staleness is tested before the jobs are read, so that a mere change of a property does not
    // start a nesting run from inside its own notification.
    const bool computed = !printer_jobs->stale();
    if (computed) {
        for (const Ref<const PrinterJobs>& job : printer_jobs->get()) {
            // A job has no trays when the silhouettes of all its assemblies were empty; there
            // would be no tray index to offer for it.
            if (!job->trays.empty()) names.push_back(job->instance->name);
        }
    }
    // Jobs that are all without trays offer no name to choose: they reset
    // the choice as stale jobs do.
    if (!names.empty()) {
        Prop<std::string>& instance = *selected_printer_instance;
        // An unchanged list leaves the chosen name alone and sends no signal for it. When the list
        // changes, a name still on it is kept; otherwise the first is taken, so "None" with the
        // new names {"A","B"} becomes "A".
        if (names != instance.allowed()) {
            instance.set_allowed(names);
            if (std::find(names.begin(), names.end(), instance.get()) == names.end()) instance.set(names.front());
            instance.signal();
        }
        const Ref<const PrinterJobs> job = get_current_printer_jobs();
        // Follows the job just selected: three trays give the range 0 to 2.
        selected_tray->set_range(0, static_cast<int>(job->trays.size()) - 1);
        selected_tray->signal();
    } else {
        // Here as above the allowed names or the range change before the value, so the value is
        // never set to something not yet on offer.
        selected_printer_instance->set_allowed({"None"});
        selected_printer_instance->set("None");
        selected_printer_instance->signal();
        selected_tray->set_range(-1, -1);
        selected_tray->set(-1);
        selected_tray->signal();
    }
    // Reached only by a complete run; nested calls and runs that end in an exception are not
    // counted.
    ++m_selection_updates;
}

// The empty path is tested before anything is read, so a cancelled save computes nothing.
// Otherwise the selection must already name a job: while it is still "None", reading the current
// job raises its runtime_error before the index is checked.
void Nest3d::save_tray(const std::string& path)
{
    if (path.empty()) return;
    if (printer_jobs().empty()) return;
    const int i = selected_tray();
    const Ref<const PrinterJobs> job = current_printer_jobs();
    // The sign is tested first, because -1 converted to size_t would become a huge index.
    if (i < 0 || static_cast<size_t>(i) >= job->trays.size()) throw std::out_of_range("invalid vector<T> subscript");
    quill::save_tray(path, job->trays[static_cast<size_t>(i)], std::string(), false);
}

void Nest3d::show_estimated_print_time() const
{
    if (printer_jobs().empty()) std::cerr << "No available print jobs to estimate time for." << std::endl;
    const Ref<const PrinterJobs> job = current_printer_jobs();
    const int i = selected_tray();
    // Reading the list estimates every tray of the job, not just the chosen one.
    const std::vector<double>& times = job->estimated_times();
    if (i < 0 || static_cast<size_t>(i) >= times.size()) throw std::out_of_range("invalid vector<T> subscript");
    std::cerr << estimated_time_line(i, times[static_cast<size_t>(i)]) << std::endl;
}

// Peels off hours, then minutes, then seconds from the fraction left over. 3725.5 seconds is
// 1.0349 hours, the rest 2.09 minutes, the rest 5.5 seconds, giving "01:02:05 (3725.5 seconds)".
// Two digits are a minimum, so 100 hours prints as 100:00:00.
std::string estimated_time_line(int tray, double seconds)
{
    const double x = seconds / 3600;
    const double hours = std::trunc(x);
    const double f = (x - hours) * 60;
    const double minutes = std::trunc(f);
    const double secs = std::trunc((f - minutes) * 60);
    std::ostringstream out;
    // The classic locale keeps the numbers free of digit grouping and of a local decimal sign.
    out.imbue(std::locale::classic());
    out << "Estimated time for job " << tray << " = "
        << format_helper("%02d:%02d:%02d", int(hours), int(minutes), int(secs)) << " (" << seconds << " seconds)";
    return out.str();
}

}  // namespace quill
