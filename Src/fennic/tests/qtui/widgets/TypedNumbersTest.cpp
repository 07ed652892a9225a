// Decimals typed into the numeric fields under the locales users run the
// program in: the tool panels' entry rows, the slider bars' entries and the
// spin boxes of panels and dialogs read the user's decimal separator and a
// point alike, never a group separator, and what they show reads back the
// same. A table of locales by typed texts, each typed key by key.

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <ostream>
#include <string>

#include "qtui/widgets/QDraggableDoubleSpinBox.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/TypedNumbers.h"
#include "LocaleTestUtil.h"
#include "WidgetTestApplication.h"

namespace {

using fc::test::TestApplication;

struct TypedCase
{
    const char* pLocale;  // the process locale and Qt's default locale
    const char* pTyped;
    bool bTaken;    // every key is taken
    double fValue;  // the value read, when every key is taken
};

void PrintTo(const TypedCase& c, std::ostream* pOut)
{
    *pOut << c.pLocale << " '" << c.pTyped << "'";
}

const TypedCase TypedCases[] = {
    {"de_DE.UTF-8", "3,75", true, 3.75},
    {"de_DE.UTF-8", "3.75", true, 3.75},
    {"de_DE.UTF-8", "1.5", true, 1.5},
    // A separator is always a decimal one: never a thousands one.
    {"de_DE.UTF-8", "1.000", true, 1.0},
    {"de_DE.UTF-8", "1,000", true, 1.0},
    {"de_DE.UTF-8", "-0,5", true, -0.5},
    {"de_DE.UTF-8", "1.000,5", false, 0.0},
    {"fr_FR.UTF-8", "2,25", true, 2.25},
    {"fr_FR.UTF-8", "2.25", true, 2.25},
    {"tr_TR.UTF-8", "0,5", true, 0.5},
    {"tr_TR.UTF-8", "0.5", true, 0.5},
    {"C.UTF-8", "3.75", true, 3.75},
    // Where the comma is no decimal separator it is refused.
    {"C.UTF-8", "3,75", false, 0.0},
    {"C.UTF-8", "1,000", false, 0.0},
};

class TypedNumbersTest : public ::testing::TestWithParam<TypedCase>
{
protected:
    void SetUp() override
    {
        TestApplication();
        if (!m_Locale.Set(GetParam().pLocale, true)) {
            GTEST_SKIP() << "the " << GetParam().pLocale << " locale is not installed (scripts/setup.sh makes it)";
        }
    }

    // Types the text over the field's text key by key and presses Return;
    // the text the field then held.
    static QString Type(QWidget* pField, const QString& sText)
    {
        QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pField, sText);
        const QLineEdit* pEdit = qobject_cast<QLineEdit*>(pField);
        const QString sTaken = pEdit != nullptr ? pEdit->text() : static_cast<QAbstractSpinBox*>(pField)->text();
        QTest::keyClick(pField, Qt::Key_Return);
        return sTaken;
    }

    fc::test::ScopedTestLocale m_Locale;
};

TEST_P(TypedNumbersTest, TheEntryRowAndTheSliderBarReadTheTypedDecimalAndWhatTheyShow)
{
    const TypedCase& c = GetParam();
    QNumericLineEditWithLabel row;
    row.setRange(-1e6, 1e6);
    QSliderBar bar;
    bar.setRange(-1e6, 1e6);
    bar.setValueType(2);
    struct Field
    {
        const char* pName;
        QLineEdit* pEdit;
        std::function<double()> value;
    };
    const Field fields[] = {{"entry row", row.lineEdit(), [&row] { return row.value(); }},
                            {"slider bar", bar.lineEdit(), [&bar] { return bar.value(); }}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.pName);
        const QString sTyped = QString::fromLatin1(c.pTyped);
        EXPECT_EQ(Type(f.pEdit, sTyped) == sTyped, c.bTaken);
        if (!c.bTaken) {
            continue;
        }
        EXPECT_EQ(f.value(), c.fValue);
        Type(f.pEdit, f.pEdit->text());
        EXPECT_EQ(f.value(), c.fValue) << "the shown " << f.pEdit->text().toStdString();
    }
}

TEST_P(TypedNumbersTest, TheSpinBoxesReadTheTypedDecimalAndWhatTheyShow)
{
    const TypedCase& c = GetParam();
    QTypedDoubleSpinBox plain;
    QDraggableDoubleSpinBox draggable;
    for (QDoubleSpinBox* pSpin : {static_cast<QDoubleSpinBox*>(&plain), static_cast<QDoubleSpinBox*>(&draggable)}) {
        SCOPED_TRACE(pSpin->metaObject()->className());
        pSpin->setLocale(QLocale());
        pSpin->setRange(-1e6, 1e6);
        pSpin->setDecimals(4);
        const QString sTyped = QString::fromLatin1(c.pTyped);
        EXPECT_EQ(Type(pSpin, sTyped) == sTyped, c.bTaken);
        if (!c.bTaken) {
            continue;
        }
        EXPECT_EQ(pSpin->value(), c.fValue);
        Type(pSpin, pSpin->text());
        EXPECT_EQ(pSpin->value(), c.fValue) << "the shown " << pSpin->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TypedNumbersTest, ::testing::ValuesIn(TypedCases));

}  // namespace
