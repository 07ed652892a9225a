/*
 * Builds the renderer's built-in GLSL programs from a table and puts one of them in force around
 * surface drawing. EnableDrawSurfaceShader sets the lights, builds the programs if they are
 * missing or belong to another context group, binds the current one and uploads the renderer's
 * state as uniforms; DisableDrawSurfaceShader undoes this. The current program is the top of the
 * override stack, or else the active one, so neither may change between the two calls. The
 * programs and the active choice are shared by the whole process, while the stack, the shader
 * manager and the two shader switches belong to a renderer.
 */
#include "sg/Renderer.h"

#include <QDir>
#include <QGLShaderProgram>
#include <QOpenGLContext>
#include <QPointer>
#include <QGenericMatrix>
#include <QImage>
#include <QString>
#include <QVector3D>
#include <QVector4D>

#include <exception>
#include <vector>

#include "base/DebugAssert.h"
#include "core/Texture.h"
#include "image/Image.h"
#include "sg/ShaderLibraryItem.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/SettingChangeSink.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// The compile marks' name for the built-in programs as a whole.
const QString AnyShader = QStringLiteral("any");

// The name a light-image choice is reported under.
const char* const LightImageName = "//LIGHT_IMAGE";

// The first EnableDrawSurfaceShader of the process logs what it does.
bool s_bFirstSurfaceShaderCall = true;

// The objects of the GL contexts the built-in programs were last built in
// (cleared by Qt when the last of those contexts is destroyed).
QPointer<QOpenGLContextGroup> s_pBuiltInProgramsGroup;
// Tells "never built in a known group" apart from "that group is gone", since the pointer above is
// null in both cases.
bool s_bBuiltInProgramsHaveGroup = false;

// GL programs are shared within a share group, so the group, not the single context, decides
// whether they can be used. Null when no context is current.
QOpenGLContextGroup* CurrentContextGroup()
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    return pContext != nullptr ? pContext->shareGroup() : nullptr;
}

// Keywords SetActiveShader recognises, in the order it compares them.
struct KeywordSlot
{
    const char* pKeyword;
    std::shared_ptr<Shader> Renderer::BuiltInShaders::*pSlot;
};
// Names are compared whole, so "//TEXTURED" does not catch "//TEXTURED_UNLIT". The light-image
// program has no entry because SetActiveShader picks it by the item's kind. The entries name
// slots, not programs, and so stay valid after a rebuild.
const KeywordSlot SelectableKeywords[] = {
    {"//XRAY", &Renderer::BuiltInShaders::pXRay},
    {"//UVCHECKER", &Renderer::BuiltInShaders::pUVChecker},
    {"//TEXTURED", &Renderer::BuiltInShaders::pTextured},
    {"//TEXTURED_UNLIT", &Renderer::BuiltInShaders::pTexturedUnlit},
    {"//PHONG", &Renderer::BuiltInShaders::pPhong},
    {"//TEXTURED_TILED", &Renderer::BuiltInShaders::pTexturedTiled},
    {"//OVERHANG", &Renderer::BuiltInShaders::pOverhang},
};

QVector3D ToQt(const Wm4::Vector3f& v) { return QVector3D(v[0], v[1], v[2]); }

// A uniform with its start value. Defaults left out of a table row are zero: {0.9063078f} is
// stored as 0.9063078, 0, 0, 0.
struct ParameterSpec
{
    const char* pName;
    int nType;
    float fDefault[4];  // an int parameter takes the first value
};

// One row of the build table: the sources, the parameters and the slot of BuiltInShaders that
// receives the finished program.
struct ProgramSpec
{
    const char* pKeyword;
    const char* pVertexFile;
    const char* pFragmentFile;
    std::vector<ParameterSpec> vParameters;
    std::shared_ptr<Shader> Renderer::BuiltInShaders::*pSlot;
};

// These two defaults hold only until SetSurfaceUniforms writes the renderer's cut plane under the
// same names. A renamed uniform must change in both places and in the GLSL source.
const ParameterSpec CutPlaneMode = {"cut_plane_mode", ShaderParameter::IntType, {0}};
const ParameterSpec CutPlaneEquation = {"cut_plane_eqn", ShaderParameter::Vec4Type, {0}};

