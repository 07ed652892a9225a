/*
 * Gives QSettings a custom format that reads and writes the INI dialect of QSettings::IniFormat,
 * with checks on streamed values and a sync to disk. SettingsFileFormat registers ReadSettings and
 * WriteSettings, which leave the conversion between bytes and key map to the two functions in
 * detail. Reading cuts the file into sections and lines, unescapes key and value and turns tagged
 * text into a QVariant; writing takes the same steps backwards. The two directions are pairs: a
 * change to one side alone means that files no longer read back as they were written.
 */
#include "sys/SettingsFileFormat.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QFileDevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

#include <unistd.h>


namespace fc {

namespace {

// What QSettings::IniFormat writes and reads, byte for byte (no text codec
// set: every character outside printable ASCII is escaped).

const char kHexDigits[] = "0123456789ABCDEF";

// Letters, digits, '_', '-' and '.' stay as they are and '/' becomes a backslash, so a backslash
// in a key must itself be escaped, as %5C. The text is appended to result, which lets the caller
// build a whole line in one array.
void EscapeKey(const QString& sKey, QByteArray& result)
{
    for (const QChar c : sKey) {
        uint ch = c.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                   ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += kHexDigits[ch / 16];
            result += kHexDigits[ch % 16];
        } else {
            result += "%U";
            char code[4];
            // Filled from the last digit back, since the loop takes the lowest four bits first:
            // 0x20AC gives C, A, 0, 2 and is written as %U20AC.
            for (int i = 3; i >= 0; --i) {
                code[i] = kHexDigits[ch % 16];
                ch >>= 4;
            }
            result.append(code, 4);
        }
    }
}

// Reverses EscapeKey for the bytes from "from" up to, but not including, "to", and appends to
// result, which may already hold the section prefix. A percent sign that starts no full escape is
// kept as text.
void UnescapeKey(const QByteArray& key, int from, int to, QString& result)
{
    int i = from;
    while (i < to) {
        int ch = uchar(key.at(i));
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int nDigits = 2;
        int nFirst = i + 1;
        if (key.at(i + 1) == 'U') {
            ++nFirst;
            nDigits = 4;
        }
        // Too few bytes are left for the digits: the percent sign alone is taken and the rest is
        // read as ordinary characters, so "%4" at the end stays "%4".
        if (nFirst + nDigits > to) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        bool bOk = false;
        ch = key.mid(nFirst, nDigits).toInt(&bOk, 16);
        if (!bOk) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(ch);
        i = nFirst + nDigits;
    }
}

// Turns a value into the text that EscapeString then writes. Strings and numbers are plain text
// and lose their kind: the int 5 is written as 5, and StringToVariant gives it back as the string
// "5". Other kinds carry a tag such as "@Rect(" that StringToVariant knows, so a new tag needs a
// case in both.
QString VariantToString(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray a = v.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(a.constData(), a.size()) + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence: {
        QString result = v.toString();
        // A text with a NUL gets the @String form; one that starts with '@' gets a second '@', so
        // that it is not taken for a tag on reading: "@home" is written as "@@home".
        if (result.contains(QChar::Null)) {
            result = QLatin1String("@String(") + result + QLatin1Char(')');
        } else if (result.startsWith(QLatin1Char('@'))) {
            result.prepend(QLatin1Char('@'));
        }
        return result;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = v.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        const bool bDateTime = v.userType() == QMetaType::QDateTime;
        QByteArray a;
        {
            QDataStream stream(&a, QIODevice::WriteOnly);
            // The stream version is part of the file format: StringToVariant must set the same one
            // for the same tag, or the bytes are read with the wrong layout.
            stream.setVersion(bDateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << v;
        }
        return QLatin1String(bDateTime ? "@DateTime(" : "@Variant(") + QLatin1String(a.constData(), a.size()) +
               QLatin1Char(')');
    }
    }
}

// The arguments of "@Rect(1 2 3 4)" and its kind, from nStart on.
QStringList SplitArguments(const QString& s, int nStart)
{
    // nStart is the index of the opening bracket. An item ends at a space or at the closing
    // bracket, so "@Size(3 4)" with nStart 5 gives "3" and "4". Two spaces in a row give an empty
    // item, and the caller's count check then fails.
    const int n = s.size();
    QStringList result;
    QString sItem;
    for (int i = nStart + 1; i < n; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(')')) {
            result.append(sItem);
            break;
        }
        if (c == QLatin1Char(' ')) {
            result.append(sItem);
            sItem.clear();
        } else {
            sItem.append(c);
        }
    }
    return result;
}

