#pragma once
// A main window driven as a keyboard user drives it: a model written to an
// STL file and opened as start-up opens it, the action bar, and keys pressed
// and released where the window system sends them, each to the widget that
// holds the keyboard focus at that moment (a box that a press opens or
// closes moves the focus before the release). Print preparation over the real
// back end, as a fresh start finds it: the 3D Print button, the side panel's
// buttons, the running print tool.

#include <QApplication>
#include <QDir>
#include <QGLWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

#include "Core/ToolManager.h"
#include "FileCommandTestUtil.h"
#include "WindowTestSupport.h"
#include "bwx/BrackwaterTesting.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintersData.h"
#include "qtui/UIManager.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AbstractUI.h"

namespace fc {
namespace test {

class KeyboardUserWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!HasDisplay()) {
            return;
        }
        // The shaders' folder as the installation leaves it, before the
        // process's first window: the shader library holds the built-in
        // shaders whichever case runs first.
        ASSERT_TRUE(QDir().mkpath(xgm::AbstractUI::GetDefaultShadersPath()));
        Bwx::testing::DropState();
        PrintersData::DiscardInstance();
        prx::PRXTool::DiscardStateSnapshot();
    }
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
        PrintersData::DiscardInstance();
    }

    /// The mesh written as a binary STL under the name and opened in the
    /// window shown for editing, the action bar up.
    void Open(const xgm::VFTriangleMesh& mesh, const char* pName)
    {
        const QString sPath = NewTestFolder() + QLatin1Char('/') + QString::fromLatin1(pName);
        WriteMeshSTL(sPath, mesh);
        ShowForEditing(true);
        ASSERT_EQ(Window()->OpenFileAtStartup(sPath, false), 1);
        QApplication::processEvents();
    }

    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    /// A left click in the middle of the 3D view, which takes the keyboard focus.
    void ClickInView()
    {
        Viewport()->repaint();
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Viewport()->rect().center());
        QApplication::processEvents();
    }
    /// Whether the keyboard focus is in the 3D view.
    bool FocusInView()
    {
        QWidget* pFocus = QApplication::focusWidget();
        return pFocus != nullptr && (pFocus == Window()->GetGraphicsView() || pFocus == Viewport());
    }

    /// The widget a key goes to now: the one with the keyboard focus, else
    /// the active window.
    static QWidget* KeyTarget()
    {
        QWidget* pFocus = QApplication::focusWidget();
        return pFocus != nullptr ? pFocus : QApplication::activeWindow();
    }
    /// The key pressed where the focus is.
    static void PressKey(Qt::Key key)
    {
        if (QWidget* pTarget = KeyTarget()) {
            QTest::keyPress(pTarget, key);
        }
    }
    /// The key released where the focus is by then. A box that the press
    /// closed has handed the focus back to the window under it first: a
    /// window manager activates that window again (a user's finger lifts
    /// well after that), which Xvfb, having none, leaves to the test.
    void ReleaseKeyInWindow(Qt::Key key)
    {
        if (QApplication::activeModalWidget() == nullptr &&
            !QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, 1000)) {
            QApplication::setActiveWindow(Window());
            QApplication::processEvents();
        }
        if (QWidget* pTarget = KeyTarget()) {
            QTest::keyRelease(pTarget, key);
        }
    }
    /// A key pressed and released as a user types it, with the window's focus.
    void TypeKey(Qt::Key key)
    {
        PressKey(key);
        ReleaseKeyInWindow(key);
        QApplication::processEvents();
    }

    std::shared_ptr<ToolManager> Manager() { return Window()->GetSceneUIContext()->GetToolManager(); }
    std::shared_ptr<prx::PRXTool> PrintTool() { return std::dynamic_pointer_cast<prx::PRXTool>(Manager()->GetActiveTool()); }
    static QPRXPanelWidget* Panel() { return UIManager::GetInstance()->GetPrintPanel(); }

    QToolbarButton* PrintButton()
    {
        for (QToolbarButton* pButton : WindowAndViewWidgetsOf<QToolbarButton>()) {
            if (pButton->toolTip() == QStringLiteral("3D Print")) {
                return pButton;
            }
        }
        return nullptr;
    }
    /// The 3D Print button clicked; print preparation is up after it.
    void EnterPrint()
    {
        QToolbarButton* pButton = PrintButton();
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(Window()->IsPrxContextCurrent());
        ASSERT_NE(PrintTool(), nullptr);
        ASSERT_NE(Panel(), nullptr);
    }
    /// The side panel's button with the object name, clicked.
    void ClickPanelButton(const char* pName)
    {
        QPRXPanelWidget* pPanel = Panel();
        ASSERT_NE(pPanel, nullptr);
        auto* pButton = pPanel->findChild<QPushButton*>(QString::fromLatin1(pName));
        ASSERT_NE(pButton, nullptr) << pName;
        ASSERT_TRUE(pButton->isEnabled()) << pName;
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }
};

}  // namespace test
}  // namespace fc