// The built-in programs in the order they are built.
std::vector<ProgramSpec> BuiltInPrograms()
{
    using S = Renderer::BuiltInShaders;
    // The plain parameter list, for programs that need nothing beyond the cut plane.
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
    // The result is used as a bare prefix: BuildProgram appends file names without a separator, so
    // the folder has to end in one.
    const QString sFolder = xgm::AbstractUI::GetResourcesPath(QStringLiteral("shaders")) + QDir::separator();
    fcLog::Printf(" [Renderer::InitializeShaders] Devel shader path is %s\n", sFolder.toUtf8().constData());
    return sFolder;
}

// Puts a new Shader object into its slot, replacing the one from an earlier build, and then fills
// it. Holders of the old pointer keep the old program alive.
std::shared_ptr<Shader> BuildProgram(const ProgramSpec& spec, const QString& sFolder)
{
    auto pShader = std::make_shared<Shader>("NONAME");
    Renderer::GetBuiltInShaders().*spec.pSlot = pShader;
    pShader->GetName() = spec.pKeyword;
    // The flag is true for vertex files and false for fragment files. Each stage gets its shared
    // utility file ahead of its own.
    pShader->AddShaderFile(true, sFolder + QStringLiteral("vert_util.vert"));
    pShader->AddShaderFile(true, sFolder + QString::fromLatin1(spec.pVertexFile));
    pShader->AddShaderFile(false, sFolder + QStringLiteral("frag_util.frag"));
    pShader->AddShaderFile(false, sFolder + QString::fromLatin1(spec.pFragmentFile));
    for (const ParameterSpec& parameter : spec.vParameters) {
        pShader->AddParameter(parameter.pName, parameter.nType);
        // The type picks the setter: integers are cut from the first default, while float, vec3
        // and vec4 parameters hand over the whole four-float array.
        if (parameter.nType == ShaderParameter::IntType) {
            pShader->SetIntParameter(parameter.pName, static_cast<int>(parameter.fDefault[0]));
        } else {
            pShader->SetFloatVectorParameter(parameter.pName, parameter.fDefault);
        }
    }
    pShader->ValidateShader();
    return pShader;
}

// The numbers are the shader types that PushDefaultOverrideShader looks up, so 1 asks for the
// x-ray program; they follow neither the build order nor the keyword table. The light-image
// program is registered without a type. Call this after the build, when the slots are filled.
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

// All renderers share this one set, so an active program chosen through one of them applies to the
// others too.
Renderer::BuiltInShaders& Renderer::GetBuiltInShaders()
{
    // Never destroyed: the programs live until the process ends, and their GL
    // objects are not released after the contexts are gone.
    static BuiltInShaders* s_pShaders = new BuiltInShaders();
    return *s_pShaders;
}

bool Renderer::BuiltInShadersNeeded()
{
    // No active program means that no build has got as far as choosing one.
    if (GetBuiltInShaders().pActive == nullptr) {
        return true;
    }
    QOpenGLContextGroup* pCurrent = CurrentContextGroup();
    // With no current context there is nothing to compare, so no rebuild is asked for. If the
    // programs were built in group A and A was destroyed, the stored pointer is null; any current
    // group B then differs from it and triggers a rebuild.
    return s_bBuiltInProgramsHaveGroup && pCurrent != nullptr && pCurrent != s_pBuiltInProgramsGroup.data();
}

