// Help documents and web pages: the PDF help files of the application folder
// in the configured locale, and the product's pages in the system browser.

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "Core/ToolManager.h"
#include "libgui/SceneUIContext.h"
#include "qtui/MainWindow.h"
#include "qtui/UIManager.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

#ifndef FENNIC_PRODUCT_SITE
#define FENNIC_PRODUCT_SITE "https://www.fennic.example"
#endif
#ifndef FENNIC_SOCIAL_SITE
#define FENNIC_SOCIAL_SITE "https://social.fennic.example"
#endif
#ifndef FENNIC_VIDEO_SITE
#define FENNIC_VIDEO_SITE "https://video.fennic.example"
#endif

namespace fc {

namespace {

// The help document of the base name for the configured locale: the
// locale's own file for the two locales that have one, else the default.
void OpenHelpDocument(const QString& sBaseName)
{
    const QString sLocale = Config::GetInstance()->GetLocale();
    QString sFile = sBaseName;
    if (sLocale == QLatin1String("zh_CN") || sLocale == QLatin1String("ja_JP")) {
        sFile += QLatin1Char('_') + sLocale;
    }
    sFile += QLatin1String(".pdf");
    const QString sPath = xgm::AbstractUI::GetRootFolderPath(false) + QStringLiteral("help_docs") + QDir::separator() + sFile;
    QDesktopServices::openUrl(QUrl::fromLocalFile(sPath));
}

void OpenPage(const QString& sSite, const char* pPath)
{
    QDesktopServices::openUrl(QUrl(sSite + QLatin1String(pPath)));
}

}  // namespace

void MainWindow::open3DPrintingInfo()
{
    OpenHelpDocument(QStringLiteral("printing3dinfo"));
}

void MainWindow::openKeyboardShortcutsDocument()
{
    OpenHelpDocument(QStringLiteral("hotkeys"));
}

void MainWindow::OnToolHelp()
{
    if (m_pCurrentContext != nullptr && m_pCurrentContext->GetToolManager()->HasActiveTool()) {
        UIManager::GetInstance()->LaunchToolTipWindow();
    } else {
        openKeyboardShortcutsDocument();
    }
}

void MainWindow::OnOpenOnlineHelp()
{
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

}  // namespace fc
