#include "qtui/mainwindow/MainWindow.h"

#include <QDir>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QIcon>
#include <QMenuBar>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include "BrushTools/BrushOpNameTable.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "core/GenericClipboard.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "sg/LiveAnalysisManager.h"
#include "sg/LiveMeshManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PrinterBed.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/PrintToolAccess.h"
#include "prx/services/ThreeDHubPrintService.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "qtui/files/CurrentPartLibraryServices.h"
#include "libraries/LibraryManager.h"
#include "qtui/mainwindow/ApplicationEventFilter.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/mainwindow/MainWindowCommandContext.h"
#include "qtui/mainwindow/MainWindowDocument.h"
#include "qtui/files/SceneFileCommands.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/dialogs/SendProgressDialog.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "qtui/dialogs/fcLoginWebView.h"
#include "qtui/dialogs/fcPrinterConfigDialog2.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "qtui/UIManager.h"
#include "qtui/fcUserData.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/MainThreadQueue.h"
#include "sys/ModalBoxes.h"
#include "sys/SettingsLock.h"
#include "sys/UIStyle.h"
#include "sys/VisualSchemeManager.h"
#include "sys/UsageCaptureManager.h"
#include "sys/fcLog.h"

#ifndef FENNIC_API_BASE
#define FENNIC_API_BASE "https://api.fennic.example"
#endif
#ifndef FENNIC_COMMUNITY_SITE
#define FENNIC_COMMUNITY_SITE "https://community.fennic.example"
#endif
#ifndef FENNIC_SITE_APPLICATION_CODE
#define FENNIC_SITE_APPLICATION_CODE "ZK9UV3"
#endif
#ifndef FENNIC_ANALYTICS_APPLICATION_CODE
#define FENNIC_ANALYTICS_APPLICATION_CODE "QX7TR4"
#endif

namespace fc {

namespace {

MainWindow*& Instance()
{
    static MainWindow* s_pWindow = nullptr;
    return s_pWindow;
}

std::function<int()>& IdealThreadCountSource()
{
    static std::function<int()> s_Source;
    return s_Source;
}

int IdealThreadCount()
{
    return IdealThreadCountSource() ? IdealThreadCountSource()() : QThread::idealThreadCount();
}

// Worker threads for the modelling context's tool manager: none added below
// two hardware threads, two with exactly two, else one fewer than there are.
int ChooseToolThreadCount(int nIdeal)
{
    if (nIdeal < 2) {
        return 0;
    }
    return nIdeal == 2 ? 2 : nIdeal - 1;
}

// Operations estimated at this many bytes or more ask first.
constexpr uint64_t LargeMemoryWarningBytes = 1073741824ull;
constexpr int KeptUndoSteps = 10;

}  // namespace

void MainWindow::SetIdealThreadCountSource(std::function<int()> source)
{
    IdealThreadCountSource() = std::move(source);
}

MainWindow* MainWindow::GetInstance()
{
    if (Instance() == nullptr) {
        // Stored only once the constructor has returned: nothing it runs may
        // reach the accessor.
        MainWindow* pWindow = new MainWindow;
        Instance() = pWindow;
    }
    return Instance();
}

MainWindow* MainWindow::PeekInstance()
{
    return Instance();
}

MainWindow* GetMainWindow()
{
    return MainWindow::GetInstance();
}

std::shared_ptr<MeshToolsContext> GetMainToolsContext()
{
    return MainWindow::GetInstance()->GetMainToolsContext();
}

std::shared_ptr<ToolManager> GetMainToolManager()
{
    return GetMainToolsContext()->GetToolManager();
}

void ShowObjectBrowserFromView()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->ShowObjectBrowser();
    }
}

bool IsPrxContextCurrent()
{
    const MainWindow* pWindow = MainWindow::PeekInstance();
    return pWindow != nullptr && pWindow->IsPrxContextCurrent();
}

