#pragma once
// One entry of the brush-texture library: a name, the image file's path, the
// full-size RGBA picture and its 64 x 64 icon (rows top-down).

#include <QString>

#include <cstdint>
#include <memory>

namespace xgm {
class Image;
}

namespace fc {

class BrushTexture
{
public:
    /// Type 0, empty name and path, no images.
    BrushTexture() = default;

    const QString& GetName() const { return m_sName; }
    const QString& GetPath() const { return m_sPath; }
    std::shared_ptr<xgm::Image> GetImage() const { return m_pImage; }
    std::shared_ptr<xgm::Image> GetIcon() const { return m_pIcon; }
    int32_t GetType() const { return m_nType; }

    /// Sets name, path and image, and type 0.
    void SetImage(const QString& sName, const QString& sPath, std::shared_ptr<xgm::Image> pImage)
    {
        m_nType = 0;
        m_sName = sName;
        m_sPath = sPath;
        m_pImage = std::move(pImage);
    }
    void SetIcon(std::shared_ptr<xgm::Image> pIcon) { m_pIcon = std::move(pIcon); }

private:
    int32_t m_nType = 0;
    QString m_sName;
    QString m_sPath;
    std::shared_ptr<xgm::Image> m_pImage;
    std::shared_ptr<xgm::Image> m_pIcon;
};

}  // namespace fc
