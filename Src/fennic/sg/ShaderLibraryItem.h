#pragma once
// One entry of the shader library, as the library lists it and the renderer
// reads it.
//
// An entry is either a built-in surface program chosen by its keyword
// ("//PHONG", "//XRAY", ...) or a light image: an image drawn through the
// light-image program as a lit sphere. Every listed entry has a 64 x 64 icon
// (R, G, B, A, rows top-down). Held by shared pointers.

#include <QString>

#include <memory>

namespace xgm {
class Image;
}

namespace fc {

class ShaderLibraryItem
{
public:
    enum Kind
    {
        Shader = 0,
        LightImage = 1
    };

    /// Kind Shader, empty name and path, no image, no icon.
    ShaderLibraryItem() = default;

    /// A built-in program: its keyword and the path of its ".vert" file.
    void SetShader(const QString& sName, const QString& sPath)
    {
        m_nKind = Shader;
        m_sName = sName;
        m_sPath = sPath;
    }
    /// A light image: RGBA, rows bottom-up.
    void SetImage(const QString& sName, const QString& sPath, std::shared_ptr<xgm::Image> pImage)
    {
        m_nKind = LightImage;
        m_sName = sName;
        m_sPath = sPath;
        m_pImage = std::move(pImage);
    }

    int GetKind() const { return m_nKind; }
    const QString& GetName() const { return m_sName; }
    const QString& GetPath() const { return m_sPath; }
    const std::shared_ptr<xgm::Image>& GetImage() const { return m_pImage; }
    const std::shared_ptr<xgm::Image>& GetIcon() const { return m_pIcon; }
    void SetIcon(std::shared_ptr<xgm::Image> pIcon) { m_pIcon = std::move(pIcon); }

private:
    int m_nKind = Shader;
    QString m_sName;
    QString m_sPath;
    std::shared_ptr<xgm::Image> m_pImage;
    std::shared_ptr<xgm::Image> m_pIcon;
};

}  // namespace fc
