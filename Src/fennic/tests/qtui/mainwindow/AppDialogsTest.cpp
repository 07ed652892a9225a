// The bug-report box and the proxy login: what they send, store and show,
// against a web server and a proxy on 127.0.0.1; boxes go to a script.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <map>
#include <string>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "LocalHttpServer.h"
#include "WindowTestSupport.h"
#include "qtui/dialogs/QTProxyLoginDialog.h"
#include "qtui/dialogs/fcReportBugBox.h"
#include "sys/Config.h"

namespace {

using fc::test::LocalHttpServer;

// The form fields of a posted body, decoded.
std::map<QString, QString> FormFields(const QByteArray& body)
{
    // Splitting comes before decoding: a typed "&" or "=" arrives as %26 or %3D, so the raw
    // separators mark only the form's own structure. The map keeps one value per name, and a
    // repeated name would overwrite the earlier value.
    std::map<QString, QString> fields;
    for (const QByteArray& sField : body.split('&')) {
        // Only the first "=" separates name from value. The percent decoding leaves "+" as it is,
        // so blanks have to be sent as %20 for the comparisons below to hold.
        const int nEquals = sField.indexOf('=');
        fields[QString::fromLatin1(sField.left(nEquals))] =
            QString::fromUtf8(QByteArray::fromPercentEncoding(sField.mid(nEquals + 1)));
    }
    return fields;
}

// The box is a shared instance that outlives each test, while the server is a member and new for
// every test. SetUp therefore rewrites the address and the entries each time instead of relying on
// what the last test left.
class ReportBugBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display m_pBox stays null. Each test body starts with REQUIRE_DISPLAY, ahead
        // of its first use of the pointer.
        if (!fc::test::HasDisplay()) {
            return;
        }
        fc::test::ClearPendingQuit();
        m_pBox = fcReportBugBox::GetInstance();
        m_pBox->SetReportUrl(m_Server.Url("/userreport/report.php"));
        m_pBox->SetReplyTimeout(5000);
        // The reset has to come before the entries are filled in, because it empties the details.
        // It does not clear the e-mail address, so that one is always set explicitly.
        m_pBox->ResetForm();
        m_pBox->GetEmailEdit()->setText(QStringLiteral("user@example.org"));
        // The text holds both characters that separate form fields, so a sender that forgot to
        // encode them would break the posted form apart.
        m_pBox->GetDetailsEdit()->setPlainText(QStringLiteral("Cut & paste = crash"));
        m_pBox->GetSpecialEdit()->setPlainText(QStringLiteral("2 million triangles"));
        m_pBox->SetMode(0);
        m_pBox->show();
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp returned early, hence the null check. The box is hidden
        // and not deleted, since the next test gets the same instance.
        if (m_pBox != nullptr) {
            m_pBox->hide();
        }
    }

    LocalHttpServer m_Server;
    fcReportBugBox* m_pBox = nullptr;
};

TEST_F(ReportBugBoxTest, IncompleteEntriesSendNothing)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pEmail;
        const char* pDetails;
    };
    // Each row breaks one rule and keeps the other entry valid: no address, an address without
    // "@", no details.
    const Case cases[] = {{"", "details"}, {"no.at.sign", "details"}, {"user@example.org", ""}};
    for (const Case& c : cases) {
        m_pBox->GetEmailEdit()->setText(QLatin1String(c.pEmail));
        m_pBox->GetDetailsEdit()->setPlainText(QLatin1String(c.pDetails));
        // The script is in place before the click, so a message box opened by it cannot block the
        // test. A new one per round starts with an empty vAsked.
        fc::test::ScriptedBoxes boxes;
        QTest::mouseClick(m_pBox->GetOkButton(), Qt::LeftButton);
        EXPECT_TRUE(m_Server.vRequests.empty()) << c.pEmail;
        // The refusal is silent: no message box, and the form stays open with OK enabled so that
        // the entry can be corrected.
        EXPECT_TRUE(boxes.vAsked.empty());
        EXPECT_TRUE(m_pBox->isVisible());
        EXPECT_TRUE(m_pBox->GetOkButton()->isEnabled());
    }
}

