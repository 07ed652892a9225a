// The application's own questions: the message box's answers, and option
// dialogs with their Return and Escape buttons, check boxes and remembered
// answers, driven through the real dialogs as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "core/RenderLoopFreeze.h"
#include "qtui/dialogs/QCustomMessageBox.h"
#include "qtui/dialogs/QCustomMessageBox2.h"
#include "sys/Config.h"
#include "sys/OptionsDialog.h"
#include "LazyTestApplication.h"

namespace {

// Tests two kinds of modal dialog whose calls block until answered, so the user's part is always
// set up beforehand as a timer callback that runs inside the dialog's own event loop. The message
// box cases use a single zero-delay timer, while the option dialog cases poll through WhenShown,
// which can also report that no dialog came up. Stored answers and the up direction live in the
// shared Config, so the option tests write the stored answer they need first and the look test
// puts the old direction back. A counting freeze object records how the option dialog brackets its
// run.
constexpr int kBoundMs = 5000;

// Qt widgets cannot be built before a QApplication exists, so the tests come through here before
// their first dialog.
QApplication* TestApplication()
{
    return fc::test::LazyTestApplication("fennic_dialog_tests");
}

// Both calls append to one list, so a comparison checks their order as well as their number.
class CountingFreeze : public fc::IRenderLoopFreeze
{
public:
    void RequestFreezeRenderLoop() override { vCalls.push_back("freeze"); }
    void UnfreezeRenderLoop() override { vCalls.push_back("unfreeze"); }
    std::vector<std::string> vCalls;
};

// Runs the script on the first modal dialog of type T that shows (polled on
// the UI thread); a dialog still open after the bound is closed and noted.
template <class T>
class WhenShown
{
public:
    // The script is copied into the timer's callback, so a temporary lambda may be passed. The
    // object has to be created before the blocking call and stay alive through it, since the
    // polling happens while that call waits.
    explicit WhenShown(std::function<void(T*)> script)
    {
        QObject::connect(&m_Poll, &QTimer::timeout, [this, script] {
            // The cast gives null both when no modal dialog is open and when the open one is of
            // another type, so the script waits for a T.
            if (auto* pDialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                if (!bShown) {
                    // Set before the script runs, because the script may spin the event loop and
                    // let another tick in; the flag then keeps it from running twice.
                    bShown = true;
                    script(pDialog);
                }
            }
            // With a tick each 10 ms and a bound of 5000, tick 500 gives 5000 and passes, and tick
            // 501 is the first to time out. Closing whichever modal widget is active, not just a
            // T, lets a blocked test return and fail instead of hanging.
            if (++m_nTicks * 10 > kBoundMs) {
                bTimedOut = true;
                if (QWidget* pModal = QApplication::activeModalWidget()) {
                    pModal->close();
                }
            }
        });
        m_Poll.start(10);
    }

    bool bShown = false;
    bool bTimedOut = false;

private:
    QTimer m_Poll;
    int m_nTicks = 0;
};

// ---- QCustomMessageBox -------------------------------------------------------------------

enum class BoxAction
{
    ClickYes,
    ClickNo,
    Escape,
    Close,
    ReturnThenEscape
};

// One user action and the value exec() must return for it: the button's index in the order of
// adding, or -1 when no button was pressed.
struct BoxCase
{
    BoxAction action;
    int nExpected;
};

class MessageBoxAnswer : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxAnswer, IsThePressedIndexOrMinusOneAndTheBoxIsGone)
{
    TestApplication();
    // A QPointer turns null when the box is destroyed, which lets the test see after exec() that
    // the box has deleted itself.
    QPointer<QCustomMessageBox> pBox = new QCustomMessageBox("Heading", "Text", 0, false, nullptr);
    AddDialogButton(pBox, "Yes", 80, 24);
    AddDialogButton(pBox, "No", 80, 24);
    const BoxAction action = GetParam().action;
    // Queued before exec() and run by the event loop that exec() starts. Capturing by reference
    // works because the locals stay in scope until exec() returns.
    QTimer::singleShot(0, [&] {
        switch (action) {
        case BoxAction::ClickYes:
            QTest::mouseClick(pBox->GetButton(0), Qt::LeftButton);
            break;
        case BoxAction::ClickNo:
            QTest::mouseClick(pBox->GetButton(1), Qt::LeftButton);
            break;
        case BoxAction::Escape:
            QTest::keyClick(pBox, Qt::Key_Escape);
            break;
        case BoxAction::Close:
            pBox->close();
            break;
        case BoxAction::ReturnThenEscape:
            QTest::keyClick(pBox, Qt::Key_Return);
            // Return is expected to leave the box open, and Escape then ends it with -1. Had
            // Return pressed the first button, exec() would give 0 and the case would fail; the
            // check keeps the second key from going to a box that is already gone.
            if (pBox != nullptr && pBox->isVisible()) {
                QTest::keyClick(pBox, Qt::Key_Escape);
            }
            break;
        }
    });
    EXPECT_EQ(pBox->exec(), GetParam().nExpected);
    EXPECT_TRUE(pBox.isNull()) << "the box outlived exec()";
}

