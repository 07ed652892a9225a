#pragma once
// A small keyed scrambler for texts kept at rest: an obfuscation, not
// encryption. Settings written by earlier versions of the program hold the
// proxy user name and password in this form; they are read with it once and
// moved to the system keyring (sys/Config).
//
// Scrambled data (before base64): the version byte 3, a flags byte (0x01
// compressed, 0x02 checksum present, 0x04 hash present), then the chained-XOR
// image of one random byte, the integrity value (a big-endian CRC-16 from
// qChecksum, or a 20-byte SHA-1, or nothing) and the payload (compressed with
// qCompress at level 9, or not). The integrity value covers the payload as
// stored. Chaining: D[i] := D[i] xor key byte (i mod 8) xor the previous
// scrambled byte (0 before the first); the key bytes are the key's 8 bytes,
// least significant first.
//
// Every failure returns an empty result and sets the last error; "No key
// set." and "Invalid version or not a cyphertext." are also written as Qt
// warnings. A scrambler is a short-lived local object.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class StringScrambler
{
public:
    enum CompressionMode
    {
        CompressionAuto = 0,    // compress only when that makes the data shorter
        CompressionAlways = 1,
        CompressionNever = 2
    };
    enum IntegrityProtectionMode
    {
        ProtectionNone = 0,
        ProtectionChecksum = 1,
        ProtectionHash = 2
    };
    enum Error
    {
        ErrorNoError = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2,     // also: empty or too short to be scrambled data
        ErrorIntegrityFailed = 3     // also: a payload that does not decompress
    };
    // Source of the leading random byte (tests inject a fixed one).
    using RandomByteSource = std::function<unsigned char()>;

    // Without a key: every scramble and unscramble fails with ErrorNoKeySet.
    StringScrambler();
    explicit StringScrambler(uint64_t nKey);

    void SetKey(uint64_t nKey);
    void SetCompressionMode(CompressionMode eMode) { m_eCompressionMode = eMode; }
    CompressionMode GetCompressionMode() const { return m_eCompressionMode; }
    void SetIntegrityProtectionMode(IntegrityProtectionMode eMode) { m_eProtectionMode = eMode; }
    IntegrityProtectionMode GetIntegrityProtectionMode() const { return m_eProtectionMode; }
    // Null restores the default source (the process's random generator).
    void SetRandomByteSource(RandomByteSource source);
    // The error of the last scramble or unscramble.
    Error GetLastError() const { return m_eLastError; }

    // Scrambled bytes of the payload (empty on failure).
    QByteArray ScrambleToBytes(const QByteArray& payload);
    // Scrambled bytes of the text's UTF-8 form.
    QByteArray ScrambleToBytes(const QString& sText);
    // Base64 of the scrambled bytes of the text's UTF-8 form (or of the bytes).
    QString ScrambleToString(const QString& sText);
    QString ScrambleToString(const QByteArray& payload);

    // The payload of scrambled bytes, or empty (see the last error).
    QByteArray UnscrambleToBytes(const QByteArray& scrambled);
    // The payload of base64 text (read as Latin-1).
    QByteArray UnscrambleToBytes(const QString& sBase64);
    // The text (UTF-8) of base64 text, or of scrambled bytes.
    QString UnscrambleToString(const QString& sBase64);
    QString UnscrambleToString(const QByteArray& scrambled);

private:
    bool HasKey() const { return m_bHasKey; }

    uint64_t m_nKey = 0;
    unsigned char m_KeyBytes[8] = {};
    bool m_bHasKey = false;
    CompressionMode m_eCompressionMode = CompressionAuto;
    IntegrityProtectionMode m_eProtectionMode = ProtectionChecksum;
    Error m_eLastError = ErrorNoError;
    RandomByteSource m_RandomByte;
};
