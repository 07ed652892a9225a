#pragma once
// The values of one brush. Every brush operation reads it and fills its own
// defaults into it; the brush settings manager keeps one per operation class
// for the life of the application, and the brush tools keep a copy for their
// primary and secondary brush.

#include <cstdint>

namespace xgm {

struct BrushSettings
{
    /// Tool parameter "strength".
    float fStrength = 0.5f;
    /// -1 .. 1: offsets the brush centre along the view ray.
    float fDepth = 0.0f;
    /// Stamp spacing; kept in the settings as "fSpacingV2".
    float fSpacing = 0.0f;
    /// Iteration count of the operation's inner loop (not kept in the settings).
    int32_t nIterations = 1;
    /// Dynamic refinement on (tool parameter "enableRefinement").
    bool bRefine = true;
    /// Tool parameters "refine", "reduce", "refineSmooth", "refineAdaptive".
    float fRefinement = 0.5f;
    float fReduce = 0.1f;
    float fRefineSmoothing = 0.05f;
    float fRefineAdaptivity = 0.0f;
    /// Copied by the volume brush from its filter parameters before every
    /// application.
    bool bHoldBoundary = false;
    bool bPreserveGroups = false;
    /// Tool parameter "volumetric".
    bool bVolumetric = true;
    /// Copied from the stroke modifier before every application; operations
    /// reverse their direction when it is set.
    bool bInvert = false;
};

}  // namespace xgm
