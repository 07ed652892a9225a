// The import commands: the append-or-replace prompt with its remembered
// answers and flip check box, the Import command's order (prompt, up
// direction, file dialog, import) and the file opened at start-up.

#include <gtest/gtest.h>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/Scene.h"
#include "qtui/files/ImportCommands.h"
#include "qtui/files/MeshImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/Config.h"

namespace {

using namespace fc;
using namespace fc::test;

class ImportCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        Config* pConfig = Config::GetInstance();
        // The configuration is one object shared by all cases, so an answer remembered in one
        // would silence the prompt in the next. The up direction starts at 1, which is Z up.
        pConfig->SetUpDirection(1);
        pConfig->SetDialogActiveOption(1, QStringLiteral("Ask"));
        pConfig->SetDialogActiveOption(3, QStringLiteral("Ask"));
        m_sFolder = NewTestFolder();
        const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 1, 1};
        m_sBox = m_sFolder + QStringLiteral("/box.stl");
        WriteBoxSTL(m_sBox, vMin, vMax);
    }

    // Puts one object into the scene without any prompt. The later counts build on it: one more
    // import that appends gives 2.
    void StartScene()
    {
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        ASSERT_TRUE(MeshImporter(m_Host).Import(m_sBox, false, false, false, false, vObjects));
    }

    Scene& GetScene() { return *m_Host.pContext->GetScene(); }

    FakeFileHost m_Host;
    ScriptedBoxes m_Boxes;
    ScriptedFileDialogs m_Dialogs;
    QString m_sFolder;
    QString m_sBox;
};

struct PromptCase
{
    const char* pName;
    const char* pRemembered;
    int nAnswer;  // -1 closes the box
    bool bTicked;  // the flip box as left by the user
    bool bRemember;
    ImportCommands::Decision expected;
    bool bAsked;
    uint32_t nUpDirection;  // afterwards (1 before)
    const char* pRememberedAfter;
    bool bAssetCleared;
};

class AppendOrReplacePrompt : public ImportCommandsTest, public ::testing::WithParamInterface<PromptCase>
{
};

TEST_P(AppendOrReplacePrompt, AnswersFromTheBoxOrTheRememberedChoice)
{
    const PromptCase& c = GetParam();
    StartScene();
    Config* pConfig = Config::GetInstance();
    pConfig->SetDialogActiveOption(1, QString::fromLatin1(c.pRemembered));
    // An asset is set beforehand, so a cleared one can be told from one that was never there.
    m_Host.SetCurrentAssetID(QStringLiteral("asset"));
    // The answer is queued even when no box is expected; the number of boxes asked tells whether
    // it was used.
    m_Boxes.qAnswers.push_back(c.nAnswer);
    m_Boxes.qChecks.push_back({c.bTicked});
    m_Boxes.bRemember = c.bRemember;
    EXPECT_EQ(ImportCommands(m_Host).AskAppendOrReplace(true), c.expected);
    // Stops the case when the count is wrong, because the first entry is read next.
    ASSERT_EQ(m_Boxes.vAsked.size(), c.bAsked ? 1u : 0u);
    if (c.bAsked) {
        EXPECT_EQ(m_Boxes.vAsked[0].sHeading.toStdString(), "Append or Replace?");
        EXPECT_EQ(m_Boxes.vAsked[0].vCaptions,
                  (QStringList{QStringLiteral("Append"), QStringLiteral("Replace"), QStringLiteral("Cancel")}));
        // The flip box starts ticked for Z up.
        EXPECT_EQ(m_Boxes.vAsked[0].vChecks, std::vector<bool>{true});
    }
    EXPECT_EQ(pConfig->GetUpDirection(), c.nUpDirection);
    EXPECT_EQ(pConfig->GetDialogActiveOption(1).toStdString(), c.pRememberedAfter);
    EXPECT_EQ(m_Host.GetCurrentAssetID().isEmpty(), c.bAssetCleared);
}

// Unticking the flip box writes 0, but not when the prompt is cancelled: both cancel cases untick
// it and still end with 1. They also tick the remember box, yet "Ask" stays. The unknown "Merge"
// leads to a question and is not overwritten even with remember ticked. In the last case the
// queued answer is Append, and the remembered Replace wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendOrReplacePrompt,
    ::testing::Values(
        PromptCase{"AppendKeepsFlip", "Ask", 0, true, false, ImportCommands::Append, true, 1, "Ask", false},
        PromptCase{"UntickedFlipWritesYUp", "Ask", 0, false, false, ImportCommands::Append, true, 0, "Ask", false},
        PromptCase{"ReplaceClearsTheAsset", "Ask", 1, true, false, ImportCommands::Replace, true, 1, "Ask", true},
        PromptCase{"CancelKeepsEverything", "Ask", 2, false, true, ImportCommands::Cancel, true, 1, "Ask", false},
        PromptCase{"ClosingCancels", "Ask", -1, false, true, ImportCommands::Cancel, true, 1, "Ask", false},
        PromptCase{"UnknownRememberedAnswerAsksAndStaysStored", "Merge", 1, true, true, ImportCommands::Replace, true, 1, "Merge", true},
        PromptCase{"RememberReplace", "Ask", 1, true, true, ImportCommands::Replace, true, 1, "Replace", true},
        PromptCase{"RememberedAppendSkipsThePrompt", "Append", 1, false, false, ImportCommands::Append, false, 1, "Append", false},
        PromptCase{"RememberedReplaceSkipsThePrompt", "Replace", 0, false, false, ImportCommands::Replace, false, 1, "Replace", true}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.pName); });

