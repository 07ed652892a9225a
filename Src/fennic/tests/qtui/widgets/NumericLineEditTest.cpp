// The numeric entry row: ranges, rounding and the display format, the commit
// of typed text (clamping, partial numbers, repeated commits), the enabled
// look, and focus registration with Escape.

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/UIManager.h"
#include "WidgetTestApplication.h"

namespace {

using fc::test::TestApplication;

// The clamp to 10 shows that an untouched row already holds a value above 10 while its entry is
// still empty. That value lies within the float limits, so the first range leaves it alone and
// emits nothing; the second replaces it, fills the entry and emits valueChanged once.
TEST(NumericLineEditTest, ARangeClampsTheInitialValueOnlyWhenItLiesOutside)
{
    TestApplication();
    QNumericLineEditWithLabel wide;
    EXPECT_TRUE(wide.lineEdit()->text().isEmpty());
    QSignalSpy wideChanges(&wide, &QNumericLineEditWithLabel::valueChanged);
    wide.setRange(-FLT_MAX, FLT_MAX);
    EXPECT_TRUE(wide.lineEdit()->text().isEmpty());
    EXPECT_EQ(wideChanges.count(), 0);

    QNumericLineEditWithLabel row;
    QSignalSpy changes(&row, &QNumericLineEditWithLabel::valueChanged);
    row.setRange(0, 10);
    EXPECT_EQ(row.lineEdit()->text(), QStringLiteral("10"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toDouble(), 10.0);

    // The accepted range becomes the union of the set range and the visible one: 0..10 with -5..20
    // gives -5..20.
    row.setVisibleRange(-5, 20);
    row.setRange(0, 10);  // the same bounds keep the widened accepted range
    EXPECT_EQ(row.acceptedMinimum(), -5.0);
    EXPECT_EQ(row.acceptedMaximum(), 20.0);
    // The union is formed anew from the set range, not from the last accepted one, so 2..8 brings
    // the bounds back to 0..10 instead of keeping -5..20.
    row.setVisibleRange(2, 8);  // never narrows
    EXPECT_EQ(row.acceptedMinimum(), 0.0);
    EXPECT_EQ(row.acceptedMaximum(), 10.0);
}

// One value passed to setValue(), with what value() then returns and what the entry shows. The two
// results are separate because the text is cut to fit while the stored number keeps its digits.
struct ValueCase
{
    const char* pName;
    int nType;
    int nPrecision;
    double fSet;
    double fStored;
    const char* pShown;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ValueCase& c, std::ostream* pStream) { *pStream << c.pName; }

class NumericSetValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(NumericSetValueTest, StoresRoundsAndShows)
{
    TestApplication();
    const ValueCase& c = GetParam();
    QNumericLineEditWithLabel row;
    // Wide enough that no finite case is clamped; its lower bound is also the value that the
    // not-a-number case ends on.
    row.setRange(-1e9, 1e9);
    // Type and precision come before the value, so that they are in force when it is stored.
    row.setValueType(c.nType);
    row.setPrecision(c.nPrecision);
    row.setValue(c.fSet);
    // Compared with a tolerance of a few units in the last place, since a rounded result need not
    // match the literal bit for bit.
    EXPECT_DOUBLE_EQ(row.value(), c.fStored);
    EXPECT_EQ(row.lineEdit()->text().toStdString(), c.pShown);
}

// Halves go towards positive infinity: at two decimals 0.125 is 12.5 hundredths and becomes 13,
// while -0.125 is -12.5 and becomes -12. The display cuts after six characters without rounding,
// so 123.456 shows as 123.45, not 123.46, and a minus sign uses up one of the six.
INSTANTIATE_TEST_SUITE_P(
    Values, NumericSetValueTest,
    ::testing::Values(ValueCase{"RoundedUp", 0, 2, 0.125, 0.13, "0.13"},
                      ValueCase{"NegativeHalfGoesUp", 0, 2, -0.125, -0.12, "-0.12"},
                      ValueCase{"NoPrecisionNoRounding", 0, 0, 0.125, 0.125, "0.125"},
                      ValueCase{"WholeNumbersNotRounded", 1, 2, 0.125, 0.125, "0.125"},
                      ValueCase{"CutToSixCharacters", 0, 0, 123.456, 123.456, "123.45"},
                      ValueCase{"NegativeCut", 0, 0, -123.456, -123.456, "-123.4"},
                      ValueCase{"SmallCut", 0, 0, 0.000123, 0.000123, "0.0001"},
                      ValueCase{"ExponentCut", 0, 0, 1234567, 1234567, "1.2345"},
                      ValueCase{"NotANumberTakesTheLowerBound", 0, 0, std::numeric_limits<double>::quiet_NaN(),
                                -1e9, "-1e+09"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.pName; });

// Unlike the rounding to a precision, which takes -0.125 up to -0.12, intValue() treats both signs
// alike: -2.5 gives -3, not -2.
TEST(NumericLineEditTest, IntValueRoundsHalfAwayFromZero)
{
    TestApplication();
    QNumericLineEditWithLabel row;
    row.setRange(-10, 10);
    row.setValue(2.5);
    EXPECT_EQ(row.intValue(), 3);
    row.setValue(-2.5);
    EXPECT_EQ(row.intValue(), -3);
}

// One text committed with Return into a row of range 0 to 10. The signal counts differ because
// valueChanged needs a different value, whereas valueEdited and editingFinished report each
// accepted commit, even one that leaves the value as it was.
struct CommitCase
{
    const char* pName;
    int nType;
    double fStart;
    const char* pTyped;
    double fValue;      // after the commit
    int nChanges;       // valueChanged
    int nEdits;         // valueEdited and editingFinished, each
    const char* pShown; // entry text after the commit
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const CommitCase& c, std::ostream* pStream) { *pStream << c.pName; }

class NumericCommitTest : public ::testing::TestWithParam<CommitCase>
{
};

TEST_P(NumericCommitTest, CommitsTypedText)
{
    TestApplication();
    const CommitCase& c = GetParam();
    QNumericLineEditWithLabel row;
    row.setRange(0, 10);
    row.setValueType(c.nType);
    row.setValue(c.fStart);
    // The spies are attached after the setup, so signals from setting the range and the start
    // value are not counted.
    QSignalSpy changes(&row, &QNumericLineEditWithLabel::valueChanged);
    QSignalSpy edits(&row, &QNumericLineEditWithLabel::valueEdited);
    QSignalSpy finished(&row, &QNumericLineEditWithLabel::editingFinished);
    row.lineEdit()->setText(QString::fromUtf8(c.pTyped));
    // Return triggers the commit; setText() only places the text, as if it had been typed.
    QTest::keyClick(row.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(row.value(), c.fValue);
    EXPECT_EQ(changes.count(), c.nChanges);
    // Fatal on a mismatch, because at(0) below needs a recorded signal.
    ASSERT_EQ(edits.count(), c.nEdits);
    EXPECT_EQ(finished.count(), c.nEdits);
    if (c.nEdits > 0) {
        // The signal carries the value after clamping: typing 20 reports 10.
        EXPECT_EQ(edits.at(0).at(0).toDouble(), c.fValue);
    }
    EXPECT_EQ(row.lineEdit()->text().toStdString(), c.pShown);
}

// Unfinished input (empty, "-", "." and "-.") is dropped: no signal, and the entry shows the old 5
// again. Text such as "-0", "0." or "-0." already counts as a number and commits as a plain 0.
// Other text that cannot be read also commits as 0, which for the whole-number type includes
// "3.5"; it is not shortened to 3.
INSTANTIATE_TEST_SUITE_P(Commits, NumericCommitTest,
                         ::testing::Values(CommitCase{"AboveTheRangeClamps", 0, 5, "20", 10, 1, 1, "10"},
                                           CommitCase{"AtTheClampedValueAlready", 0, 10, "20", 10, 0, 1, "10"},
                                           CommitCase{"Decimal", 0, 5, "2.5", 2.5, 1, 1, "2.5"},
                                           CommitCase{"BelowTheRangeClamps", 0, 5, "-3", 0, 1, 1, "0"},
                                           CommitCase{"NotANumberIsZero", 0, 5, "abc", 0, 1, 1, "0"},
                                           CommitCase{"TheShownText", 0, 5, "5", 5, 0, 1, "5"},
                                           CommitCase{"Empty", 0, 5, "", 5, 0, 0, "5"},
                                           CommitCase{"Minus", 0, 5, "-", 5, 0, 0, "5"},
                                           CommitCase{"Point", 0, 5, ".", 5, 0, 0, "5"},
                                           CommitCase{"MinusPoint", 0, 5, "-.", 5, 0, 0, "5"},
                                           CommitCase{"MinusZero", 0, 5, "-0", 0, 1, 1, "0"},
                                           CommitCase{"ZeroPoint", 0, 5, "0.", 0, 1, 1, "0"},
                                           CommitCase{"MinusZeroPoint", 0, 5, "-0.", 0, 1, 1, "0"},
                                           CommitCase{"WholeNumber", 1, 5, "7", 7, 1, 1, "7"},
                                           CommitCase{"WholeNumberClamped", 1, 5, "70", 10, 1, 1, "10"},
                                           CommitCase{"WholeNumberFractionIsZero", 1, 5, "3.5", 0, 1, 1, "0"}),
                         [](const ::testing::TestParamInfo<CommitCase>& info) { return info.param.pName; });

// The caption changes through its font and the entry through its style sheet, so each is checked
// in its own way. The style strings are matched literally, including the spaces around the colon.
TEST(NumericLineEditTest, DisablingTurnsCaptionAndEntryItalic)
{
    TestApplication();
    QNumericLineEditWithLabel row;
    row.setEnabled(false);
    EXPECT_TRUE(row.label()->font().italic());
    EXPECT_TRUE(row.lineEdit()->styleSheet().contains(QStringLiteral("font : italic 11px;")));
    EXPECT_FALSE(row.lineEdit()->isEnabled());
    row.setEnabled(true);
    EXPECT_FALSE(row.label()->font().italic());
    EXPECT_TRUE(row.lineEdit()->styleSheet().contains(QStringLiteral("font : normal 11px;")));
    EXPECT_TRUE(row.lineEdit()->isEnabled());
}

TEST(NumericLineEditTest, TheFocusedEntryRegistersAndEscapeCommitsIt)
{
    TestApplication();
    QNumericLineEditWithLabel row;
    row.setRange(0, 10);
    row.setValue(5.0);
    EXPECT_FALSE(row.HandleEscape());  // nothing focused
    row.show();
    row.activateWindow();
    // Qt gives a widget keyboard focus only in the active window, and activation is asynchronous,
    // so both steps are waited for, up to two seconds each.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row, 2000));
    row.lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.lineEdit()->hasFocus(); }, 2000));
    // The row registers itself, not the line edit inside it that holds the Qt focus.
    EXPECT_EQ(fc::IFocusedTextEntryWidget::GetFocused(), &row);

    QSignalSpy edits(&row, &QNumericLineEditWithLabel::valueEdited);
    row.lineEdit()->setText(QStringLiteral("7"));
    // Escape keeps the typed 7 instead of restoring 5, then gives up both the focus and the
    // registration.
    EXPECT_TRUE(row.HandleEscape());
    EXPECT_FALSE(row.lineEdit()->hasFocus());
    EXPECT_EQ(fc::IFocusedTextEntryWidget::GetFocused(), nullptr);
    EXPECT_EQ(row.value(), 7.0);
    // A lower bound only: the test does not fix how many times one Escape may report the edit.
    EXPECT_GE(edits.count(), 1);

    // Destroying a registered row must clear the registration, or the shared pointer would dangle.
    // SetFocused() is called directly, so this row needs no window or real focus.
    auto pOther = std::make_unique<QNumericLineEditWithLabel>();
    fc::IFocusedTextEntryWidget::SetFocused(pOther.get());
    pOther.reset();
    EXPECT_EQ(fc::IFocusedTextEntryWidget::GetFocused(), nullptr);
}

}  // namespace

