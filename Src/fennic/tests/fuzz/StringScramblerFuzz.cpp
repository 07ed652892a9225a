// libFuzzer target over the string scrambler's reading side: scrambled bytes
// and their base64 text as they may stand, damaged, in a settings file.
// Unscrambling must never crash, hang or allocate out of proportion to the
// input; a refused input gives an empty result with an error; an accepted one
// scrambles back to something that unscrambles to the same payload.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzCheck.h"
#include "credentials/StringScrambler.h"

namespace {

const uint64_t kKey = 0x0102030405060708ull;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const QtMessageHandler s_Previous = qInstallMessageHandler(&Quiet);
    (void)s_Previous;

    const QByteArray input(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    StringScrambler scrambler(kKey);
    const QByteArray payload = scrambler.UnscrambleToBytes(input);
    const StringScrambler::Error eError = scrambler.GetLastError();
    if (eError != StringScrambler::ErrorNoError) {
        FUZZ_CHECK(payload.isEmpty());
    } else {
        for (int c = 0; c < 3; ++c) {
            scrambler.SetCompressionMode(static_cast<StringScrambler::CompressionMode>(c));
            const QByteArray again = scrambler.ScrambleToBytes(payload);
            FUZZ_CHECK(scrambler.UnscrambleToBytes(again) == payload);
        }
    }

    // The same bytes as the base64 text of a settings value.
    StringScrambler textScrambler(kKey);
    const QString sText = textScrambler.UnscrambleToString(QString::fromLatin1(input));
    if (textScrambler.GetLastError() != StringScrambler::ErrorNoError) {
        FUZZ_CHECK(sText.isEmpty());
    }
    return 0;
}
