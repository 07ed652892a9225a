#pragma once
// Batch front end for image files. The caller queues (path, image) entries,
// runs Read or Write over all of them and then looks at each entry's result
// or takes the read images. The file formats belong to an exchangeable back
// end (IImageReadWrite) that the application installs; the library never
// names one.
//
// Paths are wide strings (UTF-32 here); back ends open files by their UTF-8
// form (WidePathToUTF8).

#include <memory>
#include <string>
#include <vector>

namespace xgm {

class Image;

class IImageReadWrite
{
public:
    virtual ~IImageReadWrite() = default;
    // Fills the image from the file: four channels red, green, blue, alpha,
    // row 0 at the bottom of the picture. False when the file cannot be read.
    virtual bool Read(const std::wstring& sPath, Image* pImage) = 0;
    // Writes the image with the format the path's suffix names.
    virtual bool Write(const std::wstring& sPath, Image* pImage) = 0;
};

struct ImageIOEntry
{
    std::wstring sPath;
    // Empty for an entry queued for reading without an image.
    std::shared_ptr<Image> pImage;
    // Outcome of the last Read or Write; false while queued.
    bool bResult = false;
};

class ImageIO
{
public:
    ImageIO();
    virtual ~ImageIO();

    void SetImplementation(std::shared_ptr<IImageReadWrite> pImpl);

    // Queues a file to read into a new image.
    void AddFile(const std::wstring& sPath);
    // Queues an image to write (or to read into).
    void AddImage(std::shared_ptr<Image> pImage, const std::wstring& sPath);

    size_t GetCount() const { return m_vEntries.size(); }
    // The entry's image (empty for an index past the queue).
    std::shared_ptr<Image> GetImage(size_t nIndex) const;
    // The entry's last outcome (false for an index past the queue).
    bool GetResult(size_t nIndex) const;
    const std::vector<ImageIOEntry>& GetEntries() const { return m_vEntries; }
    void Clear();

    // Reads every entry in order (an entry without an image gets a new empty
    // four-channel one first). Every entry is tried; true when all succeeded,
    // and for an empty queue. Without a back end every entry fails.
    virtual bool Read();
    // Writes every entry in order; an entry without an image fails. True when
    // all succeeded.
    virtual bool Write();

private:
    std::shared_ptr<IImageReadWrite> m_pImpl;
    std::vector<ImageIOEntry> m_vEntries;
};

// UTF-32 path to UTF-8 and back; code points that are not Unicode scalar values
// (and malformed UTF-8) become U+FFFD.
std::string WidePathToUTF8(const std::wstring& sPath);
std::wstring UTF8ToWidePath(const std::string& sPath);

}  // namespace xgm
