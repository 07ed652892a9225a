#include "sg/Renderer.h"

#include <QDir>
#include <QGLShaderProgram>
#include <QImage>
#include <QString>

#include <exception>
#include <vector>

#include "core/Texture.h"
#include "image/Image.h"
#include "platform/DebugOutput.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// The compile marks' name for the built-in programs as a whole.
const QString AnyShader = QStringLiteral("any");

struct ParameterSpec
{
    const char* pName;
    int nType;
    float fDefault[4];  // an int parameter takes the first value
};

struct ProgramSpec
{
    const char* pKeyword;
    const char* pVertexFile;
    const char* pFragmentFile;
    std::vector<ParameterSpec> vParameters;
    std::shared_ptr<Shader> Renderer::BuiltInShaders::*pSlot;
};

const ParameterSpec CutPlaneMode = {"cut_plane_mode", ShaderParameter::IntType, {0}};
const ParameterSpec CutPlaneEquation = {"cut_plane_eqn", ShaderParameter::Vec4Type, {0}};

// The built-in programs in the order they are built.
std::vector<ProgramSpec> BuiltInPrograms()
{
    using S = Renderer::BuiltInShaders;
    const std::vector<ParameterSpec> cutPlane = {CutPlaneMode, CutPlaneEquation};
    return {
        {"//PHONG", "phong.vert", "phong.frag", cutPlane, &S::pPhong},
        {"//TEXTURED", "textured.vert", "textured.frag", cutPlane, &S::pTextured},
        {"//TEXTURED_UNLIT", "textured_unlit.vert", "textured_unlit.frag", cutPlane, &S::pTexturedUnlit},
        {"//TEXTURED_TILED",
         "textured_tiled.vert",
         "textured_tiled.frag",
         {{"max_x_length", ShaderParameter::FloatType, {0}},
          {"stamp_radius", ShaderParameter::FloatType, {0}},
          {"computed_radius", ShaderParameter::FloatType, {0}},
          CutPlaneMode,
          CutPlaneEquation},
         &S::pTexturedTiled},
        {"//OVERHANG",
         "overhang.vert",
         "overhang.frag",
         {CutPlaneMode,
          CutPlaneEquation,
          // the cosine of 25 degrees
          {"overhang_angle_thresh", ShaderParameter::FloatType, {0.9063078f}},
          {"world_up", ShaderParameter::Vec3Type, {0.0f, 1.0f, 0.0f}}},
         &S::pOverhang},
        {"//XRAY",
         "xray.vert",
         "xray.frag",
         {CutPlaneMode,
          CutPlaneEquation,
          {"xray_override_enable", ShaderParameter::IntType, {0}},
          {"xray_override_color", ShaderParameter::Vec4Type, {1.0f, 1.0f, 1.0f, 1.0f}},
          {"xray_enable_depthtest", ShaderParameter::IntType, {0}},
          {"xray_min_transparency", ShaderParameter::FloatType, {0.1f}}},
         &S::pXRay},
        {"//UVCHECKER", "uvchecker.vert", "uvchecker.frag", cutPlane, &S::pUVChecker},
        {"//IMAGELIGHT", "light_texture.vert", "light_texture.frag", cutPlane, &S::pImageLight},
    };
}

// The compiled-in resources, or the source tree's copies in development mode.
QString ShaderFolder()
{
    if (!xgm::AbstractUI::IsDevelMode()) {
        return xgm::AbstractUI::GetResourcesPath(QString());
    }
    const QString sFolder = xgm::AbstractUI::GetResourcesPath(QStringLiteral("shaders")) + QDir::separator();
    fcLog::Printf(" [Renderer::InitializeShaders] Devel shader path is %s\n", sFolder.toUtf8().constData());
    return sFolder;
}

std::shared_ptr<Shader> BuildProgram(const ProgramSpec& spec, const QString& sFolder)
{
    auto pShader = std::make_shared<Shader>("NONAME");
    Renderer::GetBuiltInShaders().*spec.pSlot = pShader;
    pShader->GetName() = spec.pKeyword;
    pShader->AddShaderFile(true, sFolder + QStringLiteral("vert_util.vert"));
    pShader->AddShaderFile(true, sFolder + QString::fromLatin1(spec.pVertexFile));
    pShader->AddShaderFile(false, sFolder + QStringLiteral("frag_util.frag"));
    pShader->AddShaderFile(false, sFolder + QString::fromLatin1(spec.pFragmentFile));
    for (const ParameterSpec& parameter : spec.vParameters) {
        pShader->AddParameter(parameter.pName, parameter.nType);
        if (parameter.nType == ShaderParameter::IntType) {
            pShader->SetIntParameter(parameter.pName, static_cast<int>(parameter.fDefault[0]));
        } else {
            pShader->SetFloatVectorParameter(parameter.pName, parameter.fDefault);
        }
    }
    pShader->ValidateShader();
    return pShader;
}

