#pragma once
// The program's single top-level window. Start-up makes it through
// GetInstance; every user command enters the application through it.
//
// It owns the collection of the two scene UI contexts, "Fennic" (modelling)
// and "PRX" (print preparation), each with its own scene, tool manager,
// history, scene renderer and a locking mutex; the window's commands act on
// the current one. The 3D view (SinglePaneGraphicsView over
// GraphicsViewScene3D) is its central widget.
// It keeps the action set (one action per command, created once; see
// MainWindowActions.cpp), rebuilds one of three menu bars as the situation
// changes (MainWindowMenus.cpp), and runs four timers: the UI-thread job queue
// (1000 ms), auto-save (the configured interval), live-mesh exchange (15 ms)
// and, through the application event filter, the undo-history trim when the
// user is idle. Undo and redo, the context switch, saved window state, the busy
// dialog and crash recovery are in MainWindowCommands.cpp; the slots of commands
// whose features are not built yet exist and do nothing
// (MainWindowCommandSlots.cpp).
//
// What the window does with the document goes through IMainWindowDocument:
// whether the scene holds objects, storing it into an auto-save archive and
// restoring it from one, opening a scene file or importing a mesh file,
// saving it, and the export offered after a crash. The window's own document
// works on the modelling context's scene; tests install another.
//
// UI thread only.

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "base/Signal.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "qtui/widgets/QModelStatusText.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/widgets/QToolStatusText.h"

class QDialog;
class QGraphicsProxyWidget;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QSettings;
class QTimer;

namespace prx {
class PRXActionHandler;
struct PrintJob;
}
namespace xgm {
class ProgressMonitor;
}

namespace fc {

class ApplicationEventFilter;
class GenericClipboard;
class GraphicsViewScene3D;
class MeshToolsContext;
class SceneUIContext;
class SinglePaneGraphicsView;
class Scene;
class SceneArchive;
class Tool;
class ToolInitializer;
class ToolManager;
class ToolSequenceAction;
class CurrentPartLibraryServices;
class fcUserData;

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
    // Saves the scene as the Save command does; false when it was not saved
    // (failed, or the user abandoned the file dialog).
    virtual bool SaveScene() = 0;
    // Offers the scene for export (after a crash of the event loop).
    virtual void ExportFile() = 0;
    // Opens a scene file, remembered as the last opened file; false on failure.
    virtual bool OpenSceneFile(const QString& sPath) { return OpenFile(sPath); }
    // Imports a mesh file into the empty scene, interactively; false on failure.
    virtual bool ImportMeshFile(const QString& sPath, bool bWithTextures)
    {
        (void)bWithTextures;
        return OpenFile(sPath);
    }
};

class MainWindow : public QMainWindow, public ISceneUIContextListener
{
    Q_OBJECT
public:
    // The window's actions, in the order they are created.
    enum ActionId
    {
        ActImport, ActImportBunny, ActImportSphere, ActImportPlane, ActExport, ActExportSVG, ActToolHelp,
        ActOpen, ActSave, ActImportVelto, ActSaveToVelto, ActSaveCopyToVelto, ActStartReelcast,
        ActSendToVeltoDesign, ActSaveAs, ActPreviousView, ActNextView, ActRecenterAtCursor, ActToggleVisibility,
        ActShowObjectsBrowser, ActShowAll, ActSetTarget, ActClearTarget, ActCancel, ActUndo, ActRedo,
        ActUndoSkipTools, ActRedoSkipTools, ActSelect, ActStrokeSelect, ActUVLayout, ActSetUV,
        ActTestPythonMeshEdit, ActDiscard, ActDelete, ActFlipNormals, ActCreateFaceGroup, ActClearFaceGroup,
        ActEraseAndFill, ActAlignToTarget, ActAttractToTarget, ActReduce, ActRemesh, ActExtrude, ActExtract,
        ActOffset, ActBridge, ActTubeHandle, ActGrowHair, ActJoin, ActWeldBoundaries, ActSmooth,
        ActSmoothBoundary, ActWarp, ActSoftTransform, ActConvertToOpenPart, ActConvertToSolidPart,
        ActFitPrimitive, ActConvertToStamp, ActUnits, ActMeasure, ActMeshQuery, ActDuplicate, ActSeparate,
        ActSeparateShells, ActHotkeyY, ActAlign, ActPlaneCut, ActSmoothBrush, ActVolBrush, ActSurfBrush,
        ActStamp, ActSelectAll, ActExpandRing, ActContractRing, ActOptimizeBoundary, ActInvert,
        ActInvertConnected, ActExpandToConnected, ActExpandToGroups, ActExpandToSameGroups, ActSelectVisible,
        ActShowWireframe, ActShowBoundaries, ActTransform, ActCreatePivot, ActHotkeyQ, ActHotkeyZ, ActSignIn,
        ActGoPremium, ActConfigureProxy,
        ActionCount
    };

