#include "core/TextureCache.h"

#include <iterator>

#include "base/DebugAssert.h"
#include "core/Texture.h"
#include "image/Image.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/GLApi.h"

namespace xgm {

namespace {

// Material images have four channels (red, green, blue, alpha, bottom row
// first). An image with another channel count is uploaded in the format of
// its own channels, so that GL never reads past its pixels.
GLenum PixelFormatOf(const Image& image)
{
    switch (image.Channels()) {
    case 1:
        return GL_LUMINANCE;
    case 2:
        return GL_LUMINANCE_ALPHA;
    case 3:
        return GL_RGB;
    default:
        return GL_RGBA;
    }
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

void TextureCache::SetMaterialSet(std::shared_ptr<MaterialSet> pMaterials)
{
    m_pMaterials = std::move(pMaterials);
}

bool TextureCache::BindMaterial(unsigned nMaterialID)
{
    if (m_pMaterials == nullptr) {
        return false;
    }
    const int nID = static_cast<int>(nMaterialID);
    if (nID == m_nBoundID && nID != NoMaterial) {
        return true;
    }
    if (m_nBoundID != NoMaterial) {
        UnbindAll();
    }
    auto it = m_Textures.find(nID);
    if (it != m_Textures.end()) {
        m_nBoundID = nID;
        m_pBoundTexture = it->second;
        return BindBoundTexture();
    }
    const std::shared_ptr<Material> pMaterial = m_pMaterials->GetMaterial(nID);
    if (pMaterial == nullptr || pMaterial->DiffuseMap() == nullptr) {
        return false;
    }
    const std::shared_ptr<Image> pImage = pMaterial->DiffuseMap();
    ImageTexture& made = m_ImageTextures[pImage.get()];
    std::shared_ptr<Texture> pTexture = made.pImage.lock() == pImage ? made.pTexture.lock() : nullptr;
    if (pTexture == nullptr) {
        pTexture = std::make_shared<Texture>();
        pTexture->SetImage(pImage->Width(), pImage->Height(), pImage->Bytes(), PixelFormatOf(*pImage));
        pTexture->SetEnvironmentMode(GL_REPLACE);
        made.pImage = pImage;
        made.pTexture = pTexture;
    }
    m_Textures[nID] = pTexture;
    m_nBoundID = nID;
    m_pBoundTexture = pTexture;
    return BindBoundTexture();
}

// A texture that got no GL name bound nothing: it counts as not bound, so
// that no unbind pops a texture matrix that was never pushed.
bool TextureCache::BindBoundTexture()
{
    if (m_pBoundTexture->Bind() != 0) {
        return true;
    }
    m_nBoundID = NoMaterial;
    m_pBoundTexture.reset();
    return false;
}

bool TextureCache::IsMaterialBound(unsigned nMaterialID)
{
    const int nID = static_cast<int>(nMaterialID);
    return nID != NoMaterial && nID == m_nBoundID;
}

bool TextureCache::UnbindMaterial(unsigned nMaterialID)
{
    const int nID = static_cast<int>(nMaterialID);
    if (m_nBoundID == NoMaterial || nID != m_nBoundID) {
        return false;
    }
    m_pBoundTexture->Unbind();
    m_nBoundID = NoMaterial;
    m_pBoundTexture.reset();
    return true;
}

void TextureCache::UnbindAll()
{
    if (m_pBoundTexture != nullptr) {
        m_pBoundTexture->Unbind();
    }
    m_nBoundID = NoMaterial;
    m_pBoundTexture.reset();
}

void TextureCache::ReleaseTexture(int nMaterialID)
{
    UnbindAll();
    const auto it = m_Textures.find(nMaterialID);
    if (it == m_Textures.end()) {
        return;
    }
    std::shared_ptr<Texture> pTexture = it->second;
    m_Textures.erase(it);
    // The image changed: the other materials showing it load it afresh too.
    if (pTexture.use_count() > 1) {
        for (auto other = m_Textures.begin(); other != m_Textures.end();) {
            other = other->second == pTexture ? m_Textures.erase(other) : std::next(other);
        }
    }
    pTexture.reset();
    for (auto made = m_ImageTextures.begin(); made != m_ImageTextures.end();) {
        made = made->second.pTexture.expired() ? m_ImageTextures.erase(made) : std::next(made);
    }
}

void TextureCache::RefreshTexture(int nMaterialID)
{
    lgASSERT(false);
    ReleaseTexture(nMaterialID);
}

std::shared_ptr<Texture> TextureCache::FindTexture(int nMaterialID) const
{
    auto it = m_Textures.find(nMaterialID);
    return it != m_Textures.end() ? it->second : nullptr;
}

}  // namespace xgm
