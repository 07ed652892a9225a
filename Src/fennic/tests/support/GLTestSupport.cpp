/*
 * Gives GL tests one application and one widget, both built on first use and kept in function
 * statics. SetUp looks for a display before it touches either, then makes the widget's context
 * current for the test body. TearDown runs an empty render loop in that same context.
 */
#include "GLTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGLContext>
#include <QGLWidget>

#include <cstdlib>

#include "core/OpenGLManager.h"

namespace fc {
namespace test {

QApplication* GLApplication()
{
    static int s_nArgs = 1;
    static char s_Name[] = "fennic_gl_tests";
    static char* s_Args[] = {s_Name, nullptr};
    static QApplication* s_pApplication = new QApplication(s_nArgs, s_Args);
    return s_pApplication;
}

QGLWidget* GLContextTest::Widget()
{
    static QGLWidget* s_pWidget = [] {
        // Qt needs the QApplication to exist before a widget is constructed.
        GLApplication();
        auto* pWidget = new QGLWidget();
        pWidget->resize(32, 32);
        pWidget->show();
        QCoreApplication::processEvents();
        return pWidget;
    }();
    return s_pWidget;
}

void GLContextTest::SetUp()
{
    const char* pDisplay = std::getenv("DISPLAY");
    if (pDisplay == nullptr || *pDisplay == '\0') {
        GTEST_SKIP() << "no X display";
    }
    Widget()->makeCurrent();
    ASSERT_TRUE(Widget()->isValid());
    ASSERT_EQ(QGLContext::currentContext(), Widget()->context());
}

void GLContextTest::TearDown()
{
    // googletest calls TearDown after a skipped SetUp too; testing for null first keeps Widget()
    // from being built without a display.
    if (QGLContext::currentContext() != nullptr && QGLContext::currentContext() == Widget()->context()) {
        OpenGLManager::Get()->BeginRenderLoop();
        OpenGLManager::Get()->EndRenderLoop();
    }
}

}  // namespace test
}  // namespace fc