TEST_F(ReportBugBoxTest, AReportArrivesAsOneEncodedFormAndTheFormIsReset)
{
    REQUIRE_DISPLAY();
    m_Server.Answer(200, "{\"result\":\"success\"}");
    fc::test::ScriptedBoxes boxes;
    // The checks follow without any wait, so the whole exchange, reply and message box included,
    // has to be over when the click returns.
    QTest::mouseClick(m_pBox->GetOkButton(), Qt::LeftButton);
    ASSERT_EQ(m_Server.vRequests.size(), 1u);
    const LocalHttpServer::Request& request = m_Server.vRequests[0];
    EXPECT_EQ(request.sMethod, QByteArray("POST"));
    EXPECT_EQ(request.sPath, QByteArray("/userreport/report.php"));
    EXPECT_TRUE(request.sHead.contains("application/x-www-form-urlencoded"));
    std::map<QString, QString> fields = FormFields(request.sBody);
    // The five names are description, email, user_html, fc_html and report_type; each is looked at
    // below. The count also catches a field that is added or split off by bad encoding.
    EXPECT_EQ(fields.size(), 5u);
    // No tool is chosen, so the name falls back to "General". Its 7 letters and the 31 blanks make
    // 38 columns, and more text may follow.
    EXPECT_TRUE(fields["description"].startsWith(QStringLiteral("User Reported Bug : General") + QString(31, ' ')));
    EXPECT_TRUE(fields["description"].contains(QStringLiteral("No specific tool selected by the user{panel}")));
    // "&" and "=" of the user's text arrive intact.
    EXPECT_TRUE(fields["description"].contains(QStringLiteral("Cut & paste = crash{panel}")));
    EXPECT_TRUE(fields["description"].contains(QStringLiteral("{panel:title=Environment")));
    EXPECT_EQ(fields["email"], QStringLiteral("user@example.org"));
    EXPECT_TRUE(fields["user_html"].startsWith(QStringLiteral("<html><body>Dear Fennic User,")));
    EXPECT_TRUE(fields["fc_html"].contains(QStringLiteral("<strong>Tool : General</strong><br><br>")));
    // The version is written out here, so this line has to change together with the product's
    // version.
    EXPECT_TRUE(fields["fc_html"].contains(QStringLiteral("FCVersion:11.0.544; ")));
    EXPECT_EQ(fields["report_type"], QStringLiteral("bug"));

    ASSERT_EQ(boxes.vAsked.size(), 1u);
    EXPECT_EQ(boxes.vAsked[0].sText,
              QStringLiteral("The issue has been successfully reported to Fennic support. Thank you!"));
    EXPECT_FALSE(m_pBox->isVisible());
    // Success puts the tool list and the details back to their initial state but keeps the
    // address, so that the next report does not need it again.
    EXPECT_EQ(m_pBox->GetToolList()->itemText(0), QStringLiteral("Select a tool"));
    EXPECT_TRUE(m_pBox->GetDetailsEdit()->toPlainText().isEmpty());
    EXPECT_EQ(m_pBox->GetEmailEdit()->text(), QStringLiteral("user@example.org"));
    EXPECT_TRUE(m_pBox->GetOkButton()->isEnabled());
}

TEST_F(ReportBugBoxTest, AnyOtherAnswerIsAFailureAndKeepsTheEntries)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        int nStatus;
        const char* pBody;
    };
    // The rows separate the two conditions for success: status 200 without the word "success" in
    // the body fails, and so does the word with status 500.
    const Case cases[] = {{200, "ok"}, {500, "success"}, {200, ""}, {0, ""}};
    // The rounds build on each other: nothing refills the form, so a failure that lost the entries
    // or left OK disabled would also make the following round fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nStatus) + c.pBody);
        m_Server.Answer(c.nStatus, c.pBody);
        fc::test::ScriptedBoxes boxes;
        QTest::mouseClick(m_pBox->GetOkButton(), Qt::LeftButton);
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sText,
                  QStringLiteral("Sorry! The issue could not be reported to Fennic support. Please try again later."));
        EXPECT_TRUE(m_pBox->isVisible());
        EXPECT_EQ(m_pBox->GetDetailsEdit()->toPlainText(), QStringLiteral("Cut & paste = crash"));
        EXPECT_TRUE(m_pBox->GetOkButton()->isEnabled());
        EXPECT_TRUE(m_pBox->GetCancelButton()->isEnabled());
    }
}

