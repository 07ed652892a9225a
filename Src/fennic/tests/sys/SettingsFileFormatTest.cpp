// The settings file's format against QSettings::IniFormat: for generated
// keys and values of every kind the program stores (texts with every
// escape, numbers, lists, byte arrays, geometry, streamed variants), the
// bytes written are those IniFormat writes, and a file IniFormat wrote reads
// back as IniFormat reads it. On a settings folder whose disk is full, a
// changed preference leaves the file byte for byte as it was and the sync
// reports the failure.

#include <gtest/gtest.h>

#include <QBitArray>
#include <QByteArrayList>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLine>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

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

// The keys and values a QSettings of the format shows for the bytes, put in
// a file at sPath first.
QSettings::SettingsMap SettingsRead(const QString& sPath, const QByteArray& bytes, QSettings::Format format)
{
    QFile file(sPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    file.close();
    QSettings::SettingsMap map;
    const QSettings settings(sPath, format);
    for (const QString& sKey : settings.allKeys()) {
        map.insert(sKey, settings.value(sKey));
    }
    return map;
}

// The keys and values QSettings::IniFormat reads from the bytes.
QSettings::SettingsMap QtRead(const QString& sPath, const QByteArray& bytes)
{
    return SettingsRead(sPath, bytes, QSettings::IniFormat);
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
// values, quoted values, continued lines, a section twice, CR-LF ends, keys
// with no name (which QSettings lists but cannot give a value of, and writes
// again when it saves the file).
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
        "=top\n[N]\n=x\n  = y\nkept=1\n",
    };
    int n = 0;
    for (const char* pText : texts) {
        SCOPED_TRACE(pText);
        const QString sPath = QString::fromStdString(folder.File("hand_" + std::to_string(++n) + ".ini"));
        const QSettings::SettingsMap expected = QtRead(sPath, QByteArray(pText));
        const QSettings::SettingsMap read =
            SettingsRead(sPath + QStringLiteral(".fennic"), QByteArray(pText), fc::SettingsFileFormat());
        EXPECT_TRUE(read == expected) << Differences(read, expected);
        // What each writes once a value changes.
        for (const QString& sFile : {sPath, sPath + QStringLiteral(".fennic")}) {
            QSettings settings(sFile, sFile == sPath ? QSettings::IniFormat : fc::SettingsFileFormat());
            settings.setValue(QStringLiteral("Added/k"), 1);
        }
        EXPECT_EQ(FileBytes(sPath + QStringLiteral(".fennic")), FileBytes(sPath)) << FileBytes(sPath).constData();
    }
}

namespace {

// A value of "@Variant(...)" or "@DateTime(...)" as the settings file holds
// it: every byte of the streamed payload as a "\\x" escape.
QByteArray StreamedEntry(const char* pTag, const QByteArray& payload)
{
    QByteArray entry = QByteArray("v=@") + pTag + '(';
    for (const char c : payload) {
        entry += "\\x" + QByteArray::number(uchar(c), 16);
    }
    return entry + ")\n";
}

QByteArray Be32(quint32 n)
{
    QByteArray a;
    QDataStream(&a, QIODevice::WriteOnly) << n;
    return a;
}

// A list of lists, nDepth deep, around an empty list.
QByteArray NestedLists(int nDepth)
{
    QByteArray a;
    for (int i = 0; i < nDepth; ++i) {
        a += Be32(QMetaType::QVariantList) + Be32(1);
    }
    return a + Be32(QMetaType::QVariantList) + Be32(0);
}

// A date and time in the named zone, as "@DateTime(...)" streams it.
QByteArray ZonedDateTime(const char* pZone)
{
    QByteArray a;
    QDataStream stream(&a, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_6);
    stream << quint32(QMetaType::QDateTime) << qint8(0) << qint64(2459000) << quint32(0) << qint8(Qt::TimeZone)
           << QString::fromLatin1(pZone);
    return a;
}

}  // namespace