QString MainWindow::GetWindowTitle()
{
    QString sTitle = QStringLiteral("Halvard Fennic");
    if (Config::GetInstance()->IsLanthornEdition()) {
        sTitle += QStringLiteral(" / Lanthorn Edition");
    }
    if (xgm::AbstractUI::HasRootOverride()) {
        sTitle += QStringLiteral(" DEV [Release]");
    }
    return sTitle;
}

MainWindow::MainWindow()
{
    // 1. The timers exist from the start, unparented and stopped.
    m_pDispatchTimer = new QTimer;
    m_pAutoSaveTimer = new QTimer;
    m_pLiveTimer = new QTimer;

    // 2-3. Size, title, name tables and style metrics.
    resize(800, 730);
    setWindowTitle(GetWindowTitle());
    BrushOpNameTable::GetInstance().Initialize();
    UIStyle::GetInstance()->Initialize();

    // 4-7. The registry makes and initialises both contexts; each gets a
    // locking mutex, and the modelling context's tools their threads and the
    // large-memory question.
    fcLog::Printf(" [MainWindow] [Creating Menu]");
    m_pContexts = std::make_shared<SceneUIContextCollection>();
    m_pCurrentContext = m_pContexts->GetContext(SceneUIContextCollection::MainContextName);
    const std::shared_ptr<MeshToolsContext> pMain = GetMainToolsContext();
    pMain->SetMutex(std::make_shared<xgm::AbstractMutex>());
    const int nThreads = ChooseToolThreadCount(IdealThreadCount());
    if (nThreads > 0) {
        fcLog::Printf(" [MainWindow] setting thread count to %d\n", nThreads);
        pMain->GetToolManager()->SetThreadCount(static_cast<unsigned>(nThreads));
    }
    pMain->GetToolManager()->SetMemoryWarningEnabled(true);
    pMain->GetToolManager()->SetMemoryWarningThreshold(LargeMemoryWarningBytes);
    GetPrintToolsContext()->SetMutex(std::make_shared<xgm::AbstractMutex>());
    m_pDocument = std::make_unique<MainWindowDocument>(pMain);
    // The preferences dialog's Add and View open the printer properties dialog.
    fcSettingsDialog::SetPrinterPropertiesOpener(fcPrinterConfigDialog2::GetOpener());
    // Printer beds are scaled into the scene shown: the print scene while
    // print preparation is up (its units may change there), else the
    // modelling scene.
    prx::SetSceneScaleSource([] {
        const MainWindow* pWindow = MainWindow::PeekInstance();
        std::shared_ptr<MeshToolsContext> pContext = pWindow != nullptr ? pWindow->GetSceneUIContext() : nullptr;
        if (pContext == nullptr && pWindow != nullptr) {
            pContext = pWindow->GetMainToolsContext();
        }
        return pContext != nullptr && pContext->GetToolManager() != nullptr
                   ? pContext->GetToolManager()->GetWorldToSceneScale()
                   : 1.0;
    });
    // The print services find the print tool in the print context.
    prx::SetPrintToolManagerSource([]() -> std::shared_ptr<ToolManager> {
        const MainWindow* pWindow = MainWindow::PeekInstance();
        const std::shared_ptr<MeshToolsContext> pContext = pWindow != nullptr ? pWindow->GetPrintToolsContext() : nullptr;
        return pContext != nullptr ? pContext->GetToolManager() : nullptr;
    });
    // An order to an online print service shows its progress in this dialog.
    prx::PrintServicesMgr::SetProgressDialogFactory(
        [](prx::IPrintService* pService) -> QObject* { return new SendProgressDialog(pService); });
    // 3D Hubs orders for the signed-in user, signing in through the account's view.
    prx::ThreeDHubPrintService::Register();
    prx::ThreeDHubPrintService::Account hubsAccount;
    hubsAccount.isSignedIn = [] { return MainWindow::PeekInstance() != nullptr && MainWindow::PeekInstance()->IsSignedIn(); };
    hubsAccount.useBetaServers = [] {
        return MainWindow::PeekInstance() != nullptr && MainWindow::PeekInstance()->UseBetaServers();
    };
    hubsAccount.session = [] { return MainWindow::PeekInstance() != nullptr ? MainWindow::PeekInstance()->GetSession() : QString(); };
    hubsAccount.languageCode = [] {
        return MainWindow::PeekInstance() != nullptr ? MainWindow::PeekInstance()->GetLanguageCode() : QStringLiteral("en");
    };
    hubsAccount.openSignInView = [](const QString& sAddress) -> QObject* {
        auto* pView = new fcLoginWebView(nullptr);
        pView->OpenLoginPage(510, 450, sAddress);
        pView->show();
        return pView;
    };
    prx::ThreeDHubPrintService::SetAccount(std::move(hubsAccount));

    // 8. File name, clipboard, separator style.
    m_sSceneFileName = QStringLiteral("SCENE_WITH_NO_FILENAME");
    m_pClipboard = std::make_shared<GenericClipboard>();
    setStyleSheet(UIStyle::GetInstance()->GetMainWindowSeparatorStyle());

    // 9-11. Actions, menu bar, tool panel.
    fcLog::Printf(" [MainWindow] [Initializing Actions]");
    CreateActions();
    setMenuBar(new QMenuBar);
    fcLog::Printf(" [MainWindow] [Updating Action Bar]");
    UIManager::GetInstance()->UpdateToolPanel();

    // 12-13. The 3D view and the contexts' connections.
    fcLog::Printf(" [MainWindow] [Initializing 3D View]");
    Initialize3DView();
    fcLog::Printf(" [MainWindow] [Initializing Connections]");
    m_pContexts->SetActiveContext(SceneUIContextCollection::MainContextName);
    m_pContexts->SetListener(this);
    m_vCommandStateConnections.push_back(
        pMain->GetScene()->GetProjectionTargetSignal().Connect([this] { UpdateTargetAndViewCommands(); }));
    m_vCommandStateConnections.push_back(m_pScene3D->m_ViewHistorySignal.Connect([this] { UpdateTargetAndViewCommands(); }));
    UpdateTargetAndViewCommands();

    // 14. Saved state.
    fcLog::Printf(" [MainWindow] [Restoring Application State]");
    m_sOpenFilePath.clear();
    m_sSaveFilePath.clear();
    RestoreWindowState();

    // 15. Undo limits: crop at one and a half budgets down to one, keeping 10 steps.
    const uint64_t nBudget = Config::GetInstance()->GetMaxUndoMemorySize();
    pMain->GetActionHistory()->SetMemoryLimits(true, nBudget + nBudget / 2, nBudget, KeptUndoSteps);

    // 16. Timers.
    connect(m_pDispatchTimer, &QTimer::timeout, this, &MainWindow::OnDispatchTimer);
    m_pDispatchTimer->start(1000);
    connect(m_pAutoSaveTimer, &QTimer::timeout, this, &MainWindow::OnAutoSaveTimer);
    m_pAutoSaveTimer->start(static_cast<int>(Config::GetInstance()->GetAutoSaveIntervalSeconds()) * 1000);
    m_nModalDepth = 0;
    connect(m_pLiveTimer, &QTimer::timeout, this, &MainWindow::OnLiveTimer);
    m_pLiveTimer->start(15);

    // 17-21. Upgrade check, icon, web services, user record, own event filter.
    m_bUpgradeCheckEnabled = !xgm::AbstractUI::HasRootOverride();
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    m_sApplicationCode = QStringLiteral(FENNIC_ANALYTICS_APPLICATION_CODE);
    m_sApiBase = QStringLiteral(FENNIC_API_BASE);
    m_sApiV2Base = m_sApiBase + QStringLiteral("/api/v2/");
    m_sCommunitySite = QStringLiteral(FENNIC_COMMUNITY_SITE);
    m_sSiteApplicationCode = QStringLiteral(FENNIC_SITE_APPLICATION_CODE);
    m_pUserData = fcUserData::GetInstance();
    installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // No command set may run against the window while it is taken down.
    delete MainWindowCommandContext::Find(this);
    ConnectUsageCapture(false);
    if (m_bUsageCaptureStarted) {
        // The usage-capture wrapper outlives the window: it must not call back
        // into it.
        UsageCaptureManager* pCapture = UsageCaptureManager::GetInstance();
        pCapture->SetSignalConnector(nullptr);
        pCapture->SetThumbnailProvider(nullptr);
    }
    m_DeferredAutoSave.Disconnect();
    for (xgm::SignalConnection& connection : m_vCommandStateConnections) {
        connection.Disconnect();
    }
    m_pContexts->SetListener(nullptr);
    CloseProgressDialog();
    // The view goes before its scene, the scene (with the object browser)
    // before the contexts.
    delete m_pPRXObjectBrowser.data();
    m_pPartLibraries.reset();
    delete m_pLibraryEnclosure.data();
    // The tool help text has no parent.
    delete m_pToolStatusText.data();
    delete m_pView;
    m_pView = nullptr;
    delete m_pScene3D;
    m_pScene3D = nullptr;
    // The timers have no parent: they go with the window.
    delete m_pLiveTimer;
    delete m_pAutoSaveTimer;
    delete m_pDispatchTimer;
    if (Instance() == this) {
        Instance() = nullptr;
    }
}

