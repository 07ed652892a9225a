// The texts over the 3D view: the active tool's help text made hidden over
// the modelling context's help, and the selection's counts placed in the
// view's bottom-right corner, following the selection and the tracked mesh,
// left alone in print preparation.

#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QModelStatusText.h"
#include "qtui/widgets/QToolStatusText.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

// A tool with nothing to do, for the tool text.
class QuietTool : public fc::Tool
{
public:
    int GetAcceptAction() override { return 0; }
    int GetCancelAction() override { return 0; }
};

using fc::MainWindow;
using fc::QModelStatusText;
using fc::QToolStatusText;

class StatusTextTest : public fc::test::WindowTest
{
};

// Counts a short write as a failure, not just a failed open. The file closes when the function
// returns, so its contents are on disk before the help database is given the path.
bool WriteFile(const QString& sPath, const QByteArray& contents)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Makes a unit box that starts at fX along x. The calls with 0 and 2 give boxes over 0 to 1 and 2
// to 3, which never touch. The returned pointer lets a test select the box and send changes
// through it later.
std::shared_ptr<fc::MeshSO> AddBox(fc::Scene& scene, float fX)
{
    auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(fX, 0, 0), Wm4::Vector3f(fX + 1, 1, 1));
    scene.AddSceneObject(pBox, false);
    return pBox;
}

// The reference points into the mesh held by the object's surface, so the caller must keep the
// object alive, and its surface in place, for as long as it uses the result.
const xgm::VFTriangleMesh& MeshOf(const fc::MeshSO& object)
{
    return *object.GetSurface()->GetMesh();
}

// Puts the developer-root variable back as it was.
struct RootOverrideGuard
{
    // bSet has to stay declared before sRoot, because members are initialised in declaration order
    // and sRoot's initialiser reads bSet. The empty string stands in for a null getenv result,
    // from which a std::string must not be built. The value is copied because a later setenv may
    // invalidate the pointer getenv returned.
    RootOverrideGuard() : bSet(std::getenv("_HLVD_ROOT") != nullptr), sRoot(bSet ? std::getenv("_HLVD_ROOT") : "") {}
    ~RootOverrideGuard()
    {
        // A variable that was set but empty differs from one that was not set, so the flag decides
        // here and not whether sRoot is empty.
        if (bSet) {
            setenv("_HLVD_ROOT", sRoot.c_str(), 1);
        } else {
            unsetenv("_HLVD_ROOT");
        }
    }
    bool bSet;
    std::string sRoot;
};

// Builds the text without the memory part, so 8 vertices and 12 triangles give "vertices: 8
// triangles: 12".
QString Counts(uint64_t nVertices, uint64_t nTriangles)
{
    return QStringLiteral("vertices: %1 triangles: %2").arg(nVertices).arg(nTriangles);
}

TEST_F(StatusTextTest, TheWindowMakesTheToolTextHiddenOverTheModellingHelp)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    QToolStatusText* pToolText = pWindow->GetToolStatusText();
    ASSERT_NE(pToolText, nullptr);
    EXPECT_TRUE(pToolText->isHidden());
    EXPECT_EQ(pToolText->parentWidget(), nullptr);
    const std::shared_ptr<fc::HelpDatabase> pHelp =
        pWindow->GetSceneUIContextCollection()->GetContext("Fennic")->GetHelpDatabase();
    ASSERT_NE(pHelp, nullptr);
    // Compares the pointers, not the contents: the panel must share the context's database, or the
    // entry added through pHelp below would not reach it.
    EXPECT_EQ(pToolText->GetHelpDatabase(), pHelp);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sXML = dir.filePath(QStringLiteral("cut.xml"));
    const QString sHTML = dir.filePath(QStringLiteral("cut.html"));
    ASSERT_TRUE(WriteFile(sXML, "<Tool><Title>Plane Cut</Title><ShortDescription>Cuts with a plane</ShortDescription></Tool>"));
    ASSERT_TRUE(WriteFile(sHTML, "<p>Drag the plane.</p>"));
    // The XML supplies the title and the short description, the HTML the help text. Id 78 is not
    // registered here, which makes it the unknown id further down.
    ASSERT_TRUE(pHelp->AddToolHelp(77, sXML, sHTML));

    // A known id shows its texts, an unknown one the placeholders, and
    // clearing empties all three.
    const auto pTool = std::make_shared<QuietTool>();
    pToolText->SetTool(77, pTool);
    EXPECT_EQ(pToolText->GetTitle(), QStringLiteral("Plane Cut"));
    EXPECT_EQ(pToolText->GetShortDescription(), QStringLiteral("Cuts with a plane"));
    EXPECT_EQ(pToolText->GetHelpText(), QStringLiteral("<p>Drag the plane.</p>"));
    pToolText->SetTool(78, pTool);
    // The first check ties the panel to the database's own answer, the second pins the wording, so
    // a change made to both alike is still noticed.
    EXPECT_EQ(pToolText->GetTitle(), pHelp->GetToolTitle(78));
    EXPECT_EQ(pToolText->GetTitle(), QStringLiteral("ToolTitle"));
    EXPECT_EQ(pToolText->GetShortDescription(), QStringLiteral("Short Tool Description"));
    EXPECT_EQ(pToolText->GetHelpText(), QStringLiteral("Tool Help Text"));
    EXPECT_TRUE(pToolText->isHidden()) << "setting a tool never shows the panel";
    pToolText->ClearTool();
    EXPECT_TRUE(pToolText->GetTitle().isEmpty());
    EXPECT_TRUE(pToolText->GetShortDescription().isEmpty());
    EXPECT_TRUE(pToolText->GetHelpText().isEmpty());
}