namespace {

// Escape goes to the focused text entry before the interceptor and the tool.
TEST(FocusedTextEntryTest, EscapeReachesTheFocusedEntryFirst)
{
    TestApplication();
    // A stand-alone entry without any widget: it counts the Escapes it gets, and bHandles decides
    // whether it consumes them.
    struct Entry : fc::IFocusedTextEntryWidget
    {
        bool TakeKeyboardFocus() override { return true; }
        bool HandleEscape() override
        {
            ++nEscapes;
            return bHandles;
        }
        int nEscapes = 0;
        bool bHandles = true;
    } entry;
    int nIntercepted = 0;
    fc::UIManager* pManager = fc::UIManager::GetInstance();
    // The lambda refers to a local counter and the manager outlives this test, so the interceptor
    // has to be removed before the test ends.
    pManager->SetEscapeInterceptor([&] {
        ++nIntercepted;
        return true;
    });
    fc::IFocusedTextEntryWidget::SetFocused(&entry);
    pManager->OnCancelViaEscape();
    EXPECT_EQ(entry.nEscapes, 1);
    EXPECT_EQ(nIntercepted, 0);
    entry.bHandles = false;  // an entry that declines passes the key on
    pManager->OnCancelViaEscape();
    EXPECT_EQ(entry.nEscapes, 2);
    EXPECT_EQ(nIntercepted, 1);
    // With no entry registered, Escape goes straight to the interceptor: its count rises to 2
    // while the entry is no longer asked.
    fc::IFocusedTextEntryWidget::SetFocused(nullptr);
    pManager->OnCancelViaEscape();
    EXPECT_EQ(nIntercepted, 2);
    // An empty function takes the interceptor out again, so later tests do not call into this
    // finished one.
    pManager->SetEscapeInterceptor({});
}

}  // namespace
