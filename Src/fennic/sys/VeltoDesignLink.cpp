#include "sys/VeltoDesignLink.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QStringList>

namespace fc {

namespace {

const char* const kVersionYears[] = {"2012", "2013", "2014", "2015", "2016"};
const int kConnectTimeoutMs = 1000;

}  // namespace

std::wstring FindVeltoDesignExecutable()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvard"),
                       QStringLiteral("Velto Design"));
    const QStringList vRegistered = settings.childGroups();
    for (const char* pYear : kVersionYears) {
        const QString sYear = QLatin1String(pYear);
        if (!vRegistered.contains(sYear)) {
            continue;
        }
        // The first registered year decides, whether or not it names a folder.
        const QString sFolder = settings.value(sYear + QStringLiteral("/InstallDir")).toString();
        if (sFolder.isEmpty()) {
            return std::wstring();
        }
        return (sFolder + QStringLiteral("/Velto Design")).toStdWString();
    }
    return std::wstring();
}

void SendFileToVeltoDesign(const std::wstring& sExecutable, const std::wstring& sFile)
{
    const QString sProgram = QString::fromStdWString(sExecutable);
    const QString sPath = QString::fromStdWString(sFile);
    QLocalSocket socket;
    socket.connectToServer(QFileInfo(sProgram).fileName());
    if (socket.waitForConnected(kConnectTimeoutMs)) {
        socket.write((QStringLiteral("File.append>") + sPath).toUtf8());
        socket.waitForBytesWritten(kConnectTimeoutMs);
        socket.disconnectFromServer();
        return;
    }
    QProcess::startDetached(sProgram, QStringList{sPath});
}

}  // namespace fc