void MainWindow::Initialize3DView()
{
    fcLog::Printf("   [MainWindow::Initialize3DView] [Creating 3D View]");
    m_pScene3D = new GraphicsViewScene3D(m_pContexts);
    fcLog::Printf("   [MainWindow::Initialize3DView] [Creating GraphicsView]");
    m_pView = new SinglePaneGraphicsView(m_pScene3D, this);
    setCentralWidget(m_pView);
    connect(m_pView, &SinglePaneGraphicsView::onRequestAppendOrOpenFile, this, &MainWindow::OnRequestAppendOrOpenFile);
    m_pScene3D->SetColorScheme(VisualSchemeManager::GetInstance().GetScheme());
    fcLog::Printf("   [MainWindow::Initialize3DView] [Creating ToolHelpWidget]");
    m_pToolStatusText = new QToolStatusText(true, nullptr);
    m_pToolStatusText->SetHelpDatabase(m_pContexts->GetContext(SceneUIContextCollection::MainContextName)->GetHelpDatabase());
    m_pToolStatusText->hide();

    // The selection's counts float over the view's bottom-right corner.
    m_pModelStatusText = new QModelStatusText(true, nullptr);
    QGraphicsProxyWidget* pStatusItem = m_pScene3D->addWidget(m_pModelStatusText);
    pStatusItem->setFlag(QGraphicsItem::ItemIsMovable);
    pStatusItem->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    connect(m_pView, &SinglePaneGraphicsView::onResized, m_pModelStatusText.data(), &QModelStatusText::OnUpdatePosition);
    connect(m_pView, &SinglePaneGraphicsView::onResized, UIManager::GetInstance(), &UIManager::OnUpdateCloseButtonPosition);

    // The object browser floats over the view.
    m_pObjectBrowser = new QSceneGraphWidget(false, nullptr, 10);
    m_pScene3D->addWidget(m_pObjectBrowser);
    connect(m_pView, &SinglePaneGraphicsView::onResized, m_pObjectBrowser.data(), &QSceneGraphWidget::OnUpdatePosition);
    m_pObjectBrowser->SetScene(GetMainToolsContext()->GetScene());
    connect(m_pObjectBrowser.data(), &QSceneGraphWidget::close, this, &MainWindow::OnCloseObjectBrowser);
    connect(this, &MainWindow::onObjectsToggleVisibility, m_pObjectBrowser.data(),
            &QSceneGraphWidget::onObjectsToggleVisibility);
}

