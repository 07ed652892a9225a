#pragma once
// The thin regions of the thickness tool as the regions widget marks them:
// one ThicknessDefectRegion per region of the tool's analysis, in the
// analysis's order, rebuilt whole on every defects-changed signal (sent on
// the UI thread by the tool once a computation has returned). Every marker
// has the colour (0.43, 0.43, 0.78, 1), layer 0, and sits at the centroid of
// its region's first triangle. A region repaired through the source is
// announced on m_signalRegion and stays listed until the next rebuild.
// UI thread only.

#include <list>
#include <memory>

#include "libgui/widgets/IRegionsSource.h"

namespace xgm {
class ThicknessDefect;
}

namespace fc {

class ThicknessAnalysisTool;

/// One region: the thin region it stands for.
class ThicknessDefectRegion : public IRegionOfInterest
{
public:
    explicit ThicknessDefectRegion(std::shared_ptr<xgm::ThicknessDefect> pDefect) : m_pDefect(std::move(pDefect)) {}
    const std::shared_ptr<xgm::ThicknessDefect>& GetDefect() const { return m_pDefect; }

private:
    std::shared_ptr<xgm::ThicknessDefect> m_pDefect;
};

class ThicknessRegionsSource : public IRegionsSource
{
public:
    static const xgm::GeometrySet::Color RegionColour;

    explicit ThicknessRegionsSource(const std::shared_ptr<ThicknessAnalysisTool>& pTool);
    virtual ~ThicknessRegionsSource();

    void GetRegions(std::list<std::shared_ptr<IRegionOfInterest>>& lRegions) override;
    xgm::GeometrySet::Color GetRegionColour(const std::shared_ptr<IRegionOfInterest>& pRegion) override;
    Wm4::Vector3f GetRegionLocation(const std::shared_ptr<IRegionOfInterest>& pRegion) override;
    int GetRegionLayer(const std::shared_ptr<IRegionOfInterest>& pRegion) override;
    /// Through the tool's RepairDefect.
    bool RepairRegion(const std::shared_ptr<IRegionOfInterest>& pRegion) override;

    void OnDefectsChanged();
    void OnDefectRemoved(const std::shared_ptr<xgm::ThicknessDefect>& pDefect);

private:
    std::shared_ptr<ThicknessAnalysisTool> m_pTool;
    std::list<std::shared_ptr<IRegionOfInterest>> m_lRegions;
    xgm::SignalConnection m_ChangedConnection;
    xgm::SignalConnection m_RemovedConnection;
};

}  // namespace fc
