// Shader programs built in a real Mesa context: sources that cannot be read or
// compiled, builds that are not retried, and parameters that reach GL when the
// program is bound.

#define GL_GLEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <QDir>
#include <QFile>
#include <QGLShaderProgram>

#include <string>

#include "FennicTestUtil.h"
#include "GLTestSupport.h"
#include "sg/Shader.h"
#include "sys/fcLog.h"

namespace {

using fc::Shader;
using fc::ShaderParameter;

// Returns the path in both cases. With text the file is written afresh; with a null text it is
// removed, so the path is sure to name no file even if an earlier run left one. The QFile closes
// at the end of its block, so the text is on disk before the path is handed out.
QString SourceFile(const char* pName, const char* pText)
{
    const QString sFolder = fc::test::TemporaryRoot() + QStringLiteral("/shader_sources");
    QDir().mkpath(sFolder);
    const QString sPath = sFolder + QLatin1Char('/') + QString::fromLatin1(pName);
    if (pText != nullptr) {
        QFile file(sPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pText);
    } else {
        QFile::remove(sPath);
    }
    return sPath;
}

// The fragment source uses all three of its uniforms in the output colour. A linker may drop an
// unused uniform, and its location would then be -1 and its value could not be queried.
const char* const VertexSource = "#version 110\nvoid main() { gl_Position = ftransform(); }\n";
const char* const FragmentSource =
    "#version 110\nuniform float scale;\nuniform vec3 up;\nuniform int mode;\n"
    "void main() { gl_FragColor = vec4(scale, up.y, float(mode), 1.0); }\n";

// Occurrences of a text in what the log received since the given history length.
size_t LogCountSince(size_t nFrom, const std::string& sText)
{
    // Fetches the whole history and starts the search at the mark. The next search begins one
    // character after a hit, so a mark at the end of the history gives 0.
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    size_t n = 0;
    for (size_t i = sHistory.find(sText, nFrom); i != std::string::npos; i = sHistory.find(sText, i + 1)) {
        ++n;
    }
    return n;
}

// Taken before the action under test, as the mark for LogCountSince. It stays meaningful as long
// as the history only grows.
size_t LogLength()
{
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    return sHistory.size();
}

using ShaderProgramTest = fc::test::GLContextTest;

TEST_F(ShaderProgramTest, AMissingSourceFileFailsOnceAndIsNotRetried)
{
    const QString sVertex = SourceFile("late.vert", nullptr);
    // The fragment file exists and is valid, so the missing vertex file is the only cause of the
    // failure.
    const QString sFragment = SourceFile("late.frag", FragmentSource);
    auto pShader = std::make_shared<Shader>("late");
    pShader->AddShaderFile(true, sVertex);
    pShader->AddShaderFile(false, sFragment);

    const size_t nFrom = LogLength();
    EXPECT_FALSE(pShader->ValidateShader());
    EXPECT_TRUE(pShader->HasFailed());
    EXPECT_EQ(LogCountSince(nFrom, "!!! failed to add shader source file " + sVertex.toStdString()), 1u);

    // The file appears, but the failed program is not built again.
    SourceFile("late.vert", VertexSource);
    // One ValidateShader and two Binds follow the failure. The count of compile lines stays at 1,
    // which shows that none of them started a build.
    EXPECT_FALSE(pShader->ValidateShader());
    EXPECT_FALSE(pShader->Bind());
    EXPECT_FALSE(pShader->Bind());
    EXPECT_EQ(LogCountSince(nFrom, "Trying to compile shader late"), 1u);
    EXPECT_FALSE(pShader->IsBound());

    // New source files make the next use build again.
    pShader->SetShaderFiles(sVertex, sFragment);
    // Setting files clears the failure at once, before any build; the Bind that follows then does
    // the building.
    EXPECT_FALSE(pShader->HasFailed());
    EXPECT_TRUE(pShader->Bind());
    EXPECT_TRUE(pShader->Release());
    // Only the first Release has a bound program to release, so the second reports false.
    EXPECT_FALSE(pShader->Release());
    EXPECT_EQ(LogCountSince(nFrom, "Trying to compile shader late"), 2u);
}

TEST_F(ShaderProgramTest, ACompileErrorKeepsTheLogsAndTheProgramUnusable)
{
    auto pShader = std::make_shared<Shader>("broken");
    // The vertex stage is valid and oops is an undeclared name, so the error belongs to the
    // fragment stage alone and its log must name it.
    pShader->SetShaderFiles(SourceFile("ok.vert", VertexSource),
                            SourceFile("broken.frag", "#version 110\nvoid main() { gl_FragColor = oops; }\n"));
    const size_t nFrom = LogLength();
    EXPECT_FALSE(pShader->Bind());
    EXPECT_TRUE(pShader->HasFailed());
    EXPECT_NE(pShader->GetFragmentLog().find("oops"), std::string::npos) << pShader->GetFragmentLog();
    EXPECT_EQ(LogCountSince(nFrom, "[Shader Fragment Compile Log]"), 1u);
    // The link log is written once as well, although a stage had already failed to compile.
    EXPECT_EQ(LogCountSince(nFrom, "[Shader LinkLog]"), 1u);
    EXPECT_FALSE(pShader->Bind());
    EXPECT_EQ(LogCountSince(nFrom, "Trying to compile shader broken"), 1u);

    // A program without sources compiles an empty stage, which fails.
    auto pEmpty = std::make_shared<Shader>("empty");
    EXPECT_FALSE(pEmpty->ValidateShader());
}

TEST_F(ShaderProgramTest, ParametersReachTheProgramWhenItIsBound)
{
    auto pShader = std::make_shared<Shader>("params");
    // The call with a null text serves only to get the path without extension. The two files are
    // written afterwards, so they need to exist by the time of Bind, not when the base path is
    // set.
    pShader->SetShaderBasePath(SourceFile("params", nullptr));
    SourceFile("params.vert", VertexSource);
    SourceFile("params.frag", FragmentSource);
    ASSERT_TRUE(pShader->AddParameter("scale", ShaderParameter::FloatType));
    ASSERT_TRUE(pShader->AddParameter("up", ShaderParameter::Vec3Type));
    ASSERT_TRUE(pShader->AddParameter("mode", ShaderParameter::IntType));
    // Declared on the Shader but absent from the sources: Bind must still succeed, and the final
    // glGetError must find no error from uploading it.
    ASSERT_TRUE(pShader->AddParameter("not_in_program", ShaderParameter::Vec4Type));
    const float up[3] = {0.0f, 0.25f, 0.0f};
    ASSERT_TRUE(pShader->SetFloatParameter("scale", 0.5f));
    ASSERT_TRUE(pShader->SetFloatVectorParameter("up", up));
    ASSERT_TRUE(pShader->SetIntParameter("mode", 3));

    ASSERT_TRUE(pShader->Bind());
    QGLShaderProgram* pProgram = pShader->GetProgram();
    const GLuint nProgram = pProgram->programId();
    GLfloat fScale = 0.0f;
    GLfloat vUp[3] = {};
    GLint nMode = 0;
    // Asks GL for the values instead of the Shader, so the test sees what was really uploaded.
    // Values such as 0.5, 0.25 and 0.75 are exact in binary, so plain equality is enough.
    glGetUniformfv(nProgram, pProgram->uniformLocation("scale"), &fScale);
    glGetUniformfv(nProgram, pProgram->uniformLocation("up"), vUp);
    glGetUniformiv(nProgram, pProgram->uniformLocation("mode"), &nMode);
    EXPECT_EQ(fScale, 0.5f);
    EXPECT_EQ(vUp[1], 0.25f);
    EXPECT_EQ(nMode, 3);

    // Setting a value while bound does not reach GL before the next bind.
    ASSERT_TRUE(pShader->SetFloatParameter("scale", 0.75f));
    glGetUniformfv(nProgram, pProgram->uniformLocation("scale"), &fScale);
    EXPECT_EQ(fScale, 0.5f);
    EXPECT_TRUE(pShader->Bind());  // already bound: nothing uploaded
    glGetUniformfv(nProgram, pProgram->uniformLocation("scale"), &fScale);
    EXPECT_EQ(fScale, 0.5f);
    // Only a release followed by a new bind uploads the pending 0.75; until then GL still holds
    // 0.5.
    ASSERT_TRUE(pShader->Release());
    ASSERT_TRUE(pShader->Bind());
    glGetUniformfv(nProgram, pProgram->uniformLocation("scale"), &fScale);
    EXPECT_EQ(fScale, 0.75f);
    pShader->Release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