// Qt values of every kind the settings file streams, written by
// QSettings::IniFormat, and streamed in either form by hand (texts and
// numbers too, which IniFormat writes as text): each reads as IniFormat
// reads it.
TEST(SettingsFileFormatTest, ReadsEveryStreamedKindAsQtsIniFormatDoes)
{
    const testsupport::ScratchFolder folder("fennic_settings_format");
    QTimeZone zone(QByteArrayLiteral("UTC+01:30"), 5400, QStringLiteral("Ninety"), QStringLiteral("NT"));
    QVariantList values = {
        QChar(0x4e2d),
        float(1.5f),
        QVariant::fromValue(short(-3)),
        QVariant::fromValue(ushort(7)),
        QVariant::fromValue(char('c')),
        QVariant::fromValue(uchar(200)),
        qlonglong(1) << 40,
        QVariant::fromValue(7L),
        QVariant::fromValue(9UL),
        QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringList{QStringLiteral("x")}}},
        QVariantHash{{QStringLiteral("h"), QRect(1, 2, 3, 4)}},
        QVariantList{QVariantList{QVariantMap{}}, QString()},
        QStringList{QStringLiteral("a"), QString()},
        QVariant::fromValue(QByteArrayList{"ab", QByteArray()}),
        QBitArray(11, true),
        QDate(2021, 3, 4),
        QTime(5, 6, 7, 8),
        QDateTime(QDate(2021, 3, 4), QTime(5, 6), Qt::OffsetFromUTC, 3600),
        QDateTime(QDate(2022, 1, 2), QTime(3, 4), zone),
        QDateTime(QDate(2022, 1, 2), QTime(3, 4), Qt::LocalTime),
        QUrl(QStringLiteral("https://example.org/a b")),
        QLocale(QLocale::German),
        QRectF(0.5, 1, 2, 3),
        QSizeF(1.25, 2),
        QPointF(-1, 2.5),
        QLine(1, 2, 3, 4),
        QLineF(1, 2, 3, 4.5),
        QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")),
        QColor(1, 2, 3, 4),
        QColor::fromHsvF(0.5, 0.25, 0.125),
        QVariantList{QColor(Qt::red), QSize(1, 2), QPoint(3, 4), QDate(2020, 1, 1)},
        true,
        -5,
        6u,
        qulonglong(1) << 63,
        2.5,
        QStringLiteral("text"),
        QString(),
        QByteArray("\0b", 2),
        QByteArray(),
        QRect(-1, 2, 3, 4),
        QSize(5, 6),
        QPoint(7, -8),
        QVariant(),
    };
    // And all of them in one list, each kind's bytes followed by the next.
    values.append(QVariant(values));
    int n = 0;
    for (const QVariant& value : values) {
        SCOPED_TRACE(std::string(value.isValid() ? value.typeName() : "invalid") + " " +
                     value.toString().toStdString());
        const QString sPath = QString::fromStdString(folder.File("kind_" + std::to_string(++n) + ".ini"));
        {
            QSettings qt(sPath, QSettings::IniFormat);
            qt.setValue(QStringLiteral("S/v"), value);
        }
        QByteArray streamed[2];
        for (const int nForm : {0, 1}) {
            QDataStream stream(&streamed[nForm], QIODevice::WriteOnly);
            stream.setVersion(nForm == 0 ? QDataStream::Qt_4_0 : QDataStream::Qt_5_6);
            stream << value;
        }
        const QByteArray files[] = {FileBytes(sPath), "[S]\n" + StreamedEntry("Variant", streamed[0]),
                                    "[S]\n" + StreamedEntry("DateTime", streamed[1])};
        int nFile = 0;
        for (const QByteArray& bytes : files) {
            const QSettings::SettingsMap expected = QtRead(sPath + QString::number(++nFile), bytes);
            ASSERT_TRUE(expected.contains(QStringLiteral("S/v"))) << bytes.constData();
            ASSERT_EQ(expected.value(QStringLiteral("S/v")).isValid(), value.isValid()) << bytes.constData();
            QSettings::SettingsMap read;
            fc::detail::ReadSettingsIni(bytes, read);
            EXPECT_TRUE(read == expected) << Differences(read, expected) << bytes.constData();
        }
    }
}

