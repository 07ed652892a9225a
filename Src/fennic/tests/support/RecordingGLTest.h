#pragma once
// A test fixture that draws into the geometry library's GL recorder inside a
// render-loop frame, so that GL names released by the objects under test are
// deleted (recorded) at once instead of being queued for a later frame.

#include <gtest/gtest.h>

#include "core/OpenGLManager.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"

namespace fc {
namespace test {

class RecordingGLTest : public ::testing::Test
{
protected:
    void SetUp() override { OpenGLManager::Get()->BeginRenderLoop(); }
    void TearDown() override { OpenGLManager::Get()->EndRenderLoop(); }

    xgm::GLRecorder m_Rec;
    xgm::ScopedGLApi m_Use{m_Rec};
};

}  // namespace test
}  // namespace fc
