/*
 * Turns a payload into keyed, chained-XOR bytes and back. Scrambling compresses first, takes the
 * integrity value over the result, puts one random byte in front and chains the whole;
 * unscrambling undoes these steps in reverse order. The text and base64 overloads all end in the
 * two overloads that take a QByteArray, where the last error is set. A key must be set before
 * either direction. The compression and protection modes matter only for scrambling, because
 * unscrambling follows the flags byte in the data.
 */
#include "credentials/StringScrambler.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtGlobal>

#include <zlib.h>

namespace {

const char kVersion = 3;
const char kFlagCompressed = 0x01;
const char kFlagChecksum = 0x02;
const char kFlagHash = 0x04;
const int kChecksumSize = 2;
const int kHashSize = 20;

// zlib cannot expand data by more than about 1032:1, so a stored length beyond
// that bound is damage, and checking it first keeps the allocation in
// proportion to the input.
const qint64 kMaxInflateRatio = 1032;

unsigned char DefaultRandomByte()
{
    return static_cast<unsigned char>(QRandomGenerator::global()->bounded(256));
}

// High byte first, so a checksum of 0x1234 is stored as 0x12, 0x34 on any machine. Both directions
// build it here, which lets them compare the stored and computed bytes directly.
QByteArray BigEndianChecksum(const QByteArray& data)
{
    const quint16 nChecksum = qChecksum(data.constData(), static_cast<uint>(data.size()));
    QByteArray bytes(kChecksumSize, '\0');
    bytes[0] = static_cast<char>(nChecksum >> 8);
    bytes[1] = static_cast<char>(nChecksum & 0xFF);
    return bytes;
}

// Inverse of qCompress (a 4-byte big-endian length, then a zlib stream) that
// says whether it succeeded instead of answering empty for both damage and an
// empty payload.
bool Uncompress(const QByteArray& packed, QByteArray& payload)
{
    payload.clear();
    if (packed.size() < 4) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(packed.constData());
    // Each byte is widened before the shift, which keeps a high first byte from overflowing int.
    // Bytes 00 00 01 00 give 256.
    const quint32 nExpected = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    const qint64 nStream = packed.size() - 4;
    // A zero length is valid only with nothing after it: qCompress turns an empty payload into
    // four zero bytes.
    if (nExpected == 0) {
        return nStream == 0;
    }
    // A 10-byte stream may claim at most 10 * 1032 + 64 = 10384 bytes; a larger claim is refused
    // before the resize.
    if (nStream == 0 || qint64(nExpected) > nStream * kMaxInflateRatio + 64) {
        return false;
    }
    payload.resize(static_cast<int>(nExpected));
    // Holds the buffer size going in and the produced size coming out, so a stream that ends short
    // of its stated length is rejected too.
    uLongf nLength = nExpected;
    const int nResult = uncompress(reinterpret_cast<Bytef*>(payload.data()), &nLength, p + 4,
                                   static_cast<uLong>(nStream));
    if (nResult != Z_OK || nLength != nExpected) {
        payload.clear();
        return false;
    }
    return true;
}

}  // namespace

StringScrambler::StringScrambler() : m_RandomByte(&DefaultRandomByte) {}

StringScrambler::StringScrambler(uint64_t nKey) : StringScrambler()
{
    SetKey(nKey);
}

void StringScrambler::SetKey(uint64_t nKey)
{
    m_nKey = nKey;
    for (int i = 0; i < 8; ++i) {
        // For key 0x0102030405060708, m_KeyBytes[0] is 0x08 and m_KeyBytes[7] is 0x01, whatever
        // the machine's byte order.
        m_KeyBytes[i] = static_cast<unsigned char>((nKey >> (8 * i)) & 0xFF);
    }
    m_bHasKey = true;
}

void StringScrambler::SetRandomByteSource(RandomByteSource source)
{
    // An empty std::function would throw when called, so m_RandomByte is kept callable at all
    // times.
    m_RandomByte = source ? std::move(source) : RandomByteSource(&DefaultRandomByte);
}

