// Resource lookup: the compiled-in resources, or the source tree's copies in
// development mode.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>


#include "FennicTestUtil.h"
#include "sys/AbstractUI.h"

namespace {

// Each row sets _HLVD_ROOT for one pass of the loop and expects both the mode and the path to
// follow from it: a null or empty root gives a ":/" path, "/src/tree" a path below that folder.
TEST(AbstractUITest, ResourcesComeFromTheProgramOrInDevelopmentModeFromTheSourceTree)
{
    struct Case
    {
        const char* pRoot;
        bool bDevel;
        const char* pExpected;
    };
    const Case cases[] = {
        {nullptr, false, ":/shaders/phong.vert"},
        {"", false, ":/shaders/phong.vert"},
        {"/src/tree", true, "/src/tree/Src/fennic/resources/shaders/phong.vert"},
    };
    for (const Case& c : cases) {
        fc::test::ScopedEnvironment root("_HLVD_ROOT", c.pRoot);
        EXPECT_EQ(xgm::AbstractUI::IsDevelMode(), c.bDevel);
        EXPECT_EQ(xgm::AbstractUI::GetResourcesPath(QStringLiteral("shaders/phong.vert")).toStdString(),
                  c.pExpected);
    }
    // The root is given without a trailing slash and comes back with one, so a relative path can
    // be appended directly.
    fc::test::ScopedEnvironment root("_HLVD_ROOT", "/src/tree");
    EXPECT_EQ(xgm::AbstractUI::GetRootOverridePath().toStdString(), "/src/tree/");
}

TEST(AbstractUITest, TheCompiledInResourcesAreReadable)
{
    // Registration comes before the first open, since ":/" names resolve only against resources
    // registered with Qt.
    xgm::AbstractUI::RegisterCompiledResources();
    for (const char* pName : {":/vert_util.vert", ":/frag_util.frag", ":/phong.frag", ":/light_texture.vert",
                              ":/default_image_light.png"}) {
        QFile file(QString::fromLatin1(pName));
        // A name that fails to open ends the test here, leaving the later names unchecked.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pName;
        // The size floor also catches a resource that opens but is empty or nearly so.
        EXPECT_GT(file.size(), 100) << pName;
    }
}

}  // namespace
