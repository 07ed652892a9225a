#pragma once
// A point handle for the handle widget set and drag-constraint tests: it
// keeps a frame, applies translate, rotate and scale to it, and records its
// begin calls and removal notices.

#include <cstdint>

#include "geometry/Frame3.h"
#include "libgui/widgets/IHandleWidget.h"

namespace fc {
namespace test {

class FakeHandleWidget : public xgm::IPointHandleWidget
{
public:
    FakeHandleWidget(int32_t nId, const Wm4::Vector3f& vPosition) : m_nId(nId) { m_Frame.SetOrigin(vPosition); }

    int32_t GetID() override { return m_nId; }
    void OnRemoved() override { ++m_nRemoved; }
    Wm4::Vector3f GetPosition() override { return m_Frame.GetOrigin(); }
    xgm::Frame3f GetFrame() override { return m_Frame; }

    /// Changes the frame without telling the listeners.
    xgm::Frame3f m_Frame;
    int m_nRemoved = 0;
    int m_nBeginTranslate = 0;
    int m_nBeginRotate = 0;
    int m_nBeginScale = 0;
    int m_nChanges = 0;

protected:
    void OnBeginTranslate() override { ++m_nBeginTranslate; }
    void OnTranslate(const Wm4::Vector3f& p, bool bRelative) override
    {
        m_Frame.SetOrigin(p, bRelative);
        ++m_nChanges;
    }
    void OnBeginRotate() override { ++m_nBeginRotate; }
    void OnRotate(const Wm4::Matrix3f& R, bool bFlag) override
    {
        m_Frame.Rotate(R, bFlag);
        ++m_nChanges;
    }
    void OnBeginScale() override { ++m_nBeginScale; }
    void OnScale(const Wm4::Vector3f& vFactors, bool) override
    {
        m_Frame.SetScale(vFactors, true);
        ++m_nChanges;
    }

private:
    int32_t m_nId;
};

}  // namespace test
}  // namespace fc
