/*
 * Keeps the active printer's parameters with the bed size in two units, and derives the floor
 * centre and build volume from them. Construction selects the printer in the back end and then
 * calls Update, which later unit changes call again. The shared bed and the scale source live in
 * function-local statics, created on first use.
 */
#include "prx/model/PrinterBed.h"

#include <utility>

#include "mesh/core/LengthUnits.h"
#include "prx/model/PrintersData.h"

namespace prx {
namespace {

std::shared_ptr<PrinterBed>& TheBed()
{
    static std::shared_ptr<PrinterBed> s_pBed;
    return s_pBed;
}

std::function<double()>& SceneScaleSource()
{
    static std::function<double()> s_Source;
    return s_Source;
}

const int Millimetres = 3;

}  // namespace

PrinterBed::PrinterBed()
{
    PrintersData::InitializeInstance();
    PrintersData* pPrinters = PrintersData::Instance();
    const QByteArray printer = pPrinters->GetActivePrinterName().toUtf8();
    const QByteArray material = pPrinters->GetActiveMaterial().toUtf8();
    // Must precede Update, which reads whatever printer is active in the back end.
    Bwx::SelectPrinterAndMaterial(printer.constData(), material.constData());
    Update();
}

void PrinterBed::Update()
{
    Bwx::GetActivePrinterParameters(m_Params);
    // The back end's bed_size_2 is not read back; it keeps the millimetres.
    m_Params.bed_size_2 = m_Params.bed_size;
    const double dScale = SceneScaleSource() ? SceneScaleSource()() : 1.0;
    const float fFactor = float(xgm::GetUnitsConversionFactor(m_nBedUnits, Millimetres)) * float(dScale);
    for (double& d : m_Params.bed_size) {
        d *= double(fFactor);
    }
}

void PrinterBed::SetUnits(int nUnits)
{
    m_nBedUnits = nUnits;
    Update();
}

Wm4::Vector3f PrinterBed::GetBedCenter() const
{
    if (GetOriginMode() == 1) {
        return Wm4::Vector3f(float(m_Params.bed_size[0]) / 2.0f, 0.0f, -float(m_Params.bed_size[1]) / 2.0f);
    }
    return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
}

Wm4::AxisAlignedBox3f PrinterBed::GetBuildVolumeBox(bool bSceneUnits) const
{
    const std::array<double, 3>& size = bSceneUnits ? m_Params.bed_size : m_Params.bed_size_2;
    const float w = float(size[0]);
    const float d = float(size[1]);
    const float h = float(size[2]);
    // The size is ordered width, depth, height, so its second value runs along z and its third
    // along y. In corner mode the depth extends towards negative z, because the back end's y axis
    // is the scene's -z.
    if (GetOriginMode() == 1) {
        return Wm4::AxisAlignedBox3f(0.0f, w, 0.0f, h, -d, 0.0f);
    }
    return Wm4::AxisAlignedBox3f(-w / 2.0f, w / 2.0f, 0.0f, h, -d / 2.0f, d / 2.0f);
}

void InitializePrinterBed() { TheBed() = std::make_shared<PrinterBed>(); }

std::shared_ptr<PrinterBed> GetPrinterBed() { return TheBed(); }

// An existing bed keeps its sizes until its next Update.
void SetSceneScaleSource(std::function<double()> source) { SceneScaleSource() = std::move(source); }

}  // namespace prx