void RegisterBuiltInPrograms(ShaderManager& manager)
{
    const Renderer::BuiltInShaders& shaders = Renderer::GetBuiltInShaders();
    manager.RegisterDefaultShader(shaders.pPhong, 0);
    manager.RegisterDefaultShader(shaders.pTextured, 3);
    manager.RegisterDefaultShader(shaders.pTexturedUnlit, 4);
    manager.RegisterDefaultShader(shaders.pTexturedTiled, 5);
    manager.RegisterDefaultShader(shaders.pXRay, 1);
    manager.RegisterDefaultShader(shaders.pUVChecker, 2);
    manager.RegisterDefaultShader(shaders.pOverhang, 6);
    manager.RegisterShader(shaders.pImageLight);
}

}  // namespace

Renderer::BuiltInShaders& Renderer::GetBuiltInShaders()
{
    // Never destroyed: the programs live until the process ends, and their GL
    // objects are not released after the contexts are gone.
    static BuiltInShaders* s_pShaders = new BuiltInShaders();
    return *s_pShaders;
}

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

// A crash inside the driver's compiler is made permanent by the compile
// marks: the begin mark of a run that never reached its end switches shaders
// off in every later start, until the configuration is cleared.
void Renderer::InitializeShaders()
{
    if (!m_bShadersAvailable || !m_bShadersEnabled) {
        return;
    }
    m_pShaderManager = std::make_shared<ShaderManager>();
    LogGLErrors("    [Renderer::InitializeShaders] starting,", true, false);
    try {
        m_bShadersAvailable = QGLShaderProgram::hasOpenGLShaderPrograms();
        fcLog::Printf("   [Renderer::InitializeShaders] Has Shader Support: %d", m_bShadersAvailable ? 1 : 0);
        if (!m_bShadersAvailable) {
            return;
        }
        Config* pConfig = Config::GetInstance();
        const int nCompileState = pConfig->GetShaderCompileState(AnyShader);
        if (nCompileState == 2) {
            m_bShadersAvailable = false;
            return;
        }
        if (nCompileState == 0) {
            pConfig->MarkShaderCompileBegin(AnyShader);
        }

        const QString sFolder = ShaderFolder();
        for (const ProgramSpec& spec : BuiltInPrograms()) {
            BuildProgram(spec, sFolder);
        }
        BuiltInShaders& shaders = GetBuiltInShaders();
        shaders.pActive = shaders.pPhong;
        RegisterBuiltInPrograms(*m_pShaderManager);
        if (shaders.pPhong == nullptr && shaders.pImageLight == nullptr) {
            m_bShadersAvailable = false;
        }
        if (nCompileState == 0) {
            pConfig->MarkShaderCompileEnd(AnyShader);
        }

        fcLog::Printf("   [Renderer::InitializeShaders] All shaders compiled! Generating default images...\n");
        m_pLightImageTexture = std::make_shared<xgm::Texture>();
        LoadDefaultLightImage(QStringLiteral(":/default_image_light.png"), m_pLightImageTexture);
    } catch (const std::exception& e) {
        xgm::DebugPrintf("[Renderer::InitializeShaders] Caught exception %s\n", e.what());
        fcLog::Printf("   [Renderer::InitializeShaders] Caught exception %s", e.what());
        m_bShadersAvailable = false;
    } catch (...) {
        xgm::DebugPrintf("[Renderer::InitializeShaders] Caught some exception\n");
        fcLog::Printf("   [Renderer::InitializeShaders] Caught unknown exception...");
        m_bShadersAvailable = false;
    }
    LogGLErrors("    [Renderer::InitializeShaders] OpenGL errors:", true, false);
    fcLog::Printf("    [Renderer::InitializeShaders] completed");
}

void Renderer::LoadDefaultLightImage(const QString& sPath, const std::shared_ptr<xgm::Texture>& pTexture)
{
    if (pTexture == nullptr) {
        return;
    }
    xgm::AbstractUI::RegisterCompiledResources();
    QImage picture;
    if (!picture.load(sPath)) {
        picture = QImage(64, 64, QImage::Format_ARGB32);
        picture.fill(0xff0000ffu);
    }
    // Files load in many formats; the copy below reads 32-bit pixels.
    if (picture.format() != QImage::Format_ARGB32) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    }
    const uint32_t nWidth = static_cast<uint32_t>(picture.width());
    const uint32_t nHeight = static_cast<uint32_t>(picture.height());
    xgm::Image image(nWidth, nHeight, 4);
    image.InitializeFromBuffer(nWidth, nHeight, 4, picture.constBits(), xgm::Image::ChannelOrderBGRA, false);
    image.Flip(false, true);
    pTexture->SetImage(nWidth, nHeight, image.Bytes(), GL_RGBA);
}

}  // namespace fc
