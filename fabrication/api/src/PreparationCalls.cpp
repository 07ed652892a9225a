// RepairAll, Hollow, Thicken and GetSupports: the preparation pipeline on the
// current assembly, its settings taken from the settings record.

#include "Guard.h"
#include "MeshRecords.h"
#include "WrapperState.h"
#include "bwx/BrackwaterTesting.h"

#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/repair/PrepareForPrinting.h"

#include <functional>
#include <iostream>
#include <string>

namespace Bwx {

namespace {

// The one slot shared by SetPipeline, which assigns through the reference, and
// prepare_current_assembly, which tests it on each run. While it holds an empty function, the back
// end's own preparation runs.
std::function<void(const testing::PipelineCall&)>& replacement()
{
    static std::function<void(const testing::PipelineCall&)> pipeline;
    return pipeline;
}

API_RESULT prepare_current_assembly()
{
    WrapperState& state = WrapperState::get();
    if (!state.current_assembly) return API_FAILED;
    // A handle of its own keeps the assembly alive until the pipeline is done, whatever happens to
    // the state's pointer meanwhile.
    const quill::Ptr<quill::Assembly> assembly = state.current_assembly;
    if (assembly->objects().empty()) return API_OK;
    const BrackwaterState& s = state.settings;
    double scale = 1.0;
    testing::PipelineCall call;
    call.objects = assembly->objects().size();
    call.worry_about_overlaps = s.worry_about_overlaps;
    // An amount counts only while its flag is set: with the default settings, RepairAll passes 0
    // here and 0 for the hollow wall, not the stored 1.0 and 6.0.
    call.min_thicken = s.thicken ? s.thicken_amount : 0.0;
    call.internal_boundary_spacing = s.internal_boundary_spacing;
    call.simplification_tolerance = s.simplification_tolerance;
    call.repair_meshes = s.repair;
    call.thicken_meshes = s.thicken;
    call.orient_for_support = s.orient_for_support;
    call.timing_log_path = nullptr;
    call.hollow_wall_thickness = s.hollow ? s.hollow_wall_thickness : 0.0;
    call.max_vertices = 100000;
    // This and the report's list below are locals of this call, so a replacement pipeline must not
    // keep the pointers after it returns.
    call.scale_out = &scale;
    quill::PreparationReport report;
    call.shrinkwrapped = &report.shrinkwrapped;
    WrapperState::touch();
    if (replacement())
        replacement()(call);
    else
        quill::prepare_for_printing(*assembly, call.worry_about_overlaps, call.min_thicken,
                                    call.internal_boundary_spacing, call.simplification_tolerance,
                                    call.repair_meshes, call.thicken_meshes, call.orient_for_support,
                                    call.timing_log_path, call.hollow_wall_thickness, call.max_vertices,
                                    call.scale_out, &report);
    // Scales accumulate over calls: a stored 2.0 and a reported 0.5 leave 1.0, and a pipeline that
    // reports nothing leaves the stored value. This comes before the shrink-wrap check, so the
    // factor is kept even when the call then returns API_FAILED; an exception skips it.
    state.settings.scale *= scale;
    // A repair replaced by the shrink-wrap is a failed repair: the wrapped
    // mesh stays in the assembly for a caller that wants it, but the call
    // does not report success.
    if (!report.shrinkwrapped.empty()) {
        for (const std::string& line : report.shrinkwrapped) std::cerr << line << std::endl;
        return API_FAILED;
    }
    return API_OK;
}

/// Runs the driver with `flag` set for its duration; the flag is cleared
/// however the driver ends.
API_RESULT prepare_with(bool BrackwaterState::*flag)
{
    return guarded([&] {
        BrackwaterState& settings = WrapperState::get().settings;
        // The other flags stay as they are. On fresh settings repair is already true, so a first
        // Hollow also repairs; after a RepairAll it no longer does.
        settings.*flag = true;
        API_RESULT result = API_FAILED;
        try {
            result = prepare_current_assembly();
        } catch (...) {
            settings.*flag = false;
            // Rethrown so that guarded turns it into API_FAILED, with the flag already cleared.
            throw;
        }
        settings.*flag = false;
        return result;
    });
}

}  // namespace

API_RESULT RepairAll() { return prepare_with(&BrackwaterState::repair); }

API_RESULT Hollow(double wall_thickness)
{
    return guarded([&] {
        // Stored before the run, so the new wall stays in the settings even when the preparation
        // fails.
        WrapperState::get().settings.hollow_wall_thickness = wall_thickness;
        return prepare_with(&BrackwaterState::hollow);
    });
}

API_RESULT Thicken(double min_thickness)
{
    return guarded([&] {
        WrapperState::get().settings.thicken_amount = min_thickness;
        return prepare_with(&BrackwaterState::thicken);
    });
}

API_RESULT GetSupports(APIMesh& supports)
{
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        if (!state.current_assembly) return API_FAILED;
        WrapperState::touch();
        const quill::Ref<quill::TriMesh> support = state.current_assembly->compute_support_material();
        // Written only once the support has been computed, so a failure before this leaves the
        // caller's record as it was.
        to_api_mesh(*support, supports);
        return API_OK;
    });
}

namespace testing {

void SetPipeline(std::function<void(const PipelineCall&)> pipeline) { replacement() = std::move(pipeline); }

}  // namespace testing

}  // namespace Bwx
