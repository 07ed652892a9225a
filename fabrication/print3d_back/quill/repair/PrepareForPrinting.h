#pragma once
// Making an assembly printable in one call, in place: centred, held to a
// vertex budget, given printable materials, merged into one object per
// material and print settings and repaired, thickened where thin, turned for
// least support, separated where objects overlap, hollowed and repaired once
// more. Every step is timed on a monotonic wall clock; the times go to the
// debug output and, on request, to a comma-separated log; the progress trace
// and the closing list of what still keeps the assembly from printing are
// written only while a debugger is attached. Nothing is caught: a step that
// throws ends the call with the steps before it applied.
#include "quill/Ref.h"
#include "quill/Rotation.h"

#include <functional>
#include <string>
#include <vector>

namespace quill {

class Assembly;
class Print3dObject;
class Print3dProps;
class TriMesh;
struct RepairOutcome;

/// The debugger test, the debug output and the stages the pipeline calls;
/// tests start from a copy of default_preparation_services() and replace
/// what they watch.
struct PreparationServices
{
    /// Whether a debugger is attached (a tracer in /proc/self/status).
    std::function<bool()> debugger_attached;
    /// One piece of text for the debug output.
    std::function<void(const char*)> debug_output;
    std::function<void(Assembly&)> sanitize_materials;
    /// The repair of a merged object, telling in the outcome whether the
    /// result is the shrink-wrap standing in for a failed repair.
    std::function<Ref<TriMesh>(const TriMesh&, RepairOutcome&)> repair_or_shrinkwrap;
    /// The object thickened with (thin_threshold T, min size, smooth
    /// distance, level-set spacing, simplification tolerance).
    std::function<void(Print3dObject&, double, double, double, double, double)> thicken;
    /// The turn for least support, with the combined meshes as the hint.
    std::function<Rotation(const Assembly&, const Ptr<const TriMesh>&)> orient;
    std::function<std::vector<Ref<Print3dObject>>(std::vector<Ref<Print3dObject>>, double, double, double)> resolve;
    std::function<Ref<TriMesh>(const TriMesh&, double, double)> hollow;
    std::function<Ref<TriMesh>(const TriMesh&)> repair;
};

/// What a call did in place of what it was asked: one line per merged object
/// whose repair failed and was replaced by its shrink-wrap (the wrap grows the
/// model and rounds its edges), saying why the repair was not kept. Empty when
/// every repair held.
struct PreparationReport
{
    std::vector<std::string> shrinkwrapped;
};

/// The TracerPid test, the debug output (discarded unless the environment
/// variable FENNIC_DEBUG_OUTPUT is set, then standard error), and the
/// library's own stages.
const PreparationServices& default_preparation_services();

/// The pipeline (see the header comment); `scale_out`, when given, is set to
/// 1.0 (the model is never scaled). max_vertices bounds the assembly's
/// vertex total; hollowing happens only when hollow_wall_thickness exceeds
/// the larger of min_thicken and the printer's thin threshold.
void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out);
void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out,
                          const PreparationServices& services);
/// As above, filling `report` (when given) with what stood in for a repair.
void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out,
                          PreparationReport* report);
void prepare_for_printing(Assembly& assembly, bool worry_about_overlaps, double min_thicken,
                          double internal_boundary_spacing, double simplification_tolerance, bool repair_meshes,
                          bool thicken_meshes, bool orient_for_support, const char* timing_log_path,
                          double hollow_wall_thickness, int max_vertices, double* scale_out,
                          const PreparationServices& services, PreparationReport* report);

/// The session's form: overlaps, thickness, spacing and tolerance from the
/// properties; repair, thickening and orientation on; no log, no hollowing,
/// 100000 vertices. Returns the report's lines: why a merged object was
/// shrink-wrapped in place of its repair; empty when every repair held.
std::vector<std::string> prepare_for_printing(Assembly& assembly, const Print3dProps& props);

}  // namespace quill