// A streamed value of "@Variant(...)" or "@DateTime(...)" is checked before
// QDataStream reads it: QDataStream trusts the counts it reads (a list's
// count is reserved before a single item is read, and nested values recurse
// without limit), so a corrupt settings file could ask for gigabytes or
// exhaust the stack at start. The walk knows the streamed forms of the kinds
// a settings file holds, and takes a value only if every count and length
// fits the bytes that remain and the nesting stays shallow; any other value
// (a kind it does not know, a cut stream) reads as no value, as QDataStream
// reads an unknown kind.

// The stream versions of the two forms: "@Variant(" streams Qt 4.0's
// (kind numbers of Qt 4, no null flag), "@DateTime(" Qt 5.6's.
enum StreamedForm
{
    kStreamedVariant,
    kStreamedDateTime
};

// Values within values (lists, maps) nest no deeper than this.
constexpr int kMaxStreamedDepth = 64;

// Steps over a streamed value without building it. The methods return false as soon as something
// does not fit; the position means nothing after that, so the walk must be dropped. m_pAt never
// passes m_pEnd, which Left relies on for its unsigned result.
class StreamedVariantWalk
{
public:
    StreamedVariantWalk(const QByteArray& bytes, StreamedForm form)
        : m_pAt(bytes.constData()), m_pEnd(bytes.constData() + bytes.size()), m_Form(form)
    {
    }

    // Reads the kind number, the null byte of the newer form and then as many bytes as that kind
    // is streamed with. Lists and maps come back here with nDepth + 1; the outermost value has
    // depth 0.
    bool Variant(int nDepth)
    {
        quint32 nKind = 0;
        if (nDepth > kMaxStreamedDepth || !Read32(nKind)) {
            return false;
        }
        if (m_Form == kStreamedVariant) {
            // Qt 4's numbers: its second block of core kinds began at 128.
            if (nKind >= 128 && nKind != QMetaType::User) {
                nKind -= 97;
            } else if (nKind == 127) {
                nKind = QMetaType::User;
            } else if (nKind >= 75 && nKind <= 86) {
                return false;
            }
        } else if (!Skip(1)) {
            return false;
        }
        // A kind given by its name (Qt 4's form streams QUuid so): one of
        // those below.
        if (nKind == QMetaType::User) {
            QByteArray name;
            if (!ReadBytes(&name, 1)) {
                return false;
            }
            // A name the meta type system does not know gives 0, which is UnknownType and handled
            // below. A registered custom type gives User or more and is refused, since its stream
            // format is not known here.
            nKind = quint32(QMetaType::type(name.constData()));
            if (nKind >= QMetaType::User) {
                return false;
            }
        }
        switch (nKind) {
        case QMetaType::UnknownType:
            // Qt 4's form streams an empty text after an invalid value.
            return m_Form == kStreamedDateTime || String();
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return Skip(1);
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::QChar:
            return Skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            return Skip(4);
        case QMetaType::Float:
            // QDataStream writes a float as a double from stream version 4.6 on, hence 8 bytes in
            // the Qt 5.6 form.
            return Skip(m_Form == kStreamedVariant ? 4 : 8);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return Skip(8);
        case QMetaType::QColor:
            return Skip(11);
        case QMetaType::QRect:
        case QMetaType::QLine:
        case QMetaType::QSizeF:
        case QMetaType::QPointF:
        case QMetaType::QUuid:
            return Skip(16);
        case QMetaType::QRectF:
        case QMetaType::QLineF:
            return Skip(32);
        case QMetaType::QDate:
            return Date();
        case QMetaType::QDateTime:
            return DateTime();
        case QMetaType::QString:
        case QMetaType::QLocale:
            return String();
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            return ByteArray();
        case QMetaType::QBitArray: {
            quint32 nBits = 0;
            // Bits are packed eight to a byte, rounded up: 9 bits take 2 bytes. The sum is made in
            // 64 bits, as a count near the 32-bit limit would wrap to a tiny size.
            return Read32(nBits) && Skip((quint64(nBits) + 7) / 8);
        }
        case QMetaType::QStringList:
            return Items(4, [this] { return String(); });
        case QMetaType::QByteArrayList:
            return Items(4, [this] { return ByteArray(); });
        case QMetaType::QVariantList:
            return Items(4, [this, nDepth] { return Variant(nDepth + 1); });
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            // The least an entry can take is 8 bytes: 4 for the length of its key and 4 for the
            // kind number of its value.
            return Items(8, [this, nDepth] { return String() && Variant(nDepth + 1); });
        default:
            return false;
        }
    }

private:
    quint64 Left() const { return quint64(m_pEnd - m_pAt); }