    // What construction reads of the machine; tests replace it before the
    // window is made (an empty function restores Qt's answer).
    static void SetIdealThreadCountSource(std::function<int()> source);

    // The window, made on the first call.
    static MainWindow* GetInstance();
    // The window when it exists, else null (never makes it).
    static MainWindow* PeekInstance();
    /// Whether the slot (a name, or a SLOT() text) belongs to a command that
    /// is not built yet.
    static bool IsUnbuiltCommand(const char* pSlot);
    /// Disables the action and gives it a tip saying it is not available yet.
    static void MarkNotAvailableYet(QAction* pAction);

    ~MainWindow() override;

    // "Halvard Fennic", then " / Lanthorn Edition" in the printer-maker
    // edition, then " DEV [Release]" when the application folder root is
    // overridden.
    static QString GetWindowTitle();

    // Restores the persistent brush settings (saved again on close), sets the
    // UI manager up for the mode and, outside print mode, builds the
    // empty-scene menu bar; starts the upgrade check once per process.
    void InitializeUI(bool bPrintMode);
    bool IsPrintMode() const { return m_bPrintMode; }
    // Whether the last sculpting tool started was the surface brush.
    bool WasLastBrushSurface() const { return m_bLastBrushWasSurface; }
    // Restores the asset-library sign-in of the last run: a stored pair the
    // service still accepts signs the member in again and rebuilds the menu
    // bar; one it rejects is emptied and the menu bar left as it is.
    void RestoreLoginSession();
    // Keeps the session: an anonymous one is asked for when there is none
    // and never kept; a member's pair goes to the keyring after the member
    // record has been read.
    void StoreLoginSession();
    void ConnectIdleSignal(ApplicationEventFilter* pFilter);
    // After a 200 ms local event loop offers the work of a run that ended
    // without closing (OfferCrashRecovery), opens the file and starts
    // auto-saving; runs not offered yet keep their auto-saves. Answers 1 when
    // the file was opened, else 0.
    int OpenFileAtStartup(const QString& sPath, bool bPrintMode);
    // When runs ended without closing, offers their work, each run's newest
    // auto-save in turn ("Restore" / "Don't Restore"); shows the open dialog
    // for an empty scene unless restored; then records this run's start.
    void CheckCrashRecovery();
    // The usage-data notice of the first start (modal); records that it was
    // shown and leaves the collection setting as it is.
    void ShowAnalyticsConsentDialog();
    // The about box's collection switch: stores the choice.
    void SetCollectingAnalyticsData(bool bCollect);
    // The folder of the point-cloud converter program.
    QString GetConverterFolder() const;
    // Shows asset-library list 0 (parts), 1 (brush textures) or 2 (polygons)
    // in the library panel; the list shown.
    void ShowLibraryList(int nType);
    int GetShownLibraryList() const { return m_nShownLibraryList; }
    // Whether usage capture was started from the menu.
    bool IsUsageCaptureStarted() const { return m_bUsageCaptureStarted; }
    // Slides the proxy banner into the top of the 3D view, unless one is shown
    // or the view is narrower than 200 px; it slides out after 10 s.
    void ShowProxyNotification();
    // In development mode: loads the scene named on the first line of
    // "test_harness.txt" in the libraries folder, titles the window
    // "[TESTING]" and starts the test named on the second line.
    void RunTestHarness();
    // The banner shown (null when none).
    QWidget* GetProxyNotification() const { return m_pProxyBanner; }
    void ExportFile();
    // Starts the boolean tool (mode 0 union, 1 difference, 2 intersection) on
    // the two selected objects; false, after a message, when the selection
    // is not a pair.
    bool BeginBoolean(const std::shared_ptr<SceneUIContext>& pContext, int nMode);
    // Starts the separate-shells tool on the selection (refused, after a
    // message, for more than one object); the tool, applied and ended (or
    // taken back when it had nothing to do or was cancelled), or null when
    // it did not start. Says nothing of what it found.
    std::shared_ptr<Tool> StartSeparateShells();
    // Starts the tool on the area selected with the running face-selection
    // tool, when exactly one object is selected; the tool gets the selected
    // triangles, then the extra initializer's settings, and the sequence
    // action (may be empty) is pushed for it. Silent when it cannot start.
    void BeginToolFromFaceSelection(const std::shared_ptr<SceneUIContext>& pContext, unsigned int nTool,
                                    const std::shared_ptr<ToolSequenceAction>& pSequenceAction,
                                    std::unique_ptr<ToolInitializer> pExtraInitializer);

