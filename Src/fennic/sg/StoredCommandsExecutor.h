#pragma once
// Runs a stored command set, record by record, against the running program.
//
// The executors do not know the main window: they reach the camera, the view,
// the configuration, the window's slots, the active tool and the system mouse
// through StoredCommandsContext, which the window implements and tests fake.
// Everything here runs on the UI thread.
//
// Run here: simulated mouse input (category 0), camera, view, shader and window
// commands (1), begin tool (3), complete tool (4), tool parameters (5, the set
// and get kinds), scene commands (6), face selection commands (7) and spatial
// and plain queries (11, 12), the tool utility kinds of tool parameters (20 to
// 26), volume-brush strokes (8), library parts dropped, moved and accepted (9)
// and polygon stamps (10). Records of category 2, or of a value no category
// has, are skipped.

#include <memory>
#include <string>
#include <vector>

#include "geometry/Frame3.h"
#include "sg/StoredCommands.h"

namespace fc {

class LiveMeshManager;
class Scene;
class SceneObject;
class ToolInitializer;
class ToolManager;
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

    // --- scene, selection and queries ----------------------------------------------------
    // A context without a scene (the defaults) runs no scene, selection or
    // query command: each reports failure.
    using ObjectList = std::vector<std::shared_ptr<SceneObject>>;

    // The scene, tool manager and live-mesh manager of the window's current
    // scene context.
    virtual std::shared_ptr<Scene> GetScene() { return nullptr; }
    virtual std::shared_ptr<ToolManager> GetToolManager() { return nullptr; }
    virtual std::shared_ptr<LiveMeshManager> GetLiveMeshManager() { return nullptr; }
    // Empties the undo history of the window's tools context.
    virtual void ClearHistory() {}
    // Reads a mesh file without prompts, appending to a scene that has objects
    // (else starting one): as reference objects with bAsReference, else as
    // mesh objects with the textures the configuration asks for. Every object
    // made is appended to vObjects. False when nothing was imported.
    virtual bool ImportMeshFile(const std::string& /*sPath*/, bool /*bAsReference*/, ObjectList& /*vObjects*/)
    {
        return false;
    }
    // The window's own operations; each may show its message boxes.
    virtual bool OpenSceneFile(const std::string& /*sPath*/) { return false; }
    virtual bool SaveSceneFile(const std::string& /*sPath*/) { return false; }
    virtual bool ExportObjects(const std::string& /*sPath*/, const ObjectList& /*vObjects*/) { return false; }
    // Renders the view into an image file (the suffix names the format);
    // false when nothing was written.
    virtual bool SaveScreenshot(const std::string& /*sPath*/) { return false; }
    // Object visibility changed outside the window: its menus and the view follow.
    virtual void ObjectVisibilityChanged() {}
    // The face selection's Select Visible with the mode.
    virtual void SelectVisible(int /*nMode*/) {}
    // The running face selection's tool UI selects the triangles of its target
    // that lie inside the object, by the selection mode; false when there is
    // no such UI or the object is not a mesh.
    virtual bool SelectTrianglesInsideObject(const std::shared_ptr<SceneObject>& /*pObject*/, int /*nMode*/)
    {
        return false;
    }

    // --- tool utilities, parts and stamps ---------------------------------------------
    // The UI manager's brush choice by operation class name (an empty name
    // too): the brush bar's first list, or with bSecondary its second.
    virtual void SelectVolumeBrush(bool /*bSecondary*/, const std::string& /*sClassName*/) {}
    // The flattened face groups of the first selected mesh, each written as
    // "piece_N.svg" after the prefix (a folder ending in '/').
    virtual void WriteFlattenedGroupSVGs(const std::string& /*sPrefix*/) {}
    // The initializer that starts the drop tool with the current part
    // library's part of that name at the frame; null when the library has no
    // such part.
    virtual std::shared_ptr<ToolInitializer> MakePartInitializer(const std::string& /*sPartName*/,
                                                                 const xgm::Frame3f& /*frame*/)
    {
        return nullptr;
    }

    enum class StampOutcome { NoStampTool, NotPlaced, NotApplied, Applied };
    // The active stamp tool places its stamp at the surface point nearest to
    // the point, sizes it by the drag value, turns it by 0, builds it as a
    // frame would and applies it; vNewIDs then holds the tool's new IDs.
    virtual StampOutcome PressStampAtPoint(const Wm4::Vector3f& /*vPoint*/, float /*fDragValue*/,
                                           std::vector<unsigned>& /*vNewIDs*/)
    {
        return StampOutcome::NoStampTool;
    }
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

// A tool parameter record of kind 20 to 26 (StoredCommandsToolUtility.cpp):
// the named action of the active tool. Writes no result; false when there is
// no active tool or the record is not a tool parameter command.
bool ExecuteToolUtility(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex);

// Categories 8, 9 and 10 (StoredCommandsTool.cpp): a volume-brush stroke, a
// library part dropped, moved or accepted, a polygon stamp. True for those
// categories whatever happens (the part and stamp results say it), false for
// another.
bool ExecuteBrushPartStampCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex);

// Category 6 (StoredCommandsScene.cpp). False for another category and
// without a scene; true otherwise, also for commands that fail (their bOK says
// so) and for sub-types without an action.
bool ExecuteSceneCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex);

// Category 7 (StoredCommandsSelection.cpp): the face selection of the one
// selected mesh. False unless exactly one object is selected, for another
// category, for a selected object that is not a mesh where the command needs
// its triangles, and where a point or ray finds nothing.
bool ExecuteSelectionCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex);

// Categories 11 and 12 (StoredCommandsQuery.cpp). False for another category
// and without a scene; true otherwise, also for queries that find nothing.
bool ExecuteQueryCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex);

// The object kinds the spatial queries' filter lets through (bit 0 meshes,
// bit 1 pivots); 0xffff at start, kept for the whole process.
int GetQueryFilterMask();

}  // namespace StoredCommandsExecutor

}  // namespace fc
