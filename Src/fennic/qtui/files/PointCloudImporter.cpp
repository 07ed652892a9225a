/*
 * Runs an outside converter on chosen point-cloud files and imports the STL files it leaves in an
 * exchange folder. The command settles append or replace, prepares the folder, enters the busy
 * state and returns while the process runs. Control comes back through the process's signals, to
 * the finished slot or the error slot, and whichever gets there first ends the conversion. The
 * running flag and the pointer to the newest process decide which signals count. The append choice
 * waits in the host until the import.
 */
#include "qtui/files/PointCloudImporter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "SceneGraph/Scene.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/ImportCommands.h"
#include "qtui/files/MeshImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// The name MeshImporter knows, so that files imported from here do not
// become the remembered import folder.
const char* const kExchangeFolderName = "Fennic_point_cloud_dump";

// Needed before each run because the finished slot imports every STL file it finds here, and
// leftovers of an earlier run would join the scene. Takes files with a dot in their name, hidden
// ones included; sub-folders stay.
void EmptyFolder(const QString& sFolder)
{
    QDir dir(sFolder);
    for (const QString& sName : dir.entryList(QStringList{QStringLiteral("*.*")}, QDir::Files | QDir::Hidden)) {
        dir.remove(sName);
    }
}

}  // namespace

PointCloudImporter::PointCloudImporter(FileCommandHost& host, QObject* pParent) : QObject(pParent), m_Host(host) {}

QString PointCloudImporter::ExchangeFolder()
{
    // An empty result means there is no private folder, and callers must test for it before
    // building a path from it.
    const QString sPrivate = SceneFileCommands::PrivateTemporaryFolder();
    return sPrivate.isEmpty() ? QString() : sPrivate + QLatin1Char('/') + QLatin1String(kExchangeFolderName);
}

QString PointCloudImporter::GetConverterFolder()
{
    if (xgm::AbstractUI::IsDevelMode()) {
        // An unset or empty variable falls through to the program's own folder.
        const QString sFolder = qEnvironmentVariable("_Tesselin");
        if (!sFolder.isEmpty()) {
            return sFolder;
        }
    }
    return QCoreApplication::applicationDirPath();
}

QStringList PointCloudImporter::ConverterArguments(const QStringList& vFiles, const QString& sOutputPath,
                                                   int nResolution)
{
    // Files a.asc and b.asc with output out/a and resolution 5 give: -i, a.asc, b.asc, -o, out/a,
    // -d, 5. Each path is a list element of its own, so spaces in it do no harm.
    QStringList vArguments{QStringLiteral("-i")};
    vArguments << vFiles;
    vArguments << QStringLiteral("-o") << sOutputPath << QStringLiteral("-d") << QString::number(nResolution, 10);
    return vArguments;
}

bool PointCloudImporter::SceneHasObjects() const
{
    return !m_Host.GetFileToolsContext()->GetScene()->GetObjects().empty();
}