    // ---- the document and the contexts ---------------------------------------
    // Installs the document (the window owns it); null restores the window's
    // own, on the modelling context's scene.
    void SetDocument(std::unique_ptr<IMainWindowDocument> pDocument);
    IMainWindowDocument& GetDocument() { return *m_pDocument; }
    // The modelling context ("Fennic").
    std::shared_ptr<MeshToolsContext> GetMainToolsContext() const;
    // The print-preparation context ("PRX").
    std::shared_ptr<MeshToolsContext> GetPrintToolsContext() const;
    // The current context, the registry of both and the current one's name.
    std::shared_ptr<SceneUIContext> GetSceneUIContext() const { return m_pCurrentContext; }
    std::shared_ptr<SceneUIContextCollection> GetSceneUIContextCollection() const { return m_pContexts; }
    QString GetActiveContextName() const;
    bool IsPrxContextCurrent() const { return GetActiveContextName() == QLatin1String("PRX"); }

    // ---- what the current context tells the window ----------------------------
    // A tool active: its texts in the tool help; none: the help cleared and the
    // tool panel updated.
    void OnActiveToolChanged() override;
    // The select panel follows whether the face selection holds anything,
    // however the selection was made.
    void OnActiveToolStateChanged() override;
    // The tool panel updated.
    void RefreshToolPanel() override;
    // The tool panel updated if it was asked to while the stack was unsettled.
    void OnToolStackSettled() override;
    void UpdateToolPanel();
    // The selection counts follow the current scene's selection, the tool
    // panel is updated and, when asked, the action bar.
    void OnSelectionChanged(bool bUpdateActionBar) override;
    // While a batch is open (they nest), selection changes only mark the
    // selection's look as due and the object browsers hold their rows; the
    // end of the last one brings both up to date at once.
    void BeginObjectBatch();
    void EndObjectBatch();
    /// The menu bar follows; in the print context the print tool too.
    void OnSceneObjectsAddedOrRemoved() override;
    // The 3D view and its scene.
    SinglePaneGraphicsView* GetGraphicsView() const { return m_pView; }
    // The modelling object browser over the view, and the compact one of
    // print preparation (null outside it).
    QSceneGraphWidget* GetObjectBrowser() const { return m_pObjectBrowser; }
    QSceneGraphWidget* GetPRXObjectBrowser() const { return m_pPRXObjectBrowser; }
    // The active tool's help text (hidden until a tool shows it) and the
    // selection's counts, both over the view.
    QToolStatusText* GetToolStatusText() const { return m_pToolStatusText; }
    QModelStatusText* GetModelStatusText() const { return m_pModelStatusText; }
    // Makes the compact object browser of print preparation.
    void CreatePRXObjectBrowser();
    GraphicsViewScene3D* GetGraphicsViewScene() const { return m_pScene3D; }
    bool HasSceneObjects() const;
    // Makes the named context current ("PRX" or "Fennic"); see Commands.
    void SwitchContext(const QString& sName);
    /// The print tool's back-end run behind a progress window with Cancel,
    /// applied afterwards; a failure is told. A side panel's bar, when
    /// given, shows the run's progress too.
    void RunPrintJob(prx::PrintJob& job, QProgressBar* pBar = nullptr);
    /// The work on a worker thread behind the progress window with Cancel;
    /// its answer, false when it threw (it tells a cancel itself). With a
    /// bar, the bar follows the work's reports as well, creeping on between
    /// them (20 steps a second) as long as it is shown.
    bool RunWithProgress(const std::function<bool(xgm::ProgressMonitor*)>& work, QProgressBar* pBar = nullptr);
    /// The Print menu's items that act on the selection follow it.
    void UpdatePrintMenu(QMenu* pMenu);
    /// The print actions of the running print tool (made for it when first
    /// asked); null outside print preparation.
    prx::PRXActionHandler* GetPrintActions();
    /// The Print menu's Send to Printer is enabled while there is something to print.
    void UpdateSendToPrinterItem();
    /// An object was shown or hidden in the object browser: in print
    /// preparation the print tool follows (hidden objects do not print).
    void OnObjectShownOrHidden();
    /// Selects the first object of the scene the user has not hidden, alone;
    /// with every object hidden, nothing.
    static void SelectFirstShownObject(Scene& scene);