TEST_F(StatusTextTest, TheToolTextUnfoldsItsHelpSlidesAwayAndFadesOutWhenCleared)
{
    REQUIRE_DISPLAY();
    // The first argument turns fading off; the panel built with true near the end of this test
    // covers the other case.
    QToolStatusText text(false, nullptr);
    EXPECT_EQ(text.width(), 250);
    EXPECT_TRUE(text.isHidden());
    text.show();
    // Taken after show(), once the layout has settled, as the base for both height checks:
    // unfolding adds 250 pixels and folding must return to exactly this value.
    const int nFolded = text.height();
    text.GetMoreLessButton()->click();
    EXPECT_EQ(text.GetMoreLessButton()->text(), QStringLiteral("-"));
    EXPECT_FALSE(text.GetHelpView()->isHidden());
    EXPECT_EQ(text.height(), nFolded + 250);
    text.GetMoreLessButton()->click();
    EXPECT_EQ(text.GetMoreLessButton()->text(), QStringLiteral("+"));
    EXPECT_EQ(text.height(), nFolded);

    // A click on the panel leaves a 10-pixel strip of a 1000-pixel parent.
    text.OnUpdatePosition(QSize(1000, 800));
    EXPECT_EQ(text.pos(), QPoint(750, 0));
    QTest::mouseClick(&text, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(text.IsMinimized());
    EXPECT_EQ(text.x(), 990);
    // The click position is relative to the panel, so 5 still falls within the 10-pixel strip left
    // inside the parent, at x = 990 + 5 = 995, where a user could reach it.
    QTest::mouseClick(&text, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(text.x(), 750);

    // Without fading, clearing hides at once; with fading after the fade.
    text.ClearTool();
    EXPECT_TRUE(text.isHidden());
    QToolStatusText fading(true, nullptr);
    fading.show();
    fading.ClearTool();
    EXPECT_FALSE(fading.isHidden());
    // The fade needs a running event loop, which qWaitFor provides. It returns as soon as the
    // panel is hidden, and the 2000 ms are only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fading.isHidden(); }, 2000));
}

TEST_F(StatusTextTest, TheCountsFloatOverTheViewAndFollowItsSize)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    QModelStatusText* pCounts = pWindow->GetModelStatusText();
    ASSERT_NE(pCounts, nullptr);
    EXPECT_TRUE(pCounts->isHidden());
    // The panel is a plain widget shown inside the graphics scene through this proxy, so moving
    // and caching are properties of the proxy and not of the widget.
    QGraphicsProxyWidget* pItem = pCounts->graphicsProxyWidget();
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->scene(), pWindow->GetGraphicsViewScene());
    EXPECT_TRUE(pItem->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_EQ(pItem->cacheMode(), QGraphicsItem::DeviceCoordinateCache);

    // The view's resize signal places the panel; minimized only its left
    // 10 pixels stay inside and its text is fully transparent.
    emit pWindow->GetGraphicsView()->onResized(QSize(1000, 800));
    EXPECT_EQ(pCounts->pos(), QPoint(750, 800 - pCounts->height()));
    pCounts->setMinimizeWidget(1.0f);
    EXPECT_EQ(pCounts->x(), 990);
    EXPECT_TRUE(pCounts->IsMinimized());
    EXPECT_EQ(pCounts->findChild<QLabel*>()->palette().color(QPalette::WindowText).alpha(), 0);
    // A resize must not bring a minimized panel back: it keeps its 10-pixel strip at the new
    // width, 600 - 10 = 590. Restoring it afterwards uses this latest size, 600 - 250 = 350.
    emit pWindow->GetGraphicsView()->onResized(QSize(600, 400));
    EXPECT_EQ(pCounts->pos(), QPoint(590, 400 - pCounts->height()));
    pCounts->setMinimizeWidget(0.0f);
    EXPECT_EQ(pCounts->x(), 350);
    EXPECT_FALSE(pCounts->IsMinimized());
}

TEST_F(StatusTextTest, TheCountsSumTheSelectedMeshesAndFollowTheFirst)
{
    REQUIRE_DISPLAY();
    // Must exist before the loop changes the environment. Its destructor also runs when an ASSERT
    // leaves the test early, so later tests see the variable as it was.
    const RootOverrideGuard guard;
    const std::string& sRoot = guard.sRoot;
    MainWindow* pWindow = Window();
    QModelStatusText* pCounts = pWindow->GetModelStatusText();
    ASSERT_NE(pCounts, nullptr);
    fc::Scene& scene = *pWindow->GetMainToolsContext()->GetScene();
    auto pFirst = AddBox(scene, 0);
    auto pSecond = AddBox(scene, 2);
    const xgm::VFTriangleMesh& first = MeshOf(*pFirst);
    const xgm::VFTriangleMesh& second = MeshOf(*pSecond);

    struct Case
    {
        const char* pName;
        bool bRootOverride;
    };
    for (const Case& c : {Case{"developer set-up", true}, Case{"user set-up", false}}) {
        SCOPED_TRACE(c.pName);
        if (c.bRootOverride) {
            // The expected text depends only on the variable being set, so a made-up path serves
            // when there was no root to reuse.
            ASSERT_EQ(setenv("_HLVD_ROOT", sRoot.empty() ? "/nonexistent-root" : sRoot.c_str(), 1), 0);
        } else {
            ASSERT_EQ(unsetenv("_HLVD_ROOT"), 0);
        }
        const auto expected = [&](uint64_t nV, uint64_t nT, uint64_t nBytes) {
            QString s = Counts(nV, nT);
            if (c.bRootOverride) {
                // The bytes of all meshes are summed before the whole-number division. Two meshes
                // of 1000 and 1100 bytes give 2100 / 1024 = 2 kb, while dividing each one first
                // would give 0 + 1 = 1.
                s += QStringLiteral(" mem: %1 kb").arg(nBytes / 1024);
            }
            return s;
        };

        // The first selection shows the panel; an empty one counts nothing.
        scene.ClearSelection();
        scene.SelectObject(pFirst, false, true);
        EXPECT_FALSE(pCounts->isHidden());
        // With false as the last argument the first box stays selected, which the sums below rely
        // on.
        scene.SelectObject(pSecond, false, false);
        EXPECT_EQ(pCounts->GetText(), expected(first.GetVertexCount() + second.GetVertexCount(),
                                               first.GetTriangleCount() + second.GetTriangleCount(),
                                               first.GetMemoryUsage() + second.GetMemoryUsage()));
        scene.ClearSelection();
        // Compared with Counts and not with expected: an empty selection shows no memory part,
        // even in the developer set-up.
        EXPECT_EQ(pCounts->GetText(), Counts(0, 0));
    }

    // A change of the first selected mesh refreshes the counts, a change of
    // the second alone does not.
    scene.SelectObject(pFirst, false, true);
    scene.SelectObject(pSecond, false, false);
    const QString sBoth = pCounts->GetText();
    // The boxes themselves do not change, so a refresh would write the same text again and go
    // unnoticed. Planting a marker in the label shows whether the panel rewrote it.
    pCounts->findChild<QLabel*>()->setText(QStringLiteral("stale"));
    pSecond->NotifyChanged(fc::SOChanged);
    EXPECT_EQ(pCounts->GetText(), QStringLiteral("stale"));
    pFirst->NotifyChanged(fc::SOChanged);
    EXPECT_EQ(pCounts->GetText(), sBoth);
}

TEST_F(StatusTextTest, PrintPreparationLeavesTheCountsAlone)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    QModelStatusText* pCounts = pWindow->GetModelStatusText();
    ASSERT_NE(pCounts, nullptr);
    fc::Scene& scene = *pWindow->GetMainToolsContext()->GetScene();
    auto pBox = AddBox(scene, 0);
    // The switch has to come before the selection, since the point is that selecting in this
    // context neither shows the panel nor fills in its text.
    pWindow->SwitchContext(QStringLiteral("PRX"));
    ASSERT_TRUE(pWindow->IsPrxContextCurrent());
    scene.SelectObject(pBox, false, true);
    EXPECT_TRUE(pCounts->isHidden());
    EXPECT_TRUE(pCounts->GetText().isEmpty());
    pWindow->SwitchContext(QStringLiteral("Fennic"));
    // The box is still selected from print preparation. Clearing first makes the next call a new
    // selection under the modelling context.
    scene.ClearSelection();
    scene.SelectObject(pBox, false, true);
    EXPECT_FALSE(pCounts->isHidden());
    // Only the start is compared, because a memory part may follow, depending on the environment
    // the test runs in.
    EXPECT_EQ(pCounts->GetText().left(QStringLiteral("vertices: ").size()), QStringLiteral("vertices: "));
}

}  // namespace
