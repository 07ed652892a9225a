// The slider bar: values assigned and typed for each value kind, range,
// visible range, mapping, precision and snap points, with the signals they
// emit and the entry text and knob they show; the track's absolute and fine
// drags under the mouse; focus registration and Escape.

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "WidgetTestApplication.h"

namespace {

using fc::test::TestApplication;

// Internal values are square roots of the edited values.
class SquareRootMapping : public QSliderBar::ValueMapping
{
public:
    // Mapped to internal: an assigned 0.25 is held as 0.5. The pair is only invertible for values
    // of 0 and above, so cases using it need a range without negatives.
    double ToSlider(double fValue) const override { return std::sqrt(fValue); }
    double ToValue(double fInternal) const override { return fInternal * fInternal; }
};

// NaN marks an unset field because 0 and negative numbers are real inputs here. NaN compares
// unequal even to itself, so test for it with std::isnan, not with ==.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

// One bar setup, one step performed on it, and the state expected afterwards. The table fills the
// fields by position, so a new or moved field means changing each row.
struct SliderCase
{
    // Also becomes the test's name suffix, so it must stay unique after punctuation and spaces
    // turn into underscores.
    const char* pName;
    // 0 shows a percentage of the range, 1 a percentage centred on the middle (-50 to 50), 2 a
    // decimal number and 3 a whole number.
    int nKind;
    double fMin, fMax;
    // Typed numbers may go beyond the range as far as these bounds: with range 0..1 and visible
    // range -1..2, a typed 1.5 is kept as 1.5.
    double fVisibleLow, fVisibleHigh;  // None: no visible range set
    bool bSquareRoot;
    // The entry shows the value times this scale, and typed text is divided by it. At 25.4, a
    // typed 100 means about 3.94, which clamps to 2 and shows as 50.8.
    float fUnitsScale;
    // Decimal places a decimal value is rounded to, so 0.123 at 2 becomes 0.12. At 0 the value is
    // not rounded at all: 0.1234567 is kept whole.
    int nPrecision;
    // Pairs of target and tolerance, in the order they are added. The target is a mapped value:
    // under the square root, 0.25 snaps to internal 0.5.
    std::vector<std::pair<double, double>> vSnaps;
    double fStart;       // mapped value shown before the step; None: none
    // An empty string is not the same as null: it commits an empty entry, which must bring the old
    // value's text back.
    const char* pTyped;  // typed and committed with Return; null: fSet is assigned
    double fSet;         // mapped value assigned
    double fValue;       // internal value after the step
    // 0 when the step lands on the value already held, for example 0.1201 rounding to an existing
    // 0.12.
    int nChanges;        // valueChanged and sliderValueSet emissions in the step
    const char* pEntry;  // entry text after the step
    // Runs from 0 to 100 over the range, not the visible range: -2.5 in -10..10 is 7.5 / 20 = 37.5
    // %, giving 38. A value of 1.5 on range 0..1 stops at 100.
    int nKnob;           // track position after the step
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const SliderCase& c, std::ostream* pStream) { *pStream << c.pName; }

// Rows worth knowing before a change: a snap needs a distance strictly below the tolerance, so
// 0.75 stays put with target 0.5 and tolerance 0.25. The first matching snap wins even if a later
// one is nearer: 0.54 goes to 0.5, not 0.55. Long decimals are cut, not rounded, so 12.34567 shows
// 12.345. Unfinished input such as "-" or "0." leaves both the value and the text alone, while
// "abc" counts as 0.
const SliderCase SliderCases[] = {
    // name, kind, min, max, visible, sqrt, scale, precision, snaps, start, typed, set -> value, changes, entry, knob
    {"percent middle", 0, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 0.5, 0.5, 1, "50", 50},
    {"percent at min", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, nullptr, 0, 0, 1, "0", 0},
    {"percent at max", 0, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 1, 1, 1, "100", 100},
    {"percent above max clamps", 0, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 2, 1, 1, "100", 100},
    {"percent below min clamps", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, nullptr, -1, 0, 1, "0", 0},
    {"percent rounds to whole", 0, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 0.004, 0.004, 1, "0", 0},
    {"percent of an offset range", 0, 2, 4, None, None, false, 1, 0, {}, None, nullptr, 3, 3, 1, "50", 50},
    {"percent ignores precision", 0, 0, 1, None, None, false, 1, 2, {}, None, nullptr, 0.123, 0.123, 1, "12", 12},
    {"percent typed", 0, 0, 1, None, None, false, 1, 0, {}, None, "25", 0, 0.25, 1, "25", 25},
    {"percent typed on offset range", 0, 2, 4, None, None, false, 1, 0, {}, None, "25", 0, 2.5, 1, "25", 25},
    {"percent typed of visible range", 0, 0, 1, -1, 2, false, 1, 0, {}, 0.2, "50", 0, 0.5, 1, "50", 50},
    {"percent typed text not a number", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "abc", 0, 0, 1, "0", 0},
    {"percent typed same value", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "50", 0, 0.5, 0, "50", 50},
    {"empty entry shows value again", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "", 0, 0.5, 0, "50", 50},
    {"incomplete minus", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "-", 0, 0.5, 0, "-", 50},
    {"incomplete point", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, ".", 0, 0.5, 0, ".", 50},
    {"incomplete minus point", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "-.", 0, 0.5, 0, "-.", 50},
    {"incomplete zero point", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "0.", 0, 0.5, 0, "0.", 50},
    {"incomplete minus zero point", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "-0.", 0, 0.5, 0, "-0.", 50},
    {"incomplete minus zero", 0, 0, 1, None, None, false, 1, 0, {}, 0.5, "-0", 0, 0.5, 0, "-0", 50},
    {"centred middle", 1, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 0.5, 0.5, 1, "0", 50},
    {"centred at min", 1, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 0, 0, 1, "-50", 0},
    {"centred at max", 1, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 1, 1, 1, "50", 100},
    {"centred typed 25", 1, 0, 1, None, None, false, 1, 0, {}, None, "25", 0, 0.75, 1, "25", 75},
    {"centred typed -50", 1, 0, 1, None, None, false, 1, 0, {}, 0.5, "-50", 0, 0, 1, "-50", 0},
    {"centred on an empty range", 1, 0.5, 0.5, None, None, false, 1, 0, {}, None, nullptr, 0.3, 0.5, 0, "-50", 0},
    {"decimal in units", 2, 0, 2, None, None, false, 25.4f, 0, {}, None, nullptr, 1, 1, 1, "25.4", 50},
    {"decimal typed clamps in units", 2, 0, 2, None, None, false, 25.4f, 0, {}, None, "100", 0, 2, 1, "50.8", 100},
    {"decimal typed below clamps", 2, 0, 1, None, None, false, 1, 0, {}, 0.5, "-5", 0, 0, 1, "0", 0},
    {"decimal typed text not a number", 2, 0, 1, None, None, false, 1, 0, {}, 0.5, "abc", 0, 0, 1, "0", 0},
    {"decimal typed in visible range", 2, 0, 1, -1, 2, false, 1, 0, {}, None, "1.5", 0, 1.5, 1, "1.5", 100},
    {"decimal rounded to precision", 2, 0, 1, None, None, false, 1, 2, {}, None, nullptr, 0.123, 0.12, 1, "0.12", 12},
    {"decimal rounding to the same value", 2, 0, 1, None, None, false, 1, 2, {}, 0.12, nullptr, 0.1201, 0.12, 0,
     "0.12", 12},
    {"decimal typed rounded", 2, 0, 1, None, None, false, 1, 3, {}, None, "0.12345", 0, 0.123, 1, "0.123", 12},
    {"decimal text cut to 6 characters", 2, 0, 100, None, None, false, 1, 0, {}, None, nullptr, 12.34567, 12.34567, 1,
     "12.345", 12},
    {"decimal small fraction cut", 2, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 0.1234567, 0.1234567, 1,
     "0.1234", 12},
    {"decimal exponent notation", 2, 0, 1, None, None, false, 1, 0, {}, None, nullptr, 1e-7, 1e-7, 1, "1e-07", 0},
    {"integer rounds half up", 3, 0, 10, None, None, false, 1, 0, {}, None, nullptr, 2.5, 2.5, 1, "3", 25},
    {"integer rounds half away from zero", 3, -10, 10, None, None, false, 1, 0, {}, None, nullptr, -2.5, -2.5, 1,
     "-3", 38},
    {"integer negative zero shows 0", 3, -10, 10, None, None, false, 1, 0, {}, None, nullptr, -0.2, -0.2, 1, "0", 49},
    {"integer typed", 3, 0, 10, None, None, false, 1, 0, {}, None, "7", 0, 7, 1, "7", 70},
    {"integer typed fraction counts as 0", 3, 0, 10, None, None, false, 1, 0, {}, 5, "3.7", 0, 0, 1, "0", 0},
    {"snap within tolerance", 0, 0, 1, None, None, false, 1, 0, {{0.5, 0.05}}, None, nullptr, 0.53, 0.5, 1, "50", 50},
    {"snap beyond tolerance", 0, 0, 1, None, None, false, 1, 0, {{0.5, 0.05}}, None, nullptr, 0.56, 0.56, 1, "56", 56},
    {"snap exactly at tolerance", 0, 0, 1, None, None, false, 1, 0, {{0.5, 0.25}}, None, nullptr, 0.75, 0.75, 1, "75",
     75},
    {"snap first added wins", 0, 0, 1, None, None, false, 1, 0, {{0.5, 0.1}, {0.55, 0.1}}, None, nullptr, 0.54, 0.5, 1,
     "50", 50},
    {"mapping shows internal value", 2, 0, 1, None, None, true, 1, 0, {}, None, nullptr, 0.25, 0.5, 1, "0.5", 50},
    {"mapping typed percent", 0, 0, 1, None, None, true, 1, 0, {}, None, "50", 0, 0.5, 1, "50", 50},
    {"mapping snap point mapped", 0, 0, 1, None, None, true, 1, 0, {{0.25, 0.05}}, None, nullptr, 0.2704, 0.5, 1, "50",
     50},
};

// Holds no state of its own; it only carries the row, and each run builds a fresh bar.
class SliderBarCaseTest : public ::testing::TestWithParam<SliderCase>
{
};

// Applies a row in four stages: configure the bar, give it the start value, attach the spies, then
// perform the one step being tested. The order matters, because the expected counts cover the last
// stage only.
TEST_P(SliderBarCaseTest, ValueSignalsEntryAndKnob)
{
    TestApplication();
    const SliderCase& c = GetParam();
    QSliderBar bar;
    bar.setValueType(c.nKind);
    bar.setRange(c.fMin, c.fMax);
    if (!std::isnan(c.fVisibleLow)) {
        // Comes after setRange(), since new range bounds can move the visible ones.
        bar.setVisibleRange(c.fVisibleLow, c.fVisibleHigh);
    }
    bar.setUnitsScale(c.fUnitsScale);
    if (c.bSquareRoot) {
        // Set before the snap points and the start value, because both are given as mapped values
        // and need the mapping to be read correctly.
        bar.setValueMapping(new SquareRootMapping());
    }
    bar.setPrecision(c.nPrecision);
    for (const auto& [fValue, fTolerance] : c.vSnaps) {
        bar.addSnapValue(fValue, fTolerance);
    }
    if (!std::isnan(c.fStart)) {
        bar.setMappedValue(c.fStart);
    }
    // Attached only now so that signals from the setup and the start value are not counted.
    QSignalSpy changes(&bar, &QSliderBar::valueChanged);
    QSignalSpy internal(&bar, &QSliderBar::sliderValueSet);
    QSignalSpy finished(&bar, &QSliderBar::editingFinished);

    if (c.pTyped != nullptr) {
        // Setting the text alone commits nothing; the Return key that follows does.
        bar.lineEdit()->setText(QString::fromUtf8(c.pTyped));
        QTest::keyClick(bar.lineEdit(), Qt::Key_Return);
    } else {
        bar.setMappedValue(c.fSet);
    }

    EXPECT_NEAR(bar.value(), c.fValue, 1e-12);
    // Fatal on a mismatch, so last() below is never called on an empty spy.
    ASSERT_EQ(changes.count(), c.nChanges);
    EXPECT_EQ(internal.count(), c.nChanges);
    if (c.nChanges > 0) {
        // valueChanged carries the mapped value and sliderValueSet the internal one. Under the
        // square root, internal 0.5 must be announced as 0.25.
        const double fMapped = c.bSquareRoot ? c.fValue * c.fValue : c.fValue;
        EXPECT_NEAR(changes.last().at(0).toDouble(), fMapped, 1e-12);
        EXPECT_NEAR(internal.last().at(0).toDouble(), c.fValue, 1e-12);
    }
    // A committed entry ends the edit exactly once, even if the value stayed the same or the text
    // was unfinished. An assignment from code never does.
    EXPECT_EQ(finished.count(), c.pTyped != nullptr ? 1 : 0);
    EXPECT_EQ(bar.lineEdit()->text().toStdString(), c.pEntry);
    EXPECT_EQ(bar.track()->value(), c.nKnob);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderBarCaseTest, ::testing::ValuesIn(SliderCases),
                         [](const ::testing::TestParamInfo<SliderCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "centred typed -50" becomes centred_typed__50.
                             std::string sName;
                             for (const char* p = info.param.pName; *p != '\0'; ++p) {
                                 // The cast is needed because std::isalnum is undefined for
                                 // negative char values.
                                 sName += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
                             }
                             return sName;
                         });

TEST(SliderBarTest, ANewBarHoldsTheStartValueUntilTheFirstAssignment)
{
    TestApplication();
    QSliderBar bar;
    // The start value is an odd number rather than 0, and the entry stays empty until something is
    // assigned.
    EXPECT_EQ(bar.value(), 0.12345679104328156);
    EXPECT_TRUE(bar.lineEdit()->text().isEmpty());
    EXPECT_EQ(bar.label(), QStringLiteral("SliderBar"));
    QSignalSpy changes(&bar, &QSliderBar::valueChanged);
    QSignalSpy internal(&bar, &QSliderBar::sliderValueSet);
    // Assigning 0 counts as a change because the start value is not 0, so even this first
    // assignment reaches listeners and fills the entry.
    bar.setMappedValue(0);
    ASSERT_EQ(changes.count(), 1);
    ASSERT_EQ(internal.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toDouble(), 0.0);
    EXPECT_EQ(bar.lineEdit()->text(), QStringLiteral("0"));
}

TEST(SliderBarTest, RangesPrecisionUnitsAndEnabledState)
{
    TestApplication();
    QSliderBar bar;
    bar.setMappedValue(0.5);
    // The default range is 0..1, so 0.2..0.8 would cut into it and is widened back to the full
    // range.
    bar.setVisibleRange(0.2, 0.8);  // never narrows
    EXPECT_EQ(bar.visibleMinimum(), 0.0);
    EXPECT_EQ(bar.visibleMaximum(), 1.0);
    bar.setVisibleRange(-1, 2);
    bar.setRange(0, 1);  // the same bounds keep the widened visible range
    EXPECT_EQ(bar.visibleMinimum(), -1.0);
    EXPECT_EQ(bar.visibleMaximum(), 2.0);
    // The new maximum of 4 lies beyond the visible 2, so the visible bound has to follow.
    bar.setRange(0, 4);
    EXPECT_EQ(bar.visibleMaximum(), 4.0);

    // Precision is held within 0 to 6: 9 becomes 6, and -3 becomes 0.
    bar.setPrecision(9);
    EXPECT_EQ(bar.precision(), 6);
    bar.setPrecision(-3);
    EXPECT_EQ(bar.precision(), 0);

    // Measured while the units label is still hidden; showing it takes 22 pixels from the caption.
    const int nCaptionWidth = bar.captionLabel()->width();
    EXPECT_TRUE(bar.unitsLabel()->isHidden());
    bar.setUnitsText(QStringLiteral("mm"));
    EXPECT_FALSE(bar.unitsLabel()->isHidden());
    EXPECT_EQ(bar.captionLabel()->width(), nCaptionWidth - 22);

    bar.setEnabled(false);
    EXPECT_TRUE(bar.captionLabel()->font().italic());
    EXPECT_FALSE(bar.track()->isEnabled());
    bar.setEnabled(true);
    EXPECT_FALSE(bar.captionLabel()->font().italic());
    EXPECT_TRUE(bar.track()->isEnabled());
}

// Inside a panel with a style sheet, as every tool panel is, Qt passes no
// font on to a widget's children: the caption, entry and units label carry
// the bar's font themselves (else they show the application's font, wider,
// and long captions are cut off).
TEST(SliderBarTest, CaptionEntryAndUnitsUseTheBarsFontUnderAStyleSheet)
{
    TestApplication();
    QWidget panel;
    panel.setStyleSheet(QStringLiteral("QWidget { background: #ede8e4; color: #6b6864; }"));
    // The panel is the parent and deletes the bar, so there is no delete here.
    auto* pBar = new QSliderBar(&panel);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(11);
    pBar->setFont(small);
    pBar->setLabel(QStringLiteral("Crease Angle Thresh"));
    pBar->setUnitsText(QStringLiteral("mm"));
    // Showing the panel and running the events lets Qt apply the style sheet before the fonts are
    // read.
    panel.show();
    QApplication::processEvents();
    // The casts give the three different widget types one common type, without which the braced
    // list could not be deduced.
    for (QWidget* pPart : {static_cast<QWidget*>(pBar->captionLabel()), static_cast<QWidget*>(pBar->lineEdit()),
                           static_cast<QWidget*>(pBar->unitsLabel())}) {
        // QFontInfo gives the font actually used. Comparing both sides through it also holds where
        // Arial is missing and gets substituted.
        EXPECT_EQ(QFontInfo(pPart->font()).family(), QFontInfo(small).family()) << pPart->metaObject()->className();
        EXPECT_EQ(pPart->font().pixelSize(), 11) << pPart->metaObject()->className();
    }

    // A later font reaches them too; disabled, the caption turns italic in it.
    QFont larger = small;
    larger.setPixelSize(14);
    pBar->setFont(larger);
    // Disabled after the font change, so the italic caption must be built from the new font: 14
    // pixels, not the earlier 11.
    pBar->setEnabled(false);
    EXPECT_EQ(pBar->captionLabel()->font().pixelSize(), 14);
    EXPECT_TRUE(pBar->captionLabel()->font().italic());
    EXPECT_EQ(pBar->unitsLabel()->font().pixelSize(), 14);
}

// The track under the mouse, on a 0..1 bar starting at 0.25.
class SliderBarMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        m_Bar.setMappedValue(0.25);
        m_Bar.show();
    }

    // A move of the pointer with the left button held.
    void MoveTo(QPoint pos)
    {
        // A move is caused by no button, so the held left button appears only in the button state.
        // Sending the event straight to the track also delivers positions far outside it.
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_Bar.track(), &move);
    }

    // The value change of one pixel at full speed.
    double PixelStep() const { return 1.0 / m_Bar.trackLength(); }

    // GoogleTest builds a new fixture for each test, so no drag or value carries over.
    QSliderBar m_Bar;
};