    // Number of long operations and print-preparation visits in progress;
    // above 0 no auto-save is built.
    int GetModalOperationDepth() const { return m_nModalDepth; }
    void SetModalOperationDepth(int nDepth) { m_nModalDepth = nDepth; }

    QString GetSceneFileName() const { return m_sSceneFileName; }
    void SetSceneFileName(const QString& sName) { m_sSceneFileName = sName; }
    QString GetOpenFilePath() const { return m_sOpenFilePath; }
    void SetOpenFilePath(const QString& sPath) { m_sOpenFilePath = sPath; }
    QString GetSaveFilePath() const { return m_sSaveFilePath; }
    void SetSaveFilePath(const QString& sPath) { m_sSaveFilePath = sPath; }
    QString GetSession() const { return m_sSession; }
    QString GetSecureSession() const { return m_sSecureSession; }
    void SetSessions(const QString& sSession, const QString& sSecureSession);
    // The web sign-in handed over a session: one the service accepts is
    // kept, the member signed in and the menu bar refreshed for the active
    // context; one it rejects changes nothing.
    void OnLoginSessionReceived(const QString& sSession, const QString& sSecureSession);
    // The account service's sign-in page, in the user's language.
    QString GetSignInUrl() const;
    // The two-letter code of the interface language ("en" when none is set).
    QString GetLanguageCode() const;
    // The web sign-in on the given page; when it closes, the online open
    // dialog comes back.
    void OnSignInfromOpenDialog(const QString& sUrl);
    // A downloaded model imported, appended to the scene or replacing it,
    // without questions; true when it was imported.
    bool ImportAssetModel(const QString& sPath, bool bAppend);
    // The online project the scene was opened from (saving to the library
    // goes over it); empty for none.
    void SetCurrentOnlineProjectId(const QString& sId);
    QString GetCurrentOnlineProjectId() const;
    // The scene exported and uploaded as a new online project with these
    // texts, visibility and thumbnail (a copy of the current one when the
    // save was one); every failed step says so and gives false.
    bool UploadToMarketplace(const QString& sTitle, const QString& sTags, const QString& sDescription, bool bPublic,
                             const QString& sThumbnailPath);
    // The scene exported over the mesh and thumbnail of the online project;
    // one that no longer exists online is saved as a new project instead.
    bool ReplaceMarketplaceAsset(const QString& sAssetId, const QString& sThumbnailPath);
    // The box saying that saving to the online library failed.
    void OnSaveFailed();
    // True with a network; else the not-connected box, and false.
    static bool IsOnlineOrTellUser();
    // The account service's base address (tests point it at 127.0.0.1).
    void SetApiBase(const QString& sBase);
    // The sign-in dialog while it is open (null otherwise).
    QDialog* GetLoginView() const;
    // The member's page on the community site under the sign-in redirect
    // (the path's member name percent-encoded); "projects" or "profile".
    QString GetAccountPageUrl(const QString& sPage) const;
    bool IsSignedIn() const { return m_bSignedIn; }
    void SetSignedIn(bool bSignedIn) { m_bSignedIn = bSignedIn; }
    // The beta switch: the asset-library client and the 3D Hubs service made
    // while it is on talk to their beta servers. Off after construction;
    // start-up turns it on from the setting "OnlineServices/UseBetaServers".
    bool UseBetaServers() const { return m_bUseBetaServers; }
    void SetUseBetaServers(bool bBeta) { m_bUseBetaServers = bBeta; }
    bool IsUpgradeCheckEnabled() const { return m_bUpgradeCheckEnabled; }
    std::shared_ptr<GenericClipboard> GetClipboard() const { return m_pClipboard; }
    // Whether the 3D view reports a held mouse button or pen (auto-save waits
    // for its release).
    bool IsMouseOrPenDown() const;

