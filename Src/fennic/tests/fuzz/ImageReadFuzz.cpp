// libFuzzer target over reading image files through Qt: a material's texture
// file can come from anywhere. Reading must never crash, hang or allocate far
// beyond what the picture's size allows; a refused file leaves the image as
// it was, an accepted one fills it with exactly width x height RGBA pixels.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"

namespace {

// One file per fuzzing process, rewritten for every input, in a folder removed
// when the run ends; no suffix, so the format is taken from the contents.
const std::string& InputPath()
{
    static const testsupport::ScratchFolder s_folder("fennic_image_fuzz");
    static const std::string s_sPath = s_folder.File("input");
    return s_sPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzWriteFile(InputPath(), std::string(reinterpret_cast<const char*>(pData), nSize));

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
