// Help documents and web pages (the PDF help files of the application folder
// in the configured locale, the product's pages in the system browser), the
// feedback mail, the bug-report box, the about box, the preferences, the
// hand-off to Velto Design, the asset-library list choice and the folder of
// the point-cloud converter.

#include <QCommonStyle>
#include <QDesktopServices>
#include <QFileInfo>
#include <QDir>
#include <QUrl>
#include <QScrollBar>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "Core/ToolManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/librarylists/QBrushTextureLibraryListModel.h"
#include "qtui/librarylists/QBrushTextureLibraryListView.h"
#include "qtui/librarylists/QPartLibraryListModel.h"
#include "qtui/librarylists/QPartLibraryListView.h"
#include "qtui/librarylists/QPolygonPartLibraryListModel.h"
#include "qtui/librarylists/QPolygonPartLibraryListView.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/files/MeshExporter.h"
#include "qtui/files/PointCloudImporter.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/fcAboutBox.h"
#include "qtui/dialogs/fcReportBugBox.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/VeltoDesignLink.h"
#include "sys/fcLog.h"

#ifndef FENNIC_PRODUCT_SITE
// A build may define these four macros itself. Each must be a plain string literal, since
// QStringLiteral pastes a prefix onto it. The site values carry no trailing slash because the
// paths added to them begin with one: this default plus "/forum/" gives a single slash between
// host and path.
#define FENNIC_PRODUCT_SITE "https://www.fennic.example"
#endif
#ifndef FENNIC_SOCIAL_SITE
#define FENNIC_SOCIAL_SITE "https://social.fennic.example"
#endif
#ifndef FENNIC_VIDEO_SITE
#define FENNIC_VIDEO_SITE "https://video.fennic.example"
#endif
#ifndef FENNIC_SUPPORT_ADDRESS
// The bare address, without a scheme: OnEmailFeedback puts "mailto:" in front of it and also shows
// it as it stands when no mail program is found.
#define FENNIC_SUPPORT_ADDRESS "support@fennic.example"
#endif

