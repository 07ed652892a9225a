// Files dropped on the 3D view: which files are handed on, whether into a new
// scene, and when the user is asked, with a scripted box in place of the
// append-or-replace question.

#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

#include "FennicTestUtil.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ViewTestFixture.h"
#include "sys/ModalBoxes.h"

namespace fc {
namespace {

// Answers each question with the set button index and keeps what it was asked.
class ScriptedBox : public IModalBoxPresenter
{
public:
    // The answer is returned at once, so the whole drop, question included, is over when sendEvent
    // returns.
    int Run(const ModalBoxRequest& request) override
    {
        vAsked.push_back(request.sText);
        // Captions are overwritten by each question while the texts pile up, so vCaptions
        // describes the latest question.
        vCaptions = request.vCaptions;
        return nAnswer;
    }
    int nAnswer = 0;
    std::vector<QString> vAsked;
    QStringList vCaptions;
};

class ViewDropTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // A return or a fatal failure in the base SetUp leaves that function alone, so it has to
        // be checked here before m_pView is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The presenter is set by address and m_Box dies with the fixture, so TearDown puts the
        // previous one back.
        m_pPrevious = SetModalBoxPresenter(&m_Box);
        // Requests are kept by file name without the folder, so the expected lists do not depend
        // on where the temporary root is.
        QObject::connect(m_pView.get(), &SinglePaneGraphicsView::onRequestAppendOrOpenFile,
                         [this](const QString& sPath, bool bNewScene) {
                             m_vRequests.emplace_back(QFileInfo(sPath).fileName(), bNewScene);
                         });
        const QString sFolder = test::TemporaryRoot() + "/drops";
        QDir().mkpath(sFolder);
        for (const char* pName : {"a.stl", "b.obj", "c.fnx"}) {
            const QString sPath = sFolder + "/" + pName;
            QFile file(sPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("solid");
            m_Existing[pName] = sPath;
        }
        // No file is created at this path, which is what makes it missing.
        m_sMissing = sFolder + "/missing.stl";
    }

    void TearDown() override
    {
        SetModalBoxPresenter(m_pPrevious);
        test::ViewTest::TearDown();
    }

    // A name not in the map gives the missing path, which is how "missing" works in the table.
    QString Path(const char* pName) const { return m_Existing.count(pName) != 0 ? m_Existing.at(pName) : m_sMissing; }

    void Drop(const std::vector<const char*>& vNames)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const char* pName : vNames) {
            urls.append(QUrl::fromLocalFile(Path(pName)));
        }
        // The events refer to this local data by pointer. That holds because sendEvent delivers
        // before it returns.
        data.setUrls(urls);
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(40, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &enter);
        // If the view refuses the drag, the helper stops here and no drop is sent.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(40, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &event);
    }

    ScriptedBox m_Box;
    IModalBoxPresenter* m_pPrevious = nullptr;
    std::map<std::string, QString> m_Existing;
    QString m_sMissing;
    std::vector<std::pair<QString, bool>> m_vRequests;
};

TEST_F(ViewDropTest, DroppedFilesAreOpenedOrAppendedAfterOneQuestion)
{
    using Requests = std::vector<std::pair<QString, bool>>;
    // The flag in a request asks for a new scene. After Replace it is true for the first file
    // handed on and false for the others, which join that scene: "a.stl", "b.obj", "c.fnx" give
    // true, false, false. With the first file missing, "b.obj" carries the true.
    struct Case
    {
        const char* pName;
        bool bSceneHasObjects;
        int nAnswer;  // 0 Append, 1 Replace, 2 Cancel, -1 box closed
        std::vector<const char*> vFiles;
        size_t nQuestions;
        Requests vExpected;
    };
    const Case cases[] = {
        {"replace on a scene with objects", true, 1, {"a.stl", "b.obj", "c.fnx"}, 1,
         {{"a.stl", true}, {"b.obj", false}, {"c.fnx", false}}},
        {"append on a scene with objects", true, 0, {"a.stl", "b.obj", "c.fnx"}, 1,
         {{"a.stl", false}, {"b.obj", false}, {"c.fnx", false}}},
        {"an empty scene is not asked about", false, 1, {"a.stl", "b.obj"}, 0, {{"a.stl", false}, {"b.obj", false}}},
        {"cancel ends the drop", true, 2, {"a.stl", "b.obj", "c.fnx"}, 1, {}},
        {"a closed box ends the drop", true, -1, {"a.stl", "b.obj"}, 1, {}},
        {"missing files are skipped", true, 1, {"a.stl", "missing", "c.fnx"}, 1, {{"a.stl", true}, {"c.fnx", false}}},
        {"a replace given for a missing file replaces with the next file", true, 1, {"missing", "b.obj", "c.fnx"}, 1,
         {{"b.obj", true}, {"c.fnx", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // All cases share one view, so the scene, the answer and both records are reset by hand
        // before each drop.
        MainScene()->RemoveAll();
        if (c.bSceneHasObjects) {
            MainScene()->AddSceneObject(test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
        }
        m_Box.nAnswer = c.nAnswer;
        m_Box.vAsked.clear();
        m_vRequests.clear();
        Drop(c.vFiles);
        EXPECT_EQ(m_Box.vAsked.size(), c.nQuestions);
        EXPECT_EQ(m_vRequests, c.vExpected);
    }
    // These captions come from the last case that asked, which is the last row of the table.
    EXPECT_EQ(m_Box.vCaptions, (QStringList{"Append", "Replace", "Cancel"}));
}

TEST_F(ViewDropTest, TheQuestionSaysWhenTheSceneIsUnsaved)
{
    MainScene()->AddSceneObject(test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
    // The first text depends on the added object having marked the scene as modified;
    // ClearModified then makes the second drop differ in that one respect.
    ASSERT_TRUE(MainScene()->IsModified());
    Drop({"a.stl"});
    MainScene()->ClearModified();
    Drop({"a.stl"});
    ASSERT_EQ(m_Box.vAsked.size(), 2u);
    EXPECT_EQ(m_Box.vAsked[0], "Append or Replace?<br>Your scene is <b>Unsaved</b>");
    EXPECT_EQ(m_Box.vAsked[1], "Append or Replace?");
}

}  // namespace
}  // namespace fc
