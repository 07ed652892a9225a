// The hand-off to a printer an OctoPrint server drives: the objects are
// written as one STL file, sliced into g-code by the slicer (an outside
// program given an argument list, waited for), and the g-code is given to
// the OctoPrint client, whose outcome is told later. The files are written
// in a folder of this user's alone, removed when the hand-off ends (the
// upload keeps its file open). Also the hand-off files' clock.

#include "prx/model/PRXActionHandler.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QUrl>

#include <algorithm>

#include "SceneGraph/MeshSO.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintExport.h"
#include "prx/model/PrintersData.h"
#include "prx/services/OctoprintAPI.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/SlicerSettings.h"
#include "sys/AbstractUI.h"
#include "sys/ModalBoxes.h"
#include "sys/fcLog.h"

namespace prx {
namespace {

QString Tr(const char* pText) { return QCoreApplication::translate("PRXActionHandler", pText); }

// A static inside the function exists from the first call on, whatever the order in which other
// files are initialised. The reference lets SetClock replace the function; while it is empty, Now
// reads the system clock.
std::function<QDateTime()>& Clock()
{
    static std::function<QDateTime()> s_Clock;
    return s_Clock;
}

// The slicer may take long on a dense model; one that hangs ends here.
constexpr int kSlicerTimeLimitMs = 30 * 60 * 1000;

QString SlicerProgram()
{
    QString sFolder = QCoreApplication::applicationDirPath();
    if (xgm::AbstractUI::HasRootOverride()) {
        sFolder = qEnvironmentVariable("_CuraEngine");
    }
    return sFolder + QStringLiteral("/CuraEngine");
}

// The centre of the objects' joint box: the selection's while an online
// print service is active, else every shown print object's.
Wm4::Vector3f ObjectsCentre(const PRXTool& tool)
{
    const bool bSelection = PrintServicesMgr::IsServiceInUse();
    const std::vector<std::shared_ptr<fc::MeshSO>> vObjects =
        bSelection ? tool.GetSelectedObjects() : tool.GetShownPrintObjects();
    Wm4::AxisAlignedBox3f box;
    for (size_t i = 0; i < vObjects.size(); ++i) {
        const Wm4::AxisAlignedBox3f b = vObjects[i]->GetBounds(false);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = i == 0 ? b.Min[k] : std::min(box.Min[k], b.Min[k]);
            box.Max[k] = i == 0 ? b.Max[k] : std::max(box.Max[k], b.Max[k]);
        }
    }
    // Checked before box is read: without an object nothing has been written to it.
    if (vObjects.empty()) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    return Wm4::Vector3f((box.Min[0] + box.Max[0]) / 2, (box.Min[1] + box.Max[1]) / 2, (box.Min[2] + box.Max[2]) / 2);
}

}  // namespace

void PRXActionHandler::SetClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

QDateTime PRXActionHandler::Now() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

// Returns whether to go on; false means the user wants to add supports first. bSupports becomes
// true only for the third answer, index 2, and makes SliceAndSend turn on support in the slicer's
// profile. A selection that has supports already brings no question and leaves it false.
bool PRXActionHandler::AskAboutSupports(bool& bSupports)
{
    bSupports = false;
    if (m_pTool->SelectionHasSupports()) {
        return true;
    }
    const int nAnswer =
        ShowModalChoiceBox(QStringLiteral("3D Print"),
                           Tr("One or more models do not have Supports. Do you wish to add supports?"),
                           {Tr("Yes"), Tr("No"), Tr("Let the printer decide")}, false, fc::ModalIconQuestion);
    if (nAnswer == 0) {
        return false;
    }
    bSupports = nAnswer == 2;
    return true;
}

