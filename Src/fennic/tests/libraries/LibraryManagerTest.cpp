// The library manager: no libraries (and empty current-library answers) when
// the libraries folder is missing or unreadable, the fixed set of libraries
// otherwise, and the choice of the current part library.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "LibraryTestUtil.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/LibraryLoader.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libraries/PolygonLibrary.h"
#include "libraries/ShaderLibrary.h"
#include "sys/AbstractUI.h"

namespace fc {
namespace test {
namespace {

void ExpectNoLibraries(const LibraryManager& manager)
{
    EXPECT_TRUE(manager.GetPartLibraries().empty());
    EXPECT_EQ(manager.GetCurrentPartLibrary(), nullptr);
    EXPECT_EQ(manager.GetCurrentShaderLibrary(), nullptr);
    EXPECT_EQ(manager.GetCurrentBrushTextureLibrary(), nullptr);
    EXPECT_EQ(manager.GetCurrentPolygonLibrary(), nullptr);
}

// Makes the folder unreadable for this process for the object's lifetime:
// no permissions, and when running as root (whom permissions do not stop) a
// real user id without privileges, which the access test uses. That user is
// to be stopped by the folder's own permissions alone: the folder, open to
// every user, must be readable for it first, through the test program's
// temporary root (made closed to others), which lets others through while
// the object lives. WhyNot says why that user cannot read it even so (a
// folder above the root is closed to others).
class UnreadableFolder
{
public:
    explicit UnreadableFolder(const QString& sFolder) : m_sFolder(sFolder)
    {
        if (geteuid() == 0) {
            m_rootPermissions = QFile::permissions(TemporaryRoot());
            QFile::setPermissions(TemporaryRoot(), m_rootPermissions | QFileDevice::ExeGroup | QFileDevice::ExeOther);
            QFile::setPermissions(m_sFolder, kOpen);
            m_bSwitched = setresuid(65534, 0, 0) == 0;
            if (m_bSwitched && access(QFile::encodeName(m_sFolder).constData(), R_OK | X_OK) != 0) {
                m_sWhyNot = QStringLiteral("a user without privileges cannot read %1 even when it is open to all: %2")
                                .arg(m_sFolder, QString::fromLocal8Bit(strerror(errno)));
            }
        }
        QFile::setPermissions(m_sFolder, QFileDevice::Permissions());
    }
    ~UnreadableFolder()
    {
        if (m_bSwitched) {
            EXPECT_EQ(setresuid(0, 0, 0), 0);
        }
        QFile::setPermissions(m_sFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (geteuid() == 0) {
            QFile::setPermissions(TemporaryRoot(), m_rootPermissions);
        }
    }

    const QString& WhyNot() const { return m_sWhyNot; }

private:
    static constexpr QFileDevice::Permissions kOpen = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther;
    QString m_sFolder;
    QString m_sWhyNot;
    QFileDevice::Permissions m_rootPermissions;
    bool m_bSwitched = false;
};

TEST(LibraryManagerTest, AMissingLibrariesFolderIsReportedAndMakesNoLibrary)
{
    const QString sMissing = FreshFolder("manager_missing") + "/libraries";
    RecordingBoxes boxes;
    LibraryManager manager;
    ExpectNoLibraries(manager);
    manager.InitializeFromPath(sMissing);
    ASSERT_EQ(boxes.vBoxes.size(), 1u);
    EXPECT_EQ(boxes.vBoxes[0].sHeading, "Folder Not Found");
    EXPECT_EQ(boxes.vBoxes[0].sText, "[LibraryManager::InitializeFromPath] cannot find folder" + sMissing);
    EXPECT_EQ(boxes.vBoxes[0].nIcon, ModalIconWarning);
    ExpectNoLibraries(manager);
}

TEST(LibraryManagerTest, AnUnreadableLibrariesFolderIsReportedAndMakesNoLibrary)
{
    const QString sFolder = FreshFolder("manager_unreadable");
    RecordingBoxes boxes;
    LibraryManager manager;
    {
        UnreadableFolder unreadable(sFolder);
        if (!unreadable.WhyNot().isEmpty()) {
            GTEST_SKIP() << unreadable.WhyNot().toStdString();
        }
        manager.InitializeFromPath(sFolder);
    }
    ASSERT_EQ(boxes.vBoxes.size(), 1u);
    EXPECT_EQ(boxes.vBoxes[0].sHeading, "Folder Read Error");
    EXPECT_EQ(boxes.vBoxes[0].sText, "[LibraryManager::InitializeFromPath] read libraries folder " + sFolder);
    ExpectNoLibraries(manager);
}

TEST(LibraryManagerTest, AnEmptyLibrariesFolderGivesEveryLibraryAndTheFirstOfEachKindIsCurrent)
{
    const QString sLibraries = xgm::AbstractUI::GetLibrariesPath(false);
    QDir(sLibraries).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sLibraries));
    // A folder named like no library (and one named like a part folder) adds nothing.
    ASSERT_TRUE(QDir().mkpath(sLibraries + "extra"));
    RecordingBoxes boxes;
    LibraryManager manager;
    manager.InitializeFromPath(sLibraries);