INSTANTIATE_TEST_SUITE_P(Actions, MessageBoxAnswer,
                         ::testing::Values(BoxCase{BoxAction::ClickYes, 0}, BoxCase{BoxAction::ClickNo, 1},
                                           BoxCase{BoxAction::Escape, -1}, BoxCase{BoxAction::Close, -1},
                                           BoxCase{BoxAction::ReturnThenEscape, -1}));

// Pairs the constructor's minimum text height and the configured up direction with the look they
// must give. A height of -1 yields 50 while 80 is taken as it is; direction 1 ticks the flip box
// and 0 leaves it clear.
struct LookCase
{
    int nMinimumTextHeight;
    int nExpectedTextHeight;
    uint32_t nUpDirection;
    bool bFlipTicked;
};

class MessageBoxLook : public ::testing::TestWithParam<LookCase>
{
};

TEST_P(MessageBoxLook, TextHeightAndFlipBoxFollowTheArguments)
{
    TestApplication();
    const LookCase& c = GetParam();
    // The direction is a shared setting, so the old value is kept here and written back at the end
    // for the tests that follow.
    const uint32_t nUpBefore = Config::GetInstance()->GetUpDirection();
    // Has to come before the box is built, as the flip box's first state is expected to reflect
    // it.
    Config::GetInstance()->SetUpDirection(c.nUpDirection);
    auto* pBox = new QCustomMessageBox("Heading", "Text", 0, true, nullptr, c.nMinimumTextHeight);
    EXPECT_EQ(pBox->findChild<QLabel*>(QStringLiteral("text"))->minimumHeight(), c.nExpectedTextHeight);
    ASSERT_NE(pBox->GetCheckBox(), nullptr);
    EXPECT_EQ(pBox->GetCheckBox()->text(), QStringLiteral("Flip Z-Y on Import/Export"));
    EXPECT_EQ(pBox->GetCheckBox()->isChecked(), c.bFlipTicked);
    // Toggling it changes no setting.
    pBox->GetCheckBox()->toggle();
    EXPECT_EQ(Config::GetInstance()->GetUpDirection(), c.nUpDirection);
    EXPECT_EQ(pBox->windowTitle(), QStringLiteral("Fennic"));
    // This box never goes through exec(), so the test deletes it itself.
    delete pBox;
    Config::GetInstance()->SetUpDirection(nUpBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxLook,
                         ::testing::Values(LookCase{-1, 50, 1, true}, LookCase{80, 80, 0, false}));

// ---- ShowOptionsDialog -------------------------------------------------------------------

// What the user does in the option dialog.
enum Step
{
    TickKeep,
    ToggleA,
    ToggleB,
    PressAppend,
    PressReplace,
    PressCancel,
    KeyReturn,
    KeyEscape,
    KeyOther,
    CloseWindow
};

// One run of the dialog: the answer stored before, the steps taken, and the expected answer,
// visibility, keep box and stored answer afterwards. A step that ends the dialog belongs last in
// vSteps, since later ones would have no open dialog to act on. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct OptionsCase
{
    const char* pName;
    const char* pStoredBefore;
    int nDialogID;
    std::vector<Step> vSteps;
    const char* pExpected;
    bool bShown;
    bool bKeepOffered;
    const char* pStoredAfter;
};

class OptionsDialog : public ::testing::TestWithParam<OptionsCase>
{
protected:
    void SetUp() override
    {
        TestApplication();
        // The previous object is kept and put back in TearDown, because the counting one dies with
        // the fixture. GoogleTest builds a new fixture for each case, so the list of calls starts
        // empty.
        m_pPrevious = fc::SetRenderLoopFreeze(&freeze);
    }
    void TearDown() override { fc::SetRenderLoopFreeze(m_pPrevious); }

    CountingFreeze freeze;

private:
    fc::IRenderLoopFreeze* m_pPrevious = nullptr;
};

const char* const kKeep = "Don't ask me again";

// Searches check boxes as well as push buttons, since both are abstract buttons. The text must
// match in full, so "A" finds the check box and not "Append".
QAbstractButton* FindButton(QDialog* pDialog, const QString& sText)
{
    for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
        if (pButton->text() == sText) {
            return pButton;
        }
    }
    ADD_FAILURE() << "no button " << sText.toStdString();
    return nullptr;
}