    bool Skip(quint64 nBytes)
    {
        if (nBytes > Left()) {
            return false;
        }
        m_pAt += nBytes;
        return true;
    }

    bool Read32(quint32& n)
    {
        if (Left() < 4) {
            return false;
        }
        // QDataStream writes big-endian by default: the bytes 0, 0, 1, 2 give 258. They are read
        // as uchar because a plain char of 0x80 or more may be negative and would spoil the higher
        // bits.
        const auto* p = reinterpret_cast<const uchar*>(m_pAt);
        n = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        m_pAt += 4;
        return true;
    }

    // A length and that many bytes (0xFFFFFFFF: a null one, no bytes), kept
    // in pBytes if given. A text's length counts the bytes of its UTF-16 code
    // units, nUnit 2: an odd one is a corrupt stream.
    bool ReadBytes(QByteArray* pBytes, quint32 nUnit)
    {
        quint32 nBytes = 0;
        if (!Read32(nBytes)) {
            return false;
        }
        // This must come before the next test, which would refuse the marker as a length. pBytes
        // is left as the caller made it, so it has to start out empty.
        if (nBytes == 0xFFFFFFFFu) {
            return true;
        }
        if (nBytes % nUnit != 0 || nBytes > Left()) {
            return false;
        }
        if (pBytes != nullptr) {
            *pBytes = QByteArray(m_pAt, int(nBytes));
        }
        m_pAt += nBytes;
        return true;
    }

    bool String() { return ReadBytes(nullptr, 2); }

    bool ByteArray() { return ReadBytes(nullptr, 1); }

    // A count and that many items, each at least nMinBytes long.
    template <typename F>
    bool Items(quint64 nMinBytes, F item)
    {
        quint32 nCount = 0;
        // Dividing what is left avoids an overflowing product: with 40 bytes left and 8 per entry,
        // a count above 5 is refused before the loop starts. This also bounds the loop by the size
        // of the input.
        if (!Read32(nCount) || nCount > Left() / nMinBytes) {
            return false;
        }
        for (quint32 i = 0; i < nCount; ++i) {
            if (!item()) {
                return false;
            }
        }
        return true;
    }

    // A day number: 32 bits in Qt 4's form, 64 since Qt 5.0.
    bool Date() { return Skip(m_Form == kStreamedVariant ? 4 : 8); }

    bool DateTime()
    {
        // The day, the time of day and the time spec.
        if (!Date() || !Skip(4) || Left() < 1) {
            return false;
        }
        // Left was checked above, so this byte exists. Qt 4's form ends with it; the newer one
        // goes on with an offset or a zone for two of the specs.
        const char spec = *m_pAt++;
        if (m_Form == kStreamedVariant) {
            return true;
        }
        if (spec == Qt::OffsetFromUTC) {
            return Skip(4);
        }
        if (spec != Qt::TimeZone) {
            return true;
        }
        // A zone by its name, or one of an offset: its name, the offset, its
        // long and short names, its country and a comment.
        QByteArray id;
        if (!ReadBytes(&id, 2)) {
            return false;
        }
        static const QByteArray s_OffsetZone = QByteArray::fromRawData("\0O\0f\0f\0s\0e\0t\0F\0r\0o\0m\0U\0t\0c", 26);
        if (id != s_OffsetZone) {
            return true;
        }
        return String() && Skip(4) && String() && String() && Skip(4) && String();
    }

