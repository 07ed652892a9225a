#pragma once
// Shared support of the real-GL test programs: the one QApplication of the
// program and a GL widget whose context lives as long as the program, so that
// GL objects made by one test (the built-in shader programs among them) stay
// valid for the next. Needs a display; tests skip without one.

#include <gtest/gtest.h>

class QApplication;
class QGLWidget;

namespace fc {
namespace test {

// Made on the first call; never destroyed.
QApplication* GLApplication();

class GLContextTest : public ::testing::Test
{
protected:
    // Skips without a display; otherwise makes the program's context current.
    void SetUp() override;
    // Runs one render-loop frame, so that GL names released during the test
    // are deleted in this context.
    void TearDown() override;

    static QGLWidget* Widget();
};

}  // namespace test
}  // namespace fc
