// The printer forms' shared values on real spin boxes: sizes shown in the
// record's unit and read back in millimetres, unit switches in place with
// the fields' rounding and ranges, the thickness threshold kept through
// every unit, and the name check.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <memory>

#include "LazyTestApplication.h"
#include "prx/model/PrinterForm.h"
#include "prx/model/PrinterParameters.h"

namespace {

// The widgets need the application before they are made.
class ApplicationFirst
{
protected:
    ApplicationFirst() { fc::test::LazyTestApplication("fennic_prx_tests"); }
};

class PrinterFormTest : public ::testing::Test, protected ApplicationFirst
{
protected:
    void SetUp() override
    {
        m_Fields.pName = &m_Name;
        m_Fields.pTechnology = &m_Technology;
        m_Fields.pOrigin = &m_Origin;
        m_Fields.pUnits = &m_Units;
        m_Fields.pDepth = &m_Depth;
        m_Fields.pWidth = &m_Width;
        m_Fields.pHeight = &m_Height;
        m_Fields.pThickness = &m_Thickness;
        m_pForm = std::make_unique<PrinterForm>(m_Fields);
    }

    QLineEdit m_Name;
    QComboBox m_Technology, m_Origin, m_Units;
    QDoubleSpinBox m_Depth, m_Width, m_Height, m_Thickness;
    PrinterForm::Fields m_Fields;
    std::unique_ptr<PrinterForm> m_pForm;
};

TEST_F(PrinterFormTest, AUnitRoundTripMovesADimensionInItsSecondDecimal)
{
    PrinterParameters params;
    m_pForm->Show(params);
    EXPECT_EQ(m_Units.count(), 3);
    EXPECT_EQ(m_Depth.minimum(), 10.0);
    m_pForm->OnUnitsChanged(2);
    EXPECT_DOUBLE_EQ(m_Depth.value(), 3.94);
    EXPECT_EQ(m_Depth.minimum(), 1.0);
    EXPECT_DOUBLE_EQ(m_Depth.singleStep(), 0.1);
    m_pForm->OnUnitsChanged(0);
    EXPECT_DOUBLE_EQ(m_Depth.value(), 100.08);
    EXPECT_EQ(m_pForm->GetCurrentUnits(), 0);
}

TEST_F(PrinterFormTest, AStoredInchPrinterShowsInInchesAndReadsBackInMillimetres)
{
    PrinterParameters params;
    params.m_sName = QStringLiteral("Inch Printer");
    params.m_sTechnology = QStringLiteral("objet");
    params.m_nOrigin = 1;
    params.m_nUnits = 2;
    params.m_dDepth = 200;
    m_pForm->Show(params);
    EXPECT_EQ(m_Name.text(), QStringLiteral("Inch Printer"));
    EXPECT_EQ(m_Technology.currentIndex(), 1);
    EXPECT_EQ(m_Origin.currentIndex(), 1);
    EXPECT_EQ(m_Units.currentIndex(), 2);
    EXPECT_DOUBLE_EQ(m_Depth.value(), 7.87);
    EXPECT_EQ(m_Depth.minimum(), 1.0);
    const PrinterParameters back = m_pForm->Read();
    EXPECT_NEAR(back.m_dDepth, 199.898, 1e-9);
    EXPECT_EQ(back.m_nUnits, 2);
    EXPECT_EQ(back.m_sTechnology, QStringLiteral("objet"));
    EXPECT_EQ(back.m_sCompany, QStringLiteral("Custom"));
    // The millimetre minimum shown in inches is raised to the inch minimum.
    params.m_nUnits = 0;
    params.m_dWidth = 10;
    m_pForm->Show(params);
    m_pForm->OnUnitsChanged(2);
    EXPECT_DOUBLE_EQ(m_Width.value(), 1.0);
}

// Every unit's threshold range covers 0.1 to 10 mm, and a stored threshold
// comes back through every unit to the hundredth of a millimetre.
TEST_F(PrinterFormTest, TheThicknessThresholdKeepsItsValueInEveryUnit)
{
    const struct
    {
        int nUnits;
        double dFactor;  // units per millimetre
    } units[] = {{0, 1.0}, {1, 0.1}, {2, 1.0 / 25.4}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.nUnits);
        m_pForm->ApplyRanges(u.nUnits);
        EXPECT_LE(m_Thickness.minimum(), 0.1 * u.dFactor + 1e-12);
        EXPECT_GE(m_Thickness.maximum(), 10.0 * u.dFactor - 1e-12);
        EXPECT_DOUBLE_EQ(m_Thickness.singleStep(), 0.1);
        for (double dStored : {0.1, 1.0, 2.5, 10.0}) {
            SCOPED_TRACE(dStored);
            PrinterParameters params;
            params.m_nUnits = u.nUnits;
            params.m_dThinnessThreshold = dStored;
            m_pForm->Show(params);
            EXPECT_NEAR(m_pForm->Read().m_dThinnessThreshold, dStored, 0.005);
            for (int nOther : {0, 1, 2, u.nUnits}) {
                m_pForm->OnUnitsChanged(nOther);
            }
            EXPECT_NEAR(m_pForm->Read().m_dThinnessThreshold, dStored, 0.005);
        }
    }
    // The default 1 mm through inches and back to millimetres is 1 again.
    m_pForm->Show(PrinterParameters());
    m_pForm->OnUnitsChanged(2);
    m_pForm->OnUnitsChanged(1);
    m_pForm->OnUnitsChanged(0);
    EXPECT_DOUBLE_EQ(m_Thickness.value(), 1.0);
}

TEST_F(PrinterFormTest, ANameIsRefusedEmptyUnsafeOrTakenByAnotherPrinter)
{
    PrinterParameters other;
    other.m_sName = QStringLiteral("Shop Printer");
    const QList<QPair<QString, PrinterParameters>> printers = {{QStringLiteral("{1}"), other}};
    const struct
    {
        const char* pName;
        const char* pExcluded;
        int nExpected;
    } cases[] = {
        {"", "", 1},
        {"..", "", 1},
        {".", "", 1},
        {"a/b", "", 1},
        {"shop PRINTER", "", 2},
        {"shop PRINTER", "{2}", 2},
        {"Shop Printer", "{1}", 0},
        {"New Printer", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        PrinterParameters params;
        params.m_sName = QString::fromUtf8(c.pName);
        EXPECT_EQ(PrinterForm::ValidatePrinterData(params, QString::fromUtf8(c.pExcluded), printers), c.nExpected);
    }
}

}  // namespace
