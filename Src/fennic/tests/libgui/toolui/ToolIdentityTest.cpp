// The three tables that name each tool type agree: the tool type table, the
// builder rules and the registration table that feeds start-up. A tool added
// to one and not the others, or given a second id, fails here rather than as
// a palette button that never starts anything.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolBuilderRules.h"
#include "Core/ToolTypeTable.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/toolui/ToolUI.h"
#include "sys/ToolFactoryTable.h"
#include "sys/ToolSubsystemFactories.h"
#include "sys/fcSetup.h"

namespace fc {
namespace {

std::string Trace(unsigned int nType) { return "tool type " + std::to_string(nType); }

TEST(ToolIdentityTest, EachTableListsEveryIdOnceInAscendingOrder)
{
    size_t nTypes = 0;
    const ToolTypeInfo* pTypes = GetToolTypeTable(nTypes);
    size_t nRules = 0;
    const ToolBuilderRule* pRules = ToolBuilderRules::GetRows(nRules);
    size_t nRegistrations = 0;
    const ToolRegistration* pRegistrations = GetToolRegistrations(nRegistrations);
    for (size_t k = 1; k < nTypes; ++k) {
        EXPECT_LT(pTypes[k - 1].nType, pTypes[k].nType) << Trace(pTypes[k].nType);
    }
    for (size_t k = 1; k < nRules; ++k) {
        EXPECT_LT(pRules[k - 1].nType, pRules[k].nType) << Trace(pRules[k].nType);
    }
    for (size_t k = 1; k < nRegistrations; ++k) {
        EXPECT_LT(pRegistrations[k - 1].nType, pRegistrations[k].nType) << Trace(pRegistrations[k].nType);
    }
}

TEST(ToolIdentityTest, EveryBuilderRuleBelongsToARegisteredTypeWithTheSameAcceptCancel)
{
    size_t nRules = 0;
    const ToolBuilderRule* pRules = ToolBuilderRules::GetRows(nRules);
    for (size_t k = 0; k < nRules; ++k) {
        SCOPED_TRACE(Trace(pRules[k].nType));
        const ToolTypeInfo* pType = FindToolType(pRules[k].nType);
        ASSERT_NE(pType, nullptr);
        EXPECT_NE(pType->nContexts, 0u);
        EXPECT_EQ(pType->bUsesAcceptCancel, pRules[k].bUsesAcceptCancel);
    }
}

TEST(ToolIdentityTest, EveryRegistrationRowMatchesItsTypeRowAndBuildsItsOwnType)
{
    size_t nRegistrations = 0;
    const ToolRegistration* pRegistrations = GetToolRegistrations(nRegistrations);
    ASSERT_GT(nRegistrations, 0u);
    for (size_t k = 0; k < nRegistrations; ++k) {
        const ToolRegistration& row = pRegistrations[k];
        SCOPED_TRACE(Trace(row.nType));
        const ToolTypeInfo* pType = FindToolType(row.nType);
        ASSERT_NE(pType, nullptr);
        EXPECT_NE(pType->nContexts, 0u) << "a registered type no context registers";
        EXPECT_TRUE(row.makeBuilder != nullptr || row.makeUI != nullptr || row.makeRenderer != nullptr);
        if (row.makeBuilder != nullptr) {
            const std::shared_ptr<ToolBuilder> pBuilder = row.makeBuilder();
            ASSERT_NE(pBuilder, nullptr);
            EXPECT_EQ(pBuilder->UsesAcceptCancel(), pType->bUsesAcceptCancel);
            if (auto pShell = std::dynamic_pointer_cast<ShellToolBuilder>(pBuilder)) {
                // A rule builder judges by the rule of the id it is filed under.
                EXPECT_EQ(pShell->GetToolType(), row.nType);
                EXPECT_NE(ToolBuilderRules::Find(row.nType), nullptr);
            }
        }
        if (row.makeUI != nullptr) {
            EXPECT_NE(pType->pUIClass, nullptr);
            EXPECT_NE(row.makeUI(), nullptr);
        }
        if (row.makeRenderer != nullptr) {
            ASSERT_NE(pType->pRendererKey, nullptr);
            EXPECT_NE(row.makeRenderer(), nullptr);
        }
        if (row.makeTool != nullptr) {
            EXPECT_NE(row.makeRenderer, nullptr) << "a prototype without a renderer";
            const std::shared_ptr<Tool> pTool = row.makeTool();
            EXPECT_EQ(pTool->GetType(), static_cast<int>(row.nType));
            ASSERT_NE(pType->pRendererKey, nullptr);
            EXPECT_EQ(pTool->GetTypeName(), pType->pRendererKey);
        }
    }
}

// Each id that a rule or a registration row names is the one place its
// factories come from: the standard factory table holds exactly the
// registration rows, under their own ids.
TEST(ToolIdentityTest, TheStandardFactoriesAreTheRegistrationRows)
{
    ToolFactoryTable factories;
    AddStandardToolFactories(factories);
    size_t nRegistrations = 0;
    const ToolRegistration* pRegistrations = GetToolRegistrations(nRegistrations);
    std::set<unsigned int> registered;
    for (size_t k = 0; k < nRegistrations; ++k) {
        registered.insert(pRegistrations[k].nType);
    }
    size_t nTypes = 0;
    const ToolTypeInfo* pTypes = GetToolTypeTable(nTypes);
    for (size_t k = 0; k < nTypes; ++k) {
        const unsigned int nType = pTypes[k].nType;
        SCOPED_TRACE(Trace(nType));
        const bool bAny = factories.FindBuilderFactory(nType) != nullptr || factories.FindUIFactory(nType) != nullptr ||
                          factories.FindRendererFactories(nType) != nullptr;
        EXPECT_EQ(bAny, registered.count(nType) == 1);
    }
}

}  // namespace
}  // namespace fc
