/*
 * Derives both slider bounds from one length: it is converted to scene units in double precision,
 * rounded, and narrowed to float only at the end. A length of 50 at scale 1 gives 0.5 to 50.
 */
#include "qtui/panels/SceneScaledRange.h"

#include <cmath>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/LengthUnits.h"

namespace {

const int kMillimeterUnits = 3;

/// x rounded to nDecimals, or to two significant digits when that would turn
/// a positive x into 0.
double RoundKeepingPositive(double x, int nDecimals)
{
    const double fRounded = xgm::RoundDecimals(x, nDecimals);
    // Zero, negative, infinite and NaN inputs leave here, since the logarithm below needs a finite
    // positive x.
    if (fRounded > 0.0 || !(x > 0.0) || !std::isfinite(x)) {
        return fRounded;
    }
    // The step is a tenth of x's leading decimal place: 0.00437 gives 0.0001, so the result is 44
    // steps, 0.0044.
    const double fStep = std::pow(10.0, std::floor(std::log10(x)) - 1.0);
    return std::round(x / fStep) * fStep;
}

}  // namespace

void ComputeSceneScaledRange(std::shared_ptr<fc::Tool> pTool, std::string& sUnits, float& fLow, float& fHigh,
                             float fLength)
{
    const std::shared_ptr<fc::ToolManager> pManager = pTool != nullptr ? pTool->GetToolManager() : nullptr;
    const int nUnits = pManager != nullptr ? pManager->GetSceneUnits() : kMillimeterUnits;
    const double fSceneToWorld = pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
    sUnits = xgm::GetUnitsAbbreviation(nUnits);
    fLow = static_cast<float>(RoundKeepingPositive(double(fLength) * 0.01 * fSceneToWorld, 2));
    fHigh = static_cast<float>(RoundKeepingPositive(double(fLength) * fSceneToWorld, 0));
}
