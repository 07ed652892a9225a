// View > Theme on a model as a user has it open: each of the five themes
// picked through its menu row, the 3D view read back. A theme names the
// background and the mesh colour; the view's background is the configured
// one ("BackgroundColorTop" / "BackgroundColorBottom"), so what a theme
// changes on screen is the colour an unpainted model is shaded in: light
// (238, 232, 213) for darkLight and lightLight, medium (147, 161, 161) for
// darkMedium and lightMedium, dark (101, 123, 131) for lightDark, each
// channel scaled against the default theme's light one.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/AbstractUI.h"
#include "sys/VisualSchemeManager.h"

namespace {

using fc::MainWindow;

class MainWindowThemeTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        fc::VisualSchemeManager::GetInstance().SelectScheme("darkLight");
        WindowTest::TearDown();
    }

    // The row of View > Theme with the text; null when there is none.
    QAction* ThemeRow(const QString& sName)
    {
        for (QAction* pMenu : Window()->menuBar()->actions()) {
            if (pMenu->menu() == nullptr || pMenu->text().remove(QLatin1Char('&')) != QStringLiteral("View")) {
                continue;
            }
            for (QAction* pItem : pMenu->menu()->actions()) {
                if (pItem->menu() == nullptr || pItem->text() != QStringLiteral("Theme")) {
                    continue;
                }
                for (QAction* pRow : pItem->menu()->actions()) {
                    if (pRow->text() == sName) {
                        return pRow;
                    }
                }
            }
        }
        return nullptr;
    }
};

struct Mean
{
    double r = 0, g = 0, b = 0;
};

Mean MeanOver(const std::vector<unsigned char>& vFrame, const std::vector<bool>& vMask)
{
    Mean mean;
    size_t n = 0;
    for (size_t i = 0; i < vMask.size(); ++i) {
        if (vMask[i]) {
            mean.r += vFrame[4 * i];
            mean.g += vFrame[4 * i + 1];
            mean.b += vFrame[4 * i + 2];
            ++n;
        }
    }
    if (n > 0) {
        mean.r /= n;
        mean.g /= n;
        mean.b /= n;
    }
    return mean;
}

// Pixels of the two frames that differ, over the mask.
size_t Differing(const std::vector<unsigned char>& vA, const std::vector<unsigned char>& vB,
                 const std::vector<bool>& vMask)
{
    size_t n = 0;
    for (size_t i = 0; i < vMask.size(); ++i) {
        if (vMask[i] && (vA[4 * i] != vB[4 * i] || vA[4 * i + 1] != vB[4 * i + 1] || vA[4 * i + 2] != vB[4 * i + 2])) {
            ++n;
        }
    }
    return n;
}

}  // namespace

TEST_F(MainWindowThemeTest, EachThemeRowShadesTheModelInItsMeshColourOverTheConfiguredBackground)
{
    REQUIRE_DISPLAY();
    fc::VisualSchemeManager& schemes = fc::VisualSchemeManager::GetInstance();
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
    MainWindow* pWindow = Window();
    ShowForEditing(false);
    pWindow->resize(640, 480);
    QApplication::processEvents();
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(20, 16, 40), Wm4::Vector3f(0, 0, 0),
                                                     Wm4::Vector3f(0, 1, 0));
    const int nWidth = pWindow->GetGraphicsView()->GetGLWidget()->width();
    const int nHeight = pWindow->GetGraphicsView()->GetGLWidget()->height();
    const std::vector<unsigned char> vEmpty = ReadViewFrame();

    // A coarse CAD export: a 12-triangle 20 mm box, as opened (not selected,
    // so it is shaded as the scene shows a model at rest).
    auto* pBox = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pBox, Wm4::Vector3f(-10, -10, -10), Wm4::Vector3f(10, 10, 10));
    AddSelectedMesh(pBox);
    pWindow->GetSceneUIContext()->GetScene()->ClearSelection();

    const std::vector<unsigned char> vFirst = ReadViewFrame();
    ASSERT_EQ(vFirst.size(), vEmpty.size());
    const std::vector<bool> vModel = SilhouetteInterior(vFirst, vEmpty, nWidth, nHeight, 3);
    std::vector<bool> vBackground(vModel.size());
    for (size_t i = 0; i < vModel.size(); ++i) {
        vBackground[i] = vFirst[4 * i] == vEmpty[4 * i] && vFirst[4 * i + 1] == vEmpty[4 * i + 1] &&
                         vFirst[4 * i + 2] == vEmpty[4 * i + 2];
    }
    const size_t nModel = std::count(vModel.begin(), vModel.end(), true);
    ASSERT_GT(nModel, vModel.size() / 20) << "the box fills a good part of the view";
    ASSERT_GT(std::count(vBackground.begin(), vBackground.end(), true), static_cast<long>(vModel.size() / 4));
    const Mean first = MeanOver(vFirst, vModel);

    struct Case
    {
        const char* pName;
        int mesh[3];  // the theme's mesh colour, of 255
    };
    const Case cases[] = {
        {"lightLight", {238, 232, 213}}, {"darkMedium", {147, 161, 161}}, {"lightDark", {101, 123, 131}},
        {"lightMedium", {147, 161, 161}}, {"darkLight", {238, 232, 213}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        QAction* pRow = ThemeRow(QString::fromLatin1(c.pName));
        ASSERT_NE(pRow, nullptr);
        ASSERT_TRUE(pRow->isEnabled());
        pRow->trigger();
        EXPECT_TRUE(pRow->isChecked());
        EXPECT_EQ(schemes.GetCurrentSchemeName(), c.pName);
        const std::vector<unsigned char> vFrame = ReadViewFrame();
        ASSERT_EQ(vFrame.size(), vFirst.size());

        // The background stays the configured one in every theme.
        EXPECT_EQ(Differing(vFrame, vEmpty, vBackground), 0u);

        // The model's shading scales with the theme's mesh colour, channel by
        // channel, against darkLight's light one.
        const Mean now = MeanOver(vFrame, vModel);
        const double expected[3] = {first.r * c.mesh[0] / 238.0, first.g * c.mesh[1] / 232.0,
                                    first.b * c.mesh[2] / 213.0};
        EXPECT_NEAR(now.r, expected[0], 4.0) << "red of the model";
        EXPECT_NEAR(now.g, expected[1], 4.0) << "green of the model";
        EXPECT_NEAR(now.b, expected[2], 4.0) << "blue of the model";
        const bool bSameMesh = c.mesh[0] == 238;
        if (bSameMesh) {
            // Same mesh colour as the first theme: the very same frame.
            EXPECT_EQ(Differing(vFrame, vFirst, std::vector<bool>(vModel.size(), true)), 0u);
        } else {
            EXPECT_GT(Differing(vFrame, vFirst, vModel), nModel * 9 / 10) << "the model is shaded anew";
        }

        // The choice is stored under "VisualScheme" of the window's group.
        pWindow->SaveWindowState();
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        EXPECT_EQ(pSettings->value(QStringLiteral("MainWindow/VisualScheme")).toString(),
                  QString::fromLatin1(c.pName));
    }
}

