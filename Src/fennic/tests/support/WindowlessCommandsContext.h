#pragma once
// A stored-commands context without a window, for tests and benchmarks that
// drive the executors: every window operation does nothing (a camera state of
// its own, no widget under the cursor, no tool parameters); the scene is the
// one given. Doubles override what they watch.

#include <memory>
#include <string>
#include <utility>

#include "sg/StoredCommandsExecutor.h"

namespace fc::test {

class WindowlessCommandsContext : public StoredCommandsContext
{
public:
    using Vector = StoredCommands::Vector;

    explicit WindowlessCommandsContext(std::shared_ptr<Scene> pScene = nullptr) : m_pScene(std::move(pScene)) {}

    bool FindWidgetUnderCursor() override { return false; }
    void PostMouseEvent(int, MouseButton, int, int, bool) override {}
    void ProcessEvents() override {}
    void StopCameraAnimation() override {}
    void SetEnableSnapRotate(bool) override {}
    void OrbitCamera(float, float) override {}
    void TurntableCamera(float, float) override {}
    void PanCamera(float, float) override {}
    void DollyCamera(float) override {}
    void RecenterView(bool) override {}
    void SetCameraLookAt(const Vector&, const Vector&, const Vector&) override {}
    CameraState GetCameraState() override { return CameraState(); }
    void GetPixelRay(float, float, Vector&, Vector&) override {}
    void SetMeshNormalMode(int) override {}
    void SetMeshColorMode(int) override {}
    void SetOrthoCamera(bool) override {}
    void SetShowWireframe(bool) override {}
    void SetShowBoundaries(bool) override {}
    void SetShowGrid(bool) override {}
    void SetShowPrintBed(bool) override {}
    void SetTransparentRenderTarget(bool) override {}
    void SetShaderByName(const std::string&) override {}
    void SetObjectBrowserVisible(bool) override {}
    void BringToFront() override {}
    void InvokeMainWindowSlot(const char*) override {}
    ToolParameterSet* GetActiveToolParameters() override { return nullptr; }
    std::shared_ptr<Scene> GetScene() override { return m_pScene; }

private:
    std::shared_ptr<Scene> m_pScene;
};

}  // namespace fc::test