    const char* m_pAt;
    const char* m_pEnd;
    StreamedForm m_Form;
};

bool StreamedVariantIsSound(const QByteArray& bytes, StreamedForm form)
{
    // Bytes after the value are not looked at, so the closing bracket that StringToVariant leaves
    // at the end does not matter.
    return StreamedVariantWalk(bytes, form).Variant(0);
}

// Whether every date and time of the value that names a time zone names a
// valid one: QDataStream reads an unknown zone as an invalid one, which it
// cannot stream again (writing the settings file would crash).
bool HasOnlyValidZones(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.timeSpec() != Qt::TimeZone || dateTime.timeZone().isValid();
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), HasOnlyValidZones);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), HasOnlyValidZones);
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        return std::all_of(hash.cbegin(), hash.cend(), HasOnlyValidZones);
    }
    default:
        return true;
    }
}

// Reverses VariantToString. A text that fits no tag, or a tag with the wrong number of arguments,
// comes back as the plain string: "@Rect(1 2 3)" has three items and stays text. A streamed value
// that fails its checks gives an invalid QVariant instead.
QVariant StringToVariant(const QString& s)
{
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
            if (s.startsWith(QLatin1String("@ByteArray("))) {
                return QVariant(s.midRef(11, s.size() - 12).toLatin1());
            } else if (s.startsWith(QLatin1String("@String("))) {
                return QVariant(s.midRef(8, s.size() - 9).toString());
            } else if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
                const bool bDateTime = s.at(1) == QLatin1Char('D');
                QByteArray a = s.midRef(bDateTime ? 10 : 9).toLatin1();
                // This check must come before the stream is read; the zone check has to follow, as
                // it needs the finished value.
                if (!StreamedVariantIsSound(a, bDateTime ? kStreamedDateTime : kStreamedVariant)) {
                    return QVariant();
                }
                QDataStream stream(&a, QIODevice::ReadOnly);
                stream.setVersion(bDateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
                QVariant result;
                stream >> result;
                return HasOnlyValidZones(result) ? result : QVariant();
            } else if (s.startsWith(QLatin1String("@Rect("))) {
                const QStringList args = SplitArguments(s, 5);
                if (args.size() == 4) {
                    return QVariant(QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt()));
                }
            } else if (s.startsWith(QLatin1String("@Size("))) {
                const QStringList args = SplitArguments(s, 5);
                if (args.size() == 2) {
                    return QVariant(QSize(args[0].toInt(), args[1].toInt()));
                }
            } else if (s.startsWith(QLatin1String("@Point("))) {
                const QStringList args = SplitArguments(s, 6);
                if (args.size() == 2) {
                    return QVariant(QPoint(args[0].toInt(), args[1].toInt()));
                }
            } else if (s == QLatin1String("@Invalid()")) {
                return QVariant();
            }
        }
        if (s.startsWith(QLatin1String("@@"))) {
            return QVariant(s.mid(1));
        }
    }
    return QVariant(s);
}

