// Resource lookup: the compiled-in resources, or the source tree's copies in
// development mode.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <cstdlib>
#include <string>

#include "sys/AbstractUI.h"

namespace {

// Sets or removes an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* pName, const char* pValue) : m_sName(pName)
    {
        // The old value is copied into m_sOld before the variable changes, because setenv or
        // unsetenv may invalidate the pointer that getenv returned.
        const char* pOld = std::getenv(pName);
        m_bHad = pOld != nullptr;
        m_sOld = pOld != nullptr ? pOld : "";
        if (pValue != nullptr) {
            setenv(pName, pValue, 1);
        } else {
            unsetenv(pName);
        }
    }
    ~ScopedEnvironment()
    {
        // m_bHad decides between restoring and removing, so a variable that did not exist before
        // does not exist afterwards.
        if (m_bHad) {
            setenv(m_sName.c_str(), m_sOld.c_str(), 1);
        } else {
            unsetenv(m_sName.c_str());
        }
    }

private:
    std::string m_sName;
    std::string m_sOld;
    bool m_bHad = false;
};

TEST(AbstractUITest, ResourcesComeFromTheProgramOrInDevelopmentModeFromTheSourceTree)
{
    struct Case
    {
        const char* pRoot;
        bool bDevel;
        const char* pExpected;
    };
    // A null root stands for an unset variable. With a root set, the expected path is that root
    // followed by the source tree's resource directory.
    const Case cases[] = {
        {nullptr, false, ":/shaders/phong.vert"},
        {"", false, ":/shaders/phong.vert"},
        {"/src/tree", true, "/src/tree/Src/fennic/resources/shaders/phong.vert"},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the variable is back to its earlier state before the
        // next row sets it.
        ScopedEnvironment root("_HLVD_ROOT", c.pRoot);
        EXPECT_EQ(xgm::AbstractUI::IsDevelMode(), c.bDevel);
        EXPECT_EQ(xgm::AbstractUI::GetResourcesPath(QStringLiteral("shaders/phong.vert")).toStdString(),
                  c.pExpected);
    }
    ScopedEnvironment root("_HLVD_ROOT", "/src/tree");
    // The root was given without a final slash; the override path comes back with one.
    EXPECT_EQ(xgm::AbstractUI::GetRootOverridePath().toStdString(), "/src/tree/");
}

TEST(AbstractUITest, TheCompiledInResourcesAreReadable)
{
    // Qt finds ":/" names among the registered resources, so this comes before the reads.
    xgm::AbstractUI::RegisterCompiledResources();
    for (const char* pName : {":/vert_util.vert", ":/frag_util.frag", ":/phong.frag", ":/light_texture.vert",
                              ":/default_image_light.png"}) {
        QFile file(QString::fromLatin1(pName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pName;
        EXPECT_GT(file.size(), 100) << pName;
    }
}

}  // namespace
