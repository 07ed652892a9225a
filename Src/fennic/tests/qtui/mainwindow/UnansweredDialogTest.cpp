// The window tests' guard against a modal dialog that nobody answers: the
// program's own message box run for real over the window, left alone or
// answered slowly by a person moving the mouse over it.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::test::UnansweredDialogGuard;

class UnansweredDialogTest : public fc::test::WindowTest
{
protected:
    // Guards with a short limit and keeps what it reports.
    std::unique_ptr<UnansweredDialogGuard> ShortGuard(std::chrono::milliseconds limit)
    {
        return std::make_unique<UnansweredDialogGuard>(
            limit, [this](const QString& sTitle, const QString& sText) {
                vReported.push_back((sTitle + " | " + sText).toStdString());
            });
    }

    std::vector<std::string> vReported;
};

// The message box a folder failure shows, with nobody at the screen: without
// the guard the case would wait in the box's loop for ever.
TEST_F(UnansweredDialogTest, ABoxNobodyAnswersIsReportedByItsTextAndClosed)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    const auto pGuard = ShortGuard(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    ShowModalMessageBox(QStringLiteral("Folder Setup Failed"), QStringLiteral("Fennic could not create the folder"),
                        fc::ModalIconCritical, QStringLiteral("Ok"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(pGuard->Closed(), 1);
    ASSERT_EQ(vReported.size(), 1u);
    EXPECT_NE(vReported[0].find("Folder Setup Failed"), std::string::npos) << vReported[0];
    EXPECT_NE(vReported[0].find("Fennic could not create the folder"), std::string::npos) << vReported[0];
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A person who moves over the box for longer than the limit and then presses
// its button answers it: nothing is reported and the press is the answer.
TEST_F(UnansweredDialogTest, ABoxThatIsBeingAnsweredIsLeftToThePerson)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    const auto pGuard = ShortGuard(std::chrono::milliseconds(300));
    int nMoves = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&nMoves] {
        auto* pBox = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pBox == nullptr) {
            return;
        }
        const QList<QPushButton*> vButtons = pBox->findChildren<QPushButton*>();
        if (++nMoves < 20 || vButtons.isEmpty()) {
            const QPoint at(5 + nMoves % 7, 5);
            QMouseEvent move(QEvent::MouseMove, at, pBox->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(pBox, &move);
            return;
        }
        QTest::mouseClick(vButtons.front(), Qt::LeftButton);
    });
    person.start(50);
    const auto start = std::chrono::steady_clock::now();
    const int nPressed = ShowModalChoiceBox(QStringLiteral("Replace Part?"), QStringLiteral("A part of that name exists."),
                                            QStringList{QStringLiteral("Replace")}, false, fc::ModalIconQuestion);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "twenty moves, then the press";
    EXPECT_EQ(nPressed, 0);
    EXPECT_EQ(pGuard->Closed(), 0);
    EXPECT_TRUE(vReported.empty());
}

}  // namespace