void MainWindow::SetDocument(std::unique_ptr<IMainWindowDocument> pDocument)
{
    m_pDocument = pDocument != nullptr ? std::move(pDocument) : std::make_unique<MainWindowDocument>(GetMainToolsContext());
}

std::shared_ptr<MeshToolsContext> MainWindow::GetMainToolsContext() const
{
    return m_pContexts->GetContext(SceneUIContextCollection::MainContextName);
}

std::shared_ptr<MeshToolsContext> MainWindow::GetPrintToolsContext() const
{
    return m_pContexts->GetContext(SceneUIContextCollection::PrintContextName);
}

QString MainWindow::GetActiveContextName() const
{
    return m_pContexts != nullptr ? QString::fromStdString(m_pContexts->GetActiveContextName()) : QString();
}

bool MainWindow::IsMouseOrPenDown() const
{
    return m_pScene3D != nullptr && m_pScene3D->IsMouseOrPenDown();
}

bool MainWindow::HasSceneObjects() const
{
    const std::shared_ptr<MeshToolsContext> pContext = GetSceneUIContext();
    return pContext != nullptr && !pContext->GetScene()->GetObjects().empty();
}

void MainWindow::SetSessions(const QString& sSession, const QString& sSecureSession)
{
    m_sSession = sSession;
    m_sSecureSession = sSecureSession;
}

