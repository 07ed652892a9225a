/*
 * Presents the defects of a thickness analysis as regions for a widget. It listens to two signals
 * of the analysis: a changed defect set rebuilds the whole region list and announces it, while a
 * repaired defect announces just its own region. Location and repair requests go the other way,
 * from the region back to its defect and the tool.
 */
#include "libgui/toolui/analysis/ThicknessRegionsSource.h"

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "Operators/ThicknessDefect.h"

namespace fc {

const xgm::GeometrySet::Color ThicknessRegionsSource::RegionColour(0.43f, 0.43f, 0.78f, 1.0f);

namespace {

// Gives null for a null region, a region of another type or one without a defect, so callers need
// a single check.
std::shared_ptr<xgm::ThicknessDefect> DefectOf(const std::shared_ptr<IRegionOfInterest>& pRegion)
{
    const auto pDefectRegion = std::dynamic_pointer_cast<ThicknessDefectRegion>(pRegion);
    return pDefectRegion != nullptr ? pDefectRegion->GetDefect() : nullptr;
}

}  // namespace

// Only connects; the region list is first filled when the analysis emits its changed signal.
ThicknessRegionsSource::ThicknessRegionsSource(const std::shared_ptr<ThicknessAnalysisTool>& pTool) : m_pTool(pTool)
{
    if (m_pTool != nullptr && m_pTool->GetThicknessAnalysis() != nullptr) {
        const auto& pAnalysis = m_pTool->GetThicknessAnalysis();
        m_ChangedConnection = pAnalysis->m_DefectsChangedSignal.Connect([this] { OnDefectsChanged(); });
        m_RemovedConnection = pAnalysis->m_DefectRepairedSignal.Connect(
            [this](std::shared_ptr<xgm::ThicknessDefect> pDefect) { OnDefectRemoved(pDefect); });
    }
}

ThicknessRegionsSource::~ThicknessRegionsSource()
{
    // Both handlers capture this, so they are disconnected before the list they use is destroyed.
    m_ChangedConnection.Disconnect();
    m_RemovedConnection.Disconnect();
    m_lRegions.clear();
}

void ThicknessRegionsSource::GetRegions(std::list<std::shared_ptr<IRegionOfInterest>>& lRegions)
{
    // Skips the copy when the caller passes the source's own list.
    if (&lRegions != &m_lRegions) {
        lRegions = m_lRegions;
    }
}

xgm::GeometrySet::Color ThicknessRegionsSource::GetRegionColour(const std::shared_ptr<IRegionOfInterest>&)
{
    return RegionColour;
}

Wm4::Vector3f ThicknessRegionsSource::GetRegionLocation(const std::shared_ptr<IRegionOfInterest>& pRegion)
{
    const auto pDefect = DefectOf(pRegion);
    // A region without a defect is placed at the origin.
    return pDefect != nullptr ? pDefect->GetCenter() : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

int ThicknessRegionsSource::GetRegionLayer(const std::shared_ptr<IRegionOfInterest>&) { return 0; }

bool ThicknessRegionsSource::RepairRegion(const std::shared_ptr<IRegionOfInterest>& pRegion)
{
    const auto pDefect = DefectOf(pRegion);
    // The checks run left to right, so the tool is asked only with a valid defect; otherwise the
    // result is false.
    return m_pTool != nullptr && pDefect != nullptr && m_pTool->RepairDefect(pDefect);
}

void ThicknessRegionsSource::OnDefectsChanged()
{
    // Every change creates new region objects, so a region pointer kept from before no longer
    // matches an entry in the list.
    m_lRegions.clear();
    if (m_pTool != nullptr) {
        for (const auto& pDefect : m_pTool->GetThicknessAnalysis()->GetDefects()) {
            m_lRegions.push_back(std::make_shared<ThicknessDefectRegion>(pDefect));
        }
    }
    // Emitted after the rebuild, so listeners that call GetRegions get the new list.
    m_signalRegionsChanged.Emit();
}

void ThicknessRegionsSource::OnDefectRemoved(const std::shared_ptr<xgm::ThicknessDefect>& pDefect)
{
    for (const auto& pRegion : m_lRegions) {
        // Compares defects by identity and stops at the first match; a defect without a region
        // emits nothing.
        if (DefectOf(pRegion) == pDefect) {
            m_signalRegion.Emit(pRegion);
            return;
        }
    }
}

}  // namespace fc
