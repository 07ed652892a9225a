// The string scrambler: round trips in every mode, known-answer vectors
// computed independently of this code, and refusal of damaged data.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include "credentials/StringScrambler.h"

namespace {

// Runs the scrambler forward and back under one test key, first with its own random byte and then
// with a fixed one that makes the output exact and repeatable. The tests rely on the layout of the
// scrambled bytes: a version byte, a flags byte, then the random byte, any checksum or hash, and
// the payload. Damaged input is made by editing those bytes. Since a failure returns empty data,
// which an empty text would also give, the error state is read after the call to tell the two
// apart.
const uint64_t kKey = 0x0102030405060708ull;

// The byte source captures nRandom by value, so it stays valid in the scrambler returned from
// here. A constant source makes two runs over the same input give the same bytes.
StringScrambler MakeScrambler(uint64_t nKey, StringScrambler::CompressionMode eCompression,
                              StringScrambler::IntegrityProtectionMode eProtection, unsigned char nRandom)
{
    StringScrambler scrambler(nKey);
    scrambler.SetCompressionMode(eCompression);
    scrambler.SetIntegrityProtectionMode(eProtection);
    scrambler.SetRandomByteSource([nRandom] { return nRandom; });
    return scrambler;
}

QByteArray Hex(const char* pHex)
{
    return QByteArray::fromHex(pHex);
}

}  // namespace

TEST(StringScramblerTest, EveryModeRoundTrips)
{
    // The null string comes back equal because Qt treats null and empty strings as equal in
    // comparisons. The fourth text has characters of two, three and four UTF-8 bytes, the last
    // being a surrogate pair in QString.
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("proxy.example:8080 user"),
        QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac \xf0\x9f\x94\x91"),
        QString(3000, QLatin1Char('z')),  // compresses well
    };
    // Three compression modes times three protection modes times five texts make 45 round trips.
    // The random byte is not fixed here, so the results must not depend on its value.
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < 3; ++p) {
            StringScrambler scrambler(kKey);
            scrambler.SetCompressionMode(static_cast<StringScrambler::CompressionMode>(c));
            scrambler.SetIntegrityProtectionMode(static_cast<StringScrambler::IntegrityProtectionMode>(p));
            for (const QString& sText : texts) {
                const QString sScrambled = scrambler.ScrambleToString(sText);
                EXPECT_EQ(scrambler.GetLastError(), StringScrambler::ErrorNoError);
                EXPECT_EQ(scrambler.UnscrambleToString(sScrambled), sText) << "modes " << c << p;
                EXPECT_EQ(scrambler.GetLastError(), StringScrambler::ErrorNoError) << "modes " << c << p;
            }
        }
    }
}

// Expected bytes from an independent implementation of the format (CRC-16
// of ISO 3309, whose check value for "123456789" is 0x906E; SHA-1 of "abc").
TEST(StringScramblerTest, MatchesKnownAnswers)
{
    struct Vector
    {
        uint64_t nKey;
        StringScrambler::IntegrityProtectionMode eProtection;
        unsigned char nRandom;
        const char* pPayload;
        const char* pHex;
        const char* pBase64;
    };
    const Vector vectors[] = {
        {kKey, StringScrambler::ProtectionNone, 0x00, "A", "0300084e", "AwAITg=="},
        {kKey, StringScrambler::ProtectionChecksum, 0x5A, "123456789", "030252c5ad99af9fa99da393ad91",
         "AwJSxa2Zr5+pnaOTrZE="},
        {0x0123456789ABCDEFull, StringScrambler::ProtectionHash, 0x00, "abc",
         "0304ef8bb90e5f5d78f87d0a9f3325186ba82b7a0150aa8ecfad", "AwTvi7kOX114+H0KnzMlGGuoK3oBUKqOz60="},
    };
    for (const Vector& v : vectors) {
        // Compression is off so that the expected bytes do not depend on what the zlib in use
        // produces.
        StringScrambler scrambler = MakeScrambler(v.nKey, StringScrambler::CompressionNever, v.eProtection, v.nRandom);
        EXPECT_EQ(scrambler.ScrambleToBytes(QByteArray(v.pPayload)).toHex(), QByteArray(v.pHex)) << v.pPayload;
        // The string form is the Base64 of the same bytes, so one vector checks both forms of
        // output.
        EXPECT_EQ(scrambler.ScrambleToString(QString::fromLatin1(v.pPayload)), QLatin1String(v.pBase64));
        EXPECT_EQ(scrambler.UnscrambleToBytes(Hex(v.pHex)), QByteArray(v.pPayload));
    }
}

TEST(StringScramblerTest, ShortTextsAreNotCompressedInAutomaticMode)
{
    StringScrambler scrambler(kKey);
    const QByteArray shortText = scrambler.ScrambleToBytes(QStringLiteral("user"));
    // Stops the test before at(1) could read beyond a result that is too short.
    ASSERT_GE(shortText.size(), 2);
    // Byte 1 holds the flags: 0x02 for the checksum, 0x01 for compression. Four characters stay
    // uncompressed (0x02), while 400 equal ones are compressed (0x03) and end up below 100 bytes.
    EXPECT_EQ(shortText.at(1), 0x02);
    const QByteArray longText = scrambler.ScrambleToBytes(QString(400, QLatin1Char('a')));
    EXPECT_EQ(longText.at(1), 0x03);
    EXPECT_LT(longText.size(), 100);
}