    // ---- actions and menu bars ---------------------------------------------------
    QAction* GetAction(ActionId eId) const { return m_vActions[eId]; }
    void BuildFullMenuBar();
    void BuildEmptySceneMenuBar();
    void BuildPRXMenuBar();
    /// Which bar is up: 0 none yet, 1 the empty scene's, 2 the full one, 3 print's.
    int GetMenuBarKind() const { return m_nMenuBarKind; }
    // The frame of the asset-library list beside the view: made once (a
    // transparent enclosure "LibraryWidgetEnclosure" with its translucent
    // background, the list area, two strips and two lines); a later call only
    // empties the list area for the next list.
    void BuildLibraryPanel();
    // Once per window: the library manager makes the asset libraries from the
    // application's libraries folder (made when missing).
    void InitializeLibraries();
    QWidget* GetLibraryEnclosure() const { return m_pLibraryEnclosure; }
    QWidget* GetLibraryList() const { return m_pLibraryList; }
    // The list view the library panel shows; null when it shows none.
    QListView* GetLibraryListView() const;
    // The full bar with objects in the scene, else the empty-scene one; the
    // print bar while "PRX" is current.
    void BuildMenuBarForSituation();
    // Items the builders keep (null until their bar was built).
    QAction* GetShowGridItem() const { return m_pShowGridItem; }
    QAction* GetShowPrinterBedItem() const { return m_pShowPrinterBedItem; }
    QAction* GetOrthographicViewItem() const { return m_pOrthographicViewItem; }
    QAction* GetTransparentTargetItem() const { return m_pTransparentTargetItem; }
    QAction* GetTogglePrinterBedItem() const { return m_pTogglePrinterBedItem; }
    QAction* GetSaveSceneItem() const { return m_pSaveSceneItem; }

    // ---- undo, saved state, busy dialog ---------------------------------------
    void Undo() { OnUndo(); }
    void Redo() { OnRedo(); }
    void SaveWindowState();
    void RestoreWindowState();
    void ShowProgressDialog(const QString& sText);
    void SetProgressValue(int nValue);
    void SetProgressText(const QString& sText);
    void CloseProgressDialog();
    QWidget* GetProgressDialog() const { return m_pProgressDialog; }
    // Offers the work of the runs that ended without closing, one run at a
    // time until one is restored; answers whether a restore was chosen.
    bool OfferCrashRecovery();
    // After a scene file was opened: warns once when a mesh object's UV layer
    // is damaged; changes nothing.
    void CheckSceneUVLayers();
    // Before a thumbnail is rendered: tools cancelled, the grid off, the
    // transparent background on, a shown object browser minimized, the
    // modelling view's print bed off when its menu item is on, the view fitted.
    void PrepareViewForThumbnail();
    // After a thumbnail was rendered: the grid on, the transparent background
    // off, the object browser shown for two or more objects and the modelling
    // view's print bed as its menu item says.
    void RestoreViewAfterThumbnail();

    // Timers (null before construction ends).
    QTimer* GetDispatchTimer() const { return m_pDispatchTimer; }
    QTimer* GetAutoSaveTimer() const { return m_pAutoSaveTimer; }
    QTimer* GetLiveTimer() const { return m_pLiveTimer; }

    // Runs the deferred auto-save: nothing while a modal operation runs,
    // otherwise one archive of the modelling scene for the writer.
    void QueueAutoSave();

public slots:
    // Timers and idle work.
    void OnDispatchTimer();
    void OnAutoSaveTimer();
    void OnLiveTimer();
    void OnIdle();

    // Active tool, undo and redo, 3D view.
    void OnAccept();
    void OnCancel();
    void OnUndo();
    void OnRedo();
    void OnUndo_SkipTools();
    void OnRedo_SkipTools();
    void Invalidate3DView();

    // Object browser and resynchronisation after remote commands.
    bool ObjectBrowserVisible();
    void HideObjectBrowser();
    void ShowObjectBrowser();
    void OnToggleObjectBrowser();
    void OnCloseObjectBrowser();
    void onViewMenuItemsStateChangedExternally();
    void onVisibilityStateChangedExternally();
    void onTargetStateChangedExternally();

    // File commands.
    void OnImportFile();
    void OnOpenFile_Bunny();
    void OnOpenFile_Sphere();
    void OnOpenFile_Plane();
    void OnExportFile();
    void OnExportSVG();
    void OnOpenFile();
    void OnSaveFile();
    void OnSaveAsFile();
    void OnImportPartsFolder();
    void OnImportPointCloudFiles();
    void OnImportReferenceFile();
    void OnForceAutosaveGeneration();
    // A file dropped on the 3D view: opened, or appended unless bForceNewScene.
    void OnRequestAppendOrOpenFile(QString sPath, bool bForceNewScene);

