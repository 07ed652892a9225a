#pragma once
// The program's main window, as far as start-up, auto-save and the UI-thread
// job queue need it: creation and set-up, the file opened at start-up, the
// crash-recovery offer, the data-collection question, the export offered after
// a crash of the event loop, the dispatch and auto-save timers and the close
// handler.
//
// The window owns the main tools context (scene, tool manager, history). What
// it does with the document goes through IMainWindowDocument: whether the scene
// holds objects, storing it into an auto-save archive and restoring it from
// one, opening a scene file or importing a mesh file, and the export offered
// after a crash. The window's own document works on the main context's scene;
// tests install another.

#include <QMainWindow>
#include <QString>

#include <memory>
#include <vector>

#include "base/Signal.h"

class QTimer;

namespace fc {

class ApplicationEventFilter;
class MeshToolsContext;
class SceneArchive;
class ToolManager;

// The document behind the window.
class IMainWindowDocument
{
public:
    virtual ~IMainWindowDocument() = default;
    // The scene holds at least one object (only then is it auto-saved).
    virtual bool HasObjects() const = 0;
    // Stores the whole scene into the archive; false when it could not.
    virtual bool StoreScene(const std::shared_ptr<SceneArchive>& pArchive) = 0;
    // Replaces the scene by the archive's, resets the file name and clears
    // the undo history; false when the archive could not be restored.
    virtual bool RestoreScene(const std::shared_ptr<SceneArchive>& pArchive) = 0;
    // Opens a scene file (".fnx") or imports a mesh file; false on failure.
    virtual bool OpenFile(const QString& sPath) = 0;
    // Offers the scene for export (after a crash of the event loop).
    virtual void ExportFile() = 0;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The window, made on the first call.
    static MainWindow* GetInstance();
    // The window when it exists, else null (never makes it).
    static MainWindow* PeekInstance();

    ~MainWindow() override;

    // Logs " [MainWindow] [Initializing the UI]", builds the menu bar outside
    // print mode and starts the dispatch and auto-save timers.
    void InitializeUI(bool bPrintMode);
    bool IsPrintMode() const { return m_bPrintMode; }
    // Restores the asset-library sign-in of the last run (no asset library
    // yet: nothing to restore), then rebuilds the menu bar.
    void RestoreLoginSession();
    void ConnectIdleSignal(ApplicationEventFilter* pFilter);
    // After a 200 ms local event loop offers the last run's auto-save when it
    // crashed, opens the file and starts auto-saving, keeping older
    // auto-saves. Answers 1 when the file was opened, else 0.
    int OpenFileAtStartup(const QString& sPath, bool bPrintMode);
    // When the last run did not end cleanly, offers the newest auto-save
    // ("Restore" / "Don't Restore"); then starts auto-saving.
    void CheckCrashRecovery();
    // The data-collection question; records that it was answered.
    void ShowAnalyticsConsentDialog();
    void ExportFile();

    // Installs the document (the window owns it); null restores the window's
    // own, on the main context's scene.
    void SetDocument(std::unique_ptr<IMainWindowDocument> pDocument);
    IMainWindowDocument& GetDocument() { return *m_pDocument; }
    std::shared_ptr<MeshToolsContext> GetMainToolsContext() const { return m_pMainContext; }
    // Above 0 while a modal operation runs: no auto-save is built meanwhile.
    void SetModalOperationDepth(int nDepth) { m_nModalDepth = nDepth; }

public slots:
    void OnDispatchTimer();
    void OnAutoSaveTimer();
    void OnForceAutosaveGeneration();
    void OnStartVorlog();
    void OnIdle();

signals:
    // Emitted when a file was opened at start-up (the path).
    void FileOpenedAtStartup(const QString& sPath);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    MainWindow();
    void BuildMenuBar();
    // The crash-recovery question alone (auto-saving not started).
    void OfferCrashRecovery();
    void QueueAutoSave();

    // Connects the usage capture to the main tool manager and scene.
    void ConnectUsageCapture(bool bConnect);

    std::shared_ptr<MeshToolsContext> m_pMainContext;
    std::unique_ptr<IMainWindowDocument> m_pDocument;
    std::vector<xgm::SignalConnection> m_vUsageConnections;
    QTimer* m_pDispatchTimer = nullptr;
    QTimer* m_pAutoSaveTimer = nullptr;
    bool m_bPrintMode = false;
    int m_nModalDepth = 0;
};

// The main window (made on first call); its accessors for other code.
MainWindow* GetMainWindow();
// The main window's main tools context and its tool manager.
std::shared_ptr<MeshToolsContext> GetMainToolsContext();
std::shared_ptr<ToolManager> GetMainToolManager();

}  // namespace fc
