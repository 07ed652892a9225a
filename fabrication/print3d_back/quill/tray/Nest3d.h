#pragma once
// quill::Nest3d: the print jobs of a session's assemblies. The assemblies
// that are ready to print are gathered by printer object and by the base
// materials they need, each group becomes a printer instance (groups of one
// printer merged greedily while their materials fit the printer), and each
// instance's assemblies are nested onto as many trays of its bed as needed.
// Seven properties in the group "nesting" steer the layout and choose one
// job and one tray, which can be saved or have its print time reported.
// quill::PrinterJobs: the trays of one printer instance with, per tray, the
// share of the bed filled, the volume of each material and the print time.

#include "quill/Object.h"
#include "quill/Reactive.h"
#include "quill/Ref.h"
#include "quill/model/AssemblyFrame.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quill {

class Assembly;
class PrinterInstance;
class PropManager;

class PrinterJobs : public Object
{
public:
    using MaterialVolumes = std::unordered_map<std::string, double>;

    ~PrinterJobs() override;
    PrinterJobs(const PrinterJobs&) = delete;
    PrinterJobs& operator=(const PrinterJobs&) = delete;

    std::vector<double> compute_fraction_filled() const;
    /// Per tray: "Support" (always present) and the mesh volume of each
    /// material of the objects that have one.
    std::vector<MaterialVolumes> compute_material_volumes() const;
    /// Per tray, in seconds.
    std::vector<double> compute_estimated_times() const;

    const Ref<const PrinterInstance> instance;
    const std::vector<Tray> trays;
    const ValueRef<std::vector<double>> fraction_filled;
    const ValueRef<std::vector<MaterialVolumes>> material_volumes;
    const ValueRef<std::vector<double>> estimated_times;

protected:
    PrinterJobs(const Ref<const PrinterInstance>& instance, const std::vector<Tray>& trays);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

class Nest3d : public Object
{
public:
    QUILL_DECLARE_TYPE(Nest3d);

    using InstanceAssemblies = std::pair<Ref<const PrinterInstance>, std::vector<Ref<Assembly>>>;

    ~Nest3d() override;
    Nest3d(const Nest3d&) = delete;
    Nest3d& operator=(const Nest3d&) = delete;

    /// The ready assemblies by printer instance. Printers, and the material
    /// groups of one printer, are taken in the order their first assembly
    /// comes in the list, so the greedy merge (and with it which groups end
    /// up together) never depends on hashing or addresses. Assemblies that
    /// are not ready are reported on standard error and left out.
    std::vector<InstanceAssemblies> make_printer_instances() const;
    /// One PrinterJobs per printer instance, in the same order; writes
    /// "Computing transforms" to standard output.
    std::vector<Ref<const PrinterJobs>> compute_printer_jobs();
    /// The first job whose instance name is the selected one; std::runtime_error
    /// "Nest3d::get_current_printer_jobs: no available print jobs" or
    /// "...: invalid selected printer instance '<name>'".
    Ref<const PrinterJobs> get_current_printer_jobs() const;
    /// Keeps the choices in step with the jobs: with computed jobs, the names
    /// of the jobs that have trays become the allowed instance names and the
    /// tray range follows the chosen job; otherwise the choice goes back to
    /// "None" and -1. Runs when the jobs go stale or the chosen name is
    /// signalled; the signals it sends itself do not run it again.
    void update_selection();
    /// Writes the chosen tray as quill::save_tray does (meshes not merged).
    /// Nothing happens for an empty path or without jobs; a tray index outside
    /// the chosen job raises std::out_of_range.
    void save_tray(const std::string& path);
    /// Writes "Estimated time for job <tray> = hh:mm:ss (<seconds> seconds)"
    /// for the chosen tray to standard error.
    void show_estimated_print_time() const;
    /// How many times update_selection has run through (a test's view of the
    /// listeners).
    int selection_updates() const { return m_selection_updates; }

    const Ref<PropManager> manager;
    const PropRef<std::vector<Ref<Assembly>>> assemblies;
    const PropRef<bool> allow_rotation;
    const PropRef<double> overlap_threshold;
    const PropRef<double> layout_offset;
    const PropRef<bool> stack_jobs;
    const PropRef<bool> maximally_merge_trays;
    const ValueRef<std::vector<InstanceAssemblies>> printer_instances;
    const ValueRef<std::vector<Ref<const PrinterJobs>>> printer_jobs;
    const PropRef<std::string> selected_printer_instance;
    const PropRef<int> selected_tray;
    const ValueRef<Ref<const PrinterJobs>> current_printer_jobs;

protected:
    /// `manager` must be held by a quill::Ref: the object keeps it. The seven
    /// properties are registered with it (a name already registered raises
    /// the manager's error).
    Nest3d(PropManager& manager, const PropRef<std::vector<Ref<Assembly>>>& assemblies);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    std::vector<Ref<ValueBase>> m_listeners;
    bool m_updating_selection = false;
    int m_selection_updates = 0;
};

/// The report line of show_estimated_print_time for tray `tray` taking
/// `seconds` (hours, minutes and seconds each truncated; no end of line).
std::string estimated_time_line(int tray, double seconds);

}  // namespace quill
