#pragma once
// Runs a stored command set, record by record, against the running program.
//
// The executors do not know the main window: they reach the camera, the view,
// the configuration, the window's slots, the active tool and the system mouse
// through StoredCommandsContext, which the window implements and tests fake.
// Everything here runs on the UI thread.
//
// Run here: simulated mouse input (category 0), camera, view, shader and window
// commands (1), begin tool (3), complete tool (4) and tool parameters (5, the
// set and get kinds). Records of category 2, or of a value no category has, are
// skipped. Scene, selection, query, brush, part and stamp commands and the tool
// utility kinds are not run yet: their records keep what was sent.

#include <string>

#include "sg/StoredCommands.h"

namespace fc {

class ToolParameterSet;

class StoredCommandsContext
{
public:
    enum MouseButton { NoButton = 0, LeftButton = 1, RightButton = 2, MiddleButton = 4 };

    struct CameraState
    {
        StoredCommands::Frame frame{};   ///< the camera's frame in use
        StoredCommands::Vector vTarget{};
        float fFieldOfView = 0;           ///< vertical, in degrees
        int nViewportLeft = 0, nViewportRight = 0, nViewportBottom = 0, nViewportTop = 0;
    };

    virtual ~StoredCommandsContext() = default;

    // --- simulated mouse -------------------------------------------------------------
    // Finds the widget under the system cursor and keeps it as the target of the
    // next PostMouseEvent; false when there is none.
    virtual bool FindWidgetUnderCursor() = 0;
    // Moves the system cursor to the point and posts (not sends) one event of the
    // kind (StoredCommands::MouseEventType) to the kept widget. The point is a
    // screen point when bAbsolute is set, else a point of the main window.
    virtual void PostMouseEvent(int eType, MouseButton button, int nX, int nY, bool bAbsolute) = 0;
    // Processes pending events once, user input excluded.
    virtual void ProcessEvents() = 0;

    // --- camera and view ----------------------------------------------------------------
    virtual void StopCameraAnimation() = 0;
    virtual void SetEnableSnapRotate(bool bEnable) = 0;
    virtual void OrbitCamera(float fDegreesAboutUp, float fDegreesAboutRight) = 0;
    virtual void TurntableCamera(float fAzimuthDegrees, float fElevationDegrees) = 0;
    // Distances in units of the scene's extent.
    virtual void PanCamera(float fRight, float fUp) = 0;
    virtual void DollyCamera(float fDistance) = 0;
    // True: re-centre on the scene point under the last cursor position; false:
    // re-frame the view on the scene.
    virtual void RecenterView(bool bUnderCursor) = 0;
    virtual void SetCameraLookAt(const StoredCommands::Vector& vEye, const StoredCommands::Vector& vTarget,
                                 const StoredCommands::Vector& vUp) = 0;
    virtual CameraState GetCameraState() = 0;
    // The ray through a pixel of the viewport, y not flipped.
    virtual void GetPixelRay(float fX, float fY, StoredCommands::Vector& vOrigin, StoredCommands::Vector& vDirection) = 0;

    // Configuration modes; each tells every scene-object renderer of the change.
    virtual void SetMeshNormalMode(int nMode) = 0;
    virtual void SetMeshColorMode(int nMode) = 0;
    // Each of these repaints (and the display flags bring the view menu's check
    // marks in line).
    virtual void SetOrthoCamera(bool bEnable) = 0;
    virtual void SetShowWireframe(bool bShow) = 0;
    virtual void SetShowBoundaries(bool bShow) = 0;
    virtual void SetShowGrid(bool bShow) = 0;
    virtual void SetShowPrintBed(bool bShow) = 0;
    virtual void SetTransparentRenderTarget(bool bTransparent) = 0;
    // Looks the name up in the shader library; a name it holds becomes the active
    // surface shader and the selected shader name. Repaints in either case.
    virtual void SetShaderByName(const std::string& sName) = 0;
    virtual void SetObjectBrowserVisible(bool bVisible) = 0;
    virtual void BringToFront() = 0;

    // --- tools --------------------------------------------------------------------------
    // Runs the parameterless main-window slot of that name.
    virtual void InvokeMainWindowSlot(const char* sSlot) = 0;
    // The active tool's parameters; null without an active tool.
    virtual ToolParameterSet* GetActiveToolParameters() = 0;
};

namespace StoredCommandsExecutor {

// Runs every record, index 0 upwards (the count taken once at the start). A
// record whose executor fails is reported as the assertion "bOK" and the set
// goes on.
void Execute(StoredCommands& commands, StoredCommandsContext& context);

// Categories 0 and 1; true at once for any other. False only for a mouse
// command that finds no widget under the cursor.
bool ExecuteViewCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex);

// Categories 3, 4, 5, 8, 9 and 10: true; false for any other category.
bool ExecuteToolCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex);

}  // namespace StoredCommandsExecutor

}  // namespace fc
