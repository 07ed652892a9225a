// The licence agreement window, run modally as its owner runs it: Accept sets
// the accepted flag and closes after the fade, Decline, the window's close
// button and Escape leave it unset; a missing agreement document shows the
// error line and the buttons still work.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>

#include "EventualAssert.h"
#include "LazyTestApplication.h"
#include "qtui/dialogs/AboutDocument.h"
#include "qtui/dialogs/fcLicenseSplashScreen.h"

namespace {

QApplication* TestApplication()
{
    return fc::test::LazyTestApplication("fennic_dialog_tests");
}

struct EndCase
{
    const char* pName;
    std::function<void(fcLicenseSplashScreen&)> end;
    bool bAccepted;
};

void PrintTo(const EndCase& c, std::ostream* pStream) { *pStream << c.pName; }

class LicenceEndTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(LicenceEndTest, TheModalRunEndsWithTheFlagTheUserChose)
{
    TestApplication();
    const EndCase& c = GetParam();
    fcLicenseSplashScreen window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Halvard Fennic EULA"));
    EXPECT_EQ(window.objectName(), QStringLiteral("fcLicenseSplashScreen"));
    EXPECT_EQ(window.GetAgreeButton()->text(), QStringLiteral("Accept"));
    EXPECT_EQ(window.GetDoNotAgreeButton()->text(), QStringLiteral("Decline"));
    EXPECT_FALSE(window.GetContentLabel()->text().contains(QStringLiteral("ERROR: EULA MISSING")));
    EXPECT_FALSE(window.IsAccepted());
    bool bVisibleAfterEnd = false;
    QTimer::singleShot(0, &window, [&] {
        c.end(window);
        bVisibleAfterEnd = window.isVisible();
    });
    // A window left open past the bound would hang the run: close it.
    QTimer::singleShot(5000, &window, [&] { window.reject(); });
    QElapsedTimer clock;
    clock.start();
    window.exec();
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(window.IsAccepted(), c.bAccepted);
    // Accepting leaves the window up for the fade; the others close at once.
    EXPECT_EQ(bVisibleAfterEnd, c.bAccepted);
    if (c.bAccepted) {
        EXPECT_GE(clock.elapsed(), 150);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LicenceEndTest,
    ::testing::Values(
        EndCase{"Accept", [](fcLicenseSplashScreen& w) { QTest::mouseClick(w.GetAgreeButton(), Qt::LeftButton); },
                true},
        EndCase{"Decline",
                [](fcLicenseSplashScreen& w) { QTest::mouseClick(w.GetDoNotAgreeButton(), Qt::LeftButton); }, false},
        EndCase{"CloseButton", [](fcLicenseSplashScreen& w) { w.close(); }, false},
        EndCase{"Escape", [](fcLicenseSplashScreen& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.pName); });

TEST(LicenceWindow, WithoutTheAgreementDocumentTheErrorLineShowsAndTheButtonsWork)
{
    TestApplication();
    fc::SetAboutDocumentPath(QStringLiteral(":/no_such_document.html"));
    fcLicenseSplashScreen window;
    fc::SetAboutDocumentPath(QString());
    EXPECT_EQ(window.GetContentLabel()->text(), QStringLiteral("<font color=\"F0F0F0\">ERROR: EULA MISSING</font>"));
    window.show();
    QTest::mouseClick(window.GetAgreeButton(), Qt::LeftButton);
    EXPECT_TRUE(window.IsAccepted());
    FC_ASSERT_EVENTUALLY(!window.isVisible(), 5000);
}

}  // namespace