TEST_F(ImportCommandsTest, TheFlipChoiceIsStoredBeforeTheFileDialogOpens)
{
    StartScene();
    m_Boxes.qAnswers.push_back(0);
    m_Boxes.qChecks.push_back({false});
    // No up direction used here is 99, so this value would remain if the dialog were never asked
    // for.
    uint32_t nUpAtDialog = 99;
    m_Dialogs.onAsked = [&] { nUpAtDialog = Config::GetInstance()->GetUpDirection(); };
    m_Dialogs.qPaths.push_back(m_sBox);
    ImportCommands(m_Host).ImportFileCommand(false, false);
    EXPECT_EQ(nUpAtDialog, 0u);
    EXPECT_EQ(m_Dialogs.vTitles, QStringList{QStringLiteral("Open Mesh")});
    EXPECT_EQ(m_Dialogs.vFilters, QStringList{QStringLiteral("Mesh Files (*.obj *.ply *.stl *.amf *.off *.fnx)")});
    // The box from StartScene and the imported one: the answer 0 means Append, so nothing was
    // removed.
    EXPECT_EQ(GetScene().GetObjects().size(), 2u);
    EXPECT_TRUE(m_Host.GetPointCloudAppend());
}

TEST_F(ImportCommandsTest, ACancelledPromptOpensNoDialog)
{
    StartScene();
    // The answers are positions in the list of captions, so 2 is Cancel.
    m_Boxes.qAnswers.push_back(2);
    ImportCommands(m_Host).ImportFileCommand(false, false);
    EXPECT_TRUE(m_Dialogs.vTitles.isEmpty());
    EXPECT_EQ(GetScene().GetObjects().size(), 1u);
}

TEST_F(ImportCommandsTest, AReferenceImportIsNeverAsked)
{
    StartScene();
    m_Dialogs.qPaths.push_back(m_sBox);
    // The second argument makes this a reference import. No answer is queued, and the new object
    // joins the one already there.
    ImportCommands(m_Host).ImportFileCommand(false, true);
    EXPECT_TRUE(m_Boxes.vAsked.empty());
    EXPECT_EQ(GetScene().GetObjects().size(), 2u);
}

TEST_F(ImportCommandsTest, StartUpOpensScenesAndImportsMeshesWithoutBoxes)
{
    StartScene();
    const QString sScene = m_sFolder + QStringLiteral("/start.fnx");
    // The scene has to be saved while it still holds the box. It is emptied afterwards, so the
    // object counted after opening can only come from the file.
    ASSERT_TRUE(SceneFileCommands(m_Host).SaveSceneFile(sScene));
    GetScene().RemoveAll();
    ImportCommands commands(m_Host);
    EXPECT_TRUE(commands.OpenOrImportFile(sScene));
    EXPECT_EQ(GetScene().GetObjects().size(), 1u);
    EXPECT_EQ(m_Host.GetSceneFileName(), sScene);
    EXPECT_TRUE(commands.OpenOrImportFile(m_sBox));
    // Still one object and not two: the mesh took the place of the opened scene, and the scene's
    // file name went with it.
    EXPECT_EQ(GetScene().GetObjects().size(), 1u);
    EXPECT_FALSE(m_Host.HasSceneFile());
    EXPECT_EQ(m_Host.sTitle.toStdString(), "Halvard Fennic - box.stl");
    EXPECT_TRUE(m_Boxes.vAsked.empty());
    // A mesh named at start-up that cannot be read is reported, naming the file.
    EXPECT_FALSE(commands.OpenOrImportFile(m_sFolder + QStringLiteral("/missing.stl")));
    // No box had come up before, so this single one belongs to the missing file.
    ASSERT_EQ(m_Boxes.vAsked.size(), 1u);
    EXPECT_EQ(m_Boxes.vAsked[0].sHeading.toStdString(), "Error opening file :");
    EXPECT_TRUE(m_Boxes.vAsked[0].sText.contains(QStringLiteral("missing.stl")));
}

}  // namespace