void Perform(QCustomMessageBox2* pBox, Step step)
{
    switch (step) {
    case TickKeep:
        FindButton(pBox, kKeep)->click();
        break;
    case ToggleA:
        FindButton(pBox, "A")->click();
        break;
    case ToggleB:
        FindButton(pBox, "B")->click();
        break;
    case PressAppend:
        QTest::mouseClick(FindButton(pBox, "Append"), Qt::LeftButton);
        break;
    case PressReplace:
        QTest::mouseClick(FindButton(pBox, "Replace"), Qt::LeftButton);
        break;
    case PressCancel:
        QTest::mouseClick(FindButton(pBox, "Cancel"), Qt::LeftButton);
        break;
    case KeyReturn:
        QTest::keyClick(pBox, Qt::Key_Return);
        break;
    case KeyEscape:
        QTest::keyClick(pBox, Qt::Key_Escape);
        break;
    case KeyOther:
        // Neither key may answer the dialog. The case that uses this step presses Replace
        // afterwards, so a Space that triggered Append would show up as the wrong answer.
        QTest::keyClick(pBox, Qt::Key_Space);
        QTest::keyClick(pBox, Qt::Key_R);
        break;
    case CloseWindow:
        pBox->close();
        break;
    }
}

TEST_P(OptionsDialog, AnswersStoresAndSkipsAsTheUserChose)
{
    const OptionsCase& c = GetParam();
    Config* pConfig = Config::GetInstance();
    // Written for every case, so an answer stored by an earlier case cannot leak into this one.
    pConfig->SetDialogActiveOption(c.nDialogID, QString::fromUtf8(c.pStoredBefore));
    bool bKeepOffered = false;
    WhenShown<QCustomMessageBox2> user([&](QCustomMessageBox2* pBox) {
        for (QCheckBox* pCheck : pBox->findChildren<QCheckBox*>()) {
            // Gathered while the dialog is open, because its widgets cannot be counted on once the
            // call returns. It stays false if the dialog never shows.
            bKeepOffered |= pCheck->text() == kKeep;
        }
        for (Step step : c.vSteps) {
            Perform(pBox, step);
        }
    });
    // Passed in as the starting state and read again afterwards as the result.
    std::vector<fc::DialogCheckBox> vChecks = {{"A", true}, {"B", false}};
    const QString sAnswer = ShowOptionsDialog(
        "Append or Replace?", "Text",
        {{"Append", "Append"}, {"Replace", "Replace"}, {"Cancel", "Cancel"}}, vChecks, c.nDialogID, true, kKeep,
        nullptr);
    EXPECT_FALSE(user.bTimedOut);
    // As a std::string the answer is compared by content with the C string, and a failure prints
    // readable text.
    EXPECT_EQ(sAnswer.toStdString(), c.pExpected);
    EXPECT_EQ(user.bShown, c.bShown);
    EXPECT_EQ(bKeepOffered, c.bKeepOffered);
    EXPECT_EQ(pConfig->GetDialogActiveOption(c.nDialogID).toStdString(), c.pStoredAfter);
    // A dialog that shows must freeze once and then unfreeze once; a stored answer that skips it
    // must leave the render loop alone.
    EXPECT_EQ(freeze.vCalls, c.bShown ? (std::vector<std::string>{"freeze", "unfreeze"}) : std::vector<std::string>{});
    // The check boxes come back in order, as the user left them.
    bool bToggledA = false;
    bool bToggledB = false;
    for (Step step : c.vSteps) {
        // The exclusive or flips the flag on each toggle, so two toggles would cancel out. A
        // starts ticked and is expected as the negated flag, B starts clear and is expected as the
        // flag itself: one toggle of each gives A false and B true.
        bToggledA ^= step == ToggleA;
        bToggledB ^= step == ToggleB;
    }
    ASSERT_EQ(vChecks.size(), 2u);
    EXPECT_EQ(vChecks[0].sText, QStringLiteral("A"));
    EXPECT_EQ(vChecks[0].bChecked, !bToggledA);
    EXPECT_EQ(vChecks[1].sText, QStringLiteral("B"));
    EXPECT_EQ(vChecks[1].bChecked, bToggledB);
}

