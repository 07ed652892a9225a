#pragma once
// What stored command sets reach of the running program: the main window, its
// 3D view and camera, the configuration, the window's slots, the active tool
// and the system mouse, behind the executors' narrow context.
//
// The window makes one in its start-up step when the remote command server is
// switched on ("EnableRemoteStoredCommandServer" set to true) and hands it to
// the server; it is a child of the window, and lets go of the server when it
// goes, so that no set ever runs against a window that has been deleted.
//
// UI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "sg/StoredCommandsExecutor.h"

namespace fc {

class FileCommandHost;
class GraphicsViewScene3D;
class MainWindow;

class MainWindowCommandContext : public QObject, public StoredCommandsContext
{
    Q_OBJECT
public:
    explicit MainWindowCommandContext(MainWindow* pWindow);
    ~MainWindowCommandContext() override;
    MainWindowCommandContext(const MainWindowCommandContext&) = delete;
    MainWindowCommandContext& operator=(const MainWindowCommandContext&) = delete;

    // The window's start-up step: makes the window's context (once) and
    // initialises the program's command server with it. The caller has
    // checked that the user switched the server on.
    static void StartRemoteCommandServer(MainWindow* pWindow);
    // The window's context, or null when the server was never started for it.
    static MainWindowCommandContext* Find(const MainWindow* pWindow);

    // --- simulated mouse -------------------------------------------------------------
    bool FindWidgetUnderCursor() override;
    void PostMouseEvent(int eType, MouseButton button, int nX, int nY, bool bAbsolute) override;
    void ProcessEvents() override;

    // --- camera and view ----------------------------------------------------------------
    void StopCameraAnimation() override;
    void SetEnableSnapRotate(bool bEnable) override;
    void OrbitCamera(float fDegreesAboutUp, float fDegreesAboutRight) override;
    void TurntableCamera(float fAzimuthDegrees, float fElevationDegrees) override;
    void PanCamera(float fRight, float fUp) override;
    void DollyCamera(float fDistance) override;
    void RecenterView(bool bUnderCursor) override;
    void SetCameraLookAt(const StoredCommands::Vector& vEye, const StoredCommands::Vector& vTarget,
                         const StoredCommands::Vector& vUp) override;
    CameraState GetCameraState() override;
    void GetPixelRay(float fX, float fY, StoredCommands::Vector& vOrigin, StoredCommands::Vector& vDirection) override;
    void SetMeshNormalMode(int nMode) override;
    void SetMeshColorMode(int nMode) override;
    void SetOrthoCamera(bool bEnable) override;
    void SetShowWireframe(bool bShow) override;
    void SetShowBoundaries(bool bShow) override;
    void SetShowGrid(bool bShow) override;
    void SetShowPrintBed(bool bShow) override;
    void SetTransparentRenderTarget(bool bTransparent) override;
    void SetShaderByName(const std::string& sName) override;
    void SetObjectBrowserVisible(bool bVisible) override;
    void BringToFront() override;

    // --- tools --------------------------------------------------------------------------
    void InvokeMainWindowSlot(const char* sSlot) override;
    ToolParameterSet* GetActiveToolParameters() override;

    // --- scene, selection and queries ----------------------------------------------------
    std::shared_ptr<Scene> GetScene() override;
    std::shared_ptr<ToolManager> GetToolManager() override;
    std::shared_ptr<LiveMeshManager> GetLiveMeshManager() override;
    void ClearHistory() override;
    bool ImportMeshFile(const std::string& sPath, bool bAsReference, ObjectList& vObjects) override;
    bool OpenSceneFile(const std::string& sPath) override;
    bool SaveSceneFile(const std::string& sPath) override;
    bool ExportObjects(const std::string& sPath, const ObjectList& vObjects) override;
    // The view as the tool manager's image renderer grabs it, written by the
    // image files' Qt back end.
    bool SaveScreenshot(const std::string& sPath) override;
    void ObjectVisibilityChanged() override;
    void SelectVisible(int nMode) override;
    bool SelectTrianglesInsideObject(const std::shared_ptr<SceneObject>& pObject, int nMode) override;

    // --- tool utilities, parts and stamps ---------------------------------------------
    void SelectVolumeBrush(bool bSecondary, const std::string& sClassName) override;
    void WriteFlattenedGroupSVGs(const std::string& sPrefix) override;
    // The part is found by its mesh file's path, else by that file's name
    // with or without its suffix (the first such part in the library's order).
    std::shared_ptr<ToolInitializer> MakePartInitializer(const std::string& sPartName,
                                                         const xgm::Frame3f& frame) override;
    StampOutcome PressStampAtPoint(const Wm4::Vector3f& vPoint, float fDragValue,
                                   std::vector<unsigned>& vNewIDs) override;

private:
    GraphicsViewScene3D* View() const;
    // The window's file operations; null while it has no document.
    FileCommandHost* FileHost() const;
    // A display switch has changed: the view menu's check marks follow and
    // the view redraws everything.
    void DisplaySwitchChanged();

    MainWindow* m_pWindow;
    // The widget the last mouse command found under the cursor.
    QPointer<QWidget> m_pMouseTarget;
};

}  // namespace fc
