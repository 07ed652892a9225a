// Loads arbitrary bytes as a picture file: a load either fails with a
// result code or gives a picture no larger than the library accepts.

#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Image.h"
#include "String.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    // Removed with the input when the fuzzer ends.
    static QTemporaryDir s_Folder;
    const QString sPath = s_Folder.filePath(QStringLiteral("input.png"));
    std::FILE* pFile = std::fopen(sPath.toLocal8Bit().constData(), "wb");
    if (pFile == nullptr) {
        std::abort();
    }
    if (nSize > 0) {
        std::fwrite(pData, 1, nSize, pFile);
    }
    std::fclose(pFile);

    Vorlog::Image picture;
    const Vorlog::Error result = picture.load(Vorlog::String(reinterpret_cast<const unsigned short*>(sPath.utf16())));
    if (result == Vorlog::Ok) {
        if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0 ||
            static_cast<long long>(picture.width()) * picture.height() > 64LL * 1024 * 1024) {
            std::abort();
        }
        picture.toBase64();
    } else if (!picture.isNull()) {
        std::abort();
    }
    return 0;
}