QByteArray StringScrambler::ScrambleToBytes(const QByteArray& payload)
{
    if (!HasKey()) {
        qWarning("No key set.");
        m_eLastError = ErrorNoKeySet;
        return QByteArray();
    }
    QByteArray body = payload;
    char nFlags = 0;
    if (m_eCompressionMode == CompressionAlways) {
        body = qCompress(body, 9);
        nFlags |= kFlagCompressed;
    } else if (m_eCompressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(body, 9);
        // On a tie the plain bytes stay and the flag stays clear, so unscrambling skips
        // decompression.
        if (compressed.size() < body.size()) {
            body = compressed;
            nFlags |= kFlagCompressed;
        }
    }

    QByteArray integrity;
    if (m_eProtectionMode == ProtectionChecksum) {
        integrity = BigEndianChecksum(body);
        nFlags |= kFlagChecksum;
    } else if (m_eProtectionMode == ProtectionHash) {
        integrity = QCryptographicHash::hash(body, QCryptographicHash::Sha1);
        nFlags |= kFlagHash;
    }

    QByteArray chained;
    chained.reserve(1 + integrity.size() + body.size());
    // Goes first because every scrambled byte feeds the next: another first byte changes all that
    // follow, so one payload can give different results.
    chained.append(static_cast<char>(m_RandomByte()));
    chained.append(integrity);
    chained.append(body);
    char nLast = 0;
    for (int i = 0; i < chained.size(); ++i) {
        // With key bytes 0x11, 0x22 and data 0xA0, 0x41, the first result is 0xA0 ^ 0x11 = 0xB1
        // and the second is 0x41 ^ 0x22 ^ 0xB1 = 0xD2.
        chained[i] = static_cast<char>(chained[i] ^ m_KeyBytes[i % 8] ^ nLast);
        nLast = chained[i];
    }

    QByteArray result;
    result.reserve(2 + chained.size());
    result.append(kVersion);
    result.append(nFlags);
    result.append(chained);
    m_eLastError = ErrorNoError;
    return result;
}

QByteArray StringScrambler::ScrambleToBytes(const QString& sText)
{
    return ScrambleToBytes(sText.toUtf8());
}

QString StringScrambler::ScrambleToString(const QString& sText)
{
    return ScrambleToString(sText.toUtf8());
}

QString StringScrambler::ScrambleToString(const QByteArray& payload)
{
    return QString::fromLatin1(ScrambleToBytes(payload).toBase64());
}

QByteArray StringScrambler::UnscrambleToBytes(const QByteArray& scrambled)
{
    if (!HasKey()) {
        qWarning("No key set.");
        m_eLastError = ErrorNoKeySet;
        return QByteArray();
    }
    if (scrambled.isEmpty()) {
        m_eLastError = ErrorUnknownVersion;
        return QByteArray();
    }
    // Version, flags and the random byte are always there.
    if (scrambled.at(0) != kVersion || scrambled.size() < 3) {
        qWarning("Invalid version or not a cyphertext.");
        m_eLastError = ErrorUnknownVersion;
        return QByteArray();
    }
    const char nFlags = scrambled.at(1);
    QByteArray data = scrambled.mid(2);
    char nLast = 0;
    for (int i = 0; i < data.size(); ++i) {
        // The chain runs over scrambled bytes, so this one is saved before it is overwritten.
        // Continuing the example, 0xD2 ^ 0x22 ^ 0xB1 gives back 0x41.
        const char c = data[i];
        data[i] = static_cast<char>(data[i] ^ m_KeyBytes[i % 8] ^ nLast);
        nLast = c;
    }
    data.remove(0, 1);

    // Data with both integrity bits set is read as carrying a checksum only.
    if (nFlags & kFlagChecksum) {
        if (data.size() < kChecksumSize) {
            m_eLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = data.left(kChecksumSize);
        // What remains is the payload as stored, possibly still compressed, which is what the
        // checksum was taken over.
        data.remove(0, kChecksumSize);
        if (stored != BigEndianChecksum(data)) {
            m_eLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (nFlags & kFlagHash) {
        if (data.size() < kHashSize) {
            m_eLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = data.left(kHashSize);
        data.remove(0, kHashSize);
        if (stored != QCryptographicHash::hash(data, QCryptographicHash::Sha1)) {
            m_eLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    }

    if (nFlags & kFlagCompressed) {
        QByteArray payload;
        if (!Uncompress(data, payload)) {
            m_eLastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        data = payload;
    }
    m_eLastError = ErrorNoError;
    return data;
}

QByteArray StringScrambler::UnscrambleToBytes(const QString& sBase64)
{
    return UnscrambleToBytes(QByteArray::fromBase64(sBase64.toLatin1()));
}

QString StringScrambler::UnscrambleToString(const QString& sBase64)
{
    // Empty text can mean a failure or an empty payload; GetLastError tells them apart.
    return QString::fromUtf8(UnscrambleToBytes(sBase64));
}

QString StringScrambler::UnscrambleToString(const QByteArray& scrambled)
{
    return QString::fromUtf8(UnscrambleToBytes(scrambled));
}