void PointCloudImporter::ImportPointCloudFilesCommand()
{
    // Clears the choice of an earlier run. With an empty scene no prompt follows, and the first
    // output then starts a new scene.
    m_Host.SetPointCloudAppend(false);
    if (SceneHasObjects()) {
        const ImportCommands::Decision decision = ImportCommands(m_Host).AskAppendOrReplace(true);
        if (decision == ImportCommands::Cancel) {
            return;
        }
        m_Host.SetPointCloudAppend(decision == ImportCommands::Append);
    }
    QString sFolder = m_Host.GetLastImportFolder();
    if (sFolder.isEmpty()) {
        sFolder = xgm::AbstractUI::GetModelsPath();
    }
    const QStringList vFiles = ChooseOpenFileNames(nullptr, QObject::tr("Open Point-Cloud files"), sFolder,
                                                   QObject::tr("Point-Cloud File (*.asc)"));
    if (!vFiles.isEmpty()) {
        m_Host.SetLastImportFolder(QFileInfo(vFiles.front()).absolutePath());
        if (!SceneHasObjects()) {
            m_Host.HideStartupOpenDialog();
        }
        // Checked before the busy dialog, the cursor and the flag are set, so this early return
        // has none of them to undo.
        const QString sExchange = ExchangeFolder();
        if (sExchange.isEmpty() || !QDir().mkpath(sExchange) ||
            !QFile::setPermissions(sExchange, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            ShowModalMessageBox(QStringLiteral("Fennic"), QObject::tr("Error: Unable to process point cloud data."),
                                ModalIconCritical, QObject::tr("Ok"));
            return;
        }
        m_Host.ShowBusyDialog(QObject::tr("Processing point cloud data..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Set before the start, because a failed start can emit its error before start() returns,
        // and the error slot ignores errors while this is false.
        m_bRunning = true;
        EmptyFolder(sExchange);
        // The output is named after the first file up to its first dot: "scan.v2.asc" gives
        // "scan".
        StartPointCloudConverter(vFiles, sExchange + QLatin1Char('/') + QFileInfo(vFiles.front()).baseName());
    }
    m_Host.RaiseStartupOpenDialog();
}

void PointCloudImporter::StartPointCloudConverter(const QStringList& vFiles, const QString& sOutputPath)
{
    auto* pProcess = new QProcess(this);
    // Stored before the start, since the slots compare the sender with it. A newer process takes
    // the place of an older one, whose signals are then ignored.
    m_pConverter = pProcess;
    connect(pProcess, &QProcess::readyRead, this, &PointCloudImporter::handleReadyRead);
    connect(pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PointCloudImporter::handleFinished);
    connect(pProcess, &QProcess::errorOccurred, this, &PointCloudImporter::handleError);
    const QString sProgram = GetConverterFolder() + QStringLiteral("/Tesselin");
    const QStringList vArguments = ConverterArguments(vFiles, sOutputPath, Config::GetInstance()->GetMeshResolution());
    fcLog::Printf("[MainWindow::StartPointCloudConverter] %s %s", sProgram.toUtf8().constData(),
                  vArguments.join(QLatin1Char(' ')).toUtf8().constData());
    pProcess->start(sProgram, vArguments, QIODevice::ReadWrite);
}

void PointCloudImporter::handleReadyRead()
{
    if (m_pConverter != nullptr) {
        // The output is read only to be dropped, so that it does not pile up in the process's
        // buffer.
        m_pConverter->readAll();
    }
}

bool PointCloudImporter::EndConversion()
{
    // The flag works once per conversion: the first completion slot gets true and does the work, a
    // later one gets false and leaves. The wait cursor is not restored here; each slot does that
    // itself.
    if (!m_bRunning) {
        return false;
    }
    m_bRunning = false;
    m_Host.CloseBusyDialog();
    return true;
}

void PointCloudImporter::handleFinished(int /*exitCode*/, QProcess::ExitStatus /*exitStatus*/)
{
    // Lets through only the newest process, and only once it has stopped.
    if (m_pConverter == nullptr || m_pConverter->state() != QProcess::NotRunning || sender() != m_pConverter) {
        return;
    }
    // A converter that crashed also reports an error; the error slot has then
    // ended the conversion.
    if (!EndConversion()) {
        return;
    }
    // Taken before the imports, which may fill the scene; it is compared with the state
    // afterwards.
    const bool bWasEmpty = !SceneHasObjects();
    const QFileInfoList vOutputs =
        QDir(ExchangeFolder()).entryInfoList(QStringList{QStringLiteral("*.stl")}, QDir::Files);
    // Starts false, so a converter that wrote no STL file ends in the error box. The exit code is
    // not consulted.
    bool bLastImported = false;
    for (const QFileInfo& output : vOutputs) {
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        bLastImported = MeshImporter(m_Host).Import(output.absoluteFilePath(), false, false,
                                                    m_Host.GetPointCloudAppend(), true, vObjects);
        // From the second file on, everything is appended. After a "replace" answer with outputs
        // a, b and c, a is imported with append false, b and c with true; otherwise b would
        // replace a.
        m_Host.SetPointCloudAppend(true);
    }
    if (SceneHasObjects()) {
        // Hides the startup dialog only when this conversion took the scene from empty to filled.
        if (bWasEmpty && bLastImported && !m_Host.IsPrintContextCurrent()) {
            m_Host.HideStartupOpenDialog();
        }
    } else {
        m_Host.ShowStartupOpenDialog();
    }
    // Undoes the command's setOverrideCursor; Qt stacks these calls, so each needs exactly one
    // restore.
    QApplication::restoreOverrideCursor();
    if (!bLastImported) {
        ShowModalMessageBox(QStringLiteral("Fennic"),
                            QObject::tr("Error: Output stl file for Point-Cloud is incorrect !!!"), ModalIconCritical,
                            QObject::tr("Ok"));
    }
    m_Host.InvalidateView();
    // Emitted last, so receivers find the scene updated, the busy state over and any error box
    // dismissed.
    emit ConversionEnded();
}

void PointCloudImporter::handleError(QProcess::ProcessError /*error*/)
{
    // The sender is tested first, so that an error from an older process cannot end the current
    // conversion. A program that fails to start is reported only here, as no finished signal
    // follows; after a crash one does, and it stops at EndConversion.
    if (sender() != m_pConverter || !EndConversion()) {
        return;
    }
    QApplication::restoreOverrideCursor();
    // Nothing was imported on this path, so an empty scene brings the startup dialog back.
    if (!SceneHasObjects()) {
        m_Host.ShowStartupOpenDialog();
    }
    ShowModalMessageBox(QStringLiteral("Fennic"), QObject::tr("Error: Unable to process point cloud data."),
                        ModalIconCritical, QObject::tr("Ok"));
    emit ConversionEnded();
}

}  // namespace fc
