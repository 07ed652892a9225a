#pragma once
// What the file commands (mesh import, scene files, the append-or-replace
// prompt) need of the window they run in: the tools context whose scene and
// history they change, the window state they remember (current scene file,
// last import and save folders, current online asset), the title, the
// modal-operation depth and the few UI hooks around them. The main window is
// one; tests use their own.

#include <QString>

#include <memory>

class QWidget;

namespace fc {

class MeshToolsContext;
class SceneObject;

class FileCommandHost
{
public:
    /// The marker of a scene that has no file yet.
    static const QString& NoFileName();

    FileCommandHost() = default;
    virtual ~FileCommandHost() = default;

    /// The tools context whose scene, tool manager and history the commands use.
    virtual std::shared_ptr<MeshToolsContext> GetFileToolsContext() = 0;
    /// The print-preparation context ("PRX") is the current one.
    virtual bool IsPrintContextCurrent() const { return false; }
    /// Parent of the dialogs and progress windows; may be null.
    virtual QWidget* GetDialogParent() { return nullptr; }
    /// The application title that " - " and a file name follow.
    virtual QString GetApplicationTitle() const = 0;
    virtual void SetTitle(const QString& sTitle) = 0;
    /// Raised around long operations, so that auto-save waits.
    virtual void BeginModalOperation() = 0;
    virtual void EndModalOperation() = 0;

    // UI hooks; by default nothing.
    virtual void ShowObjectBrowser() {}
    /// Around adding a file's objects one by one: the window holds what it
    /// does for each selection and object change (the action bar's look, the
    /// object browser's rows) and brings it up to date once at the end.
    virtual void BeginObjectBatch() {}
    virtual void EndObjectBatch() {}
    virtual void HideStartupOpenDialog() {}
    virtual void RaiseStartupOpenDialog() {}
    virtual void ShowStartupOpenDialog() {}
    /// The window's busy dialog with the text, and its end.
    virtual void ShowBusyDialog(const QString& /*sText*/) {}
    virtual void CloseBusyDialog() {}
    /// Hands a new object to the print tool when it is active.
    virtual void PassImportedObjectToPrintTool(const std::shared_ptr<SceneObject>&) {}
    /// Switches the view to the textured shader.
    virtual void EnableTextureShader() {}
    /// Warns of inconsistent UV layers of the restored meshes.
    virtual void CheckSceneUVLayers() {}

    /// Repaints the 3D view from scratch (caches reset).
    virtual void InvalidateView() {}

    // The remembered window state; kept here unless the window keeps it.
    virtual QString GetSceneFileName() const { return m_sSceneFileName; }
    virtual void SetSceneFileName(const QString& sPath) { m_sSceneFileName = sPath; }
    bool HasSceneFile() const { return GetSceneFileName() != NoFileName(); }
    virtual QString GetLastImportFolder() const { return m_sLastImportFolder; }
    virtual void SetLastImportFolder(const QString& sFolder) { m_sLastImportFolder = sFolder; }
    virtual QString GetLastSaveFolder() const { return m_sLastSaveFolder; }
    // Where the open and save dialogs start: the last folder used for each,
    // else (for saving) the one files were last opened from, else the
    // user's models folder, never the folder the program was started in.
    QString OpenDialogFolder() const;
    QString SaveDialogFolder() const;
    virtual void SetLastSaveFolder(const QString& sFolder) { m_sLastSaveFolder = sFolder; }
    const QString& GetCurrentAssetID() const { return m_sAssetID; }
    void SetCurrentAssetID(const QString& sID) { m_sAssetID = sID; }
    bool GetPointCloudAppend() const { return m_bPointCloudAppend; }
    void SetPointCloudAppend(bool bAppend) { m_bPointCloudAppend = bAppend; }

    /// The application title, " - " and the file name of the path.
    void SetTitleForFile(const QString& sPath);

private:
    QString m_sSceneFileName = NoFileName();
    QString m_sLastImportFolder;
    QString m_sLastSaveFolder;
    QString m_sAssetID;
    bool m_bPointCloudAppend = false;
};

/// Raises the host's modal-operation depth for the guard's lifetime.
class ModalOperationGuard
{
public:
    explicit ModalOperationGuard(FileCommandHost& host) : m_Host(host) { m_Host.BeginModalOperation(); }
    ~ModalOperationGuard() { m_Host.EndModalOperation(); }
    ModalOperationGuard(const ModalOperationGuard&) = delete;
    ModalOperationGuard& operator=(const ModalOperationGuard&) = delete;

private:
    FileCommandHost& m_Host;
};

}  // namespace fc
