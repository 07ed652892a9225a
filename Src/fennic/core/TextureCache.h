#pragma once
// The textures of a mesh's materials: each material's diffuse-map image
// becomes a GL texture on its first bind and is kept by material id.
// Materials that share one image object share its texture. At most
// one material is bound at a time; binding another unbinds the previous one.
// A mesh renderer owns one cache and hands it to its vertex buffers and to
// the octree surface draw as their material provider.
//
// UI thread only, inside the render loop with the view's GL context current.

#include <map>
#include <memory>

#include "spatial/RenderBuffers.h"

namespace xgm {

class Image;
class MaterialSet;
class Texture;

class TextureCache : public IMaterialProvider
{
public:
    /// The no-material id; nothing is bound while it is the bound id.
    static constexpr int NoMaterial = -1;

    TextureCache();
    /// Releases the textures (their GL names go to the OpenGL manager) without
    /// unbinding.
    ~TextureCache() override;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Where material images come from; textures made so far stay.
    void SetMaterialSet(std::shared_ptr<MaterialSet> pMaterials);
    const std::shared_ptr<MaterialSet>& GetMaterialSet() const { return m_pMaterials; }

    /// Binds the material's texture, making it from the material's diffuse
    /// map on first use. False without a material set, for an id without a
    /// material or without an image (nothing is cached then, so a later call
    /// asks again). Binding the bound id again is free.
    bool BindMaterial(unsigned nMaterialID) override;
    bool IsMaterialBound(unsigned nMaterialID) override;
    /// False when the id is not the bound one.
    bool UnbindMaterial(unsigned nMaterialID) override;
    void UnbindAll() override;
    /// Unbinds whatever is bound and forgets the id's texture (for every id
    /// that shares it), so that the next bind loads the material's image afresh.
    void ReleaseTexture(int nMaterialID);
    /// Not supported: reported through lgASSERT, then as ReleaseTexture.
    void RefreshTexture(int nMaterialID);

    int GetBoundID() const { return m_nBoundID; }
    size_t GetTextureCount() const { return m_Textures.size(); }
    /// The id's texture, empty when none was made.
    std::shared_ptr<Texture> FindTexture(int nMaterialID) const;

private:
    bool BindBoundTexture();

    std::shared_ptr<MaterialSet> m_pMaterials;
    std::map<int, std::shared_ptr<Texture>> m_Textures;
    // The texture made from each image, while both live: the image is held
    // weakly, so that an entry never stands for a later image at its address.
    struct ImageTexture
    {
        std::weak_ptr<const Image> pImage;
        std::weak_ptr<Texture> pTexture;
    };
    std::map<const Image*, ImageTexture> m_ImageTextures;
    int m_nBoundID = NoMaterial;
    std::shared_ptr<Texture> m_pBoundTexture;
};

}  // namespace xgm