TEST_F(ReportBugBoxTest, WithoutTheMachineBoxNoMachineInformationIsSent)
{
    REQUIRE_DISPLAY();
    // The machine text stays in its edit field; only the check mark decides whether it goes into
    // the report.
    m_pBox->GetMachineInfoCheck()->setChecked(false);
    m_pBox->GetToolList()->setCurrentIndex(3);
    const QString sTool = m_pBox->GetToolList()->currentText();
    const QString sInfo = m_pBox->GetInfoEdit()->toPlainText();
    // An empty sInfo would count as contained in every string and make the checks below fail for
    // the wrong reason.
    ASSERT_FALSE(sInfo.isEmpty());
    // The three texts are built directly, without posting: the tracker description and both
    // variants of the HTML copy.
    for (const QString& sText : {m_pBox->MakeBugDescription(), m_pBox->MakeBugHtml(true), m_pBox->MakeBugHtml(false)}) {
        EXPECT_FALSE(sText.contains(sInfo));
        EXPECT_FALSE(sText.contains(QStringLiteral("Environment")));
        EXPECT_TRUE(sText.contains(sTool));
    }
    EXPECT_TRUE(m_pBox->MakeBugDescription().startsWith(QStringLiteral("User Reported Bug : ") + sTool));
}

// What the user typed or chose arrives as literal text: escaped in the HTML
// copies and in the tracker markup, so that it can neither add markup nor
// close the report's own.
TEST_F(ReportBugBoxTest, UserTextArrivesAsLiteralText)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pTyped;
        const char* pHtml;    // in both HTML copies
        const char* pMarkup;  // in the description
    };
    // HTML escaping touches <, >, & and the double quote, so the last three rows come out
    // unchanged there. The markup puts a backslash before characters such as braces, brackets,
    // "*", "|" and ":", and leaves <, > and & alone. A typed backslash becomes the entity &#92;
    // instead of a doubled one: C:\path turns into C\:&#92;path.
    const Case cases[] = {
        {"<script>alert(\"x\")</script> & more", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more",
         "<script>alert\\(\"x\"\\)</script> & more"},
        {"{panel}*bold* [link|http://a.b] {code}x{code}", "{panel}*bold* [link|http://a.b] {code}x{code}",
         "\\{panel\\}\\*bold\\* \\[link\\|http\\://a.b\\] \\{code\\}x\\{code\\}"},
        {"h1. Heading\n bq. quote\n# one\n- two :) (y)", "h1. Heading\n bq. quote\n# one\n- two :) (y)",
         "h1\\. Heading\n bq\\. quote\n\\# one\n\\- two \\:\\) \\(y\\)"},
        {"C:\\path\\{x}", "C:\\path\\{x}", "C\\:&#92;path&#92;\\{x\\}"},
    };
    m_Server.Answer(200, "success");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pTyped);
        m_pBox->ResetForm();
        // A list entry is overwritten with the typed text so that the tool name passes through the
        // escaping as well, not just the edit fields.
        m_pBox->GetToolList()->setItemText(2, QString::fromUtf8(c.pTyped));
        m_pBox->GetToolList()->setCurrentIndex(2);
        m_pBox->GetDetailsEdit()->setPlainText(QString::fromUtf8(c.pTyped));
        m_pBox->GetSpecialEdit()->setPlainText(QString::fromUtf8(c.pTyped));
        m_pBox->GetInfoEdit()->setPlainText(QString::fromUtf8(c.pTyped));
        // A successful report hides the box, so every round has to show it again before clicking.
        m_pBox->show();
        // Dropping the earlier requests lets the size check and index 0 refer to this round alone.
        m_Server.vRequests.clear();
        fc::test::ScriptedBoxes boxes;
        QTest::mouseClick(m_pBox->GetOkButton(), Qt::LeftButton);
        ASSERT_EQ(m_Server.vRequests.size(), 1u);
        std::map<QString, QString> fields = FormFields(m_Server.vRequests[0].sBody);
        const QString sHtml = QString::fromUtf8(c.pHtml);
        const QString sMarkup = QString::fromUtf8(c.pMarkup);
        for (const char* pField : {"user_html", "fc_html"}) {
            const QString& sCopy = fields[QLatin1String(pField)];
            EXPECT_TRUE(sCopy.contains(QStringLiteral("<strong>Tool : ") + sHtml + QStringLiteral("</strong>")))
                << pField << ": " << sCopy.toStdString();
            // The same text was put in four places, the tool, details, special details and machine
            // information, and each has to show up exactly once.
            EXPECT_EQ(sCopy.count(sHtml), 4) << pField;
            EXPECT_EQ(sCopy.count(QStringLiteral("<script>")), 0) << pField;
        }
        // In the second row the typed {panel} becomes \{panel\}. The backslash before the closing
        // brace keeps it out of the count of {panel}, which therefore stays at the report's own
        // four.
        const QString& sDescription = fields[QStringLiteral("description")];
        EXPECT_TRUE(sDescription.startsWith(QStringLiteral("User Reported Bug : ") + sMarkup))
            << sDescription.toStdString();
        // Tool heading and panel, details, special details, environment.
        EXPECT_EQ(sDescription.count(sMarkup), 5) << sDescription.toStdString();
        // The report's own panels stay the only ones.
        EXPECT_EQ(sDescription.count(QStringLiteral("{panel}")), 4);
    }
}