    const std::vector<std::shared_ptr<PartLibrary>> vParts = manager.GetPartLibraries();
    ASSERT_EQ(vParts.size(), 2u);
    EXPECT_EQ(vParts[0]->GetLibraryType(), 0);
    EXPECT_EQ(vParts[1]->GetLibraryType(), 1);
    EXPECT_EQ(manager.GetCurrentPartLibrary(), vParts[0]);
    const auto pShaders = manager.GetCurrentShaderLibrary();
    const auto pBrushes = manager.GetCurrentBrushTextureLibrary();
    const auto pPolygons = manager.GetCurrentPolygonLibrary();
    ASSERT_NE(pShaders, nullptr);
    ASSERT_NE(pBrushes, nullptr);
    ASSERT_NE(pPolygons, nullptr);
    // Their own folders are missing: the libraries are there, and empty.
    EXPECT_TRUE(pShaders->GetHandles().empty());
    EXPECT_TRUE(pBrushes->GetHandles().empty());
    EXPECT_TRUE(pPolygons->GetHandles().empty());
    // The user library makes its folder; the default one reports its own.
    EXPECT_TRUE(QDir(xgm::AbstractUI::GetPartsPath() + "user").exists());
    for (const ModalBoxRequest& box : boxes.vBoxes) {
        EXPECT_NE(box.sHeading, "Folder Not Found");
        EXPECT_FALSE(box.sText.startsWith("[LibraryManager::InitializeFromPath]"));
    }

    // A second start appends a further set; the first stays current.
    manager.InitializeFromPath(sLibraries);
    ASSERT_EQ(manager.GetPartLibraries().size(), 4u);
    EXPECT_EQ(manager.GetCurrentPartLibrary(), vParts[0]);
    EXPECT_EQ(manager.GetCurrentShaderLibrary(), pShaders);
    EXPECT_EQ(manager.GetCurrentPolygonLibrary(), pPolygons);
    manager.StopLoaders();
    EXPECT_FALSE(pPolygons->GetLoader().isRunning());
}

TEST(LibraryManagerTest, TheLibrariesReadTheirFoldersBelowTheLibrariesFolder)
{
    const QString sLibraries = xgm::AbstractUI::GetLibrariesPath(false);
    QDir(sLibraries).removeRecursively();
    for (const QString& sFolder : {xgm::AbstractUI::GetDefaultShadersPath(), xgm::AbstractUI::GetDefaultPolygonsPath(),
                                   xgm::AbstractUI::GetDefaultBrushTexturesPath(),
                                   xgm::AbstractUI::GetPartsPath() + "default"}) {
        ASSERT_TRUE(QDir().mkpath(sFolder));
    }
    RecordingBoxes boxes;
    LibraryManager manager;
    manager.InitializeFromPath(sLibraries);
    EXPECT_TRUE(boxes.vBoxes.empty());
    EXPECT_TRUE(manager.GetCurrentShaderLibrary()->IsValidShader(manager.GetCurrentShaderLibrary()->FindShader("//PHONG")));
    EXPECT_TRUE(manager.GetCurrentPolygonLibrary()->IsValidPart(manager.GetCurrentPolygonLibrary()->FindPart("//DISC64")));
    EXPECT_TRUE(manager.GetCurrentBrushTextureLibrary()->IsValidTexture(
        manager.GetCurrentBrushTextureLibrary()->FindTexture("//SOLID")));
}

TEST(LibraryManagerTest, OnlyAHeldPartLibraryCanBecomeCurrent)
{
    const QString sLibraries = xgm::AbstractUI::GetLibrariesPath(false);
    ASSERT_TRUE(QDir().mkpath(sLibraries));
    RecordingBoxes boxes;
    LibraryManager manager;
    // Before the libraries exist nothing can be chosen.
    manager.SetCurrentPartLibrary(nullptr);
    EXPECT_EQ(manager.GetCurrentPartLibrary(), nullptr);

    manager.InitializeFromPath(sLibraries);
    const auto vParts = manager.GetPartLibraries();
    ASSERT_EQ(vParts.size(), 2u);
    manager.SetCurrentPartLibrary(vParts[1]);
    EXPECT_EQ(manager.GetCurrentPartLibrary(), vParts[1]);
    auto pForeign = std::make_shared<PartLibrary>();
    pForeign->GetLoader().Stop();
    manager.SetCurrentPartLibrary(pForeign);
    EXPECT_EQ(manager.GetCurrentPartLibrary(), vParts[1]);
    manager.SetCurrentPartLibrary(nullptr);
    EXPECT_EQ(manager.GetCurrentPartLibrary(), vParts[1]);
    manager.SetCurrentPartLibrary(vParts[0]);
    EXPECT_EQ(manager.GetCurrentPartLibrary(), vParts[0]);
}

}  // namespace
}  // namespace test
}  // namespace fc
