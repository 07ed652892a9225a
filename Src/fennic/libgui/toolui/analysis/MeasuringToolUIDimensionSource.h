#pragma once
// What the measuring tool's dimension widget reads: copies of the tool's
// first and second frame, its value and the range of the drag, refreshed by
// the UI after every pick and key. The kind, the range flag and visibility
// are read from the tool at each call. The widget never sets the frame or
// the value; doing so is reported.

#include <memory>

#include "geometry/Frame3.h"
#include "libgui/widgets/IDimensionSource.h"

namespace fc {

class MeasuringToolUI;

class MeasuringToolUI_DimensionSource : public IDimensionSource
{
public:
    explicit MeasuringToolUI_DimensionSource(const std::shared_ptr<MeasuringToolUI>& pToolUI);
    ~MeasuringToolUI_DimensionSource() override;

    xgm::Frame3f GetFrame() override { return m_Frame; }
    /// Not supported: reported, nothing changes.
    void SetFrame(const xgm::Frame3f& frame) override;
    /// Point while the tool is in PointCoord, else the distance to the second frame.
    int GetDimensionType() override;
    double GetDimension() override { return m_fDimension; }
    /// Not supported: reported, then kept.
    void SetDimension(double fValue) override;
    xgm::Frame3f GetSecondFrame() override { return m_SecondFrame; }
    /// The tool's range tracking.
    bool HasExtraValues() override;
    double GetExtraValueA() override { return m_fDimension2; }
    double GetExtraValueB() override { return m_fDimension3; }
    /// The tool has a measurement.
    bool IsVisible() override;

    /// The copies UpdateDimensionSource writes.
    void Set(const xgm::Frame3f& frame, const xgm::Frame3f& second, double fValue, double fMin, double fMax);

private:
    // Weak: the UI owns the source.
    std::weak_ptr<MeasuringToolUI> m_pToolUI;
    xgm::Frame3f m_Frame;
    xgm::Frame3f m_SecondFrame;
    double m_fDimension = 0.0;
    double m_fDimension2 = 0.0;
    double m_fDimension3 = 0.0;
};

}  // namespace fc
