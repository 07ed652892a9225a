#pragma once
// One GLSL program of the 3D view: its source files, its compiled program,
// the logs of its build and a set of named parameters (int, float, vec3,
// vec4) that are uploaded as uniforms every time the program is bound.
//
// The first ValidateShader (directly or through Bind) builds the program in
// the GL context current then; a build that fails is not tried again until
// SetShaderFiles replaces the sources. Setting a parameter never touches a
// bound program: the value reaches GL at the next Bind.
//
// GUI thread only, with the context the program was built in current.

#include <map>
#include <memory>
#include <string>
#include <vector>

class QGLShaderProgram;
class QString;

namespace fc {

/// A named uniform of a program. An int parameter uses the first int;
/// float, vec3 and vec4 parameters the first 1, 3 or 4 floats.
struct ShaderParameter
{
    enum Type
    {
        IntType = 0,
        FloatType = 1,
        Vec3Type = 2,
        Vec4Type = 3
    };

    std::string sName;
    int nType = IntType;
    int nValues[32] = {};
    float fValues[32] = {};
};

class Shader : public std::enable_shared_from_this<Shader>
{
public:
    explicit Shader(const std::string& sName);
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // ---- Sources ------------------------------------------------------------------
    /// Appends a source file to the vertex (bVertex) or fragment stage; the
    /// files of a stage are concatenated in order.
    void AddShaderFile(bool bVertex, const QString& sPath);
    /// Replaces both stages' files by one file each and makes the next use
    /// build again. The program must not be bound.
    void SetShaderFiles(const QString& sVertexFile, const QString& sFragmentFile);
    /// SetShaderFiles with base + ".vert" and base + ".frag".
    void SetShaderBasePath(const QString& sBasePath);
    std::string& GetName() { return m_sName; }

    // ---- Build and use ------------------------------------------------------------
    /// Builds the program when not built yet; true when it is compiled and
    /// linked. A failed program answers false without building again.
    bool ValidateShader();
    /// Builds when needed, binds the program and uploads the parameters. False
    /// when the program cannot be built or GL reports an error on binding.
    bool Bind();
    /// False when not bound; otherwise releases the program.
    bool Release();
    bool IsBound() const { return m_bShaderEnabled; }
    bool IsCompiled() const { return m_bCompiled; }
    bool HasFailed() const { return m_bFailed; }
    /// The compiled program (null before the first build); the renderer sets
    /// its per-draw uniforms through it.
    QGLShaderProgram* GetProgram() { return m_pProgram.get(); }
    const std::string& GetVertexLog() const { return m_sVertexLog; }
    const std::string& GetFragmentLog() const { return m_sFragmentLog; }
    const std::string& GetLinkLog() const { return m_sLinkLog; }

    // ---- Parameters ---------------------------------------------------------------
    /// Declares a parameter with every value zero; false when the name is
    /// taken or the type is not one of ShaderParameter::Type.
    bool AddParameter(const std::string& sName, int nType);
    /// The value of an int parameter; -1 and false for a missing name or a
    /// parameter of another type.
    bool GetIntParameter(const std::string& sName, int& nValue) const;
    /// The first float of a float, vec3 or vec4 parameter; 0 and false for a
    /// missing name or an int parameter.
    bool GetFloatParameter(const std::string& sName, float& fValue) const;
    /// The setters never add a parameter: a missing name or a parameter of
    /// the wrong type is reported to the debug output and answers false.
    bool SetIntParameter(const std::string& sName, int nValue);
    /// Sets the first float of a float, vec3 or vec4 parameter (the others
    /// stay as they are).
    bool SetFloatParameter(const std::string& sName, float fValue);
    /// Copies 1, 3 or 4 floats into a float, vec3 or vec4 parameter.
    bool SetFloatVectorParameter(const std::string& sName, const float* pValues);
    const std::map<std::string, ShaderParameter>& GetParameters() const { return m_Parameters; }
    /// Sets every parameter as a uniform of the bound program, in name order.
    void UploadParameters();

private:
    // The stage's source text; false (logged) when a file cannot be read.
    bool ReadStageSource(const std::vector<std::string>& vFiles, std::string& sSource) const;
    ShaderParameter* FindForSet(const std::string& sName);

    std::string m_sName;
    std::vector<std::string> m_vVertexFiles;
    std::string m_sVertexLog;
    std::vector<std::string> m_vFragmentFiles;
    std::string m_sFragmentLog;
    std::string m_sLinkLog;
    std::unique_ptr<QGLShaderProgram> m_pProgram;
    bool m_bCompiled = false;
    bool m_bFailed = false;
    bool m_bShaderEnabled = false;
    std::map<std::string, ShaderParameter> m_Parameters;
};

}  // namespace fc
