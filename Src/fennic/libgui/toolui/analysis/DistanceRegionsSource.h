#pragma once
// The regions of the deviation and clearance tools as the regions widget
// marks them: one DeviationDefectRegion per defect of the tool's analysis,
// in the analysis's order, rebuilt whole on every results-changed signal
// (sent on the UI thread by the tool once a computation has returned).
// Every marker has the colour (0.43, 0.43, 0.78, 1), layer 0, and sits at
// the centroid of its region's first triangle; these tools repair nothing.
// The twins ClearanceRegionsSource and DeviationRegionsSource differ only in
// the tool they are made for. UI thread only.

#include <list>
#include <memory>

#include "libgui/widgets/IRegionsSource.h"

namespace xgm {
class DeviationDefect;
}

namespace fc {

class DistanceAnalysisTool;

/// One region: the defect it stands for.
class DeviationDefectRegion : public IRegionOfInterest
{
public:
    explicit DeviationDefectRegion(std::shared_ptr<xgm::DeviationDefect> pDefect) : m_pDefect(std::move(pDefect)) {}
    const std::shared_ptr<xgm::DeviationDefect>& GetDefect() const { return m_pDefect; }

private:
    std::shared_ptr<xgm::DeviationDefect> m_pDefect;
};

class DistanceRegionsSource : public IRegionsSource
{
public:
    static const xgm::GeometrySet::Color RegionColour;

    explicit DistanceRegionsSource(const std::shared_ptr<DistanceAnalysisTool>& pTool);
    virtual ~DistanceRegionsSource();

    void GetRegions(std::list<std::shared_ptr<IRegionOfInterest>>& lRegions) override;
    xgm::GeometrySet::Color GetRegionColour(const std::shared_ptr<IRegionOfInterest>& pRegion) override;
    Wm4::Vector3f GetRegionLocation(const std::shared_ptr<IRegionOfInterest>& pRegion) override;
    int GetRegionLayer(const std::shared_ptr<IRegionOfInterest>& pRegion) override;
    /// False: nothing to repair.
    bool RepairRegion(const std::shared_ptr<IRegionOfInterest>& pRegion) override;

    void OnDefectsChanged();

private:
    std::shared_ptr<DistanceAnalysisTool> m_pTool;
    std::list<std::shared_ptr<IRegionOfInterest>> m_lRegions;
    xgm::SignalConnection m_Connection;
};

class ClearanceRegionsSource : public DistanceRegionsSource
{
public:
    using DistanceRegionsSource::DistanceRegionsSource;
};

class DeviationRegionsSource : public DistanceRegionsSource
{
public:
    using DistanceRegionsSource::DistanceRegionsSource;
};

}  // namespace fc
