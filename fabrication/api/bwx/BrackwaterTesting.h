#pragma once
// For the library's own tests only: what a fresh process would see, without
// starting one.

#include "bwx/BrackwaterAPI.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quillfab {
class prop_manager;
}

namespace Bwx {
namespace testing {

/// What the preparation calls hand the pipeline, the assembly aside.
struct PipelineCall
{
    size_t objects = 0;
    bool worry_about_overlaps = false;
    double min_thicken = 0;
    double internal_boundary_spacing = 0;
    double simplification_tolerance = 0;
    bool repair_meshes = false;
    bool thicken_meshes = false;
    bool orient_for_support = false;
    const char* timing_log_path = nullptr;
    double hollow_wall_thickness = 0;
    int max_vertices = 0;
    double* scale_out = nullptr;
    /// Where the pipeline puts one line per object shrink-wrapped in place
    /// of its repair, saying why (never null).
    std::vector<std::string>* shrinkwrapped = nullptr;
};

/// Puts `pipeline` in the place of the print back end's preparation (an
/// empty function: the back end's own again).
BWX_EXPORT void SetPipeline(std::function<void(const PipelineCall&)> pipeline);

/// Calls `fault` each time an export reaches into the print back end (the
/// state, the pipeline, the support computation), so that a test can make
/// the back end throw there; an empty function: no faults.
BWX_EXPORT void SetFault(std::function<void()> fault);

/// Calls `observer` in each ConvertMeshToSlices with the filled property
/// manager and the slicing frame (row by row) before the slicer runs; an
/// empty function: none.
BWX_EXPORT void SetSliceObserver(
    std::function<void(const quillfab::prop_manager& props, const std::array<double, 9>& frame)> observer);

/// Destroys the process-wide state with everything it owns; the next call
/// creates it again (reading the printers file anew).
BWX_EXPORT void DropState();

}  // namespace testing
}  // namespace Bwx
