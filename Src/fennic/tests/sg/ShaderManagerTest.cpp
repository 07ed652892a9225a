// Shader programs' typed parameters and the shader manager's registry, which
// need no GL context.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/DebugOutput.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "sys/fcLog.h"

namespace {

using fc::Shader;
using fc::ShaderParameter;

// Declares one parameter of each type these tests use, so a later count of 4 proves that a refused
// call added nothing. It checks with EXPECT because gtest's ASSERT macros return without a value,
// which a function returning a pointer can't do.
std::shared_ptr<Shader> ProgramWithParameters()
{
    auto pShader = std::make_shared<Shader>("//TEST");
    EXPECT_TRUE(pShader->AddParameter("mode", ShaderParameter::IntType));
    EXPECT_TRUE(pShader->AddParameter("scale", ShaderParameter::FloatType));
    EXPECT_TRUE(pShader->AddParameter("up", ShaderParameter::Vec3Type));
    EXPECT_TRUE(pShader->AddParameter("tint", ShaderParameter::Vec4Type));
    return pShader;
}

TEST(ShaderParameterTest, DeclaringTwiceOrWithAnUnknownTypeIsRefused)
{
    auto pShader = ProgramWithParameters();
    // The name is taken, so even a different type must be refused. If this call retyped the entry,
    // the int read below would fail.
    EXPECT_FALSE(pShader->AddParameter("mode", ShaderParameter::FloatType));
    // The name is new here, so only the type number can cause the refusal; 4 and -1 try both a too
    // high and a negative one.
    EXPECT_FALSE(pShader->AddParameter("odd", 4));
    EXPECT_FALSE(pShader->AddParameter("odd", -1));
    EXPECT_EQ(pShader->GetParameters().size(), 4u);
    // Starts away from 0, so reading 0 proves that the getter wrote the parameter's initial value.
    int nMode = 7;
    ASSERT_TRUE(pShader->GetIntParameter("mode", nMode));
    EXPECT_EQ(nMode, 0);
}

TEST(ShaderParameterTest, WronglyTypedOrUndeclaredParametersAreRefused)
{
    // One refused setter call: pCall selects the setter, and pMessage is the whole debug text
    // expected, newline included, since it is compared for equality.
    struct Case
    {
        const char* pCall;
        const char* pName;
        const char* pMessage;
    };
    const Case cases[] = {
        {"SetInt", "scale", "parameter scale - wrong type!\n"},
        {"SetInt", "tint", "parameter tint - wrong type!\n"},
        {"SetFloat", "mode", "parameter mode - wrong type!\n"},
        {"SetVector", "mode", "parameter mode - wrong type!\n"},
        {"SetInt", "never", "parameter never not available!\n"},
        {"SetFloat", "never", "parameter never not available!\n"},
        {"SetVector", "never", "parameter never not available!\n"},
    };
    // The vector setter gets a bare pointer with no length, so four floats are supplied to cover
    // the largest vector type. Being non-zero, they would show up against the zeroed parameters if
    // a refused call stored them.
    const float values[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    for (const Case& c : cases) {
        // A fresh program for each case keeps the all-zero check below independent of earlier
        // cases.
        auto pShader = ProgramWithParameters();
        xgm::DebugOutputCapture debug;
        const std::string sCall = c.pCall;
        // Starts true, so a false result can only come from the setter.
        bool bResult = true;
        if (sCall == "SetInt") {
            bResult = pShader->SetIntParameter(c.pName, 9);
        } else if (sCall == "SetFloat") {
            bResult = pShader->SetFloatParameter(c.pName, 9.0f);
        } else {
            // Any pCall other than the two above lands here, so a new setter in the table needs
            // its own branch.
            bResult = pShader->SetFloatVectorParameter(c.pName, values);
        }
        EXPECT_FALSE(bResult) << c.pCall << " " << c.pName;
        EXPECT_EQ(debug.Text(), c.pMessage);
        EXPECT_EQ(pShader->GetParameters().size(), 4u) << "a setter added " << c.pName;
        // Looks at all four parameters, not just the named one, and at both the int and float
        // storage, to catch a write that went to the wrong place.
        for (const auto& entry : pShader->GetParameters()) {
            EXPECT_EQ(entry.second.nValues[0], 0) << entry.first;
            EXPECT_EQ(entry.second.fValues[0], 0.0f) << entry.first;
        }
    }
}

TEST(ShaderParameterTest, GettersAnswerOnlyForTheirOwnType)
{
    auto pShader = ProgramWithParameters();
    ASSERT_TRUE(pShader->SetIntParameter("mode", 2));
    ASSERT_TRUE(pShader->SetFloatParameter("scale", 0.5f));
    // Both start at values that differ from what a failed read leaves behind, which is -1 for an
    // int and 0 for a float.
    int nValue = 0;
    float fValue = 1.0f;
    EXPECT_FALSE(pShader->GetIntParameter("scale", nValue));
    EXPECT_EQ(nValue, -1);
    EXPECT_FALSE(pShader->GetIntParameter("never", nValue));
    EXPECT_EQ(nValue, -1);
    EXPECT_FALSE(pShader->GetFloatParameter("mode", fValue));
    EXPECT_EQ(fValue, 0.0f);
    // The failed reads above must not have disturbed the stored values.
    ASSERT_TRUE(pShader->GetIntParameter("mode", nValue));
    EXPECT_EQ(nValue, 2);
    ASSERT_TRUE(pShader->GetFloatParameter("scale", fValue));
    EXPECT_EQ(fValue, 0.5f);
}

TEST(ShaderParameterTest, VectorsTakeExactlyTheirComponentCount)
{
    auto pShader = ProgramWithParameters();
    // Five distinct values, one more than the largest vector takes, so a setter that copies too
    // many shows up: "up" would hold 4 at index 3, and "tint" would hold 5 at index 4.
    const float values[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    ASSERT_TRUE(pShader->SetFloatVectorParameter("up", values));
    ASSERT_TRUE(pShader->SetFloatVectorParameter("tint", values));
    // A plain float also accepts the vector setter and takes one component. The pointer starts at
    // the third value, so index 0 becomes 3 and index 1 stays 0.
    ASSERT_TRUE(pShader->SetFloatVectorParameter("scale", values + 2));
    // Bound once and read again after the last setter, so GetParameters must give access to the
    // live map, not a copy.
    const auto& parameters = pShader->GetParameters();
    EXPECT_EQ(parameters.at("up").fValues[2], 3.0f);
    EXPECT_EQ(parameters.at("up").fValues[3], 0.0f);
    EXPECT_EQ(parameters.at("tint").fValues[3], 4.0f);
    EXPECT_EQ(parameters.at("tint").fValues[4], 0.0f);
    EXPECT_EQ(parameters.at("scale").fValues[0], 3.0f);
    EXPECT_EQ(parameters.at("scale").fValues[1], 0.0f);

    // One float into a vector sets its first component only.
    ASSERT_TRUE(pShader->SetFloatParameter("up", 7.0f));
    EXPECT_EQ(parameters.at("up").fValues[0], 7.0f);
    EXPECT_EQ(parameters.at("up").fValues[1], 2.0f);
}

TEST(ShaderManagerTest, ASecondProgramOfTheSameNameIsRefusedAndChangesNoDefault)
{
    fc::ShaderManager manager;
    // The first two share a name but are separate objects, so the pointer comparisons below tell
    // which one the manager kept.
    auto pFirst = std::make_shared<Shader>("//XRAY");
    auto pSecond = std::make_shared<Shader>("//XRAY");
    auto pOther = std::make_shared<Shader>("//PHONG");
    // Registering a default also enters the program under its name, which is why FindShader finds
    // it below without a separate RegisterShader call.
    ASSERT_TRUE(manager.RegisterDefaultShader(pFirst, 1));

    std::string sBefore;
    // The length of the history so far is where the later search starts, so a matching message
    // logged earlier can't satisfy the check.
    fcLog::GetHistory(sBefore);
    EXPECT_FALSE(manager.RegisterShader(pSecond));
    EXPECT_FALSE(manager.RegisterDefaultShader(pSecond, 1));
    std::string sAfter;
    fcLog::GetHistory(sAfter);
    EXPECT_NE(sAfter.find("[ShaderManager::RegisterShader] shader named //XRAY already registered!", sBefore.size()),
              std::string::npos);

    // The refused default must leave type 1 with the first program, and the registry with a single
    // entry.
    EXPECT_EQ(manager.FindDefaultShader(1), pFirst);
    EXPECT_EQ(manager.FindShader("//XRAY"), pFirst);
    EXPECT_EQ(manager.GetShaders().size(), 1u);

    // A later default of the same type replaces the earlier one.
    ASSERT_TRUE(manager.RegisterDefaultShader(pOther, 1));
    EXPECT_EQ(manager.FindDefaultShader(1), pOther);
    // Names match exactly: a change of case or a trailing space is enough to miss.
    EXPECT_EQ(manager.FindShader("//xray"), nullptr);
    EXPECT_EQ(manager.FindShader("//PHONG "), nullptr);
}

TEST(ShaderManagerTest, AMissingDefaultIsEmptyAndLogged)
{
    fc::ShaderManager manager;
    std::string sBefore;
    fcLog::GetHistory(sBefore);
    // Nothing has been registered in this manager, so the lookup yields an empty pointer, and the
    // message must name the requested type, 6.
    EXPECT_EQ(manager.FindDefaultShader(6), nullptr);
    std::string sAfter;
    fcLog::GetHistory(sAfter);
    EXPECT_NE(sAfter.find("Could not find default shader type 6 in ShaderManager::FindDefaultShader", sBefore.size()),
              std::string::npos);
}

}  // namespace
