/*
 * Moves a printer record into dialog widgets and back, converting sizes between millimetres and
 * the displayed unit. Show sets ranges before values and remembers the unit, OnUnitsChanged
 * converts the fields when the choice changes, and Read turns them back into millimetres. The
 * combo box indices carry meaning, so the order of their entries must match the mappings in Show
 * and Read. Null widgets are skipped throughout.
 */
#include "prx/model/PrinterForm.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

#include "mesh/core/LengthUnits.h"
#include "prx/model/PrinterParameters.h"
#include "prx/model/PrintersData.h"

namespace {

const int MillimetreIndex = 0;
const double ThicknessMinimumMm = 0.1;
const double ThicknessMaximumMm = 10.0;

// Decimals of the thickness field per unit index: enough that a threshold
// shown in centimetres or inches comes back to the same hundredth of a
// millimetre.
int ThicknessDecimals(int nUnits) { return nUnits == 1 ? 3 : nUnits == 2 ? 5 : 2; }

double RoundDown(double d, int nDecimals)
{
    const double dScale = std::pow(10.0, nDecimals);
    // The small tolerance absorbs floating-point error: 0.1 mm in centimetres may scale to just
    // under 10 thousandths, which a bare floor would turn into 0.009.
    return std::floor(d * dScale + 1e-9) / dScale;
}

double RoundUp(double d, int nDecimals)
{
    const double dScale = std::pow(10.0, nDecimals);
    return std::ceil(d * dScale - 1e-9) / dScale;
}

}  // namespace

PrinterForm::PrinterForm(const Fields& fields) : m_Fields(fields)
{
    if (m_Fields.pTechnology != nullptr && m_Fields.pTechnology->count() == 0) {
        m_Fields.pTechnology->addItems({QStringLiteral("Extrusion"), QStringLiteral("PolyJet")});
    }
    if (m_Fields.pOrigin != nullptr && m_Fields.pOrigin->count() == 0) {
        m_Fields.pOrigin->addItems({QStringLiteral("Bottom Center"), QStringLiteral("Bottom Corner")});
    }
    if (m_Fields.pUnits != nullptr && m_Fields.pUnits->count() == 0) {
        m_Fields.pUnits->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("in")});
    }
    ApplyRanges(MillimetreIndex);
}

// An index other than 1 or 2 falls back to millimetres.
int PrinterForm::UnitCode(int nIndex) { return nIndex == 1 ? 1 : nIndex == 2 ? 2 : 3; }

double PrinterForm::Factor(int nToIndex, int nFromIndex)
{
    return xgm::GetUnitsConversionFactor(UnitCode(nToIndex), UnitCode(nFromIndex));
}

void PrinterForm::ApplyRanges(int nUnits)
{
    const double dMinimum = nUnits == 0 ? 10.0 : 1.0;
    const double dStep = nUnits == 0 ? 10.0 : nUnits == 1 ? 1.0 : 0.1;
    for (QDoubleSpinBox* pField : {m_Fields.pDepth, m_Fields.pWidth, m_Fields.pHeight}) {
        if (pField != nullptr) {
            pField->setRange(dMinimum, 1000000000.0);
            pField->setSingleStep(dStep);
        }
    }
    if (m_Fields.pThickness != nullptr) {
        const int nDecimals = ThicknessDecimals(nUnits);
        const double dFactor = Factor(nUnits, MillimetreIndex);
        // Decimals come first because the spin box rounds its range to them. The limits are
        // rounded outwards so that they still include 0.1 and 10 mm: in inches, 0.00393 to
        // 0.39371.
        m_Fields.pThickness->setDecimals(nDecimals);
        m_Fields.pThickness->setRange(RoundDown(ThicknessMinimumMm * dFactor, nDecimals),
                                      RoundUp(ThicknessMaximumMm * dFactor, nDecimals));
        m_Fields.pThickness->setSingleStep(0.1);
    }
}