// A corrupt streamed value (a count or length past its bytes, a cut stream,
// lists nested without end, a kind the settings file does not stream) reads
// as no value, as an unreadable one does, and costs no more than its bytes:
// the entries around it read as they are.
TEST(SettingsFileFormatTest, ACorruptStreamedValueReadsAsNoValue)
{
    const QByteArray list = Be32(QMetaType::QVariantList);
    const QByteArray text = Be32(QMetaType::QString);
    const struct
    {
        const char* pName;
        const char* pTag;
        QByteArray payload;
    } cases[] = {
        {"list of 0x5C303000", "Variant", list + Be32(0x5C303000) + Be32(QMetaType::Int) + Be32(2)},
        {"list of 2^28 + 1", "Variant", list + Be32((1u << 28) + 1)},
        {"text list of 2^30", "Variant", Be32(QMetaType::QStringList) + Be32(1u << 30) + Be32(0)},
        {"byte array list of 2^30", "Variant", Be32(QMetaType::QByteArrayList + 97) + Be32(1u << 30)},
        {"map of 2^30", "Variant", Be32(QMetaType::QVariantMap) + Be32(1u << 30) + Be32(0) + Be32(0)},
        {"list in a list of 2^29", "Variant", list + Be32(1) + list + Be32(1u << 29)},
        {"list in a date and time", "DateTime", list + QByteArray(1, '\0') + Be32(1u << 29)},
        {"text of 2^31 bytes", "Variant", text + Be32(0x80000000u) + "ab"},
        {"text of an odd length", "Variant", text + Be32(3) + "abc"},
        {"byte array past its bytes", "Variant", Be32(QMetaType::QByteArray) + Be32(9) + "abc"},
        {"bit array past its bytes", "Variant", Be32(QMetaType::QBitArray) + Be32(0xFFFFFFF0u)},
        {"rectangle cut short", "Variant", Be32(QMetaType::QRect) + Be32(1) + Be32(2)},
        {"colour cut short", "Variant", Be32(QMetaType::QColor) + QByteArray(3, '\1')},
        {"no kind", "Variant", QByteArray(2, '\0')},
        {"lists 20000 deep", "Variant", NestedLists(20000)},
        {"polygon of 2^29 points", "Variant", Be32(QMetaType::QPolygon) + Be32(1u << 29)},
        {"image", "Variant", Be32(QMetaType::QImage) + Be32(0xFFFFFFFFu)},
        {"kind by name", "Variant", Be32(127) + Be32(4) + "QPen" + Be32(0)},
        {"kind 500", "Variant", Be32(500) + Be32(0)},
        {"date and time in an unknown zone", "DateTime", ZonedDateTime("Nowhere/Zone")},
        {"list of a date and time in an unknown zone", "DateTime",
         list + QByteArray(1, '\0') + Be32(1) + ZonedDateTime("Nowhere/Zone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        const QByteArray bytes = "[S]\nbefore=1\n" + StreamedEntry(c.pTag, c.payload) + "after=2\n";
        QSettings::SettingsMap read;
        fc::detail::ReadSettingsIni(bytes, read);
        ASSERT_TRUE(read.contains(QStringLiteral("S/v")));
        EXPECT_FALSE(read.value(QStringLiteral("S/v")).isValid()) << read.value(QStringLiteral("S/v")).typeName();
        EXPECT_EQ(read.value(QStringLiteral("S/before")), QVariant(QStringLiteral("1")));
        EXPECT_EQ(read.value(QStringLiteral("S/after")), QVariant(QStringLiteral("2")));
        // What was read writes out again.
        EXPECT_FALSE(fc::detail::WriteSettingsIni(read).isEmpty());
    }
    // Lists nested a few deep read as Qt reads them.
    const testsupport::ScratchFolder folder("fennic_settings_format");
    const QByteArray nested = "[S]\n" + StreamedEntry("Variant", NestedLists(30));
    const QSettings::SettingsMap expected = QtRead(QString::fromStdString(folder.File("nested.ini")), nested);
    ASSERT_EQ(expected.value(QStringLiteral("S/v")).userType(), QMetaType::QVariantList);
    QSettings::SettingsMap read;
    fc::detail::ReadSettingsIni(nested, read);
    EXPECT_TRUE(read == expected) << Differences(read, expected);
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
