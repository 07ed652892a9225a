#pragma once
// The point-cloud import: ASCII point clouds (".asc") are meshed by the
// outside converter "Tesselin", started as a child process on the chosen
// files; when it ends, every STL file it wrote into the exchange folder is
// imported, the first replacing the scene or appended to it as the
// append-or-replace prompt decided, the others appended. The command returns
// with the converter running and the busy dialog shown; exactly one of the
// completion slots closes it.
//
// The exchange folder lies in this run's owner-only temporary folder, and
// the converter gets one argument per path (no shell, no quoting), so that
// neither another user nor a file name can steer what it reads or writes.

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

namespace fc {

class FileCommandHost;

class PointCloudImporter : public QObject
{
    Q_OBJECT
public:
    PointCloudImporter(FileCommandHost& host, QObject* pParent);

    /// The command: prompt (when the scene holds objects), file dialog "Open
    /// Point-Cloud files", then the converter on the chosen files.
    void ImportPointCloudFilesCommand();
    /// Starts a new converter process (the newest is kept) on the files,
    /// writing to sOutputPath; returns at once.
    void StartPointCloudConverter(const QStringList& vFiles, const QString& sOutputPath);

    /// The exchange folder, emptied before each conversion.
    static QString ExchangeFolder();
    /// The converter's folder: the program's own, or in development mode the
    /// folder named by "_Tesselin".
    static QString GetConverterFolder();
    /// The converter's arguments: "-i", the files, "-o", the output, "-d", the
    /// resolution.
    static QStringList ConverterArguments(const QStringList& vFiles, const QString& sOutputPath, int nResolution);

    QProcess* GetConverterProcess() const { return m_pConverter; }
    /// Between the start of a conversion and its completion slot.
    bool IsConverting() const { return m_bRunning; }

signals:
    /// After either completion slot has done its work.
    void ConversionEnded();

public slots:
    void handleReadyRead();
    void handleFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void handleError(QProcess::ProcessError error);

private:
    bool SceneHasObjects() const;
    // Ends the busy state once per conversion; false when it had ended.
    bool EndConversion();

    FileCommandHost& m_Host;
    QPointer<QProcess> m_pConverter;
    bool m_bRunning = false;
};

}  // namespace fc
