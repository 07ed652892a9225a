// A damaged file whose readable part is imported: the warning box names the
// file, says what the reader left out and what was kept. (Kept apart from the
// other import tests, at the end of the program: the objects it makes move the
// object ids that later scene-file tests see.)

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/Scene.h"
#include "qtui/files/MeshImporter.h"
#include "sys/Config.h"

namespace {

using namespace fc;
using namespace fc::test;

class MeshImportWarnings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        Config* pConfig = Config::GetInstance();
        pConfig->SetUpDirection(0);
        pConfig->SetDialogActiveOption(1, QStringLiteral("Ask"));
        pConfig->SetDialogActiveOption(3, QStringLiteral("Ask"));
        m_sFolder = NewTestFolder();
    }

    bool Import(const QString& sPath, bool bAppend)
    {
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        return MeshImporter(m_Host).Import(sPath, false, false, bAppend, true, vObjects);
    }

    Scene& GetScene() { return *m_Host.pContext->GetScene(); }

    FakeFileHost m_Host;
    ScriptedBoxes m_Boxes;
    QString m_sFolder;
};

TEST_F(MeshImportWarnings, ADamagedFileImportsWhatItHoldsAndTheWarningSaysWhatWasKept)
{
    const std::string sPlyHeader = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                                   "property float z\nelement face 4\nproperty list uchar int vertex_indices\n"
                                   "end_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
    struct Case
    {
        const char* pName;
        std::string sBytes;
        const char* pWarning;
        const char* pKept;
    };
    const Case cases[] = {
        {"cut.ply", sPlyHeader + "3 0 2 1\n3 0 1 3\n", "PLY file is truncated: read 2 of 4 faces",
         "Kept 2 triangles and 4 vertices in 1 object(s)."},
        {"fewer.ply", sPlyHeader + "3 0 2 1\n3 0 1 9\n3 1 2 3\n3 0 3 2\n",
         "Left out 1 of 4 PLY faces that have fewer than three corners, repeat a corner or name a vertex the file does "
         "not have",
         "Kept 3 triangles and 4 vertices in 1 object(s)."},
        {"dropped.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 2\nf 1 2 4\n",
         "Left out 1 of 3 OBJ faces that have fewer than two corners, repeat a corner or name a vertex the file "
         "does not have",
         "Kept 2 triangles and 4 vertices in 1 object(s)."},
        // Cut after three of twenty facets (a count within five times what
        // the bytes could hold; a larger one is refused as damaged).
        {"cut.stl", BinarySTLBytes(20).substr(0, 84 + 50 * 3 + 20), "STL file is truncated: read 3 of 20 facets",
         "Kept 3 triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const QString sPath = m_sFolder + QLatin1Char('/') + QLatin1String(c.pName);
        WriteTextFile(sPath, c.sBytes);
        m_Boxes.vAsked.clear();
        const size_t nObjects = GetScene().GetObjects().size();
        EXPECT_TRUE(Import(sPath, !GetScene().GetObjects().empty()));
        EXPECT_EQ(GetScene().GetObjects().size(), nObjects + 1);
        const auto box = std::find_if(m_Boxes.vAsked.begin(), m_Boxes.vAsked.end(),
                                      [](const auto& asked) { return asked.sHeading == QStringLiteral("Warning"); });
        ASSERT_NE(box, m_Boxes.vAsked.end());
        const std::string sText = box->sText.toStdString();
        EXPECT_NE(sText.find(sPath.toStdString()), std::string::npos) << sText;
        EXPECT_NE(sText.find(c.pWarning), std::string::npos) << sText;
        EXPECT_NE(sText.find(c.pKept), std::string::npos) << sText;
    }
}

}  // namespace