void PRXActionHandler::SliceAndSend()
{
    // The profile is looked up before the question about supports, so the user is not asked
    // something that cannot lead to a print.
    const QString sPrinter = PrintersData::Instance()->GetActivePrinterName();
    const QString sProfile = QString::fromStdString(SlicerSettings::GetProfilePath(sPrinter.toStdString()));
    if (sProfile.isEmpty() || !QFileInfo(sProfile).isFile()) {
        ShowModalMessageBox(QStringLiteral("3D Print"),
                            Tr("Unable to send the model to %1 as we could not find the appropriate settings for "
                               "the printer")
                                .arg(sPrinter),
                            fc::ModalIconNone, Tr("Ok"));
        return;
    }
    bool bSupports = false;
    if (!AskAboutSupports(bSupports)) {
        return;
    }
    // Must stay in scope until UploadGCodeFile has been called, since its end removes the files
    // written below.
    const PrivateWorkFolder folder;
    const QString sFolder = QString::fromStdString(folder.Path());
    const QString sMesh = sFolder + QStringLiteral("Fennic-3DPrint.stl");
    const QString sGCode = sFolder + QStringLiteral("Fennic-3DPrint_") +
                           QLocale::system().toString(Now(), QStringLiteral("ddMMMyy_hhmmss")) +
                           QStringLiteral(".gcode");
    bool bSliced = false;
    if (folder.IsValid() && m_pTool->ExportPrintObjects(sMesh.toStdString(), false, false)) {
        try {
            SlicerSettings profile(sProfile.toStdString());
            profile.SetSupport(bSupports ? 1 : 0);
            int nX = 0, nY = 0;
            profile.GetPosition(nX, nY);
            const Wm4::Vector3f vCentre = ObjectsCentre(*m_pTool);
            // Shifts the profile's position by the objects' centre: scene X is added to the first
            // value, and scene Z is taken from the second. With a profile position of 100000 and
            // 100000 and a centre at X 1.5 and Z 2, the result is 115000 and 80000. The conversion
            // to int cuts off fractions.
            profile.SetPosition(int(vCentre[0] * 10000.0f + float(nX)), int(float(nY) - vCentre[2] * 10000.0f));
            // The arguments are separate list entries, so a path with spaces needs no quoting. The
            // mesh comes last, after the output file.
            QStringList vArguments{QStringLiteral("-v"), QStringLiteral("-p")};
            for (const std::string& sArgument : profile.BuildArguments()) {
                vArguments.append(QString::fromStdString(sArgument));
            }
            vArguments << QStringLiteral("-o") << sGCode << sMesh;
            QProcess slicer;
            // Forwarded output goes straight to this program's own channels, so nothing has to be
            // read here while the slicer runs.
            slicer.setProcessChannelMode(QProcess::ForwardedChannels);
            slicer.start(SlicerProgram(), vArguments);
            // Also false when the program could not be started. After a kill, the second wait
            // gives the process time to end before slicer is destroyed.
            if (!slicer.waitForFinished(kSlicerTimeLimitMs)) {
                slicer.kill();
                slicer.waitForFinished();
            }
            // A file that does not exist has size 0, so no output and empty output both count as a
            // failure. An exception leaves bSliced false and ends in the same message.
            bSliced = QFileInfo(sGCode).size() > 0;
        } catch (const std::exception& e) {
            fcLog::Printf("[PRXActionHandler] the slicer profile %s could not be read: %s",
                          sProfile.toUtf8().constData(), e.what());
        }
    }
    if (!bSliced) {
        ShowModalMessageBox(QStringLiteral("3D Print"),
                            Tr("Unable to send the model to %1 due to a slicing error. Please fix the model and try "
                               "again")
                                .arg(sPrinter),
                            fc::ModalIconNone, Tr("Ok"));
        return;
    }
    OctoprintAPI::Instance()->UploadGCodeFile(sPrinter, sGCode);
}

void PRXActionHandler::typeAPrintProcessed(bool bSuccess, const QString& sErrorMessage)
{
    const QString sPrinter = PrintersData::Instance()->GetActivePrinterName();
    QString sText;
    QString sSecond;
    if (bSuccess) {
        sText = Tr("Your print was successfully started on Printer %1");
        sSecond = Tr("Monitor Print");
    } else {
        sText = Tr("Cannot print...\n") +
                (sErrorMessage.isEmpty() ? Tr("Printer %1 is either busy or not available for printing at this "
                                              "time. Please try again later")
                                         : sErrorMessage);
        sSecond = Tr("Monitor Printer");
    }
    // The text is filled in by replace and not by arg, because an error message may have no %1 or
    // may hold other percent signs, which replace leaves alone.
    sText.replace(QLatin1String("%1"), sPrinter);
    if (ShowModalChoiceBox(QStringLiteral("3D Print"), sText, {Tr("Ok"), sSecond}, false, fc::ModalIconQuestion) ==
        1) {
        // The printer may be unknown to the client by now, in which case nothing is opened.
        if (const OctoprintPrinter* pRecord = OctoprintAPI::Instance()->FindPrinter(sPrinter)) {
            QDesktopServices::openUrl(QUrl(pRecord->baseUrl));
        }
    }
}

}  // namespace prx
