/*
 * Answers the dimension widget from two kinds of state. Frames and numbers are whatever the last
 * Set call stored, so they can lag the tool until the UI calls it again, while kind, range flag
 * and visibility go through the weak UI pointer to the tool at each call. If the UI or its tool is
 * gone, the answers fall back to a plain distance, no range and hidden.
 */
#include "libgui/toolui/analysis/MeasuringToolUIDimensionSource.h"

#include "AnalysisTools/MeasuringTool.h"
#include "base/DebugAssert.h"
#include "libgui/toolui/analysis/MeasuringToolUI.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/MeasuringToolUI";

}  // namespace

MeasuringToolUI_DimensionSource::MeasuringToolUI_DimensionSource(const std::shared_ptr<MeasuringToolUI>& pToolUI)
    : m_pToolUI(pToolUI)
{
}

MeasuringToolUI_DimensionSource::~MeasuringToolUI_DimensionSource() = default;

void MeasuringToolUI_DimensionSource::SetFrame(const xgm::Frame3f&) { (lgASSERT)(kSource, __LINE__, "false"); }

void MeasuringToolUI_DimensionSource::SetDimension(double fValue)
{
    (lgASSERT)(kSource, __LINE__, "false");
    m_fDimension = fValue;
}

int MeasuringToolUI_DimensionSource::GetDimensionType()
{
    const std::shared_ptr<MeasuringToolUI> pUI = m_pToolUI.lock();
    const std::shared_ptr<MeasuringTool> pTool = pUI != nullptr ? pUI->GetMeasuringTool() : nullptr;
    // The null test and the mode test together form the condition, so a missing tool gives
    // ToSecondFrame instead of a dereference.
    return pTool != nullptr && pTool->GetMeasureMode() == MeasuringTool::PointCoord ? Point : ToSecondFrame;
}

bool MeasuringToolUI_DimensionSource::HasExtraValues()
{
    const std::shared_ptr<MeasuringToolUI> pUI = m_pToolUI.lock();
    const std::shared_ptr<MeasuringTool> pTool = pUI != nullptr ? pUI->GetMeasuringTool() : nullptr;
    return pTool != nullptr && pTool->IsRangeTracking();
}

bool MeasuringToolUI_DimensionSource::IsVisible()
{
    const std::shared_ptr<MeasuringToolUI> pUI = m_pToolUI.lock();
    const std::shared_ptr<MeasuringTool> pTool = pUI != nullptr ? pUI->GetMeasuringTool() : nullptr;
    return pTool != nullptr && pTool->HasMeasurement();
}

void MeasuringToolUI_DimensionSource::Set(const xgm::Frame3f& frame, const xgm::Frame3f& second, double fValue,
                                          double fMin, double fMax)
{
    m_Frame = frame;
    m_SecondFrame = second;
    m_fDimension = fValue;
    // Extra value A is the low end and B the high end; they are stored even while HasExtraValues
    // says no.
    m_fDimension2 = fMin;
    m_fDimension3 = fMax;
}

}  // namespace fc
