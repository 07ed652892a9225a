/*
 * Holds a queue of path and image pairs and passes them one by one to the installed back end,
 * storing each outcome in its entry. Read and Write leave the queue in place, so images and
 * results can be fetched by index until Clear, and another run handles the same entries again.
 */
#include "image/ImageIO.h"

#include "base/UTF8Codec.h"
#include "image/Image.h"

namespace xgm {

ImageIO::ImageIO() = default;

ImageIO::~ImageIO() = default;

void ImageIO::SetImplementation(std::shared_ptr<IImageReadWrite> pImpl)
{
    m_pImpl = std::move(pImpl);
}

void ImageIO::AddFile(const std::wstring& sPath)
{
    m_vEntries.push_back(ImageIOEntry{sPath, nullptr, false});
}

void ImageIO::AddImage(std::shared_ptr<Image> pImage, const std::wstring& sPath)
{
    m_vEntries.push_back(ImageIOEntry{sPath, std::move(pImage), false});
}

std::shared_ptr<Image> ImageIO::GetImage(size_t nIndex) const
{
    return nIndex < m_vEntries.size() ? m_vEntries[nIndex].pImage : nullptr;
}

bool ImageIO::GetResult(size_t nIndex) const
{
    return nIndex < m_vEntries.size() && m_vEntries[nIndex].bResult;
}

void ImageIO::Clear()
{
    m_vEntries.clear();
}

bool ImageIO::Read()
{
    bool bAll = true;
    for (ImageIOEntry& entry : m_vEntries) {
        if (!entry.pImage) {
            // The new image stays in the entry even if reading fails, so a non-null GetImage does
            // not prove success; GetResult does.
            entry.pImage = std::make_shared<Image>(0, 0, 4);
        }
        entry.bResult = m_pImpl && m_pImpl->Read(entry.sPath, entry.pImage.get());
        // bAll is combined only after the back end call, so one failure does not skip later
        // entries.
        bAll = bAll && entry.bResult;
    }
    return bAll;
}

bool ImageIO::Write()
{
    bool bAll = true;
    for (ImageIOEntry& entry : m_vEntries) {
        entry.bResult = entry.pImage && m_pImpl && m_pImpl->Write(entry.sPath, entry.pImage.get());
        bAll = bAll && entry.bResult;
    }
    return bAll;
}

std::string WidePathToUTF8(const std::wstring& sPath)
{
    return EncodeUTF8(sPath, UTFErrorMode::Replace);
}

std::wstring UTF8ToWidePath(const std::string& sPath)
{
    return DecodeUTF8(sPath, UTFErrorMode::Replace);
}

}  // namespace xgm
