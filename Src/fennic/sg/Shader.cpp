/*
 * Builds a GLSL program from vertex and fragment source files and feeds it named parameter values.
 * File paths become source text in ReadStageSource, ValidateShader compiles and links that text,
 * and Bind goes through ValidateShader before it activates the program and uploads the stored
 * parameters. The compiled and failed flags let a build happen once, and SetShaderFiles clears
 * both. The setters write only to the parameter map, so their values wait there until an upload.
 */
#include "sg/Shader.h"

#include <QDir>
#include <QFile>
#include <QGLShaderProgram>
#include <QString>

#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

std::string ToUtf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// How many floats a parameter type takes from a caller's array; 0 marks int and unknown types,
// which SetFloatVectorParameter reports as a wrong type.
int FloatCount(int nType)
{
    switch (nType) {
    case ShaderParameter::FloatType:
        return 1;
    case ShaderParameter::Vec3Type:
        return 3;
    case ShaderParameter::Vec4Type:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

Shader::Shader(const std::string& sName) : m_sName(sName) {}

Shader::~Shader() = default;

void Shader::AddShaderFile(bool bVertex, const QString& sPath)
{
    (bVertex ? m_vVertexFiles : m_vFragmentFiles).push_back(ToUtf8(sPath));
}

void Shader::SetShaderFiles(const QString& sVertexFile, const QString& sFragmentFile)
{
    // Clearing the flags makes the next ValidateShader replace the program object, which would
    // destroy a program still bound.
    lgASSERT(!m_bShaderEnabled);
    m_vVertexFiles.assign(1, ToUtf8(sVertexFile));
    m_vFragmentFiles.assign(1, ToUtf8(sFragmentFile));
    // Both flags must go: m_bCompiled left set would keep the old program in use, and m_bFailed
    // left set would stop the new files from being tried.
    m_bCompiled = false;
    m_bFailed = false;
}

void Shader::SetShaderBasePath(const QString& sBasePath)
{
    SetShaderFiles(sBasePath + QStringLiteral(".vert"), sBasePath + QStringLiteral(".frag"));
}

bool Shader::ReadStageSource(const std::vector<std::string>& vFiles, std::string& sSource) const
{
    // An unreadable file does not end the loop, so one run logs every such file of the stage. Text
    // of the readable files is still appended, so sSource is incomplete when the answer is false.
    bool bOK = true;
    for (const std::string& sPath : vFiles) {
        QFile file(QDir::toNativeSeparators(QString::fromStdString(sPath)));
        if (file.open(QIODevice::ReadOnly)) {
            sSource += file.readAll().toStdString();
        } else {
            fcLog::Printf("    !!! failed to add shader source file %s", sPath.c_str());
            bOK = false;
        }
    }
    return bOK;
}

// Each stage's log is the program's log right after that stage was added;
// a stage whose files cannot all be read adds no source.
bool Shader::ValidateShader()
{
    lgASSERT(!m_bShaderEnabled);
    if (m_bCompiled) {
        return true;
    }
    if (m_bFailed) {
        return false;
    }
    // A fresh object for each build, so no stage of an earlier build stays attached; assigning it
    // destroys the previous program.
    m_pProgram = std::make_unique<QGLShaderProgram>();
    fcLog::Printf("   [Shader::ValidateShade] Trying to compile shader %s", m_sName.c_str());
    LogGLErrors("     [Shader::ValidateShader] before compiling,", true, false);

    // Holds what differs between the two stages. The references let the loop read the file lists
    // and write the logs directly in the members.
    struct Stage
    {
        const std::vector<std::string>& vFiles;
        QGLShader::ShaderType eType;
        std::string& sLog;
        const char* pStageName;
        const char* pErrorLabel;
    };
    const Stage stages[] = {
        {m_vVertexFiles, QGLShader::Vertex, m_sVertexLog, "Vertex",
         "     [Shader::ValidateShader] after vertex compile,"},
        {m_vFragmentFiles, QGLShader::Fragment, m_sFragmentLog, "Fragment",
         "     [Shader::ValidateShader] after fragment compile,"},
    };
    bool bStagesOK = true;
    // The fragment stage runs even after a failed vertex stage, so one attempt gives the logs of
    // both.
    for (const Stage& stage : stages) {
        std::string sSource;
        bool bAdded = false;
        // A stage without files is passed on as empty source and Qt's answer decides; a stage with
        // an unreadable file skips the call and leaves bAdded false.
        if (stage.vFiles.empty()) {
            bAdded = m_pProgram->addShaderFromSourceCode(stage.eType, QString());
        } else if (ReadStageSource(stage.vFiles, sSource)) {
            bAdded = m_pProgram->addShaderFromSourceCode(stage.eType, QString::fromStdString(sSource));
        }
        stage.sLog = ToUtf8(m_pProgram->log());
        fcLog::Printf("   [Shader %s Compile Log]%s", stage.pStageName, stage.sLog.c_str());
        LogGLErrors(stage.pErrorLabel, true, false);
        bStagesOK = bStagesOK && bAdded;
    }

    // After a failed stage link() is not called, and the link log then repeats the program's log
    // as the last stage left it.
    const bool bLinked = bStagesOK && m_pProgram->link();
    m_sLinkLog = ToUtf8(m_pProgram->log());
    fcLog::Printf("   [Shader LinkLog]%s", m_sLinkLog.c_str());
    LogGLErrors("     [Shader::ValidateShader] after link,", true, false);

    // An attempt leaves exactly one of the two flags set, which is what lets later calls answer
    // without building.
    m_bCompiled = bLinked;
    m_bFailed = !bLinked;
    return bLinked;
}

bool Shader::Bind()
{
    if (!ValidateShader()) {
        return false;
    }
    if (m_bShaderEnabled) {
        return true;
    }
    const bool bBound = m_pProgram->bind();
    // GL's error state counts as much as bind's own answer: either one makes Bind fail before any
    // parameter is uploaded.
    const bool bError = LogGLErrors("     [Shader::Bind] after binding,", true, true);
    if (!bBound || bError) {
        lgASSERT(false);
        return false;
    }
    m_bShaderEnabled = true;
    // Must follow bind(), because setUniformValue acts on the program that is bound.
    UploadParameters();
    return true;
}

bool Shader::Release()
{
    if (!m_bShaderEnabled) {
        return false;
    }
    m_pProgram->release();
    m_bShaderEnabled = false;
    return true;
}

bool Shader::AddParameter(const std::string& sName, int nType)
{
    // The range test relies on the enum running from 0 to 3 without gaps. A type added after
    // Vec4Type needs this bound, FloatCount and the switch in UploadParameters changed together.
    if (nType < ShaderParameter::IntType || nType > ShaderParameter::Vec4Type ||
        m_Parameters.count(sName) != 0) {
        return false;
    }
    ShaderParameter& parameter = m_Parameters[sName];
    parameter.sName = sName;
    parameter.nType = nType;
    return true;
}

bool Shader::GetIntParameter(const std::string& sName, int& nValue) const
{
    auto it = m_Parameters.find(sName);
    if (it == m_Parameters.end() || it->second.nType != ShaderParameter::IntType) {
        nValue = -1;
        return false;
    }
    nValue = it->second.nValues[0];
    return true;
}

bool Shader::GetFloatParameter(const std::string& sName, float& fValue) const
{
    auto it = m_Parameters.find(sName);
    // Only int is turned away, so a vec3 holding (0.2, 0.5, 0.9) answers 0.2.
    if (it == m_Parameters.end() || it->second.nType == ShaderParameter::IntType) {
        fValue = 0.0f;
        return false;
    }
    fValue = it->second.fValues[0];
    return true;
}

// Lookup shared by the setters, so a missing name is reported the same way in each. The pointer
// leads into the map, and std::map keeps it valid while other entries are added.
ShaderParameter* Shader::FindForSet(const std::string& sName)
{
    auto it = m_Parameters.find(sName);
    if (it == m_Parameters.end()) {
        xgm::DebugPrintf("parameter %s not available!\n", sName.c_str());
        return nullptr;
    }
    return &it->second;
}

bool Shader::SetIntParameter(const std::string& sName, int nValue)
{
    ShaderParameter* pParameter = FindForSet(sName);
    if (pParameter == nullptr) {
        return false;
    }
    if (pParameter->nType != ShaderParameter::IntType) {
        xgm::DebugPrintf("parameter %s - wrong type!\n", sName.c_str());
        return false;
    }
    pParameter->nValues[0] = nValue;
    return true;
}

bool Shader::SetFloatParameter(const std::string& sName, float fValue)
{
    ShaderParameter* pParameter = FindForSet(sName);
    if (pParameter == nullptr) {
        return false;
    }
    if (pParameter->nType == ShaderParameter::IntType) {
        xgm::DebugPrintf("parameter %s - wrong type!\n", sName.c_str());
        return false;
    }
    // Setting 9 on a vec4 of (1, 2, 3, 4) gives (9, 2, 3, 4).
    pParameter->fValues[0] = fValue;
    return true;
}

bool Shader::SetFloatVectorParameter(const std::string& sName, const float* pValues)
{
    ShaderParameter* pParameter = FindForSet(sName);
    if (pParameter == nullptr) {
        return false;
    }
    const int nCount = FloatCount(pParameter->nType);
    // The type is tested before the pointer: null for an int parameter is reported as a wrong
    // type, null for a float type fails without a message.
    if (nCount == 0) {
        xgm::DebugPrintf("parameter %s - wrong type!\n", sName.c_str());
        return false;
    }
    if (pValues == nullptr) {
        return false;
    }
    // The caller's array must hold nCount floats; for a vec3, indices 0 to 2 are read.
    for (int i = 0; i < nCount; ++i) {
        pParameter->fValues[i] = pValues[i];
    }
    return true;
}

void Shader::UploadParameters()
{
    if (m_pProgram == nullptr) {
        return;
    }
    for (const auto& entry : m_Parameters) {
        const ShaderParameter& p = entry.second;
        const char* pName = p.sName.c_str();
        switch (p.nType) {
        case ShaderParameter::IntType:
            // The casts here and below select the GLint and GLfloat overloads of setUniformValue.
            m_pProgram->setUniformValue(pName, static_cast<GLint>(p.nValues[0]));
            break;
        case ShaderParameter::FloatType:
            m_pProgram->setUniformValue(pName, static_cast<GLfloat>(p.fValues[0]));
            break;
        case ShaderParameter::Vec3Type:
            m_pProgram->setUniformValue(pName, p.fValues[0], p.fValues[1], p.fValues[2]);
            break;
        case ShaderParameter::Vec4Type:
            m_pProgram->setUniformValue(pName, p.fValues[0], p.fValues[1], p.fValues[2], p.fValues[3]);
            break;
        default:
            break;
        }
    }
}

}  // namespace fc
