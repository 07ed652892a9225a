#include "qtui/dialogs/fcReportBugBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QUrl>

#include "qtui/dialogs/fcUpgradeDialog.h"
#include "sys/AbstractUI.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

#ifndef FENNIC_PRODUCT_SITE
#define FENNIC_PRODUCT_SITE "https://www.fennic.example"
#endif

namespace {

const char* const kPanel = "|borderStyle=dashed|borderColor=#ccc|titleBGColor=#F7D6C1|bgColor=#FFFFCE}";
const int kIconInformation = 1;

QStringList ConstructionTools()
{
    return {fcReportBugBox::tr("choose a tool from following list..."),
            fcReportBugBox::tr("Select Tools"),
            fcReportBugBox::tr("Fennic"),
            fcReportBugBox::tr("Sculpt"),
            fcReportBugBox::tr("Edit Tools"),
            fcReportBugBox::tr("Analysis Tools"),
            fcReportBugBox::tr("Shaders"),
            fcReportBugBox::tr("File I/O"),
            fcReportBugBox::tr("3D Printing")};
}

QStringList ResetTools()
{
    return {fcReportBugBox::tr("Select a tool"), fcReportBugBox::tr("Select Tools"), fcReportBugBox::tr("Sculpt"),
            fcReportBugBox::tr("Edits"),         fcReportBugBox::tr("Analysis"),     fcReportBugBox::tr("Shaders"),
            fcReportBugBox::tr("File I/O"),      fcReportBugBox::tr("3D Printing")};
}

const char* const kRequired = "<span style=\" font-style:italic; color:#ff0000;\">Required</span>";

QLabel* RichLabel(const QString& sObjectName, const QString& sHtml, bool bWrap, QWidget* pParent)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setObjectName(sObjectName);
    pLabel->setTextFormat(Qt::RichText);
    pLabel->setText(sHtml);
    pLabel->setWordWrap(bWrap);
    return pLabel;
}

QPlainTextEdit* TextBox(const char* pName, QWidget* pParent)
{
    auto* pEdit = new QPlainTextEdit(pParent);
    pEdit->setObjectName(QLatin1String(pName));
    pEdit->setFixedHeight(70);
    return pEdit;
}

QString Encoded(const QString& sValue)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(sValue));
}

// What the user typed (or chose, or may edit) enters the report as literal
// text. In the HTML copies: &, <, > and " become character references.
QString HtmlText(const QString& sText)
{
    return sText.toHtmlEscaped();
}

// In the tracker's wiki markup: every character the markup gives a meaning
// (macros, links, tables, text effects, lists, emoticons) is escaped with a
// backslash; a backslash itself, which would escape the next character or
// with a second one break the line, becomes its character reference; and a
// line that would start a heading or a quotation block ("h1." .. "h6.",
// "bq.") has its dot escaped.
QString MarkupText(const QString& sText)
{
    static const QString kSpecial = QStringLiteral("{}[]|*_+-^~?!#():;");
    QString sOut;
    sOut.reserve(sText.size() * 2);
    bool bLineStart = true;
    for (int i = 0; i < sText.size(); ++i) {
        const QChar c = sText[i];
        if (bLineStart) {
            static const QRegularExpression kBlock(QStringLiteral("^[ \\t]*(h[1-6]|bq)\\."));
            const QRegularExpressionMatch match = kBlock.match(sText.mid(i, 16));
            if (match.hasMatch()) {
                sOut += sText.mid(i, match.capturedLength() - 1) + QStringLiteral("\\.");
                i += match.capturedLength() - 1;
                bLineStart = false;
                continue;
            }
        }
        bLineStart = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        if (c == QLatin1Char('\\')) {
            sOut += QStringLiteral("&#92;");
        } else {
            if (kSpecial.contains(c)) {
                sOut += QLatin1Char('\\');
            }
            sOut += c;
        }
    }
    return sOut;
}

}  // namespace

fcReportBugBox* fcReportBugBox::GetInstance()
{
    static fcReportBugBox* s_pBox = new fcReportBugBox;
    return s_pBox;
}