// ---- proxy login ------------------------------------------------------------------------

// An HTTP proxy that takes only "user" / "secret" and then refuses to
// connect anywhere (502), as a proxy without a route would.
class FakeProxy
{
public:
    FakeProxy()
    {
        // The fixed answer is a refusal for everybody. The check of the credentials is added by a
        // test through m_Server.rawAnswer, which is why the server is public.
        m_Server.Answer(407, QByteArray());
        // The application proxy is process-wide, so the old one is saved before it is replaced and
        // put back by the destructor. Otherwise later tests would keep using the port of a server
        // that is gone.
        m_pPrevious = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), Port()));
    }
    ~FakeProxy() { QNetworkProxy::setApplicationProxy(m_pPrevious); }
    quint16 Port() const { return QUrl(m_Server.Url("/")).port(); }
    LocalHttpServer m_Server;

private:
    QNetworkProxy m_pPrevious;
};

TEST(ProxyLoginTest, WithoutAProxyOnlyCancelIsOffered)
{
    REQUIRE_DISPLAY();
    fc::test::Application();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Both variables are overridden before the dialog is built, so a proxy configured on the
    // machine running the test cannot enable the fields.
    fc::test::ScopedEnvironment noProxy("https_proxy", nullptr);
    fc::test::ScopedEnvironment noProxy2("http_proxy", nullptr);
    QTProxyLoginDialog dialog;
    // The same user name enables OK in the next test, where a proxy is set; here it must not.
    dialog.GetUserEdit()->setText(QStringLiteral("user"));
    EXPECT_FALSE(dialog.GetUserEdit()->isEnabled());
    EXPECT_FALSE(dialog.GetPasswordEdit()->isEnabled());
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
}

TEST(ProxyLoginTest, AStoredUserEnablesValidationAnEmptyOneDoesNot)
{
    REQUIRE_DISPLAY();
    fc::test::Application();
    // The proxy has to be set before the dialog is built. Nothing is clicked in this test, so only
    // the enabling of the button is checked, and a user name alone is enough for it.
    FakeProxy proxy;
    QTProxyLoginDialog dialog;
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
    dialog.GetUserEdit()->setText(QStringLiteral("user"));
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    EXPECT_TRUE(dialog.GetErrorLabel()->isHidden());
    dialog.GetUserEdit()->clear();
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
}

