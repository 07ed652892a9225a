#pragma once
// The regions of interest that an analysis (thickness, clearance, deviation)
// found on a surface, as the regions widget marks them: each region has a
// colour, a point on the surface and a radial layer for its ball. The source
// signals when its list of regions changes.
//
// Sources are deleted through their concrete type, never through this
// interface. UI thread only.

#include <list>
#include <memory>

#include "base/Signal.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

/// The base of every region object; held by shared references.
class IRegionOfInterest
{
public:
    virtual ~IRegionOfInterest() = default;
};

class IRegionsSource
{
public:
    typedef xgm::Signal<> RegionsChangedSignal;
    typedef xgm::Signal<std::shared_ptr<IRegionOfInterest>> RegionSignal;

    /// Emitted when the list of regions changes.
    RegionsChangedSignal m_signalRegionsChanged;
    RegionSignal m_signalRegion;

    /// Copies the current regions, in order, into the list.
    virtual void GetRegions(std::list<std::shared_ptr<IRegionOfInterest>>& lRegions) = 0;
    /// RGBA of the region's ball and line.
    virtual xgm::GeometrySet::Color GetRegionColour(const std::shared_ptr<IRegionOfInterest>& pRegion) = 0;
    /// Where the region lies on the surface.
    virtual Wm4::Vector3f GetRegionLocation(const std::shared_ptr<IRegionOfInterest>& pRegion) = 0;
    /// 0 on the sphere around the mesh; each positive layer 2 ball radii
    /// further in, each negative one further out.
    virtual int GetRegionLayer(const std::shared_ptr<IRegionOfInterest>& pRegion) = 0;
    /// Asks the source's tool to repair the region; the widget never calls it.
    virtual bool RepairRegion(const std::shared_ptr<IRegionOfInterest>& pRegion) = 0;

protected:
    ~IRegionsSource() = default;
};

}  // namespace fc
