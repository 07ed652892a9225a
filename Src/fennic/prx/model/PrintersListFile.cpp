/*
 * Finds, reads and writes the small file that keeps the printer choices between runs. Reading and
 * writing must use the same stream version, byte order and item order, because the stream carries
 * nothing that would reveal a mismatch. Reading may fall back to a second place, while GetPath
 * names only the first.
 */
#include "prx/model/PrintersListFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "sys/AbstractUI.h"
#include "sys/WholeFileWrite.h"

namespace {

QString AppDataFolder() { return QDir::fromNativeSeparators(QString::fromStdWString(xgm::GetAppDataFolder())); }

const char* const ListFileName = "fennic.printers.db";

// A map, emptied first and left empty when the stream fails while reading it.
template <typename Map>
void ReadMap(QDataStream& stream, Map& map)
{
    map.clear();
    // After an earlier failure the position no longer marks the start of a map, so damage in the
    // first map leaves the second empty too.
    if (stream.status() != QDataStream::Ok) {
        return;
    }
    stream >> map;
    if (stream.status() != QDataStream::Ok) {
        map.clear();
    }
}

}  // namespace

QString PrintersListFile::GetPath()
{
    const QString sFolder = AppDataFolder();
    if (sFolder.isEmpty()) {
        return QString();
    }
    return sFolder + QStringLiteral("/Halvard/") + QLatin1String(ListFileName);
}

QString PrintersListFile::GetReadPath()
{
    const QString sPath = GetPath();
    // An empty path is passed on, and Read answers it with false.
    if (sPath.isEmpty() || QFileInfo::exists(sPath)) {
        return sPath;
    }
    return AppDataFolder() + QLatin1Char('/') + QLatin1String(ListFileName);
}

bool PrintersListFile::Read(const QString& sPath, Contents& contents)
{
    QFile file(sPath);
    if (sPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_8);
    stream.setByteOrder(QDataStream::BigEndian);
    QString sActive;
    stream >> sActive;
    // On failure the caller's own name stays in place, while the maps are emptied in any case.
    if (stream.status() == QDataStream::Ok) {
        contents.sActivePrinter = sActive;
    }
    ReadMap(stream, contents.mapSelectedMaterial);
    ReadMap(stream, contents.mapPrinterEnabled);
    return true;
}

bool PrintersListFile::Write(const QString& sPath, const Contents& contents)
{
    if (sPath.isEmpty() || !QDir().mkpath(QFileInfo(sPath).absolutePath())) {
        return false;
    }
    // Everything is gathered in memory first, so a stream failure is noticed before the file is
    // touched.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << contents.sActivePrinter << contents.mapSelectedMaterial << contents.mapPrinterEnabled;
    // The earlier file stays whole unless every byte of the new one is on the
    // disk.
    return stream.status() == QDataStream::Ok && fc::WriteWholeFile(sPath, bytes);
}