// Appends a text to result in the form UnescapeStringList reads. Semicolons, commas, equals signs
// and outer spaces call for quotes; control characters and codes of 0x7F and above become escapes,
// which leaves printable ASCII in the file.
void EscapeString(const QString& str, QByteArray& result)
{
    bool bNeedsQuotes = false;
    bool bEscapeNextIfDigit = false;
    const int nStart = result.size();
    for (const QChar c : str) {
        const uint ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=') {
            bNeedsQuotes = true;
        }
        // The reader takes as many digits as follow a numeric escape, so a hex digit after one
        // must be escaped too: 0xE9 followed by 'a' is written as \xe9\x61, since \xe9a would be
        // read as the one code 0xE9A. The flag stays set, because the character just written is
        // again such an escape.
        if (bEscapeNextIfDigit &&
            ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        bEscapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            result += "\\0";
            bEscapeNextIfDigit = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                result += "\\x" + QByteArray::number(ch, 16);
                bEscapeNextIfDigit = true;
            } else {
                result += char(ch);
            }
        }
    }
    // Bare spaces at either end would be dropped on reading, so they need quotes as well. result
    // already holds the key and '=', hence the test and the insertion at nStart and not at 0.
    if (bNeedsQuotes || (nStart < result.size() && (result.at(nStart) == ' ' || result.at(result.size() - 1) == ' '))) {
        result.insert(nStart, '"');
        result += '"';
    }
}

void ChopTrailingSpaces(QString& str, int nLimit)
{
    int n = str.size() - 1;
    while (n >= nLimit && (str.at(n) == QLatin1Char(' ') || str.at(n) == QLatin1Char('\t'))) {
        str.truncate(n--);
    }
}

// The value of c as a digit of the base (8 or 16), or -1.
int DigitValue(char c, unsigned nBase)
{
    if (c >= '0' && c <= '9' && unsigned(c - '0') < nBase) {
        return c - '0';
    }
    if (nBase == 16 && c >= 'a' && c <= 'f') {
        return 10 + (c - 'a');
    }
    if (nBase == 16 && c >= 'A' && c <= 'F') {
        return 10 + (c - 'A');
    }
    return -1;
}

// One value (or a list of them, separated by commas) from str[from, to).
bool UnescapeStringList(const QByteArray& str, int from, int to, QString& stringResult,
                        QStringList& stringListResult)
{
    static const char s_EscapeCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'}, {'v', '\v'},  {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    // The labels form a small state machine: StSkipSpaces drops blanks before a value, StNormal
    // copies text, StNumberEscape collects digits. A single value is left in stringResult, a list
    // in stringListResult, and the return value says which one counts.
    bool bIsStringList = false;
    bool bInQuotedString = false;
    bool bCurrentValueIsQuoted = false;
    // A character given by its code: the code so far (only its low 16 bits
    // count) and its digits' base.
    unsigned nEscapeValue = 0;
    unsigned nEscapeBase = 16;
    int i = from;
    char ch = 0;
    int nChopLimit = 0;

StSkipSpaces:
    while (i < to && ((ch = str.at(i)) == ' ' || ch == '\t')) {
        ++i;
    }

StNormal:
    // What stands before this mark is kept when trailing blanks are cut. It moves up after an
    // escape, so a blank written as one survives: the letter a, \t and two spaces give four
    // characters with the mark at 2, and the two spaces go.
    nChopLimit = stringResult.length();
    while (i < to) {
        switch (str.at(i)) {
        case '\\':
            ++i;
            if (i >= to) {
                goto end;
            }
            ch = str.at(i++);
            for (const auto& code : s_EscapeCodes) {
                if (ch == code[0]) {
                    stringResult += QLatin1Char(code[1]);
                    goto StNormal;
                }
            }
            if (ch == 'x') {
                // \x and hex digits, as many as follow
                nEscapeValue = 0;
                nEscapeBase = 16;
                if (i >= to) {
                    goto end;
                }
                if (DigitValue(str.at(i), 16) >= 0) {
                    goto StNumberEscape;
                }
            } else if (DigitValue(ch, 8) >= 0) {
                // \ and octal digits
                nEscapeValue = unsigned(ch - '0');
                nEscapeBase = 8;
                goto StNumberEscape;
            } else if (ch == '\n' || ch == '\r') {
                if (i < to) {
                    const char ch2 = str.at(i);
                    if ((ch2 == '\n' || ch2 == '\r') && ch2 != ch) {
                        ++i;
                    }
                }
            }
            // Any other escaped character is skipped.
            nChopLimit = stringResult.length();
            break;
        case '"':
            ++i;
            // Stays set for the rest of this value, so that its trailing blanks are kept. Text
            // after a closing quote belongs to the same value: "a" "b" reads as ab.
            bCurrentValueIsQuoted = true;
            bInQuotedString = !bInQuotedString;
            if (!bInQuotedString) {
                goto StSkipSpaces;
            }
            break;
        case ',':
            if (!bInQuotedString) {
                if (!bCurrentValueIsQuoted) {
                    ChopTrailingSpaces(stringResult, nChopLimit);
                }
                if (!bIsStringList) {
                    bIsStringList = true;
                    // Done at the first comma, because ReadSection passes the same list for one
                    // entry after another and the old items would otherwise stay in front.
                    stringListResult.clear();
                }
                stringListResult.append(stringResult);
                stringResult.clear();
                bCurrentValueIsQuoted = false;
                ++i;
                goto StSkipSpaces;
            }
            [[fallthrough]];
        default: {
            // Starts at i + 1, so the character at i is taken whatever it is. That is how a comma
            // inside quotes gets into the text, and how the loop is sure to move on.
            int j = i + 1;
            while (j < to) {
                ch = str.at(j);
                if (ch == '\\' || ch == '"' || ch == ',') {
                    break;
                }
                ++j;
            }
            for (int k = i; k < j; ++k) {
                stringResult += QLatin1Char(str.at(k));
            }
            i = j;
        }
        }
    }
    if (!bCurrentValueIsQuoted) {
        ChopTrailingSpaces(stringResult, nChopLimit);
    }
    goto end;

StNumberEscape:
    if (i >= to) {
        stringResult += QChar(ushort(nEscapeValue));
        goto end;
    }
    {
        const int nDigit = DigitValue(str.at(i), nEscapeBase);
        if (nDigit >= 0) {
            // \x41 gives 4, then 4 * 16 + 1 = 65. Too many digits wrap the unsigned value, which
            // does not disturb the low 16 bits.
            nEscapeValue = nEscapeValue * nEscapeBase + unsigned(nDigit);
            ++i;
            goto StNumberEscape;
        }
    }
    stringResult += QChar(ushort(nEscapeValue));
    goto StNormal;

end:
    if (bIsStringList) {
        // The text after the last comma is an item even if empty: the value a, with its trailing
        // comma reads as two items, "a" and "".
        stringListResult.append(stringResult);
    }
    return bIsStringList;
}

