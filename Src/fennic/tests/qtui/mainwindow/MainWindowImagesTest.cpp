// The images the shown window's widgets name are among the program's
// resources: every url(:/...) of a widget's style sheet (the application's
// own included) once the palettes, the sculpt and selection panels and the
// hot box have been built, and every icon a button or the window carries. A
// name missing from the resources leaves its control blank: a slider without
// a track, a toggle without its knob, a hot-box button drawn as a black square.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WidgetImages.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/fcHotBox.h"

namespace {

using fc::UIManager;

using fc::test::ButtonsWithoutIconImage;
using fc::test::Lines;
using fc::test::MissingStyleSheetImages;

class MainWindowImagesTest : public fc::test::WindowTest
{
};

TEST_F(MainWindowImagesTest, EveryImageTheWidgetsNameIsAResource)
{
    REQUIRE_DISPLAY();
    Window()->InitializeUI(false);  // the tool pane, panels and view as the program starts them
    ShowAndActivate();
    UIManager* pUI = UIManager::GetInstance();
    pUI->EnableUI();
    // A selected sphere, which the palettes need.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.Generate(*pSurface->GetMesh());
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    std::shared_ptr<fc::Scene> pScene3D = Window()->GetSceneUIContext()->GetScene();
    pScene3D->AddSceneObject(pObject, false);
    pScene3D->SelectObject(pObject, false, false);
    // The palettes and panels a user opens from the tool pane, each built in turn.
    const std::vector<std::pair<const char*, std::function<void()>>> vPanels = {
        {"edit", [pUI] { pUI->CreateEditToolPanel(); }},
        {"analysis", [pUI] { pUI->CreateAnalysisToolPanel(); }},
        {"sculpt", [pUI] { pUI->CreateSculptToolPanel(); }},
        {"select", [pUI] { pUI->CreateSelectToolPanel(); }},
        {"select edit", [pUI] { pUI->CreateSelectEditPanel(); }},
        {"shaders", [pUI] { pUI->CreateShadersToolPanel(); }},
        {"fennic", [pUI] { pUI->CreateDefaultToolPanel(); }},
    };
    for (const auto& panel : vPanels) {
        SCOPED_TRACE(panel.first);
        panel.second();
        QApplication::processEvents();
        EXPECT_EQ(Lines(MissingStyleSheetImages()), "");
        EXPECT_EQ(Lines(ButtonsWithoutIconImage()), "");
    }

    // The hot box, opened by Space over the view.
    fc::GraphicsViewScene3D* pScene = Window()->GetGraphicsViewScene();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(pScene, &press);
    ASSERT_NE(pScene->GetHotBox(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(Lines(MissingStyleSheetImages()), "");
    EXPECT_EQ(Lines(ButtonsWithoutIconImage()), "");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(pScene, &release);

    EXPECT_FALSE(Window()->windowIcon().availableSizes().isEmpty()) << "the window's icon";
}

}  // namespace