    // Online, help, feedback and diagnostic commands.
    void OnVelto();
    void OnSaveToMarketPlace();
    void OnSaveCopyToMarketPlace();
    void OnStartVorlog();
    void OnSendToVeltoDesign();
    void OnToolHelp();
    void OnPreferences();
    void open3DPrintingInfo();
    void openKeyboardShortcutsDocument();
    void OnOpenOnlineHelp();
    void OnOpenOnlineForum();
    void OnOpenYouTube();
    void OnOpenTwitter();
    void OnShowFennicLog();
    void OnShowAboutBox();
    void OnShowAboutBoxAnalyticsSection();
    void OnEmailFeedback();
    void OnCurrentLibraryTypeChanged(int nType);
    void OnReportBug();
    void OnSignIn();
    void OnSignOut();
    void OnGoPremium();
    void OnGoPremiumAfterLogIn();
    void OnMyProjects();
    void OnMore();
    // The save commands' second step, when the sign-in dialog has closed:
    // nothing unless it signed the member in.
    void OkSaveToMarketPlace();
    void OkSaveCopyToMarketPlace();
    void OnConfigureProxy();
    void OnDismissProxyNotif();
    void OnInitializeUpgradeCheck();
    void OnDebugDumpHistory();
    void OnDebugClearHistory();
    void OnDebugClearGeometry();
    void OnTestRenderTricks();
    void OnTestVoxelize();
    void OnDevelopmentEnvironmentMenuItem();

    // View toggles and hot keys.
    void OnPreviousView();
    void OnNextView();
    void OnReCenterView();
    void OnReCenterViewAtCursor();
    void OnToggleVisibilityCheckButton();
    void OnToggleVisibility();
    void OnShowAll();
    void OnToggleWireframe();
    void OnToggleBoundaryInfo();
    void OnToggledShowGrid();
    void OnToggledShowPrintbedFCView();
    void OnToggledShowPrintbed();
    void OnToggledOrthoCamera();
    void OnToggledTransparentTarget();
    // A theme-menu entry: its text names the visual scheme.
    void OnThemeSelected(QAction* pAction);
    void OnHotKey_X();
    void OnHotKey_Y();
    void OnHotKey_O();
    void OnHotKey_I();
    void OnHotKey_Q();
    void OnHotKey_Z();

    // Tool starts.
    void OnBeginSelection();
    void OnBeginStrokeSelection();
    void OnBeginUVLayout();
    void OnBeginSetUV();
    void OnBeginTestPythonMeshEdit();
    void OnBeginDeleteSelected();
    void OnBeginFlipNormals();
    void OnBeginCreateFaceGroup();
    void OnBeginClearFaceGroup();
    void OnBeginReplace();
    void OnBeginAlignToTarget();
    void OnBeginAttractToTarget();
    void OnBeginReduce();
    void OnBeginRemesh();
    void OnBeginExtrude();
    void OnBeginExtract();
    void OnBeginOffset();
    void OnBeginBridge();
    void OnBeginHandle();
    void OnBeginHair();
    void OnBeginJoinBoundary();
    void OnBeginStitchBoundary();
    void OnBeginSmooth();
    void OnBeginSmoothBoundary();
    void OnBeginDeform();
    void OnBeginFaceVariationalMove();
    void OnBeginMakePart();
    void OnBeginMakeSolidPart();
    void OnBeginFitPrimitive();
    void OnBeginMakePolygon();
    // Make Slices: the slice maker on one closed mesh without defects; its
    // panel's accept runs the slicing under a progress window.
    void OnBeginMake();
    void OnMakeSlicesDoSlicing();
    // The drop tool's part to the part list (the list's model takes no action).
    void OnAddToLibrary();
    void OnBeginMeasuring();
    void OnBeginMeshQuery();
    void OnBeginDuplicate();
    void OnBeginSeparate();
    void OnBeginSeparateShells();
    void OnBeginAlignSO();
    void OnBeginFacePlanarCut();
    void OnBeginSmoothBrush();
    void OnBeginVolBrush();
    void OnBeginBrush();
    void OnBeginStamp();
    void OnBeginTransform();
    void OnBeginCreatePivot();
    void OnBeginCurveHandle();
    void OnConfigureSceneUnits();
    void OnBeginDeleteSelectedObjects();
    void OnBeginDiscard();
    void OnBeginPlaneCut();
    void OnBeginSOPlaneCut();
    void OnBeginSOTransform();
    void OnBeginFaceTransform();
    void OnBeginBooleanUnion();
    void OnBeginBooleanDifference();
    void OnBeginBooleanIntersection();
    void OnBeginCombine();
    void OnBeginInspector();
    void OnBeginOverhangAnalysis();
    void OnOverhangsSupportAll();
    void OnOverhangsGenerateSolid();
    void OnOverhangsRemoveAllSupport();
    void OnOptimizeOrientationForSupport();
    void OnBeginPrintPreview();
    void OnEndPrintPreview();
    /// The Print menu's way back: through the print actions, which ask
    /// first unless leaving without asking was chosen.
    void OnPrintBackToModelling();
    void OnPrintMoveToPlatform();
    void OnPrintUndoMoveToPlatform();
    void OnPrintFitToBuildVolume();
    void OnPrintScaleToFit();
    void OnPrintRepair();
    void OnPrintHollow();
    void OnPrintThicken();
    void OnPrintRemoveHollowThicken();
    void OnPrintSeparateShells();
    void OnPrintDeleteSelected();
    void OnPrintSendToPrinter();
    void OnBeginClearanceAnalysis();
    void OnBeginConvexDecomposition();
    void OnBeginCreateInteriorSurface();
    void OnBeginDeviationAnalysis();
    void OnBeginExtractExteriorSurface();
    void OnBeginGenerateFaceGroups();
    void OnBeginHollow();
    void OnBeginMakePattern();
    void OnBeginMakeSolid();
    void OnBeginMirror();
    void OnBeginOrientationOptimization();
    void OnBeginPrintBedLayout();
    void OnBeginSliceAnalysis();
    void OnBeginSplitNonManifoldSurface();
    void OnBeginStabilityAnalysis();
    void OnBeginStrengthAnalysis();
    void OnBeginThicknessAnalysis();
    void OnBeginUnifyPatches();
    void OnBeginUnwrap();
    void OnBeginWeldCracks();

