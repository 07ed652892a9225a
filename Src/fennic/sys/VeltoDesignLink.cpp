#include "sys/VeltoDesignLink.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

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

long FindProcessByModuleName(const std::wstring& sModuleName)
{
    const QString sWanted = QString::fromStdWString(sModuleName);
    if (sWanted.isEmpty()) {
        return 0;
    }
    std::vector<long> vIDs;
    for (const QString& sEntry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool bNumber = false;
        const long nID = sEntry.toLong(&bNumber, 10);
        if (bNumber && nID > 0) {
            vIDs.push_back(nID);
        }
    }
    std::sort(vIDs.begin(), vIDs.end());
    for (const long nID : vIDs) {
        // The executable's path; unreadable for processes of other users.
        const QString sExecutable =
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(nID)).symLinkTarget();
        if (sExecutable.isEmpty()) {
            continue;
        }
        QString sName = QFileInfo(sExecutable).fileName();
        // An executable replaced while running reads "name (deleted)".
        sName.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
        if (sName.compare(sWanted, Qt::CaseInsensitive) == 0) {
            return nID;
        }
    }
    return 0;
}

}  // namespace fc