TEST(StringScramblerTest, TheRandomByteChangesEveryFollowingByte)
{
    StringScrambler a = MakeScrambler(kKey, StringScrambler::CompressionNever, StringScrambler::ProtectionChecksum, 1);
    StringScrambler b = MakeScrambler(kKey, StringScrambler::CompressionNever, StringScrambler::ProtectionChecksum, 2);
    const QByteArray sa = a.ScrambleToBytes(QByteArray("same text"));
    const QByteArray sb = b.ScrambleToBytes(QByteArray("same text"));
    ASSERT_EQ(sa.size(), sb.size());
    // Starts at 2 because the version and flags bytes are the same in both results. From there on
    // a difference in the first scrambled byte must carry through to the end.
    for (int i = 2; i < sa.size(); ++i) {
        EXPECT_NE(sa.at(i), sb.at(i)) << "byte " << i;
    }
}

TEST(StringScramblerTest, DamagedDataIsRefused)
{
    StringScrambler scrambler = MakeScrambler(kKey, StringScrambler::CompressionNever,
                                              StringScrambler::ProtectionChecksum, 0x33);
    const QByteArray good = scrambler.ScrambleToBytes(QByteArray("proxy password"));

    QByteArray lastByte = good;
    lastByte[lastByte.size() - 1] = static_cast<char>(lastByte.at(lastByte.size() - 1) ^ 0x01);
    QByteArray version = good;
    version[0] = 2;
    // Flags 0x04 announce a SHA-1 hash of 20 bytes, but only five bytes follow.
    QByteArray hashTooShort = Hex("0304");
    hashTooShort.append(QByteArray(5, '\x11'));

    struct Case
    {
        const char* pWhat;
        QByteArray data;
        StringScrambler::Error eError;
    };
    // Fewer than three bytes is reported as an unknown version, even if the version byte is right.
    // Three bytes pass that test, but leave nothing after the random byte for the checksum, so the
    // integrity error appears instead.
    const Case cases[] = {
        {"empty", QByteArray(), StringScrambler::ErrorUnknownVersion},
        {"version 2", version, StringScrambler::ErrorUnknownVersion},
        {"version byte only", Hex("03"), StringScrambler::ErrorUnknownVersion},
        {"no random byte", Hex("0302"), StringScrambler::ErrorUnknownVersion},
        {"last byte changed", lastByte, StringScrambler::ErrorIntegrityFailed},
        {"checksum cut off", good.left(3), StringScrambler::ErrorIntegrityFailed},
        {"hash cut short", hashTooShort, StringScrambler::ErrorIntegrityFailed},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(scrambler.UnscrambleToBytes(c.data).isEmpty()) << c.pWhat;
        EXPECT_EQ(scrambler.GetLastError(), c.eError) << c.pWhat;
    }

    // A key that differs by one unscrambles to other bytes, which the checksum then exposes; the
    // data itself is intact.
    StringScrambler otherKey(kKey + 1);
    EXPECT_TRUE(otherKey.UnscrambleToBytes(good).isEmpty());
    EXPECT_EQ(otherKey.GetLastError(), StringScrambler::ErrorIntegrityFailed);

    // Built without a key, the scrambler refuses both directions and reports that rather than an
    // integrity error.
    StringScrambler noKey;
    EXPECT_TRUE(noKey.ScrambleToBytes(QByteArray("x")).isEmpty());
    EXPECT_EQ(noKey.GetLastError(), StringScrambler::ErrorNoKeySet);
    EXPECT_TRUE(noKey.UnscrambleToBytes(good).isEmpty());
    EXPECT_EQ(noKey.GetLastError(), StringScrambler::ErrorNoKeySet);
}

// Without integrity protection nothing but the decompression can notice
// damage: a payload that claims a huge uncompressed size or does not inflate
// is refused before anything of that size is allocated.
TEST(StringScramblerTest, ACompressedPayloadThatDoesNotInflateIsRefused)
{
    StringScrambler scrambler = MakeScrambler(kKey, StringScrambler::CompressionAlways,
                                              StringScrambler::ProtectionNone, 0x00);
    const QByteArray good = scrambler.ScrambleToBytes(QByteArray(1000, 'q'));
    // Confirms that valid compressed data is accepted with these settings, so the refusals below
    // are due to the forged payloads.
    ASSERT_EQ(scrambler.UnscrambleToBytes(good), QByteArray(1000, 'q'));

    // Re-chain a forged inner payload with the same key.
    auto forge = [&](const QByteArray& inner) {
        // Scrambling the forged bytes uncompressed puts them in place unchanged under the same
        // key. Only the flag set afterwards makes the reader try to inflate them.
        StringScrambler plain = MakeScrambler(kKey, StringScrambler::CompressionNever,
                                              StringScrambler::ProtectionNone, 0x00);
        QByteArray bytes = plain.ScrambleToBytes(inner);
        bytes[1] = 0x01;  // says: compressed
        return bytes;
    };
    QByteArray hugeClaim(4, '\0');
    // qCompress puts the uncompressed length in four big-endian bytes before the zlib stream.
    // mid(4) drops the true length, and the one written here claims 2147483632 bytes for a
    // four-byte text.
    qToBigEndian<quint32>(0x7FFFFFF0u, reinterpret_cast<uchar*>(hugeClaim.data()));
    hugeClaim.append(qCompress(QByteArray("tiny"), 9).mid(4));
    QByteArray notZlib = QByteArray::fromHex("00000010") + QByteArray("not a zlib stream");

    // The second payload claims 16 bytes but has no zlib stream after the length, and "ab" is too
    // short to hold the length at all.
    for (const QByteArray& inner : {hugeClaim, notZlib, QByteArray("ab")}) {
        EXPECT_TRUE(scrambler.UnscrambleToBytes(forge(inner)).isEmpty());
        EXPECT_EQ(scrambler.GetLastError(), StringScrambler::ErrorIntegrityFailed);
    }
}