void PrinterForm::Show(const PrinterParameters& params)
{
    if (m_Fields.pName != nullptr) {
        m_Fields.pName->setText(params.m_sName);
    }
    if (m_Fields.pTechnology != nullptr) {
        m_Fields.pTechnology->setCurrentIndex(params.m_sTechnology == QLatin1String("extrusion") ? 0 : 1);
    }
    if (m_Fields.pOrigin != nullptr) {
        m_Fields.pOrigin->setCurrentIndex(params.m_nOrigin);
    }
    // Spin boxes clamp to their range, so the new unit's ranges must be in place before the
    // values.
    ApplyRanges(params.m_nUnits);
    const double dFactor = Factor(params.m_nUnits, MillimetreIndex);
    const QPair<QDoubleSpinBox*, double> values[] = {{m_Fields.pDepth, params.m_dDepth},
                                                     {m_Fields.pWidth, params.m_dWidth},
                                                     {m_Fields.pHeight, params.m_dHeight},
                                                     {m_Fields.pThickness, params.m_dThinnessThreshold}};
    for (const auto& value : values) {
        if (value.first != nullptr) {
            value.first->setValue(value.second * dFactor);
        }
    }
    if (m_Fields.pUnits != nullptr) {
        // Without the blocker, a connected units handler would still see the old current unit and
        // convert the values just shown a second time.
        const QSignalBlocker blocker(m_Fields.pUnits);
        m_Fields.pUnits->setCurrentIndex(params.m_nUnits);
    }
    m_nCurrentUnits = params.m_nUnits;
}

PrinterParameters PrinterForm::Read() const
{
    PrinterParameters params;
    if (m_Fields.pName != nullptr) {
        params.m_sName = m_Fields.pName->text();
    }
    // The fields must already be in the chosen unit, so OnUnitsChanged has to have run for a
    // changed choice. A width of 20 in centimetres is then read as 200 mm.
    params.m_nUnits = m_Fields.pUnits != nullptr ? m_Fields.pUnits->currentIndex() : m_nCurrentUnits;
    params.m_sTechnology = m_Fields.pTechnology == nullptr || m_Fields.pTechnology->currentIndex() == 0
                               ? QStringLiteral("extrusion")
                               : QStringLiteral("objet");
    params.m_nOrigin = m_Fields.pOrigin != nullptr ? m_Fields.pOrigin->currentIndex() : 0;
    const double dFactor = Factor(MillimetreIndex, params.m_nUnits);
    const auto read = [dFactor](const QDoubleSpinBox* pField, double dDefault) {
        // A missing field leaves the new record's default, which is not scaled.
        return pField != nullptr ? pField->value() * dFactor : dDefault;
    };
    params.m_dDepth = read(m_Fields.pDepth, params.m_dDepth);
    params.m_dWidth = read(m_Fields.pWidth, params.m_dWidth);
    params.m_dHeight = read(m_Fields.pHeight, params.m_dHeight);
    params.m_dThinnessThreshold = read(m_Fields.pThickness, params.m_dThinnessThreshold);
    return params;
}

void PrinterForm::OnUnitsChanged(int nIndex)
{
    if (nIndex == m_nCurrentUnits) {
        return;
    }
    QDoubleSpinBox* const fields[] = {m_Fields.pDepth, m_Fields.pWidth, m_Fields.pHeight, m_Fields.pThickness};
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        // Saved before ApplyRanges, which can clamp the fields. Going from millimetres to inches,
        // a thickness of 5 would otherwise be cut to 0.39371 before its conversion to about
        // 0.19685.
        values[i] = fields[i] != nullptr ? fields[i]->value() : 0.0;
    }
    ApplyRanges(nIndex);
    const double dFactor = Factor(nIndex, m_nCurrentUnits);
    for (int i = 0; i < 4; ++i) {
        if (fields[i] != nullptr) {
            fields[i]->setValue(values[i] * dFactor);
        }
    }
    m_nCurrentUnits = nIndex;
}

int PrinterForm::ValidatePrinterData(const PrinterParameters& params, const QString& sExcludedId,
                                     const QList<QPair<QString, PrinterParameters>>& printers)
{
    if (params.m_sName.isEmpty() || !PrintersData::IsSafeFolderName(params.m_sName)) {
        return 1;
    }
    for (const auto& entry : printers) {
        // With an empty excluded id the whole list is compared. Excluding the edited printer's own
        // id lets it keep its name or change only the case.
        if ((sExcludedId.isEmpty() || entry.first != sExcludedId) &&
            entry.second.m_sName.compare(params.m_sName, Qt::CaseInsensitive) == 0) {
            return 2;
        }
    }
    return 0;
}
