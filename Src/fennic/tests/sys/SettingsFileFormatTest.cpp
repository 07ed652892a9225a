// The settings file's format against QSettings::IniFormat: for generated
// keys and values of every kind the program stores (texts with every
// escape, numbers, lists, byte arrays, geometry, streamed variants), the
// bytes written are those IniFormat writes, and a file IniFormat wrote reads
// back as IniFormat reads it. On a settings folder whose disk is full, a
// changed preference leaves the file byte for byte as it was and the sync
// reports the failure.

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include <random>

#include "FennicTestUtil.h"
#include "FullDisk.h"
#include "ScratchFolder.h"
#include "sys/Config.h"
#include "sys/SettingsFileFormat.h"
#include "sys/SettingsLock.h"

using fc::test::ReadTextFile;
using fc::test::UseFreshSettingsFile;

namespace {

class SettingsDraw
{
public:
    explicit SettingsDraw(unsigned nSeed) : m_Random(nSeed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }

    QString Text(int nMaxLength)
    {
        static const QString s_Pool = QStringLiteral("abcXYZ019 _-.;,=\"\\@/%[]()\t\n\r\a\b\f\v\x7f"
                                                     "\u00e9\u00ff\u0100\u4e2d\U0001F600 ")
                                          + QChar(0) + QChar(0x1f);
        QString s;
        const int n = Below(nMaxLength + 1);
        for (int i = 0; i < n; ++i) {
            s += s_Pool.at(Below(s_Pool.size()));
        }
        // A text that begins as a tagged value does, now and then.
        static const char* const s_Tags[] = {"@", "@@", "@Invalid()", "@ByteArray(", "@Rect(1 2 3 4)", " "};
        if (Below(6) == 0) {
            s.prepend(QLatin1String(s_Tags[Below(6)]));
        }
        return s;
    }

    // A key part: never empty and never holding a slash, as QSettings keeps them.
    QString Name()
    {
        static const char* const s_Names[] = {"General", "general", "Options", "a b", "x%y", "Z", "k.1", "%General"};
        QString s = Below(2) == 0 ? QLatin1String(s_Names[Below(8)]) : Text(6);
        s.remove(QLatin1Char('/'));
        s.remove(QLatin1Char('\\'));
        return s.trimmed().isEmpty() ? QStringLiteral("k") : s;
    }

    QVariant Value()
    {
        switch (Below(14)) {
        case 0:
            return Below(1000) - 500;
        case 1:
            return double(Below(100000)) / 64.0 - 300.0;
        case 2:
            return Below(2) == 0;
        case 3: {
            QByteArray bytes;
            for (int i = Below(12); i > 0; --i) {
                bytes += char(Below(256));
            }
            return bytes;
        }
        case 4: {
            QStringList list;
            for (int i = Below(4); i > 0; --i) {
                list << Text(5);
            }
            return list;
        }
        case 5:
            return QVariantList{Text(3), Below(50), QByteArray("\x01z"), QVariantList{1}}.mid(Below(4));
        case 6:
            return QRect(Below(20) - 5, Below(20), Below(300), Below(300));
        case 7:
            return QSize(Below(900), Below(900));
        case 8:
            return QPoint(Below(90) - 45, Below(90));
        case 9:
            return QDateTime(QDate(2020, 1 + Below(12), 1 + Below(28)), QTime(Below(24), Below(60)), Qt::UTC);
        case 10:
            return QColor(Below(256), Below(256), Below(256));
        case 11:
            return QVariant();
        case 12:
            return qulonglong(Below(1 << 30)) << 20;
        default:
            return Text(12);
        }
    }

private:
    std::mt19937 m_Random;
};

QSettings::SettingsMap DrawMap(SettingsDraw& draw)
{
    QSettings::SettingsMap map;
    for (int n = 1 + draw.Below(12); n > 0; --n) {
        QString sKey = draw.Name();
        if (draw.Below(3) != 0) {
            sKey = draw.Name() + QLatin1Char('/') + sKey;
        }
        if (draw.Below(5) == 0) {
            sKey += QLatin1Char('/') + draw.Name();
        }
        map.insert(sKey, draw.Value());
    }
    return map;
}

// The differences of two maps, one line each, for a failure's message.
std::string Differences(const QSettings::SettingsMap& a, const QSettings::SettingsMap& b)
{
    std::string s;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString& sKey : keys) {
        if (a.value(sKey) != b.value(sKey) || a.contains(sKey) != b.contains(sKey)) {
            const auto text = [](const QVariant& v) {
                return std::string(v.isValid() ? v.typeName() : "none") + " " + v.toString().toStdString();
            };
            s += sKey.toStdString() + ": " + text(a.value(sKey)) + " / " + text(b.value(sKey)) + "\n";
        }
    }
    return s;
}