    // Selection, copy, target surface and the running tool.
    void OnSetTargetSurface();
    void OnClearTargetSurface();
    void OnSelectAll();
    void OnExpandSelectionOneRing();
    void OnContractSelectionOneRing();
    void OnInvert();
    void OnInvertConnected();
    void OnOptimizeSelectionBoundary();
    void OnSelectPaintMode();
    void OnSelectLassoMode();
    void OnExpandToConnected();
    void OnExpandToConnectedGroups();
    void OnExpandToSameGroups();
    void OnSelectVisible();
    void OnSelectVisible(int nMode);
    void OnCopy();
    void OnAnalyzeMassProperties();
    void OnListParametersForCurrentTool();
    void OnInspectorRepairAll();
    void OnThicknessRepairAll();
    void OnHollowGenerateHoles();
    void OnHollowRemoveHoles();

signals:
    // Emitted when a file was opened at start-up (the path).
    void FileOpenedAtStartup(const QString& sPath);
    void OnAddCurrentPartToLibrary();
    void onWindowMoved();
    void onObjectsToggleVisibility(bool all);
    void onWindowMinimized();
    void readyToCapture();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    // The save commands' common way: the thumbnail rendered, the view put
    // back, then the save dialog (a copy, or no current project) or the
    // save over the current project.
    void BeginOnlineSave(bool bCopy);
    void ContinueOnlineSave(bool bCopy);
    // A new sign-in dialog on the page, shown; the slot returns at once.
    QDialog* OpenLoginView(const QString& sUrl);
    // The session pair into the keyring (an incomplete pair removed from
    // it); a pair in the settings file from an older run goes once the
    // keyring holds it.
    void WriteSessionPair(QSettings& settings);
    // An account page in the system browser, after the network check.
    void OpenAccountPage(const QString& sUrl);
    MainWindow();
    // Redraws the view with its caches dropped and updates the browser's target marks.
    void RefreshTargetSurface();
    // Clear Target, Previous View and Next View are enabled while they have
    // something to act on (a target, a kept view before or after this one).
    void UpdateTargetAndViewCommands();
    void Initialize3DView();
    void CreateActions();
    // Clears the bar (old menus go too), sets its style and font.
    void BeginMenuBar();
    // Between the empty scene's and the full bar, the bar follows whether the
    // scene has objects (switched once control is back in the event loop, so
    // that a menu's own command never deletes its menu).
    void FollowSceneWithMenuBar();
    int m_nMenuBarKind = 0;
    QMenu* AddMenu(const QString& sTitle);
    void AddDevelopmentMenu(bool bCommands);
    void AddAccountMenu();
    void AddHelpEntries(QMenu* pHelp, bool bToolHelp, bool bPrintingInfo, bool bLog);
    void AddThemeMenu(QMenu* pParent);
    // Checks the current scheme's entry.
    void SyncThemeMenu();
    // One undo or redo step of the current context's history.
    void StepHistory(bool bRedo, bool bSkipTools);
    // Removes the live analyses and stops the live-mesh exchange of the
    // current context (only once closing goes on).
    void ShutDownLiveManagers();