fcReportBugBox::fcReportBugBox() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("fcReportBug"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    const UIStyle& style = *UIStyle::GetInstance();
    setStyleSheet(style.GetButtonStyle() + style.GetCheckBoxStyle() + style.GetSpinBoxStyle() +
                  style.GetComboBoxStyle() +
                  QStringLiteral("QDialog { background-color: #ede8e4; } QLabel{color:#6b6864;} QCheckBox "
                                 "{color:#6b6864;}"));
    m_sReportUrl = QStringLiteral(FENNIC_PRODUCT_SITE) + QStringLiteral("/userreport/report.php");
    setMinimumWidth(520);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* pOuter = new QGridLayout(this);
    pOuter->setObjectName(QStringLiteral("gridLayout_2"));
    pOuter->setContentsMargins(20, 20, 20, 20);

    auto* pPage = new QWidget(this);
    pPage->setObjectName(QStringLiteral("bugLayout"));
    auto* pGrid = new QGridLayout(pPage);
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    pGrid->setContentsMargins(0, 0, 0, 0);
    auto spacer = [&](int nRow) {
        pGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), nRow, 0, 1, 2);
    };
    QLabel* pHelp = RichLabel(QStringLiteral("labelHelp"),
                              tr("To help us reproduce your bug, it is important that you provide as much "
                                 "information as possible. Please fill out the following sections."),
                              true, pPage);
    pGrid->addWidget(pHelp, 0, 0, 1, 2);
    spacer(1);
    QLabel* pProblem =
        RichLabel(QStringLiteral("labelProblem"), tr("<b>What problem are you facing?</b>"), false, pPage);
    pGrid->addWidget(pProblem, 2, 0);
    QLabel* pToolLabel =
        RichLabel(QStringLiteral("labelTool"), tr("I have a problem with this tool."), false, pPage);
    pGrid->addWidget(pToolLabel, 3, 0);
    m_pTool = new QComboBox(pPage);
    m_pTool->setObjectName(QStringLiteral("comboBoxTool"));
    m_pTool->setFixedHeight(23);
    m_pTool->addItems(ConstructionTools());
    m_pTool->setCurrentIndex(0);
    pGrid->addWidget(m_pTool, 4, 0, 1, 2);
    spacer(5);
    QLabel* pShare = RichLabel(QStringLiteral("labelShare"),
                               tr("<p><b>Share all the details.</b></p><p>The more we know, the better we can help, "
                                  "for example what were you doing, when you noticed this problem? ") +
                                   QLatin1String(kRequired) + QStringLiteral("</p>"),
                               true, pPage);
    pGrid->addWidget(pShare, 6, 0, 1, 2);
    m_pDetails = TextBox("textboxDetails", pPage);
    pGrid->addWidget(m_pDetails, 7, 0, 1, 2);
    spacer(8);
    QLabel* pSpecial = RichLabel(
        QStringLiteral("labelSpecial"),
        tr("<p><b>Anything special about your model?</b></p><p>Polycount, Type of faces, Quality etc.</p>"), false,
        pPage);
    pGrid->addWidget(pSpecial, 9, 0, 1, 2);
    m_pSpecial = TextBox("textboxSpecial", pPage);
    pGrid->addWidget(m_pSpecial, 10, 0, 1, 2);
    spacer(11);
    QLabel* pInfo = RichLabel(QStringLiteral("labelInfo"),
                              tr("<p><b>We have collected following information about your machine.</b></p><p>This "
                                 "will help us analyse the problem better. You can modify this information to "
                                 "reflect correct data.</p>"),
                              true, pPage);
    pGrid->addWidget(pInfo, 12, 0, 1, 2);
    m_pInfo = TextBox("textboxInfo", pPage);
    pGrid->addWidget(m_pInfo, 13, 0, 1, 2);
    m_pUseInfo = new QCheckBox(tr("Yes, use above machine information to analyse the problem better."), pPage);
    m_pUseInfo->setObjectName(QStringLiteral("checkBox"));
    m_pUseInfo->setChecked(true);
    pGrid->addWidget(m_pUseInfo, 14, 0, 1, 2);
    pOuter->addWidget(pPage, 0, 0, 1, 2);

    QLabel* pEmailLabel = RichLabel(QStringLiteral("labelEmail"),
                                    tr("<b>What's your email address? </b>") + QLatin1String(kRequired), false, this);
    pOuter->addWidget(pEmailLabel, 1, 0, 1, 2);
    m_pEmail = new QLineEdit(this);
    m_pEmail->setObjectName(QStringLiteral("lineEditEmail"));
    m_pEmail->setFixedHeight(24);
    pOuter->addWidget(m_pEmail, 2, 0, 1, 2);
    QLabel* pCheckEmail = RichLabel(QStringLiteral("labelChekEmail"),
                                    tr("This is where we'll get back to you. Double check that it's right."), false,
                                    this);
    pOuter->addWidget(pCheckEmail, 3, 0, 1, 2);
    auto* pButtons = new QWidget(this);
    pButtons->setObjectName(QStringLiteral("horizontalLayoutAcceptWidget"));
    auto* pButtonRow = new QHBoxLayout(pButtons);
    pButtonRow->setObjectName(QStringLiteral("horizontalLayoutAcceptButtons"));
    pButtonRow->setContentsMargins(0, 0, 0, 0);
    pButtonRow->setAlignment(Qt::AlignRight);
    m_pOk = new QPushButton(tr("OK"), pButtons);
    m_pOk->setObjectName(QStringLiteral("pushButtonOk"));
    m_pCancel = new QPushButton(tr("Cancel"), pButtons);
    m_pCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    for (QPushButton* pButton : {m_pOk, m_pCancel}) {
        pButton->setMinimumSize(75, 24);
        pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pButtonRow->addWidget(pButton);
    }
    pOuter->addWidget(pButtons, 4, 1);

    const QFont small = style.GetSmallFont();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pUseInfo, m_pTool, pHelp, pInfo, pProblem, pShare,
                                                            pSpecial, pToolLabel, m_pEmail, m_pDetails, m_pInfo,
                                                            m_pSpecial, pEmailLabel, pCheckEmail}) {
        pWidget->setFont(small);
    }
    FillMachineInfo();
    connect(m_pOk, &QPushButton::clicked, this, &fcReportBugBox::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &fcReportBugBox::reject);
}

