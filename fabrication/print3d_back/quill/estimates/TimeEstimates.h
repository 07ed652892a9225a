#pragma once
// The print-time models put to use: the time of a whole tray, the uniform
// scale at which an assembly takes a target time, and the turn with the
// shortest time. The models run on a simplified copy of the assembly's
// meshes (50000 vertices at most in all) so that their cost stays bounded.

#include "quill/Ref.h"
#include "quill/Rotation.h"
#include "quill/model/AssemblyFrame.h"
#include "quill/orient/Orientation.h"
#include "quill/estimates/PrintTime.h"

#include <functional>
#include <vector>

namespace quill {

class Assembly;
class Printer;
class TriMesh;

/// The outside services the estimates call; tests replace them.
struct TimeEstimateServices
{
    /// (mesh, vertices to remove, normal deviation, tolerance, quality) ->
    /// vertices removed.
    std::function<int(TriMesh&, int, double, double, double)> decimate;
    /// print_time_function.
    std::function<PrintTimeFunction(const Printer&, const Ref<TriMesh>&, bool, const std::vector<double>*)>
        print_time_function;
    /// minimize_over_SO3, as OrientationServices::minimize.
    OrientationServices::Minimizer minimize;
};

/// decimate, print_time_function and minimize_over_SO3.
const TimeEstimateServices& default_time_estimate_services();

/// The assembly's object meshes in one new mesh, in their own coordinates.
/// Above 50000 vertices in all, each is a copy decimated to its share of
/// 50000, with a line "decimated R vertices, N left, requested
/// simplification by K" on standard output; the objects are never changed.
Ref<TriMesh> simplified_assembly_mesh(const Assembly& assembly);
Ref<TriMesh> simplified_assembly_mesh(const Assembly& assembly, const TimeEstimateServices& services);

/// The simplified meshes of the tray's assemblies placed by their frames;
/// with copy offsets, the first entry only (the copies stand for the rest).
Ref<TriMesh> tray_estimate_mesh(const Tray& tray, const std::vector<double>& copies);
Ref<TriMesh> tray_estimate_mesh(const Tray& tray, const std::vector<double>& copies,
                                const TimeEstimateServices& services);

/// The time of the assembly's simplified mesh on its printer, turned and
/// scaled; not strict: a mesh that does not fit costs a growing penalty.
PrintTimeFunction assembly_print_time_function(const Assembly& assembly);
PrintTimeFunction assembly_print_time_function(const Assembly& assembly, const TimeEstimateServices& services);

/// Seconds to print the tray on its printer (`copies`: the copy offsets of
/// the print-time models, usually empty). Strict: a tray that does not fit
/// the build volume raises the models' bounds error.
double estimate_time(const Tray& tray, const std::vector<double>& copies);
double estimate_time(const Tray& tray, const std::vector<double>& copies, const TimeEstimateServices& services);

/// The uniform scale at which the assembly's time meets `target` seconds
/// within the relative `tolerance`: doubling or halving from 1, then
/// geometric means of the bracket. A model error at a scale counts as too
/// long.
double time_scale(const Assembly& assembly, double target, double tolerance);
double time_scale(const Assembly& assembly, double target, double tolerance, const TimeEstimateServices& services);

/// The rotation with the shortest time at scale 1 (count1, count2: the
/// minimiser's samples and starts; callers pass 1000 and 10). The caller
/// applies it.
Rotation optimal_orientation_for_time(const Assembly& assembly, int count1, int count2);
Rotation optimal_orientation_for_time(const Assembly& assembly, int count1, int count2,
                                      const TimeEstimateServices& services);

}  // namespace quill