QVariant StringListToVariantList(const QStringList& l)
{
    // With no tagged item the list stays a QStringList, and a doubled '@' is reduced to one. The
    // first tagged item makes the whole list a QVariantList, built again from l and not from out,
    // because StringToVariant undoes the doubled '@' itself.
    QStringList out = l;
    for (int i = 0; i < out.count(); ++i) {
        const QString& str = out.at(i);
        if (str.startsWith(QLatin1Char('@'))) {
            if (str.length() >= 2 && str.at(1) == QLatin1Char('@')) {
                out[i].remove(0, 1);
            } else {
                QVariantList variants;
                for (const QString& s : l) {
                    variants.append(StringToVariant(s));
                }
                return variants;
            }
        }
    }
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsSpecial(char c) { return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\'; }

// The next line from data at nPos: its start and length, and where its
// first '=' outside quotes is (-1: none). Comment lines are skipped; a
// backslash before a line end carries the entry on.
bool ReadLine(const QByteArray& data, int& nPos, int& nLineStart, int& nLineLength, int& nEqualsPos)
{
    const int nLength = data.length();
    bool bInQuotes = false;
    nEqualsPos = -1;
    nLineStart = nPos;
    while (nLineStart < nLength && IsSpace(data.at(nLineStart))) {
        ++nLineStart;
    }
    int i = nLineStart;
    while (i < nLength) {
        char ch = data.at(i);
        while (!IsSpecial(ch)) {
            if (++i == nLength) {
                goto done;
            }
            ch = data.at(i);
        }
        ++i;
        if (ch == '=') {
            if (!bInQuotes && nEqualsPos == -1) {
                // i has already moved past the '=', hence the - 1. Later ones belong to the value.
                nEqualsPos = i - 1;
            }
        } else if (ch == '\n' || ch == '\r') {
            if (i == nLineStart + 1) {
                ++nLineStart;
            } else if (!bInQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            if (i < nLength) {
                // The character after a backslash is consumed here, so \" does not switch the
                // quote state and an escaped line end does not end the entry.
                const char escaped = data.at(i++);
                if (i < nLength) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) {
                        ++i;
                    }
                }
            }
        } else if (ch == '"') {
            bInQuotes = !bInQuotes;
        } else {  // ';'
            if (i == nLineStart + 1) {
                while (i < nLength && (ch = data.at(i)) != '\n' && ch != '\r') {
                    ++i;
                }
                while (i < nLength && IsSpace(data.at(i))) {
                    ++i;
                }
                nLineStart = i;
            } else if (!bInQuotes) {
                // A semicolon behind an entry ends it; the next call then starts on the semicolon
                // and skips the comment.
                --i;
                goto done;
            }
        }
    }
done:
    nPos = i;
    nLineLength = i - nLineStart;
    // The length is 0 only at the end of the data, so the callers can stop on false.
    return nLineLength > 0;
}

// The entries of one section's lines; later entries of a key win.
void ReadSection(const QString& sSection, const QByteArray& data, QSettings::SettingsMap& map)
{
    int nPos = 0;
    int nLineStart = 0;
    int nLineLength = 0;
    int nEqualsPos = 0;
    QStringList listValue;
    while (ReadLine(data, nPos, nLineStart, nLineLength, nEqualsPos)) {
        if (nEqualsPos == -1) {
            continue;
        }
        int nKeyEnd = nEqualsPos;
        while (nKeyEnd > nLineStart && (data.at(nKeyEnd - 1) == ' ' || data.at(nKeyEnd - 1) == '\t')) {
            --nKeyEnd;
        }
        QString sKey = sSection;
        UnescapeKey(data, nLineStart, nKeyEnd, sKey);
        QString sValue;
        const bool bList = UnescapeStringList(data, nEqualsPos + 1, nLineStart + nLineLength, sValue, listValue);
        map.insert(sKey, bList ? StringListToVariantList(listValue) : StringToVariant(sValue));
    }
}

bool ReadSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    detail::ReadSettingsIni(device.readAll(), map);
    // Keys are kept as far as they could be read, as QSettings::IniFormat
    // keeps them.
    return true;
}