void MainWindow::InitializeUI(bool bPrintMode)
{
    fcLog::Printf(" [MainWindow] [Initializing the UI]");
    m_bLastBrushWasSurface = false;
    m_bPrintMode = bPrintMode;
    PersistentBrushSettingsManager::GetInstance()->RestoreSettings(*OpenApplicationSettings());
    UIManager::GetInstance()->Initialize(bPrintMode);
    if (!bPrintMode) {
        BuildEmptySceneMenuBar();
        // The asset libraries start loading their entries in the background.
        InitializeLibraries();
        if (m_pPartLibraries == nullptr) {
            m_pPartLibraries = std::make_unique<CurrentPartLibraryServices>();
        }
    }
    static bool s_bUpgradeCheckStarted = false;
    if (!s_bUpgradeCheckStarted) {
        s_bUpgradeCheckStarted = true;
        QTimer::singleShot(0, this, &MainWindow::OnInitializeUpgradeCheck);
        RunTestHarness();
    }
    // Other programs on this machine may drive the window only when the user
    // has switched that on; the server listens on the loopback address only.
    // Runs again whenever the interface is set up anew, which keeps the one
    // server and hands it this window.
    if (Config::GetInstance()->IsRemoteStoredCommandServerEnabled()) {
        MainWindowCommandContext::StartRemoteCommandServer(this);
    }
}

void MainWindow::InitializeLibraries()
{
    if (m_bLibrariesInitialized) {
        return;
    }
    // Made when missing; a folder that cannot be made is reported by the
    // manager ("Folder Not Found") rather than ending the program.
    const QString sLibraries = xgm::AbstractUI::GetLibrariesPath(false);
    if (!xgm::AbstractUI::DirectoryExists(sLibraries)) {
        QDir().mkpath(sLibraries);
    }
    // The default part library's folder too: a tree without it (never
    // installed, or emptied by the user) starts with an empty library rather
    // than a read error at every start.
    const QString sDefaultParts = xgm::AbstractUI::GetPartsPath() + QStringLiteral("/default");
    if (xgm::AbstractUI::DirectoryExists(sLibraries) && !xgm::AbstractUI::DirectoryExists(sDefaultParts)) {
        QDir().mkpath(sDefaultParts);
    }
    LibraryManager::GetInstance()->InitializeFromPath(sLibraries);
    m_bLibrariesInitialized = true;
}

void MainWindow::ConnectIdleSignal(ApplicationEventFilter* pFilter)
{
    connect(pFilter, &ApplicationEventFilter::OnIdle, this, &MainWindow::OnIdle);
}

