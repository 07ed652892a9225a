#pragma once
// A renderer that draws nothing and records, at each mesh draw, the state in
// force: main colour, external lighting, whether the x-ray program is the top
// override and its parameters, texturing, the texture cache and the view. It
// holds a shader manager with a default x-ray program (type 1) that starts
// with depth test 0 and minimum transparency 0.35.

#include <memory>
#include <vector>

#include "SceneGraph/Camera.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "spatial/ViewFrustum.h"

namespace fc {
namespace test {

struct DrawState
{
    Wm4::Vector4f mainColor;
    bool bExternalLighting = true;
    bool bXRayOnTop = false;
    bool bWireframe = false;
    int nOverrideEnable = 0;
    Wm4::Vector4f overrideColor;
    int nDepthTest = 0;
    float fMinTransparency = 0;
    // Filled by the draws only.
    bool bBuffered = false;
    bool bEnableTexture = false;
    std::shared_ptr<xgm::TextureCache> pTextureCache;
    xgm::ViewFrustum view;
    // The buffers of a buffered draw, in the order given.
    std::vector<xgm::IVertex3Buffer*> vBuffers;
};

class StateRecordingRenderer : public Renderer
{
public:
    explicit StateRecordingRenderer(std::shared_ptr<xgm::Camera> pCamera, bool bWithXRayProgram = true)
        : Renderer(std::move(pCamera))
    {
        m_pXRay = std::make_shared<Shader>("xray");
        m_pXRay->AddParameter("xray_override_enable", ShaderParameter::IntType);
        m_pXRay->AddParameter("xray_override_color", ShaderParameter::Vec4Type);
        m_pXRay->AddParameter("xray_enable_depthtest", ShaderParameter::IntType);
        m_pXRay->AddParameter("xray_min_transparency", ShaderParameter::FloatType);
        m_pXRay->SetIntParameter("xray_enable_depthtest", 0);
        m_pXRay->SetFloatParameter("xray_min_transparency", 0.35f);
        m_pShaderManager = std::make_shared<ShaderManager>();
        if (bWithXRayProgram) {
            m_pShaderManager->RegisterDefaultShader(m_pXRay, 1);
        }
    }

    void DrawMeshImmediate(const xgm::GSurface*, const Wm4::Vector4f&, const std::vector<xgm::IVertex3Buffer*>& vBuffers,
                           const Wm4::AxisAlignedBox3f*, const xgm::ViewFrustum* pView,
                           const MeshDrawOptions*) override
    {
        m_vDraws.push_back(Capture());
        m_vDraws.back().bBuffered = true;
        m_vDraws.back().vBuffers = vBuffers;
        if (pView != nullptr) {
            m_vDraws.back().view = *pView;
        }
    }
    void DrawOctreeSurface(const xgm::GSurface*, const Wm4::Vector4f&, xgm::IMeshOctree*,
                           const xgm::ViewFrustum* pView, const xgm::MeshDisplacement*, const xgm::BitSet*) override
    {
        m_vDraws.push_back(Capture());
        if (pView != nullptr) {
            m_vDraws.back().view = *pView;
        }
    }

    DrawState Capture() const
    {
        DrawState s;
        s.mainColor = m_MainColor;
        s.bExternalLighting = m_bExternalLighting;
        s.bXRayOnTop = !m_vOverrideShaderStack.empty() && m_vOverrideShaderStack.back() == m_pXRay;
        s.bWireframe = m_bDrawWireframe;
        m_pXRay->GetIntParameter("xray_override_enable", s.nOverrideEnable);
        const ShaderParameter& color = m_pXRay->GetParameters().at("xray_override_color");
        s.overrideColor = Wm4::Vector4f(color.fValues[0], color.fValues[1], color.fValues[2], color.fValues[3]);
        m_pXRay->GetIntParameter("xray_enable_depthtest", s.nDepthTest);
        m_pXRay->GetFloatParameter("xray_min_transparency", s.fMinTransparency);
        s.bEnableTexture = m_bEnableTexture;
        s.pTextureCache = m_pTextureCache;
        return s;
    }

    size_t OverrideStackDepth() const { return m_vOverrideShaderStack.size(); }

    std::shared_ptr<Shader> m_pXRay;
    std::vector<DrawState> m_vDraws;
};

}  // namespace test
}  // namespace fc