// An answer is stored only when the keep box is ticked and the choice is not the cancelling one.
// Dialog 0 asks even with "Replace" stored, and offers no keep box. The unknown answer "Merge"
// also asks without offering it and stays stored, while "Ask" and an empty entry both offer it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsDialog,
    ::testing::Values(
        OptionsCase{"ReturnGivesTheFirst", "Ask", 1, {KeyReturn}, "Append", true, true, "Ask"},
        OptionsCase{"EscapeGivesTheLast", "Ask", 1, {KeyEscape}, "Cancel", true, true, "Ask"},
        OptionsCase{"ClosingGivesTheLast", "Ask", 1, {CloseWindow}, "Cancel", true, true, "Ask"},
        OptionsCase{"OtherKeysDoNothing", "Ask", 1, {KeyOther, PressReplace}, "Replace", true, true, "Ask"},
        OptionsCase{"KeptChoiceIsStored", "Ask", 1, {TickKeep, PressReplace}, "Replace", true, true, "Replace"},
        OptionsCase{"KeptReturnIsStored", "Ask", 1, {TickKeep, KeyReturn}, "Append", true, true, "Append"},
        OptionsCase{"StoredAnswerSkipsTheDialog", "Replace", 1, {}, "Replace", false, false, "Replace"},
        OptionsCase{"KeptCancelIsNotStored", "Ask", 1, {TickKeep, PressCancel}, "Cancel", true, true, "Ask"},
        OptionsCase{"KeptEscapeIsNotStored", "Ask", 1, {TickKeep, KeyEscape}, "Cancel", true, true, "Ask"},
        OptionsCase{"KeptCloseIsNotStored", "Ask", 1, {TickKeep, CloseWindow}, "Cancel", true, true, "Ask"},
        OptionsCase{"DialogZeroNeverStores", "Replace", 0, {PressAppend}, "Append", true, false, "Replace"},
        OptionsCase{"UnknownStoredAnswerAsksAndStays", "Merge", 1, {PressAppend}, "Append", true, false, "Merge"},
        OptionsCase{"NothingStoredAsks", "", 1, {TickKeep, PressAppend}, "Append", true, true, "Append"},
        OptionsCase{"CheckBoxesComeBackInOrder", "Ask", 1, {ToggleA, ToggleB, PressReplace}, "Replace", true, true,
                    "Ask"}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.pName); });

TEST(OptionDialogBox, AnswersAStoredAnswerWithoutShowingAndOtherwiseTheButtonText)
{
    TestApplication();
    Config* pConfig = Config::GetInstance();
    // This matches a button's text, so the box below must answer with it and never appear.
    pConfig->SetDialogActiveOption(5, "Later");
    {
        QCustomMessageBox2 box("Heading", "Text", 5, nullptr);
        box.addButton("Now", true, false);
        box.addButton("Later", false, true);
        // The scope ends this poller before the second box runs; left alive, it would close that
        // box before or after Return was sent. Its script closes a box that does show, so a
        // failure cannot block the test.
        WhenShown<QCustomMessageBox2> user([](QCustomMessageBox2* p) { p->close(); });
        EXPECT_EQ(box.execAndGetAnswer(), QStringLiteral("Later"));
        EXPECT_FALSE(user.bShown);
    }
    pConfig->SetDialogActiveOption(5, "Ask");
    QCustomMessageBox2 box("Heading", "Text", 5, nullptr);
    // addButton returns the button's index in the order of adding.
    EXPECT_EQ(box.addButton("Now", true, false), 0);
    EXPECT_EQ(box.addButton("Later", false, true), 1);
    box.addCheckBox("Sure", true);
    EXPECT_TRUE(box.isChecked("Sure"));
    EXPECT_FALSE(box.isChecked("Never added"));
    // Return must pick "Now", the button added with the first flag set, and the answer is its
    // text, not its index.
    WhenShown<QCustomMessageBox2> user([](QCustomMessageBox2* p) { QTest::keyClick(p, Qt::Key_Return); });
    EXPECT_EQ(box.execAndGetAnswer(), QStringLiteral("Now"));
    EXPECT_TRUE(user.bShown);
    EXPECT_EQ(box.objectName(), QStringLiteral("fcCustomMessageBox"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Fennic"));
}

}  // namespace