int MainWindow::OpenFileAtStartup(const QString& sPath, bool bPrintMode)
{
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    // The work of runs that ended without closing is offered before the file
    // is opened, as at a start without one: opening a file must not throw
    // away another run's work. What was let go goes, and so do the
    // auto-saves of lock-less runs but the last one's (WriteStartupKey), so
    // that crashes do not pile up.
    OfferCrashRecovery();
    const bool bOpened = m_pDocument->OpenFile(sPath);
    if (bOpened) {
        UsageCaptureManager::GetInstance()->DocumentOpened(sPath);
        if (!bPrintMode) {
            UIManager::GetInstance()->EnableActionBar();
        }
        emit FileOpenedAtStartup(sPath);
    } else {
        fcLog::Printf("[MainWindow::OpenFileAtStartup] could not open %s", sPath.toUtf8().constData());
    }
    AutoSaveManager::GetInstance()->WriteStartupKey(false);
    return bOpened ? 1 : 0;
}

void MainWindow::ExportFile()
{
    m_pDocument->ExportFile();
}

// ---- timers and idle work ----------------------------------------------------------

void MainWindow::OnDispatchTimer()
{
    MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
    pQueue->ExecutePending(pQueue->GetMainQueueID());
}

void MainWindow::OnAutoSaveTimer()
{
    if (GetMainToolsContext()->GetScene()->GetObjects().empty()) {
        return;
    }
    if (!IsMouseOrPenDown()) {
        QueueAutoSave();
        return;
    }
    // Deferred to the end of the press; several ticks during one press still
    // give one archive.
    if (!m_DeferredAutoSave.IsConnected()) {
        m_DeferredAutoSave = m_pScene3D->m_InteractionEndedSignal.Connect([this] { QueueAutoSave(); });
    }
}

void MainWindow::OnForceAutosaveGeneration()
{
    QueueAutoSave();
}

void MainWindow::QueueAutoSave()
{
    if (m_nModalDepth > 0) {
        return;
    }
    m_DeferredAutoSave.Disconnect();
    if (!m_pDocument->HasObjects()) {
        return;
    }
    std::shared_ptr<SceneArchive> pArchive = CreateSceneArchive();
    if (!m_pDocument->StoreScene(pArchive)) {
        fcLog::Printf("[MainWindow::QueueAutoSave] the scene could not be stored for auto-saving");
        return;
    }
    AutoSaveManager::GetInstance()->EnqueueArchive(std::move(pArchive));
}

void MainWindow::OnLiveTimer()
{
    if (const std::shared_ptr<LiveMeshManager> pLiveMeshes = m_pCurrentContext->GetLiveMeshManager()) {
        pLiveMeshes->Update();
    }
}

void MainWindow::OnIdle()
{
    const std::shared_ptr<MeshToolsContext> pContext = GetSceneUIContext();
    if (pContext == nullptr) {
        return;
    }
    const uint64_t nBudget = Config::GetInstance()->GetMaxUndoMemorySize();
    pContext->GetActionHistory()->Compact(KeptUndoSteps, UINT64_MAX, nBudget);
}

void MainWindow::UpdateTargetAndViewCommands()
{
    const std::shared_ptr<Scene> pScene = GetMainToolsContext()->GetScene();
    m_vActions[ActClearTarget]->setEnabled(pScene != nullptr && pScene->GetTargetSO() != nullptr);
    const History<xgm::Camera::CameraState>* pViews =
        m_pScene3D != nullptr ? &m_pScene3D->GetCameraHistory() : nullptr;
    m_vActions[ActPreviousView]->setEnabled(pViews != nullptr && pViews->CanStepBack());
    m_vActions[ActNextView]->setEnabled(pViews != nullptr && pViews->CanStepForward());
}

// ---- usage capture ---------------------------------------------------------------------