namespace fc {

namespace {

// Opens a document or page with the desktop's program for it; says so when
// there is none, rather than doing nothing.
void OpenWithDesktop(const QUrl& url, const QString& sWhat)
{
    // The result covers only the hand-over to the desktop. A page that fails to load later in the
    // browser brings no message here.
    if (!QDesktopServices::openUrl(url)) {
        ShowModalMessageBox(QObject::tr("Fennic"),
                            QObject::tr("No program was found to open %1.").arg(sWhat.toHtmlEscaped()),
                            ModalIconWarning, QObject::tr("Ok"));
    }
}

// The help document of the base name for the configured locale: the
// locale's own file for the two locales that have one (the default when
// that file is not installed), else the default.
void OpenHelpDocument(const QString& sBaseName)
{
    // The root folder must already end in a separator, since "help_docs" is appended to it
    // directly.
    const QString sFolder = xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("help_docs") + QDir::separator();
    const QString sLocale = Config::GetInstance()->GetLocale();
    QString sPath = sFolder + sBaseName + QLatin1String(".pdf");
    // With the base name "hotkeys" and ja_JP the candidate is hotkeys_ja_JP.pdf. With another
    // locale, such as de_DE, sPath stays hotkeys.pdf and no localised name is built.
    if (sLocale == QLatin1String("zh_CN") || sLocale == QLatin1String("ja_JP")) {
        const QString sLocalised = sFolder + sBaseName + QLatin1Char('_') + sLocale + QLatin1String(".pdf");
        // The localised path also wins when neither file exists, so that the log and the message
        // below name the file of the user's locale. When only the default is installed, both
        // halves are false and the default stays.
        if (QFileInfo(sLocalised).isFile() || !QFileInfo(sPath).isFile()) {
            sPath = sLocalised;
        }
    }
    if (!QFileInfo(sPath).isFile()) {
        fcLog::Printf("[MainWindow] help document %s is missing", sPath.toUtf8().constData());
        ShowModalMessageBox(QObject::tr("Help"),
                            QObject::tr("The help document %1 is not installed.").arg(sPath.toHtmlEscaped()),
                            ModalIconWarning, QObject::tr("Ok"));
        return;
    }
    OpenWithDesktop(QUrl::fromLocalFile(sPath), sPath);
}

// The finished address serves as the link and as the name in the failure message, so the user can
// still read it when no browser is found. pPath is taken as Latin-1 and starts with a slash.
void OpenPage(const QString& sSite, const char* pPath)
{
    const QString sAddress = sSite + QLatin1String(pPath);
    OpenWithDesktop(QUrl(sAddress), sAddress);
}

}  // namespace

void MainWindow::open3DPrintingInfo()
{
    // The signal goes out before the document is looked for, so the request is reported even when
    // the PDF is missing.
    kelGA::CommandSignal().Emit("Fennic.AppLaunchDialog.3DPrintingInfo");
    OpenHelpDocument(QStringLiteral("printing3dinfo"));
}

void MainWindow::openKeyboardShortcutsDocument()
{
    kelGA::CommandSignal().Emit("Fennic.AppLaunchDialog.KeyboardShortcuts");
    OpenHelpDocument(QStringLiteral("hotkeys"));
}

void MainWindow::OnToolHelp()
{
    // A running tool has its own tip window. Without a context or a tool there is nothing to
    // explain, so the general shortcut list is opened instead.
    if (m_pCurrentContext != nullptr && m_pCurrentContext->GetToolManager()->HasActiveTool()) {
        UIManager::GetInstance()->LaunchToolTipWindow();
    } else {
        openKeyboardShortcutsDocument();
    }
}

void MainWindow::OnOpenOnlineHelp()
{
    // This site comes from a member of the window, unlike the forum, social and video pages, whose
    // sites are fixed when the program is built.
    OpenPage(m_sCommunitySite, "/fennic");
}

void MainWindow::OnOpenOnlineForum()
{
    OpenPage(QStringLiteral(FENNIC_PRODUCT_SITE), "/forum/");
}

void MainWindow::OnOpenTwitter()
{
    OpenPage(QStringLiteral(FENNIC_SOCIAL_SITE), "/fennic");
}

void MainWindow::OnOpenYouTube()
{
    OpenPage(QStringLiteral(FENNIC_VIDEO_SITE), "/fennic");
}

void MainWindow::OnEmailFeedback()
{
    // The body is encoded as a query value: its brackets and spaces stay text.
    QUrl mail(QStringLiteral("mailto:") + QLatin1String(FENNIC_SUPPORT_ADDRESS));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Feedback"));
    query.addQueryItem(QStringLiteral("body"), tr("[[ We love feedback, good or bad. Tell us everything! ]]"));
    mail.setQuery(query);
    OpenWithDesktop(mail, QStringLiteral(FENNIC_SUPPORT_ADDRESS));
}

void MainWindow::OnReportBug()
{
    fcReportBugBox* pBox = fcReportBugBox::GetInstance();
    // The box is a shared instance, so its mode is set on each opening rather than relying on what
    // an earlier use left there.
    pBox->SetMode(0);
    pBox->show();
}

namespace {

// Each call makes a new box, which WA_DeleteOnClose frees when it is closed, so no pointer to it
// is kept. The flag chooses whether it opens at the top or scrolled to its end.
void ShowAboutBox(MainWindow* pWindow, bool bAtUsageDataSection)
{
    auto* pBox = new fcAboutBox(pWindow);
    pBox->setStyleSheet(QStringLiteral("QFrame { border: 0px solid grey; }"));
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    if (bAtUsageDataSection) {
        // The pane knows its full height only once laid out.
        pBox->ensurePolished();
        pBox->adjustSize();
        pBox->layout()->activate();
        pBox->ScrollToEnd();
    }
    // The box is scrolled to its end before it is shown and once more afterwards, because showing
    // can lay the pane out again and change its scroll range.
    pBox->show();
    if (bAtUsageDataSection) {
        pBox->ScrollToEnd();
    }
}

}  // namespace

void MainWindow::OnShowAboutBox()
{
    ShowAboutBox(this, false);
}

void MainWindow::OnShowAboutBoxAnalyticsSection()
{
    ShowAboutBox(this, true);
}

void MainWindow::SetCollectingAnalyticsData(bool bCollect)
{
    Config::GetInstance()->SetCollectingAnalyticsData(bCollect);
}

void MainWindow::OnPreferences()
{
    fcSettingsDialog* pDialog = fcSettingsDialog::GetInstance(this);
    // The shared dialog is put back to its first tab on each opening, whichever tab was used last.
    pDialog->tabChanged(0);
    pDialog->show();
}

void MainWindow::OnSendToVeltoDesign()
{
    const QString sTitle = tr("Sending model to Velto Design");
    const std::wstring sExecutable = FindVeltoDesignExecutable();
    if (sExecutable.empty()) {
        const int nChoice = ShowModalChoiceBox(
            sTitle,
            tr("It looks like Velto Design is not installed on your system. Would you like to download Velto Design?"),
            QStringList{tr("Yes"), tr("No")}, false, ModalIconQuestion);
        // The answer is the index into the list of buttons, so 0 is "Yes". Another result leaves
        // the command without opening a page.
        if (nChoice == 0) {
            OpenPage(m_sCommunitySite, "/design");
        }
        return;
    }
    QString sPath;
    // A document that is not a FileCommandHost leaves sPath empty, just as a failed export does,
    // so both end in the one error message below.
    if (auto* pHost = dynamic_cast<FileCommandHost*>(m_pDocument.get())) {
        sPath = MeshExporter(*pHost).ExportSceneToTempFile(QStringLiteral("FCtoVeltoDesign"), QStringLiteral("stl"),
                                                           true);
    }
    if (sPath.isEmpty()) {
        ShowModalMessageBox(sTitle, tr("Oops something went wrong. Not able to send Model to Velto Design."),
                            ModalIconWarning, tr("Ok"));
        return;
    }
    SendFileToVeltoDesign(sExecutable, sPath.toStdWString());
}

void MainWindow::OnCurrentLibraryTypeChanged(int nType)
{
    // Only 1 and 2 pass through unchanged. Another value, such as -1 or 5, becomes 0, the part
    // library.
    ShowLibraryList(nType == 1 || nType == 2 ? nType : 0);
}

// Replaces the view in the library panel with one for the given type: 0 parts, 1 brush textures, 2
// polygon parts. The view is made first, then given the shared look, then its model and library,
// and last it is placed in the panel.
void MainWindow::ShowLibraryList(int nType)
{
    // The type is recorded even when the panel does not exist yet and nothing can be shown.
    m_nShownLibraryList = nType;
    if (m_pLibraryList == nullptr) {
        return;
    }
    // The old view, its layout (the models stay children of the window and
    // stay bound).
    for (QObject* pChild : m_pLibraryList->children()) {
        delete pChild;
    }
    LibraryManager* pManager = LibraryManager::GetInstance();
    QListView* pView = nullptr;
    if (nType == 0) {
        auto* pParts = new QPartLibraryListView(nullptr);
        pParts->setDragEnabled(true);
        pParts->setAcceptDrops(true);
        pParts->setDropIndicatorShown(true);
        pView = pParts;
    } else if (nType == 1) {
        pView = new QBrushTextureLibraryListView(nullptr);
    } else if (nType == 2) {
        pView = new QPolygonPartLibraryListView(nullptr);
    } else {
        return;
    }
    if (nType != 0) {
        pView->setDragEnabled(false);
        pView->setAcceptDrops(false);
        pView->setDropIndicatorShown(false);
    }
    pView->setViewMode(QListView::IconMode);
    pView->setIconSize(QSize(100, 100));
    pView->setGridSize(QSize(124, 124));
    pView->setSpacing(0);
    pView->setFlow(QListView::TopToBottom);
    pView->setWrapping(false);
    pView->setMovement(QListView::Snap);
    pView->setFrameShadow(QFrame::Sunken);
    // QWidget::setStyle does not take ownership of the style. Making the view its parent frees the
    // style together with the view.
    auto* pScrollStyle = new QCommonStyle;
    pScrollStyle->setParent(pView);
    pView->verticalScrollBar()->setStyle(pScrollStyle);
    pView->setAttribute(Qt::WA_MacShowFocusRect, false);

    if (nType == 0) {
        auto* pModel = new QPartLibraryListModel(this);
        pView->setModel(pModel);
        pModel->SetLibrary(pManager->GetCurrentPartLibrary());
        connect(this, SIGNAL(OnAddCurrentPartToLibrary()), pModel, SLOT(ExternalAddCurrentPartToLibrary()));
    } else if (nType == 1) {
        // The order matters: setModel gives the view a new selection model, so the library is set
        // and the selection prepared after it. The cast below holds because type 1 created this
        // very view class above.
        auto* pModel = new QBrushTextureLibraryListModel(this);
        pView->setModel(pModel);
        pModel->SetLibrary(pManager->GetCurrentBrushTextureLibrary());
        static_cast<QBrushTextureLibraryListView*>(pView)->InitializeSelection();
    } else {
        auto* pModel = new QPolygonPartLibraryListModel(this);
        pView->setModel(pModel);
        pModel->SetLibrary(pManager->GetCurrentPolygonLibrary());
        static_cast<QPolygonPartLibraryListView*>(pView)->ConnectSelectionModel();
    }
    auto* pLayout = new QVBoxLayout;
    pLayout->setContentsMargins(0, 2, 0, 2);
    pLayout->setSpacing(0);
    pLayout->addWidget(pView);
    // Installing the layout makes the view a direct child of the panel, which is where
    // GetLibraryListView looks for it.
    m_pLibraryList->setLayout(pLayout);
}

QListView* MainWindow::GetLibraryListView() const
{
    // An empty name matches any name, so the class alone decides. The result is null before the
    // panel is built and while it holds no view.
    return m_pLibraryList != nullptr ? m_pLibraryList->findChild<QListView*>(QString(), Qt::FindDirectChildrenOnly)
                                     : nullptr;
}

QString MainWindow::GetConverterFolder() const
{
    // In development mode without "_Tesselin" this is the program's folder,
    // not an empty one: the converter is never looked for at the file
    // system's root.
    return PointCloudImporter::GetConverterFolder();
}

}  // namespace fc

// The macros end with this file, which may share a unity batch.
#undef FENNIC_PRODUCT_SITE
#undef FENNIC_SOCIAL_SITE
#undef FENNIC_VIDEO_SITE
#undef FENNIC_SUPPORT_ADDRESS