void fcReportBugBox::FillMachineInfo()
{
    m_pInfo->setPlainText(QStringLiteral("FCVersion:") + QLatin1String(fcUpgradeDialog::GetCurrentVersion()) +
                          QStringLiteral("; ") + xgm::AbstractUI::GetSystemInfoString());
}

void fcReportBugBox::SetMode(int nMode)
{
    m_nMode = nMode;
    setWindowTitle(tr("I found a Bug!"));
    adjustSize();
}

QString fcReportBugBox::MakeBugDescription() const
{
    const bool bTool = m_pTool->currentIndex() != 0;
    const QString sTool = MarkupText(m_pTool->currentText());
    QString s = tr("User Reported Bug : ") + (bTool ? sTool : tr("General")) + QString(31, ' ');
    s += QStringLiteral(" {panel:title=Tool") + QLatin1String(kPanel) +
         (bTool ? sTool : tr("No specific tool selected by the user")) + QStringLiteral("{panel}");
    s += QStringLiteral("{panel:title=More Details") + QLatin1String(kPanel) + MarkupText(m_pDetails->toPlainText()) +
         QStringLiteral("{panel}");
    s += QStringLiteral("{panel:title=Special Details") + QLatin1String(kPanel) +
         MarkupText(m_pSpecial->toPlainText()) + QStringLiteral("{panel}");
    if (m_pUseInfo->isChecked()) {
        s += QStringLiteral("{panel:title=Environment") + QLatin1String(kPanel) + MarkupText(m_pInfo->toPlainText()) +
             QStringLiteral("{panel}");
    }
    return s;
}

