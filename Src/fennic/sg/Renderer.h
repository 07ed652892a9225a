#pragma once
// The OpenGL renderer of a 3D view.
//
// So far it holds the shader part: the process-wide built-in GLSL programs,
// their build (InitializeShaders), the shader manager and the default light
// image. The drawing operations, styles and lighting join it with the view.

#include <memory>

class QString;

namespace xgm {
class Texture;
}

namespace fc {

class Shader;
class ShaderManager;

class Renderer
{
public:
    /// The built-in programs, shared by every renderer of the process; empty
    /// until the first InitializeShaders, then kept until the process ends.
    struct BuiltInShaders
    {
        std::shared_ptr<Shader> pPhong;
        std::shared_ptr<Shader> pXRay;
        std::shared_ptr<Shader> pUVChecker;
        std::shared_ptr<Shader> pTextured;
        std::shared_ptr<Shader> pTexturedUnlit;
        std::shared_ptr<Shader> pImageLight;
        std::shared_ptr<Shader> pTexturedTiled;
        std::shared_ptr<Shader> pOverhang;
        /// The surface program in use; the phong program after a build.
        std::shared_ptr<Shader> pActive;
    };
    static BuiltInShaders& GetBuiltInShaders();

    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Builds the eight built-in programs in the current GL context from the
    /// shader folder (the compiled-in resources; in development mode the
    /// source tree), registers them with a new shader manager and loads the
    /// default light image. Runs only while shaders are available and enabled.
    /// A program that fails to build is still registered and never binds.
    /// Without shader support, or when an earlier run died while compiling
    /// (compile state 2 of "any"), shaders stay off for the process.
    void InitializeShaders();
    /// Gives the texture the image file's pixels as RGBA, bottom row first; a
    /// 64 x 64 opaque blue picture when the file cannot be read.
    static void LoadDefaultLightImage(const QString& sPath, const std::shared_ptr<xgm::Texture>& pTexture);

    const std::shared_ptr<ShaderManager>& GetShaderManager() const { return m_pShaderManager; }

    // ---- State the 3D view and the object renderers read and write ---------------
    /// The context can run the built-in programs; only ever goes to false.
    bool m_bShadersAvailable = true;
    /// Use shader programs at all (cleared in basic rendering mode).
    bool m_bShadersEnabled = true;
    /// Made by InitializeShaders.
    std::shared_ptr<ShaderManager> m_pShaderManager;
    /// The light image of the light-image program.
    std::shared_ptr<xgm::Texture> m_pLightImageTexture;
};

}  // namespace fc