// Every byte reaches the disk before QSettings puts the file in place; a
// write, flush or sync that fails fails the sync, and QSettings drops the
// temporary file.
bool WriteSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray bytes = detail::WriteSettingsIni(map);
    if (device.write(bytes) != bytes.size()) {
        return false;
    }
    auto* pFile = qobject_cast<QFileDevice*>(&device);
    if (pFile == nullptr) {
        return true;
    }
    // The order matters: flush hands Qt's own buffer to the system, and only then can fsync bring
    // it to the disk.
    return pFile->flush() && pFile->handle() >= 0 && ::fsync(pFile->handle()) == 0;
}

}  // namespace

QSettings::Format SettingsFileFormat()
{
    // registerFormat takes up one of QSettings' limited custom format slots per call, so the
    // static makes it run once, on the first call.
    static const QSettings::Format s_Format = QSettings::registerFormat(QStringLiteral("ini"), ReadSettings, WriteSettings);
    return s_Format;
}

namespace detail {

void ReadSettingsIni(const QByteArray& data, QSettings::SettingsMap& map)
{
    // Each section's lines, in the order of the sections' first appearance;
    // a section that appears twice is read as one.
    QList<QString> sections;
    QMap<QString, QByteArray> sectionLines;
    QString sSection;
    int nSectionStart = 0;
    int nPos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    nSectionStart = nPos;
    int nLineStart = nPos;
    int nLineLength = 0;
    int nEqualsPos = 0;
    // Adds the lines between the last header and nEnd to the current section. The added line break
    // keeps the last entry of an earlier part from running into the first of the next.
    const auto flush = [&](int nEnd) {
        if (!sectionLines.contains(sSection)) {
            sections.append(sSection);
        }
        QByteArray& lines = sectionLines[sSection];
        if (!lines.isEmpty()) {
            lines.append('\n');
        }
        lines += data.mid(nSectionStart, nEnd - nSectionStart);
    };
    while (ReadLine(data, nPos, nLineStart, nLineLength, nEqualsPos)) {
        if (data.at(nLineStart) != '[') {
            continue;
        }
        // Must come before sSection changes: the lines up to this header still belong to the
        // section before it.
        flush(nLineStart);
        const int nClose = data.indexOf(']', nLineStart);
        QByteArray name = (nClose == -1 || nClose >= nLineStart + nLineLength)
                              ? data.mid(nLineStart + 1, nLineLength - 1)
                              : data.mid(nLineStart + 1, nClose - nLineStart - 1);
        name = name.trimmed();
        sSection.clear();
        // [General] holds the keys without a section and so gets no prefix. [%General] stands for
        // a section that is really called General, and the + 1 below steps over the percent sign.
        if (name.compare("general", Qt::CaseInsensitive) != 0) {
            if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                sSection = QLatin1String(name.constData() + 1);
            } else {
                UnescapeKey(name, 0, name.size(), sSection);
            }
            sSection += QLatin1Char('/');
        }
        nSectionStart = nPos;
    }
    flush(data.size());
    for (const QString& s : sections) {
        ReadSection(s, sectionLines.value(s), map);
    }
}