void MainWindow::ConnectUsageCapture(bool bConnect)
{
    for (xgm::SignalConnection& connection : m_vUsageConnections) {
        connection.Disconnect();
    }
    m_vUsageConnections.clear();
    if (!bConnect) {
        return;
    }
    const std::shared_ptr<MeshToolsContext> pMain = GetMainToolsContext();
    std::weak_ptr<ToolManager> pWeakManager = pMain->GetToolManager();
    m_vUsageConnections.push_back(pMain->GetToolManager()->m_StackChangedSignal.Connect([pWeakManager] {
        const std::shared_ptr<ToolManager> pManager = pWeakManager.lock();
        const std::shared_ptr<Tool> pTool = pManager != nullptr ? pManager->GetActiveTool() : nullptr;
        if (pTool == nullptr) {
            UsageCaptureManager::GetInstance()->OnToolActivationChanged(nullptr);
            return;
        }
        ActiveToolInfo active;
        active.sTypeName = UsageCaptureManager::ToWString(pTool->GetTypeName());
        active.nToolType = pTool->GetType();
        active.bInteractive = pTool->IsInteractive();
        UsageCaptureManager::GetInstance()->OnToolActivationChanged(&active);
    }));
    std::weak_ptr<Scene> pWeakScene = pMain->GetScene();
    m_vUsageConnections.push_back(pMain->GetScene()->GetProjectionTargetSignal().Connect([pWeakScene] {
        const std::shared_ptr<Scene> pScene = pWeakScene.lock();
        UsageCaptureManager::GetInstance()->OnProjectionTargetChanged(pScene != nullptr &&
                                                                      pScene->GetTargetSO() != nullptr);
    }));
}

// ---- window events -----------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == this) {
        if (pEvent->type() == QEvent::Move) {
            emit onWindowMoved();
        } else if (pEvent->type() == QEvent::WindowStateChange && isMinimized()) {
            emit onWindowMinimized();
        }
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QMainWindow::mouseReleaseEvent(pEvent);
}

void MainWindow::keyPressEvent(QKeyEvent* pEvent)
{
    QMainWindow::keyPressEvent(pEvent);
}

void MainWindow::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    if (fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance()) {
        pDialog->onMainWindowMoved();
    }
}

void MainWindow::showEvent(QShowEvent*) {}

void MainWindow::ShutDownLiveManagers()
{
    if (const std::shared_ptr<LiveAnalysisManager> pAnalyses = m_pCurrentContext->GetLiveAnalysisManager()) {
        pAnalyses->RemoveAllAnalyses();
    }
    if (const std::shared_ptr<LiveMeshManager> pLiveMeshes = m_pCurrentContext->GetLiveMeshManager()) {
        pLiveMeshes->Shutdown();
    }
}

void MainWindow::closeEvent(QCloseEvent* pEvent)
{
    // The question comes first: a cancelled close leaves everything running.
    const std::shared_ptr<MeshToolsContext> pContext = GetSceneUIContext();
    if (pContext != nullptr && pContext->GetScene()->IsModified()) {
        const int nChoice =
            ShowModalChoiceBox(tr("Save changes to the current Fennic document before exiting?"),
                               tr("Your changes will be lost if you don't save."),
                               QStringList{tr("Save"), tr("Don't Save"), tr("Cancel")}, false, ModalIconQuestion);
        if (nChoice == 0) {
            // A save that fails or is abandoned keeps the window open: quitting
            // would lose the changes the user asked to keep.
            if (!m_pDocument->SaveScene()) {
                pEvent->ignore();
                return;
            }
        } else if (nChoice != 1) {
            pEvent->ignore();
            return;
        }
        // Saved or let go: recovered auto-saves are no longer the only copy.
        AutoSaveManager::GetInstance()->ReleaseRecoveredAutoSaves();
    }
    ShutDownLiveManagers();
    PersistentBrushSettingsManager::GetInstance()->SaveSettings(*OpenApplicationSettings());
    UsageCaptureManager::GetInstance()->Stop();
    AutoSaveManager::GetInstance()->WriteShutdownKey();
    SaveWindowState();
    pEvent->accept();
    QMainWindow::closeEvent(pEvent);
    QCoreApplication::quit();
}

}  // namespace fc

// The macros end with this file, which may share a unity batch.
#undef FENNIC_API_BASE
#undef FENNIC_COMMUNITY_SITE
#undef FENNIC_SITE_APPLICATION_CODE
#undef FENNIC_ANALYTICS_APPLICATION_CODE