QString fcReportBugBox::MakeBugHtml(bool bForUser) const
{
    QString s = QStringLiteral("<html><body>");
    if (bForUser) {
        s += tr("Dear Fennic User,<p>We have logged your report in our bug data base. Thank you for talking to us.");
        s += tr("<p>Please find the copy of report submitted by you below.<br>");
    } else {
        s += tr("Dear Fennic,<p>I am sending you a bug report. Following is the text of report<br>");
    }
    s += QStringLiteral("<hr>");
    s += m_pTool->currentIndex() != 0
             ? tr("<strong>Tool : ") + HtmlText(m_pTool->currentText()) + tr("</strong><br><br>")
             : tr("<strong>Tool : General</strong><br><br>");
    s += tr("<strong>More Details</strong><br><br>") + HtmlText(m_pDetails->toPlainText()) + QStringLiteral("<br><br>");
    s += tr("<strong>Special Details</strong><br><br>") + HtmlText(m_pSpecial->toPlainText()) +
         QStringLiteral("<br><br>");
    if (m_pUseInfo->isChecked()) {
        s += tr("<strong>Environment</strong><br><br>") + HtmlText(m_pInfo->toPlainText()) + QStringLiteral("<br>");
    }
    s += bForUser ? tr("<p>Thank You,<br> Fennic Support") : QStringLiteral("<hr><p>");
    s += QStringLiteral("</body></html>");
    return s;
}

void fcReportBugBox::ResetForm()
{
    m_pDetails->clear();
    m_pSpecial->clear();
    m_pInfo->clear();
    m_pTool->clear();
    m_pTool->addItems(ResetTools());
    m_pTool->setCurrentIndex(0);
    m_pUseInfo->setChecked(true);
    FillMachineInfo();
    m_pOk->setEnabled(true);
    m_pCancel->setEnabled(true);
}

void fcReportBugBox::accept()
{
    const QString sEmail = m_pEmail->text();
    if (sEmail.isEmpty() || !sEmail.contains(QLatin1Char('@')) || m_pDetails->toPlainText().isEmpty()) {
        return;
    }
    m_pOk->setEnabled(false);
    m_pCancel->setEnabled(false);
    const QString sBody = QStringLiteral("description=") + Encoded(MakeBugDescription()) + QStringLiteral("&email=") +
                          Encoded(sEmail) + QStringLiteral("&user_html=") + Encoded(MakeBugHtml(true)) +
                          QStringLiteral("&fc_html=") + Encoded(MakeBugHtml(false)) +
                          QStringLiteral("&report_type=bug");
    if (Post(sBody.toLatin1())) {
        QDialog::accept();
        ShowModalMessageBox(tr("Fennic"), tr("The issue has been successfully reported to Fennic support. Thank you!"),
                            kIconInformation, tr("Ok"));
        ResetForm();
        return;
    }
    ShowModalMessageBox(tr("Fennic"),
                        tr("Sorry! The issue could not be reported to Fennic support. Please try again later."),
                        fc::ModalIconCritical, tr("Ok"));
    m_pOk->setEnabled(true);
    m_pCancel->setEnabled(true);
}

bool fcReportBugBox::Post(const QByteArray& body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(m_sReportUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A site that never answers ends as a failure instead of keeping the box
    // locked with both buttons disabled.
    request.setTransferTimeout(m_nReplyTimeoutMs);
    QNetworkReply* pReply = manager.post(request, body);
    QEventLoop loop;
    connect(pReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (pReply->isRunning()) {
        loop.exec();
    }
    // The loop also ends when the application quits: no answer then.
    if (pReply->isRunning()) {
        pReply->abort();
    }
    const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = pReply->readAll();
    delete pReply;
    return nStatus == 200 && answer.contains("success");
}

void fcReportBugBox::reject()
{
    if (!m_pCancel->isEnabled()) {
        return;
    }
    QDialog::reject();
    ResetForm();
}

// The macros end with this file, which may share a unity batch.
#undef FENNIC_PRODUCT_SITE