QByteArray WriteSettingsIni(const QSettings::SettingsMap& map)
{
    // Sections by name, the General one (no section) first; keys by name.
    QMap<QString, QSettings::SettingsMap> sections;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // The first slash parts section and key: "view/grid/color" goes to section "view" as
        // "grid/color", whose slash EscapeKey writes as a backslash.
        const int nSlash = it.key().indexOf(QLatin1Char('/'));
        const QString sSection = nSlash >= 0 ? it.key().left(nSlash) : QString();
        const QString sKey = nSlash >= 0 ? it.key().mid(nSlash + 1) : it.key();
        sections[sSection].insert(sKey, it.value());
    }
    QByteArray bytes;
    bool bFirst = true;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        QByteArray name;
        EscapeKey(section.key(), name);
        if (name.isEmpty()) {
            name = "[General]";
        } else if (name.compare("general", Qt::CaseInsensitive) == 0) {
            // The percent sign keeps this section apart from the one for keys without a section.
            // It cannot be confused with a real name, where EscapeKey writes a percent sign as
            // %25.
            name = "[%General]";
        } else {
            name = '[' + name + ']';
        }
        if (!bFirst) {
            bytes += '\n';
        }
        bFirst = false;
        bytes += name;
        bytes += '\n';
        for (auto entry = section.value().constBegin(); entry != section.value().constEnd(); ++entry) {
            EscapeKey(entry.key(), bytes);
            bytes += '=';
            const QVariant& value = entry.value();
            // A list of one is written as its one value, as QSettings does.
            if (value.userType() == QMetaType::QStringList ||
                (value.userType() == QMetaType::QVariantList && value.toList().size() != 1)) {
                const QVariantList items = value.toList();
                if (items.isEmpty()) {
                    // Reads back as an invalid value, not as an empty list.
                    bytes += "@Invalid()";
                }
                for (int i = 0; i < items.size(); ++i) {
                    if (i != 0) {
                        bytes += ", ";
                    }
                    // Escaped item by item, so a comma within an item is quoted and does not split
                    // it.
                    EscapeString(VariantToString(items.at(i)), bytes);
                }
            } else {
                // A QVariantList of one item also comes here and is streamed whole in the @Variant
                // form, which keeps it a list on reading; a one-item QStringList takes the branch
                // above and reads back as a single value.
                EscapeString(VariantToString(value), bytes);
            }
            bytes += '\n';
        }
    }
    return bytes;
}

}  // namespace detail

}  // namespace fc