// The keys and values QSettings::IniFormat reads from the bytes, put in a
// file at sPath first.
QSettings::SettingsMap QtRead(const QString& sPath, const QByteArray& bytes)
{
    QFile file(sPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    file.close();
    QSettings::SettingsMap map;
    const QSettings qt(sPath, QSettings::IniFormat);
    for (const QString& sKey : qt.allKeys()) {
        map.insert(sKey, qt.value(sKey));
    }
    return map;
}

QByteArray FileBytes(const QString& sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(SettingsFileFormatTest, WritesAndReadsTheBytesOfQtsIniFormat)
{
    const testsupport::ScratchFolder folder("fennic_settings_format");
    for (unsigned nSeed = 1; nSeed <= 300; ++nSeed) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        SettingsDraw draw(nSeed);
        const QSettings::SettingsMap map = DrawMap(draw);
        const QString sPath = QString::fromStdString(folder.File("qt_" + std::to_string(nSeed) + ".ini"));
        {
            QSettings qt(sPath, QSettings::IniFormat);
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                qt.setValue(it.key(), it.value());
            }
        }
        const QByteArray written = FileBytes(sPath);
        EXPECT_EQ(fc::detail::WriteSettingsIni(map), written) << written.constData();

        // What Qt reads from its own file (a copy: QSettings keeps the keys
        // it wrote for the file's name), read here from the same bytes.
        const QSettings::SettingsMap expected = QtRead(sPath + QStringLiteral(".copy"), written);
        QSettings::SettingsMap read;
        fc::detail::ReadSettingsIni(written, read);
        EXPECT_TRUE(read == expected) << Differences(read, expected);
    }
}

// Files written by hand or by other tools: comments, spaces around keys and
// values, quoted values, continued lines, a section twice, CR-LF ends.
TEST(SettingsFileFormatTest, ReadsWhatQtsIniFormatReadsFromHandWrittenFiles)
{
    const testsupport::ScratchFolder folder("fennic_settings_format");
    const char* const texts[] = {
        "; a comment\n[Options]\n  bDraw = true  \nname = \" spaced \" \n",
        "[A]\r\nx=1\r\n[B]\r\ny=2, 3 ,\"4,5\"\r\n[A]\r\nx=9\r\nz=@Size(3 4)\r\n",
        "top=1\n[General]\nalso=2\n[%General]\ng=3\n",
        "[S]\nlong=one\\\ntwo\nbad line\nesc=\\x41\\101\\q\\\"\n",
        "\xef\xbb\xbf[U]\nk%20e\\y=v\n[t%U4E2D]\nu=\\x4e2d\n",
        "[E]\nlong codes=\\x1234567890a\\7777777b, \\xZ\\x\n",
    };
    int n = 0;
    for (const char* pText : texts) {
        SCOPED_TRACE(pText);
        const QString sPath = QString::fromStdString(folder.File("hand_" + std::to_string(++n) + ".ini"));
        const QSettings::SettingsMap expected = QtRead(sPath, QByteArray(pText));
        QSettings::SettingsMap read;
        fc::detail::ReadSettingsIni(QByteArray(pText), read);
        EXPECT_TRUE(read == expected) << Differences(read, expected);
    }
}

TEST(SettingsFileFormatTest, AFullDiskKeepsTheSettingsFileAndTheSyncFails)
{
    const testsupport::ScratchFolder folder("fennic_settings_disk");
    testsupport::FullDisk disk(folder.File("disk"));
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const QString sFolder = QString::fromStdString(disk.Folder());
    setenv("XDG_CONFIG_HOME", disk.Folder().c_str(), 1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, sFolder);
    const QString sFile = sFolder + QStringLiteral("/Halvard/fennic.ini");
    // With one page free, QSettings' lock file takes it and the file's own
    // bytes find no room.
    for (const int nFree : {0, 4}) {
        SCOPED_TRACE(std::to_string(nFree) + " kB free");
        disk.Empty();
        {
            Config first;
            first.SetDrawGrid(false);
        }
        const std::string sEarlier = ReadTextFile(sFile);
        ASSERT_NE(sEarlier.find("ShowGroundPlaneGrid=false"), std::string::npos) << sEarlier;
        ASSERT_TRUE(disk.Fill(nFree));
        {
            Config full;
            EXPECT_FALSE(full.GetDrawGrid());
            full.SetDrawGrid(true);
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->setValue(QStringLiteral("Options/sAdded"), QStringLiteral("x"));
            pSettings->sync();
            EXPECT_EQ(pSettings->status(), QSettings::AccessError);
        }
        EXPECT_TRUE(ReadTextFile(sFile) == sEarlier) << ReadTextFile(sFile);
        // No temporary file stays beside it.
        EXPECT_EQ(QDir(sFolder + QStringLiteral("/Halvard")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("fennic.ini")});
        // What the next start reads: the earlier preferences, every one.
        QSettings::SettingsMap earlier;
        fc::detail::ReadSettingsIni(QByteArray::fromStdString(sEarlier), earlier);
        EXPECT_EQ(earlier.value(QStringLiteral("Options/ShowGroundPlaneGrid")).toString(), QStringLiteral("false"));
        EXPECT_GT(earlier.size(), 20);
    }
    disk.Empty();
    UseFreshSettingsFile();
}
