#pragma once
// The two checks of the tools' parameter-key constants, shared by the tool
// library's key test and the application's: each constant keeps the
// spelling stored in settings files, and each names a parameter of its tool.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolParameterSet.h"

namespace fc {
namespace test {

/// A constant, the interface or tool that names it, and its stored spelling.
struct StoredKey
{
    const char* pInterface;
    const char* pConstant;
    const char* pStored;
};

template <size_t N>
void ExpectStoredSpellings(const StoredKey (&keys)[N])
{
    for (const StoredKey& key : keys) {
        EXPECT_STREQ(key.pConstant, key.pStored) << key.pInterface;
    }
}

/// A tool, made afresh, and keys that must name its parameters.
struct ToolKeys
{
    const char* pTool;
    std::function<std::shared_ptr<Tool>()> make;
    std::vector<const char*> vKeys;
};

template <size_t N>
void ExpectKeysNameParameters(const ToolKeys (&tools)[N])
{
    for (const ToolKeys& tool : tools) {
        SCOPED_TRACE(tool.pTool);
        const std::shared_ptr<Tool> pTool = tool.make();
        ASSERT_NE(pTool, nullptr);
        for (const char* pKey : tool.vKeys) {
            EXPECT_NE(pTool->GetParameterSet()->FindParameterType(pKey), NoToolParameter) << pKey;
        }
    }
}

}  // namespace test
}  // namespace fc