// A crash inside the driver's compiler is made permanent by the compile
// marks: the begin mark of a run that never reached its end switches shaders
// off in every later start, until the configuration is cleared.
void Renderer::InitializeShaders()
{
    // Once a failure has cleared the availability flag, later calls stop here, so a failed build
    // is not tried again by this renderer.
    if (!m_bShadersAvailable || !m_bShadersEnabled) {
        return;
    }
    // A new manager on each build, so programs of an earlier build do not stay registered beside
    // the new ones.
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
        // State 2 gives up before anything is compiled. Only state 0 writes marks; in any other
        // state the build runs without them.
        if (nCompileState == 2) {
            m_bShadersAvailable = false;
            return;
        }
        // Has to come before the first program is built, or a crash in the compiler would leave no
        // trace.
        if (nCompileState == 0) {
            pConfig->MarkShaderCompileBegin(AnyShader);
        }

        const QString sFolder = ShaderFolder();
        for (const ProgramSpec& spec : BuiltInPrograms()) {
            BuildProgram(spec, sFolder);
        }
        // Recorded after the loop, so BuiltInShadersNeeded compares against the group these
        // programs were really built in.
        s_pBuiltInProgramsGroup = CurrentContextGroup();
        s_bBuiltInProgramsHaveGroup = !s_pBuiltInProgramsGroup.isNull();
        BuiltInShaders& shaders = GetBuiltInShaders();
        // Every build, a rebuild included, makes the phong program the active one.
        shaders.pActive = shaders.pPhong;
        RegisterBuiltInPrograms(*m_pShaderManager);
        if (shaders.pPhong == nullptr && shaders.pImageLight == nullptr) {
            m_bShadersAvailable = false;
        }
        // Repeats the condition of the begin mark so that the two stay paired. An exception during
        // the build jumps past this line and leaves the begin mark standing alone.
        if (nCompileState == 0) {
            pConfig->MarkShaderCompileEnd(AnyShader);
        }

        fcLog::Printf("   [Renderer::InitializeShaders] All shaders compiled! Generating default images...\n");
        // Done after the end mark: a failure while loading the picture makes shaders unavailable
        // for this renderer but leaves the compile marks complete.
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

// Fills the given texture from a picture file. A null texture is ignored, and a picture that
// cannot be loaded is replaced by a plain one, so the light-image program still has something to
// sample.
void Renderer::LoadDefaultLightImage(const QString& sPath, const std::shared_ptr<xgm::Texture>& pTexture)
{
    if (pTexture == nullptr) {
        return;
    }
    // Paths that start with ":/" are found only once the resources are registered, so this
    // precedes the load.
    xgm::AbstractUI::RegisterCompiledResources();
    QImage picture;
    if (!picture.load(sPath)) {
        // Opaque blue in ARGB order: alpha ff, red 00, green 00, blue ff.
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
    // A 32-bit ARGB pixel lies in memory as blue, green, red, alpha on a little-endian machine,
    // hence the BGRA order. Rows of 4-byte pixels have no padding, so the buffer can be read as
    // one block.
    image.InitializeFromBuffer(nWidth, nHeight, 4, picture.constBits(), xgm::Image::ChannelOrderBGRA, false);
    image.Flip(false, true);
    pTexture->SetImage(nWidth, nHeight, image.Bytes(), GL_RGBA);
}

// ---- Surface programs --------------------------------------------------------------------

std::shared_ptr<Shader> Renderer::CurrentSurfaceShader() const
{
    if (!m_vOverrideShaderStack.empty()) {
        return m_vOverrideShaderStack.back();
    }
    return GetBuiltInShaders().pActive;
}

// Lighting comes first and does not depend on shaders, so a surface is still lit when they are off
// or unavailable. Needs a current GL context, since the programs may be built here.
void Renderer::EnableDrawSurfaceShader(const MeshDrawOptions* pOptions)
{
    if (!m_bExternalLighting) {
        SetupLighting(0.5f, false);
    }
    if (!m_bShadersEnabled) {
        return;
    }
    // The build waits until a draw needs it. It can clear m_bShadersAvailable, which is why the
    // flag is tested again below.
    if (m_bShadersAvailable && BuiltInShadersNeeded()) {
        InitializeShaders();
    }
    const std::shared_ptr<Shader> pShader = CurrentSurfaceShader();
    if (m_bShadersAvailable && pShader != nullptr) {
        if (s_bFirstSurfaceShaderCall) {
            fcLog::Printf("[EnableDrawSurfaceShader] enabling shader %s", pShader->GetName().c_str());
        }
        const bool bOK = pShader->Bind();
        // Without a bound program the uniforms would have nowhere to go, so the method stops here.
        if (!bOK) {
            lgASSERT(bOK);
            return;
        }
        if (s_bFirstSurfaceShaderCall) {
            fcLog::Printf("[EnableDrawSurfaceShader] configuring shader");
        }
        // Null options stand for a default MeshDrawOptions. Only the UV checker reads them.
        SetSurfaceUniforms(*pShader, pOptions != nullptr ? *pOptions : MeshDrawOptions());
    }
    LogGLErrors("[EnableDrawSurfaceShader] OpenGL errors ocurrred: ", true, false);
    if (s_bFirstSurfaceShaderCall) {
        fcLog::Printf("[EnableDrawSurfaceShader] done!");
        s_bFirstSurfaceShaderCall = false;
    }
}

// The uniforms go in after Bind uploaded the program's own parameters, so
// they win over parameters of the same name. Names a program does not declare
// are ignored by GL.
void Renderer::SetSurfaceUniforms(Shader& shader, const MeshDrawOptions& options)
{
    QGLShaderProgram* pProgram = shader.GetProgram();
    if (pProgram == nullptr) {
        return;
    }
    const BuiltInShaders& shaders = GetBuiltInShaders();
    // Programs are recognised by identity, not by name, so an override gets the same special
    // treatment as an active choice.
    const bool bLightImage = &shader == shaders.pImageLight.get();
    const bool bXRay = &shader == shaders.pXRay.get();
    const bool bUVChecker = &shader == shaders.pUVChecker.get();

    if (bLightImage && m_pLightImageTexture != nullptr) {
        m_pLightImageTexture->Bind();
        // A sampler uniform holds a texture unit, not a texture name, so the light image has to be
        // bound in unit 0.
        pProgram->setUniformValue("lightImage", static_cast<GLint>(0));
        // Only modes 1 to 3 are passed on: 2 stays 2, while 4 or -1 becomes 0.
        const bool bHighlightMode = m_nColorMode >= 1 && m_nColorMode <= 3;
        pProgram->setUniformValue("color_mode", static_cast<GLint>(bHighlightMode ? m_nColorMode : 0));
        pProgram->setUniformValue("roiColor", QVector4D(0.95f, 0.45f, 0.0f, 1.0f));
        pProgram->setUniformValue("errColor", QVector4D(0.9f, 0.2f, 0.2f, 1.0f));
        pProgram->setUniformValue("fROIColorT", 0.7f);
        pProgram->setUniformValue("fErrColorT", 0.8f);
    }

    pProgram->setUniformValue("unpainted_color", QVector4D(m_UnpaintedColor[0], m_UnpaintedColor[1],
                                                           m_UnpaintedColor[2], m_UnpaintedColor[3]));

    // A program keeps its uniforms between draws, so the switch is written even when it is off;
    // otherwise an earlier 1 would stay in force. The plane's data can be left stale, as it
    // matters only with the switch on. The mirror plane follows the same pattern.
    pProgram->setUniformValue("draw_symmetry_plane", static_cast<GLint>(m_bDrawSymmetryPlane ? 1 : 0));
    if (m_bDrawSymmetryPlane) {
        pProgram->setUniformValue("symm_plane_origin", ToQt(m_SymmetryPlaneOrigin));
        // Built from the rows; Qt hands GL the column-major layout a GLSL
        // mat3 expects, so the program multiplies by the rotation as stored.
        pProgram->setUniformValue("symm_plane_rotate", QMatrix3x3(m_SymmetryPlaneRotation));
    }

    pProgram->setUniformValue("enable_mirror_plane", static_cast<GLint>(m_bMirrorPlaneEnabled ? 1 : 0));
    if (m_bMirrorPlaneEnabled) {
        pProgram->setUniformValue("mirror_plane_origin", ToQt(m_MirrorPlaneFrame.GetOrigin()));
        pProgram->setUniformValue("mirror_plane_normal", ToQt(m_MirrorPlaneFrame.GetZAxis()));
    }

    // The first three values are the normal n and the fourth is n dot origin, so a point p lies on
    // the plane when n dot p equals it. Normal (0, 1, 0) and origin (5, 2, 7) give (0, 1, 0, 2).
    const Wm4::Vector3f vCutNormal = m_CutPlaneFrame.GetZAxis();
    pProgram->setUniformValue("cut_plane_mode", static_cast<GLint>(m_nCutPlaneMode));
    pProgram->setUniformValue("cut_plane_eqn", QVector4D(vCutNormal[0], vCutNormal[1], vCutNormal[2],
                                                         vCutNormal.Dot(m_CutPlaneFrame.GetOrigin())));

    // The checker pattern is shown whatever m_bEnableTexture says; other programs follow that
    // switch.
    if (bUVChecker) {
        pProgram->setUniformValue("enable_texture", static_cast<GLint>(1));
        pProgram->setUniformValue("enable_modulo_wrap_x", static_cast<GLint>(options.bModuloWrapX ? 1 : 0));
        pProgram->setUniformValue("modulo_wrap_x_value", options.fModuloWrapX);
    } else {
        pProgram->setUniformValue("enable_texture", static_cast<GLint>(m_bEnableTexture ? 1 : 0));
    }

    if (bXRay) {
        // Depth testing is fixed-function state, so the parameter is read back here and applied
        // through GL. Only the value 1 turns it on.
        int nDepthTest = 0;
        shader.GetIntParameter("xray_enable_depthtest", nDepthTest);
        xgm::IGLApi& gl = xgm::GL();
        if (nDepthTest == 1) {
            gl.Enable(GL_DEPTH_TEST);
        } else {
            gl.Disable(GL_DEPTH_TEST);
        }
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The x-ray surface writes no depth, so it does not hide what is drawn behind it later.
        // DisableDrawSurfaceShader must run afterwards to restore the mask.
        gl.DepthMask(GL_FALSE);
    }
}

// Restores the lighting before any early return, matching Enable, which changes it even without
// shaders. The program is looked up again rather than remembered, so an override pushed or popped
// since Enable would make this release the wrong one.
void Renderer::DisableDrawSurfaceShader()
{
    if (!m_bExternalLighting) {
        SetupLighting(1.0f, true);
    }
    const std::shared_ptr<Shader> pShader = CurrentSurfaceShader();
    if (!m_bShadersEnabled || !m_bShadersAvailable || GetBuiltInShaders().pActive == nullptr || pShader == nullptr) {
        return;
    }
    // A program that failed to bind bound no light image either: nothing to undo.
    if (!pShader->Release()) {
        return;
    }
    const BuiltInShaders& shaders = GetBuiltInShaders();
    // A texture whose GL name is 0 has no GL object, so there is nothing to unbind.
    if (pShader == shaders.pImageLight && m_pLightImageTexture != nullptr && m_pLightImageTexture->GetGLName() != 0) {
        m_pLightImageTexture->Unbind();
    } else if (pShader == shaders.pXRay) {
        xgm::IGLApi& gl = xgm::GL();
        // These are fixed values, not the state found by Enable: after an x-ray draw, depth
        // testing and depth writes are on and blending is off.
        gl.Enable(GL_DEPTH_TEST);
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
    }
}

void Renderer::SetActiveShader(std::shared_ptr<ShaderLibraryItem> pItem)
{
    if (!m_bShadersAvailable) {
        return;
    }
    // A null item means drawing without shaders; the active program stays chosen.
    if (pItem == nullptr) {
        m_bShadersEnabled = false;
        return;
    }
    // An override would hide the new choice, since CurrentSurfaceShader looks at the stack first.
    lgASSERT(m_vOverrideShaderStack.empty());
    // A choice made before the programs exist would be overwritten by their
    // build (which makes the phong program active), so they are built first.
    Initialize();
    BuiltInShaders& shaders = GetBuiltInShaders();
    std::string sName = pItem->GetName().toStdString();
    if (pItem->GetKind() == ShaderLibraryItem::LightImage) {
        shaders.pActive = shaders.pImageLight;
        // A new texture each time, so no earlier picture lingers. An item without an image leaves
        // it empty.
        m_pLightImageTexture = std::make_shared<xgm::Texture>();
        if (const std::shared_ptr<xgm::Image>& pImage = pItem->GetImage()) {
            m_pLightImageTexture->SetImage(pImage->Width(), pImage->Height(), pImage->Bytes(), GL_RGBA);
        }
        sName = LightImageName;
    } else {
        // A name that matches no keyword leaves the active program as it was, yet it is still
        // reported below.
        for (const KeywordSlot& keyword : SelectableKeywords) {
            if (sName == keyword.pKeyword) {
                shaders.pActive = shaders.*keyword.pSlot;
                break;
            }
        }
    }
    ReportToolStarted("SetCurrentShaderTo:" + sName);
}

// Overrides nest: the last one pushed is used until it is popped. An unknown name pushes nothing
// and gives no sign of it, so a pop meant to match it would remove the entry beneath.
void Renderer::PushOverrideShader(const std::string& sName)
{
    // The manager does not exist until InitializeShaders has run, so an earlier push has no
    // effect.
    if (m_pShaderManager == nullptr) {
        return;
    }
    if (std::shared_ptr<Shader> pShader = m_pShaderManager->FindShader(sName)) {
        m_vOverrideShaderStack.push_back(std::move(pShader));
    }
}

// The same by type number, as assigned in RegisterBuiltInPrograms: 0 pushes the phong program, 6
// the overhang one.
void Renderer::PushDefaultOverrideShader(int nShaderType)
{
    if (m_pShaderManager == nullptr) {
        return;
    }
    if (std::shared_ptr<Shader> pShader = m_pShaderManager->FindDefaultShader(nShaderType)) {
        m_vOverrideShaderStack.push_back(std::move(pShader));
    }
}

// Returns false on an empty stack. After the last override is popped, the active program applies
// again.
bool Renderer::PopOverrideShader()
{
    if (m_vOverrideShaderStack.empty()) {
        return false;
    }
    m_vOverrideShaderStack.pop_back();
    return true;
}

}  // namespace fc