TEST_F(SliderBarMouseTest, ThePanelWidthSetsTheBarAndTrackLength)
{
    // The bar is 10 pixels wider than the knob's travel. The tests below count that travel from x
    // = 5.
    EXPECT_EQ(m_Bar.width(), m_Bar.trackLength() + 34 - 24);
}

TEST_F(SliderBarMouseTest, APlainPressJumpsAndTheReleaseEndsTheEdit)
{
    QSignalSpy finished(&m_Bar, &QSliderBar::editingFinished);
    // Integer division can drop half a pixel, so the expected value is nHalf / trackLength, not
    // 0.5. A length of 201 would give 100 / 201.
    const int nHalf = m_Bar.trackLength() / 2;
    // A plain press sets the value to (x - 5) / trackLength at once.
    QTest::mousePress(m_Bar.track(), Qt::LeftButton, Qt::NoModifier, QPoint(5 + nHalf, 10));
    EXPECT_NEAR(m_Bar.value(), static_cast<double>(nHalf) / m_Bar.trackLength(), 1e-12);
    MoveTo(QPoint(2, 10));  // left of the track's start
    EXPECT_EQ(m_Bar.value(), 0.0);
    MoveTo(QPoint(5 + m_Bar.trackLength() + 20, 10));  // beyond its end
    EXPECT_EQ(m_Bar.value(), 1.0);
    // Dragging changes the value but leaves the edit open; only the release closes it.
    EXPECT_EQ(finished.count(), 0);
    QTest::mouseRelease(m_Bar.track(), Qt::LeftButton, Qt::NoModifier, QPoint(5 + m_Bar.trackLength() + 20, 10));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(SliderBarMouseTest, ACtrlPressStartsFineModeWithoutAJump)
{
    // Without Ctrl this press would jump to 95 / trackLength. With it, the value stays and x = 100
    // becomes the reference for the moves below.
    QTest::mousePress(m_Bar.track(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 10));
    EXPECT_NEAR(m_Bar.value(), 0.25, 1e-7);
    MoveTo(QPoint(110, 10));  // half speed near the track
    EXPECT_NEAR(m_Bar.value(), 0.25 + 10 * 0.5 * PixelStep(), 1e-6);
    // The value is worked out from the whole distance since the press at the current speed, not
    // added up move by move. The same 10 pixels now count as 0.5 steps instead of 5, so the value
    // drops back towards 0.25.
    MoveTo(QPoint(110, 310));  // 300 px away: 5 % of full speed
    EXPECT_NEAR(m_Bar.value(), 0.25 + 10 * 0.05 * PixelStep(), 1e-6);
    // 300 pixels above the press slows the drag just as 300 below does: 20 pixels at 5 % make one
    // full step.
    MoveTo(QPoint(120, -290));
    EXPECT_NEAR(m_Bar.value(), 0.25 + 20 * 0.05 * PixelStep(), 1e-6);
    QTest::mouseRelease(m_Bar.track(), Qt::LeftButton, Qt::NoModifier, QPoint(120, -290));
}

TEST_F(SliderBarMouseTest, MovingAwayFromTheTrackTurnsADragFine)
{
    const int nHalf = m_Bar.trackLength() / 2;
    QTest::mousePress(m_Bar.track(), Qt::LeftButton, Qt::NoModifier, QPoint(5 + nHalf, 10));
    const double fPressed = m_Bar.value();
    // The drag changes mode at this point, and later movement is measured from here, so the value
    // stays where the press put it.
    MoveTo(QPoint(5 + nHalf, 40));  // 30 px below: fine from here, no jump
    EXPECT_NEAR(m_Bar.value(), fPressed, 1e-7);
    MoveTo(QPoint(15 + nHalf, 40));
    // The speed is 0.5 * (1 - 5 / 275), about 0.491, so 10 pixels give about 4.91 steps. Slowing
    // has already begun 30 pixels away, whereas on the track it would be 5 steps.
    EXPECT_NEAR(m_Bar.value(), fPressed + 10 * 0.5 * (1.0 - 5.0 / 275.0) * PixelStep(), 1e-6);
    QTest::mouseRelease(m_Bar.track(), Qt::LeftButton, Qt::NoModifier, QPoint(15 + nHalf, 40));
}

TEST_F(SliderBarMouseTest, DoubleClicksAndTheWheelChangeNothing)
{
    QSignalSpy changes(&m_Bar, &QSliderBar::valueChanged);
    // Sent without a press before it, so any change could come only from the double click itself.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPoint(100, 10), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(m_Bar.track(), &doubleClick);
    // An angle delta of 120 is one wheel notch, which a plain QSlider would answer by moving.
    QWheelEvent wheel(QPointF(100, 10), QPointF(100, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_Bar.track(), &wheel);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(m_Bar.value(), 0.25);
}

TEST(SliderBarTest, TheFocusedEntryRegistersAndEscapeCommitsIt)
{
    TestApplication();
    QSliderBar bar;
    bar.setMappedValue(0.25);
    EXPECT_FALSE(bar.HandleEscape());  // nothing focused
    bar.show();
    bar.activateWindow();
    // Keyboard focus arrives only in an active window, and activation is asynchronous, so the test
    // waits up to two seconds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar, 2000));
    bar.lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.lineEdit()->hasFocus(); }, 2000));
    // The bar registers itself, not its inner line edit, so Escape can be passed to the bar.
    EXPECT_EQ(fc::IFocusedTextEntryWidget::GetFocused(), &bar);

    QSignalSpy finished(&bar, &QSliderBar::editingFinished);
    bar.lineEdit()->setText(QStringLiteral("75"));
    // Escape commits the text instead of discarding it: the typed 75 becomes 0.75. It returns true
    // because an entry had focus.
    EXPECT_TRUE(bar.HandleEscape());
    EXPECT_FALSE(bar.lineEdit()->hasFocus());
    EXPECT_EQ(fc::IFocusedTextEntryWidget::GetFocused(), nullptr);
    EXPECT_EQ(bar.value(), 0.75);
    // At least one, not exactly one, because losing the focus may report the end of the edit as
    // well.
    EXPECT_GE(finished.count(), 1);
}

TEST(SliderBarTest, DestroyingTheFocusedBarClearsTheFocusedEntry)
{
    TestApplication();
    auto pBar = std::make_unique<QSliderBar>();
    // Registered directly, so this test needs neither a shown window nor real focus.
    fc::IFocusedTextEntryWidget::SetFocused(pBar.get());
    // The registry holds a plain pointer, so the bar's destruction must clear it or GetFocused()
    // would return a deleted object.
    pBar.reset();
    EXPECT_EQ(fc::IFocusedTextEntryWidget::GetFocused(), nullptr);
}

}  // namespace