    // How a tool-start slot starts its tool (MainWindowToolStarts.cpp): the
    // new tool, or empty when it did not start.
    struct DirectToolStart;
    std::shared_ptr<Tool> StartTool(const DirectToolStart& start, ToolInitializer* pInitializer = nullptr);

    // Connects the usage capture to the main tool manager and scene.
    void ConnectUsageCapture(bool bConnect);

    // Web services (deployment settings).
    QString m_sApplicationCode;
    QString m_sSession;
    QString m_sSecureSession;
    QString m_sUserKind;
    QString m_sAssetId;
    QString m_sParentAssetId;
    QString m_sApiBase;
    QString m_sApiV2Base;
    QPointer<QDialog> m_pLoginView;
    QString m_sCommunitySite;
    QString m_sSiteApplicationCode;
    fcUserData* m_pUserData = nullptr;
    bool m_bSignedIn = false;
    bool m_bUseBetaServers = false;
    QPointer<QWidget> m_pProgressDialog;
    QLabel* m_pProgressLabel = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    QTimer* m_pDispatchTimer = nullptr;
    QTimer* m_pAutoSaveTimer = nullptr;
    QTimer* m_pLiveTimer = nullptr;
    int m_nModalDepth = 0;
    std::shared_ptr<SceneUIContext> m_pCurrentContext;
    std::shared_ptr<SceneUIContextCollection> m_pContexts;
    std::shared_ptr<GenericClipboard> m_pClipboard;
    QString m_sSceneFileName;
    SinglePaneGraphicsView* m_pView = nullptr;
    GraphicsViewScene3D* m_pScene3D = nullptr;
    QPointer<QSceneGraphWidget> m_pObjectBrowser;
    QPointer<QSceneGraphWidget> m_pPRXObjectBrowser;
    int m_nObjectBatchDepth = 0;
    bool m_bSelectionDue = false;
    bool m_bActionBarDue = false;
    QPointer<QWidget> m_pLibraryEnclosure;
    QPointer<QWidget> m_pLibraryList;
    QPointer<QToolStatusText> m_pToolStatusText;
    QPointer<QModelStatusText> m_pModelStatusText;
    bool m_bLibrariesInitialized = false;
    // File > Import Parts Folder's way to the current part library.
    std::unique_ptr<CurrentPartLibraryServices> m_pPartLibraries;
    std::array<QAction*, ActionCount> m_vActions{};
    QPointer<QAction> m_pShowGridItem;
    QPointer<QAction> m_pShowPrinterBedItem;
    QPointer<QAction> m_pOrthographicViewItem;
    QPointer<QAction> m_pTransparentTargetItem;
    QPointer<QAction> m_pTogglePrinterBedItem;
    QPointer<QAction> m_pSaveSceneItem;
    QPointer<QAction> m_pSendToPrinterItem;
    QPointer<prx::PRXActionHandler> m_pPrintActions;
    QPointer<QMenu> m_pThemeMenu;
    QPointer<QWidget> m_pProxyBanner;
    QPointer<QGraphicsProxyWidget> m_pProxyBannerItem;
    QString m_sOpenFilePath;
    QString m_sSaveFilePath;
    // The visual scheme's name as stored (the schemes come with the view).
    bool m_bLastBrushWasSurface = false;
    bool m_bUpgradeCheckEnabled = false;
    int m_nShownLibraryList = 0;
    bool m_bUsageCaptureStarted = false;

    std::unique_ptr<IMainWindowDocument> m_pDocument;
    std::vector<xgm::SignalConnection> m_vUsageConnections;
    bool m_bPrintMode = false;
    // Connected while an auto-save waits for the end of a press.
    xgm::SignalConnection m_DeferredAutoSave;
    // The target and kept-view changes that enable or disable their commands.
    std::vector<xgm::SignalConnection> m_vCommandStateConnections;
    // The modelling scene's selection changes reach the model status text.
};

// The main window (made on first call); its accessors for other code.
MainWindow* GetMainWindow();
// The main window's modelling context and its tool manager.
std::shared_ptr<MeshToolsContext> GetMainToolsContext();
std::shared_ptr<ToolManager> GetMainToolManager();
// True when the main window exists and "PRX" is its current context.
bool IsPrxContextCurrent();
// Shows the main window's object browser, when there is a window.
void ShowObjectBrowserFromView();

}  // namespace fc
