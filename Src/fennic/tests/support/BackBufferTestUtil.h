#pragma once
// Reading frames back from a GL widget in tests: with its buffer swaps off,
// the back buffer holds the last frame painted when it is read.

#include <QGLWidget>

namespace fc {
namespace test {

// Turns the widget's buffer swaps off, so that the back buffer holds the last
// frame when it is read. (setAutoBufferSwap is protected; its address is
// taken through a class that makes it public.)
inline void KeepBackBuffer(QGLWidget* pWidget)
{
    struct Access : QGLWidget
    {
        using QGLWidget::setAutoBufferSwap;
    };
    void (QGLWidget::*pSet)(bool) = &Access::setAutoBufferSwap;
    (pWidget->*pSet)(false);
}

}  // namespace test
}  // namespace fc
