// Sending the objects through the printer maker's own program: without the
// program the user is offered its web page or a file; an old VozivEzir may
// first get the tip about the new one; then the objects are written in the
// program's format (all in one file as well when there are several) and the
// program is started on the file with an argument list, not waited for.
// The files go to a folder of this user's alone, kept while the program
// runs (the maker's program reads them after the send has returned) and
// removed when this program ends.

#include "prx/model/PRXActionHandler.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "prx/model/PRXTool.h"
#include "prx/model/PrintExport.h"
#include "prx/model/PrinterSoftware.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/fcLog.h"
#include "triform/Exports.h"

namespace prx {
namespace {

QString Tr(const char* pText) { return QCoreApplication::translate("PRXActionHandler", pText); }

// Made on first use, owner-only, removed with its files at exit.
QString HandOffFolder()
{
    static QTemporaryDir s_Folder(QDir::tempPath() + QLatin1Char('/') + MakeTempFolderName() +
                                  QStringLiteral("-XXXXXX"));
    return s_Folder.isValid() ? s_Folder.path() + QLatin1Char('/') : QString();
}

// False when the send ends with the tip.
bool OfferNewVozivEzir(const PrinterSoftwareInfo& info)
{
    Config* pConfig = Config::GetInstance();
    if (!Is3DPrinterPipelineEnabled() || !info.m_sProgramPath.contains(QLatin1String("VozivEzir")) ||
        !pConfig->IsShowVozivEzirUgradeMessage() || pConfig->GetShowVozivEzirUgradeMessageDelay() != 0 ||
        CompareVersions(GetMakerBotVersion(SettingsVendorRegistry()), QStringLiteral("2.4.1.62")) <= 0) {
        return true;
    }
    const int nAnswer = ShowModalChoiceBox(
        QStringLiteral("3D Print"),
        Tr("Tip: The New VozivEzir for Windows 8.1 allows you to 3D print directly to your makerbot!"),
        {Tr("Get new VozivEzir"), Tr("Tell me later"), Tr("Don't show this again")}, false, fc::ModalIconQuestion);
    if (nAnswer == 0) {
        QDesktopServices::openUrl(QUrl(info.m_sWebSite));
        return false;
    }
    if (nAnswer == 1) {
        pConfig->AdvanceVozivEzirUgradeMessageDelay();
    } else if (nAnswer == 2) {
        pConfig->SetShowVozivEzirUgradeMessage(false);
    }
    return true;
}

}  // namespace

void PRXActionHandler::SendToPrinterSoftware(const PrinterSoftwareInfo& info)
{
    if (info.m_sProgramPath.isEmpty()) {
        const int nAnswer = ShowModalChoiceBox(
            QStringLiteral("3D Print"),
            Tr("You need ") + info.m_sApplication + Tr(" to 3D print from this computer."),
            {Tr("Get"), Tr("Save to file"), Tr("Cancel")}, false, fc::ModalIconQuestion);
        if (nAnswer == 0) {
            QDesktopServices::openUrl(QUrl(info.m_sWebSite));
        } else if (nAnswer == 1) {
            onSave();
        }
        return;
    }
    if (!OfferNewVozivEzir(info)) {
        return;
    }
    const QString sFolder = HandOffFolder();
    if (sFolder.isEmpty()) {
        ShowModalMessageBox(Tr("Cannot Export"), Tr("Exporting to a file failed..."), fc::ModalIconCritical,
                            Tr("Ok"));
        return;
    }
    const QString sBase =
        sFolder + QStringLiteral("Fennic-3DPrint") + Now().toString(QStringLiteral("ddMMyy_hhmmss"));
    const QString sSingle = sBase + QLatin1Char('.') + info.m_sExtension;
    const bool bCombined = m_pTool->GetShownPrintObjects().size() >= 2;
    if (!m_pTool->ExportPrintObjects(sSingle.toStdString(), IsActivePrinterExtrusion(), bCombined)) {
        ShowModalMessageBox(Tr("Cannot Export"), Tr("Exporting to a file failed..."), fc::ModalIconCritical,
                            Tr("Ok"));
        return;
    }
    const QString sFile = bCombined ? sBase + QStringLiteral("_combined.") + info.m_sExtension : sSingle;
    fcLog::Printf("[PRXActionHandler] starting %s%s", info.m_sProgramPath.toUtf8().constData(),
                  PrinterSoftwareCommandLine(info, sFile).toUtf8().constData());
    if (!QProcess::startDetached(info.m_sProgramPath, PrinterSoftwareArguments(info, sFile))) {
        ShowModalMessageBox(QStringLiteral("3D Print"),
                            Tr("%1 could not be started.").arg(info.m_sApplication), fc::ModalIconWarning,
                            Tr("Ok"));
    }
}

}  // namespace prx
