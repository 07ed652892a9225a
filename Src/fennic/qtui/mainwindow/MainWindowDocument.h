#pragma once
// The main window's document on a tools context's scene: the scene stored
// into and restored from scene archives; files opened through the file
// commands (scene files replace the scene, mesh files start a new one), for
// which it is also the commands' host on the main window.

#include "qtui/files/FileCommandHost.h"
#include "qtui/mainwindow/MainWindow.h"

namespace fc {

class MainWindowDocument : public IMainWindowDocument, public FileCommandHost
{
public:
    explicit MainWindowDocument(std::shared_ptr<MeshToolsContext> pContext);

    bool HasObjects() const override;
    bool StoreScene(const std::shared_ptr<SceneArchive>& pArchive) override;
    // Clears the scene, restores the archive's and clears the undo history.
    bool RestoreScene(const std::shared_ptr<SceneArchive>& pArchive) override;
    // A scene file (".fnx") replaces the scene; a mesh file starts a new
    // scene from its first mesh and appends the others. False (scene
    // unchanged) when the file cannot be read.
    bool OpenFile(const QString& sPath) override;
    bool OpenSceneFile(const QString& sPath) override;
    bool ImportMeshFile(const QString& sPath, bool bWithTextures) override;
    // The Save command: false when the user abandoned the file dialog or the
    // write failed.
    bool SaveScene() override;
    // The Export command (also offered after a crash, to save the work).
    void ExportFile() override;

    // ---- FileCommandHost: the main window's state, when it exists ------------------------
    /// The window's current context; the document's own without a window.
    std::shared_ptr<MeshToolsContext> GetFileToolsContext() override;
    bool IsPrintContextCurrent() const override;
    QWidget* GetDialogParent() override;
    QString GetApplicationTitle() const override;
    void SetTitle(const QString& sTitle) override;
    void BeginModalOperation() override;
    void EndModalOperation() override;
    void ShowObjectBrowser() override;
    void BeginObjectBatch() override;
    void EndObjectBatch() override;
    void HideStartupOpenDialog() override;
    void RaiseStartupOpenDialog() override;
    void ShowStartupOpenDialog() override;
    void ShowBusyDialog(const QString& sText) override;
    void CloseBusyDialog() override;
    void InvalidateView() override;
    /// "//TEXTURED_UNLIT" of the current shader library, when there is one.
    void EnableTextureShader() override;
    void CheckSceneUVLayers() override;
    QString GetSceneFileName() const override;
    void SetSceneFileName(const QString& sPath) override;
    QString GetLastImportFolder() const override;
    void SetLastImportFolder(const QString& sFolder) override;
    QString GetLastSaveFolder() const override;
    void SetLastSaveFolder(const QString& sFolder) override;

private:
    std::shared_ptr<MeshToolsContext> m_pContext;
};

}  // namespace fc
