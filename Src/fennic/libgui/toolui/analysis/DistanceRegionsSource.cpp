/*
 * Keeps a list of regions in step with a distance analysis and answers the widget's questions
 * about them. The analysis's signal rebuilds the list, and a second signal then tells listeners to
 * read it again.
 */
#include "libgui/toolui/analysis/DistanceRegionsSource.h"

#include "AnalysisTools/DistanceAnalysisTool.h"
#include "fabrication/DeviationDefect.h"
#include "fabrication/MeshDeviationAnalysis.h"

namespace fc {

const xgm::GeometrySet::Color DistanceRegionsSource::RegionColour(0.43f, 0.43f, 0.78f, 1.0f);

DistanceRegionsSource::DistanceRegionsSource(const std::shared_ptr<DistanceAnalysisTool>& pTool) : m_pTool(pTool)
{
    if (m_pTool != nullptr && m_pTool->GetAnalysis() != nullptr) {
        // Connecting does not fill the list: it stays empty until the first results signal. The
        // slot holds a bare this pointer, so the destructor must cut the connection.
        m_Connection = m_pTool->GetAnalysis()->m_ResultsChangedSignal.Connect([this] { OnDefectsChanged(); });
    }
}

DistanceRegionsSource::~DistanceRegionsSource()
{
    m_Connection.Disconnect();
    m_lRegions.clear();
}

void DistanceRegionsSource::GetRegions(std::list<std::shared_ptr<IRegionOfInterest>>& lRegions)
{
    if (&lRegions != &m_lRegions) {
        // The caller gets its own list, but the region objects in it are shared.
        lRegions = m_lRegions;
    }
}

xgm::GeometrySet::Color DistanceRegionsSource::GetRegionColour(const std::shared_ptr<IRegionOfInterest>&)
{
    return RegionColour;
}

Wm4::Vector3f DistanceRegionsSource::GetRegionLocation(const std::shared_ptr<IRegionOfInterest>& pRegion)
{
    // The origin is the answer for a region of another kind or without a defect.
    Wm4::Vector3f vCenter(0.0f, 0.0f, 0.0f);
    const auto pDefectRegion = std::dynamic_pointer_cast<DeviationDefectRegion>(pRegion);
    if (pDefectRegion != nullptr && pDefectRegion->GetDefect() != nullptr) {
        pDefectRegion->GetDefect()->GetCenter(vCenter);
    }
    return vCenter;
}

int DistanceRegionsSource::GetRegionLayer(const std::shared_ptr<IRegionOfInterest>&) { return 0; }

bool DistanceRegionsSource::RepairRegion(const std::shared_ptr<IRegionOfInterest>&) { return false; }

void DistanceRegionsSource::OnDefectsChanged()
{
    // Regions are made anew, so a pointer kept from before matches none in the new list, even for
    // the same defect.
    m_lRegions.clear();
    if (m_pTool != nullptr) {
        for (const auto& pDefect : m_pTool->GetAnalysis()->GetDefects()) {
            m_lRegions.push_back(std::make_shared<DeviationDefectRegion>(pDefect));
        }
    }
    // Sent after the list is complete, so a listener that calls GetRegions at once gets the new
    // regions.
    m_signalRegionsChanged.Emit();
}

}  // namespace fc
