// libFuzzer target over reading image files through Qt: a material's texture
// file can come from anywhere. Reading must never crash, hang or allocate far
// beyond what the picture's size allows; a refused file leaves the image as
// it was, an accepted one fills it with exactly width x height RGBA pixels.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"

namespace {

// One file per fuzzing process, rewritten for every input; no suffix, so the
// format is taken from the contents.
const std::string& InputPath()
{
    // Never destroyed, so that the exit handler can still read it.
    static const std::string* s_pPath = [] {
        const char* pTmp = std::getenv("TMPDIR");
        auto* pPath = new std::string(std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") +
                                      "/fennic_image_fuzz_XXXXXX");
        const int fd = mkstemp(pPath->data());
        FUZZ_CHECK(fd >= 0);
        close(fd);
        return pPath;
    }();
    static const bool s_bRemoveAtExit = [] {
        std::atexit([] { std::remove(s_pPath->c_str()); });
        return true;
    }();
    (void)s_bRemoveAtExit;
    return *s_pPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    std::FILE* pFile = std::fopen(InputPath().c_str(), "wb");
    FUZZ_CHECK(pFile != nullptr);
    FUZZ_CHECK(nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize);
    std::fclose(pFile);

    xgm::Image image(2, 3, 4);
    image.Bytes()[5] = 77;
    xgm::QtImageReadWriteImpl reader;
    if (!reader.Read(xgm::UTF8ToWidePath(InputPath()), &image)) {
        FUZZ_CHECK(image.Width() == 2 && image.Height() == 3 && image.Channels() == 4);
        FUZZ_CHECK(image.Bytes()[5] == 77);
        return 0;
    }
    FUZZ_CHECK(image.Channels() == 4);
    FUZZ_CHECK(image.Width() > 0 && image.Height() > 0);
    FUZZ_CHECK(static_cast<long long>(image.Width()) * image.Height() <= xgm::QtImageReadWriteImpl::MaxPixels);
    FUZZ_CHECK(image.Bytes().size() == static_cast<size_t>(image.Width()) * image.Height() * 4);
    return 0;
}
