#include "prx/model/PrinterBed.h"

namespace prx {
namespace {

std::shared_ptr<PrinterBed>& TheBed()
{
    static std::shared_ptr<PrinterBed> s_pBed;
    return s_pBed;
}

}  // namespace

PrinterBed::PrinterBed() : PrinterBed(0, 200.0f, 150.0f, 100.0f) {}

// The scene is measured in millimetres: both sizes are the same.
PrinterBed::PrinterBed(int nOriginMode, float fWidth, float fDepth, float fHeight)
    : m_nOriginMode(nOriginMode), m_SceneSize{fWidth, fDepth, fHeight}, m_MillimetreSize{fWidth, fDepth, fHeight}
{
}

Wm4::AxisAlignedBox3f PrinterBed::GetBuildVolumeBox(bool bSceneUnits) const
{
    const Size& size = bSceneUnits ? m_SceneSize : m_MillimetreSize;
    const float w = size.fWidth;
    const float d = size.fDepth;
    const float h = size.fHeight;
    if (m_nOriginMode == 1) {
        return Wm4::AxisAlignedBox3f(0.0f, w, 0.0f, h, -d, 0.0f);
    }
    return Wm4::AxisAlignedBox3f(-w / 2.0f, w / 2.0f, 0.0f, h, -d / 2.0f, d / 2.0f);
}

Wm4::Vector3f PrinterBed::GetBedBaseCentre() const
{
    if (m_nOriginMode == 1) {
        return Wm4::Vector3f(m_SceneSize.fWidth / 2.0f, 0.0f, -m_SceneSize.fDepth / 2.0f);
    }
    return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

void InitializePrinterBed() { TheBed() = std::make_shared<PrinterBed>(); }

std::shared_ptr<PrinterBed> GetPrinterBed() { return TheBed(); }

}  // namespace prx