TEST(ProxyLoginTest, RefusedCredentialsShowTheErrorAndOnlyAcceptedOnesAreStored)
{
    REQUIRE_DISPLAY();
    fc::test::ClearPendingQuit();
    FakeProxy proxy;
    // Basic authentication sends the Base64 form of "user:password", so "user:wrong" yields a
    // different header and falls through to the 407.
    const QByteArray sAccepted = "Proxy-Authorization: Basic " + QByteArray("user:secret").toBase64();
    // The string is captured by value because the proxy is declared first and so outlives
    // sAccepted.
    proxy.m_Server.rawAnswer = [sAccepted](const LocalHttpServer::Request& request) -> QByteArray {
        // A 502 means the proxy took the login and failed only afterwards. The dialog has to count
        // that as accepted, as the checks after the second click show.
        if (request.sHead.contains(sAccepted)) {
            return "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        // The Proxy-Authenticate header names the scheme, without which a client does not know how
        // to answer the refusal.
        return "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"fake\"\r\n"
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
    };
    QTProxyLoginDialog::SetServiceBaseUrl(QStringLiteral("https://service.example"));
    Config* pConfig = Config::GetInstance();
    // Starting from empty values makes the isEmpty checks after the refusal prove that nothing was
    // stored.
    pConfig->SetProxyUserId(QString());
    pConfig->SetProxyUserPassword(QString());

    QTProxyLoginDialog dialog;
    dialog.show();
    dialog.GetUserEdit()->setText(QStringLiteral("user"));
    dialog.GetPasswordEdit()->setText(QStringLiteral("wrong"));
    QTest::mouseClick(dialog.GetOkButton(), Qt::LeftButton);
    // Both conditions are awaited because the second attempt needs an enabled OK button. The wait
    // runs the event loop and ends as soon as they hold; 10000 ms is just the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.GetErrorLabel()->isHidden() && dialog.GetOkButton()->isEnabled(); },
                                10000));
    EXPECT_EQ(dialog.GetErrorLabel()->text(), QStringLiteral("Incorrect credentials..."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(fc::test::Keyring().Entries().count(QStringLiteral("ProxyUserPwd")), 0u) << "refused ones are not kept";
    EXPECT_TRUE(pConfig->GetProxyUserId().isEmpty());
    EXPECT_TRUE(pConfig->GetProxyUserPassword().isEmpty());

    dialog.GetPasswordEdit()->setText(QStringLiteral("secret"));
    QTest::mouseClick(dialog.GetOkButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000));
    // A cancelled dialog is invisible too, so the result is what tells acceptance apart.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(pConfig->GetProxyUserId(), QStringLiteral("user"));
    EXPECT_EQ(pConfig->GetProxyUserPassword(), QStringLiteral("secret"));
    // In the keyring (its stand-in here), never in the settings file.
    const std::map<QString, QString>& keyring = fc::test::Keyring().Entries();
    // The lookup is guarded because at() throws on a missing key; this way a missing entry is
    // reported as an ordinary mismatch.
    EXPECT_EQ(keyring.count(QStringLiteral("ProxyUserId")) ? keyring.at(QStringLiteral("ProxyUserId")) : QString(),
              QStringLiteral("user"));
    EXPECT_EQ(keyring.count(QStringLiteral("ProxyUserPwd")) ? keyring.at(QStringLiteral("ProxyUserPwd")) : QString(),
              QStringLiteral("secret"));
    EXPECT_TRUE(dialog.GetErrorLabel()->isHidden());
    // Config is shared by the whole process, so the login is removed again. The checks above are
    // all EXPECT, so a failing one does not skip this step.
    pConfig->SetProxyUserId(QString());
    pConfig->SetProxyUserPassword(QString());
}

}  // namespace
