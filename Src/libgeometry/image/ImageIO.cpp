#include "image/ImageIO.h"

#include <cstdint>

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
            entry.pImage = std::make_shared<Image>(0, 0, 4);
        }
        entry.bResult = m_pImpl && m_pImpl->Read(entry.sPath, entry.pImage.get());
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
    std::string sResult;
    sResult.reserve(sPath.size());
    for (wchar_t wc : sPath) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            sResult += static_cast<char>(c);
        } else if (c < 0x800) {
            sResult += static_cast<char>(0xC0 | (c >> 6));
            sResult += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            sResult += static_cast<char>(0xE0 | (c >> 12));
            sResult += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            sResult += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            sResult += static_cast<char>(0xF0 | (c >> 18));
            sResult += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            sResult += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            sResult += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return sResult;
}

std::wstring UTF8ToWidePath(const std::string& sPath)
{
    std::wstring sResult;
    sResult.reserve(sPath.size());
    const size_t n = sPath.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(sPath[i]);
        uint32_t c = 0;
        size_t nMore = 0;
        uint32_t nMin = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            nMore = 1;
            nMin = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            nMore = 2;
            nMin = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            nMore = 3;
            nMin = 0x10000;
        } else {
            sResult += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= nMore && i + k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(sPath[i + k]);
            if ((t & 0xC0) != 0x80) {
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        if (k <= nMore) {
            // Cut short: the lead byte and the continuation bytes seen so far
            // become one replacement character.
            sResult += static_cast<wchar_t>(0xFFFD);
            i += k;
            continue;
        }
        if (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        sResult += static_cast<wchar_t>(c);
        i += nMore + 1;
    }
    return sResult;
}

}  // namespace xgm
