/*
 * Builds the program's single main window on first request and drives its periodic work.
 * InitializeUI starts one timer that runs queued UI-thread jobs and one that stores the scene for
 * auto-saving. OpenFileAtStartup and CheckCrashRecovery both offer a crashed run's auto-save
 * before they write the startup key, and closeEvent writes the shutdown key. Scene work is passed
 * on to m_pDocument, while usage capture listens directly to the context's tool manager and scene.
 */
#include "qtui/MainWindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "qtui/MainWindowDocument.h"
#include "qtui/ApplicationEventFilter.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/MainThreadQueue.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"
#include "sys/UsageCaptureManager.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// Returned by reference so that GetInstance can fill the slot and the destructor can empty it.
MainWindow*& Instance()
{
    static MainWindow* s_pWindow = nullptr;
    return s_pWindow;
}

}  // namespace

MainWindow* MainWindow::GetInstance()
{
    if (Instance() == nullptr) {
        // The slot is filled only after the constructor has returned, so PeekInstance answers null
        // during construction and constructor code must not call GetInstance.
        Instance() = new MainWindow;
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

MainWindow::MainWindow() : m_pMainContext(std::make_shared<MeshToolsContext>())
{
    m_pMainContext->Initialize();
    m_pMainContext->SetMutex(std::make_shared<xgm::AbstractMutex>());
    m_pDocument = std::make_unique<MainWindowDocument>(m_pMainContext);
    UIStyle::GetInstance()->Initialize();
    setWindowTitle(QStringLiteral("Fennic"));
    setCentralWidget(new QWidget(this));
    resize(1024, 768);
    m_pDispatchTimer = new QTimer(this);
    connect(m_pDispatchTimer, &QTimer::timeout, this, &MainWindow::OnDispatchTimer);
    m_pAutoSaveTimer = new QTimer(this);
    connect(m_pAutoSaveTimer, &QTimer::timeout, this, &MainWindow::OnAutoSaveTimer);
}

MainWindow::~MainWindow()
{
    // The context is shared and may outlive the window, so the connections to its signals are cut
    // explicitly.
    ConnectUsageCapture(false);
    if (Instance() == this) {
        Instance() = nullptr;
    }
}

void MainWindow::SetDocument(std::unique_ptr<IMainWindowDocument> pDocument)
{
    // m_pDocument is never left null, which is why the other methods use it without a check.
    m_pDocument = pDocument != nullptr ? std::move(pDocument) : std::make_unique<MainWindowDocument>(m_pMainContext);
}

void MainWindow::InitializeUI(bool bPrintMode)
{
    fcLog::Printf(" [MainWindow] [Initializing the UI]");
    m_bPrintMode = bPrintMode;
    if (!bPrintMode) {
        BuildMenuBar();
    }
    m_pDispatchTimer->start(1000);
    // The interval is configured in seconds and the timer wants milliseconds: 120 becomes 120000.
    m_pAutoSaveTimer->start(static_cast<int>(Config::GetInstance()->GetAutoSaveIntervalSeconds()) * 1000);
}

void MainWindow::BuildMenuBar()
{
    // RestoreLoginSession builds the bar again; without the clear, a second File menu would be
    // added.
    menuBar()->clear();
    menuBar()->setStyleSheet(UIStyle::GetInstance()->GetMenuBarStyle());
    QMenu* pFile = menuBar()->addMenu(tr("File"));
    pFile->addAction(tr("Exit"), this, &QWidget::close);
}

void MainWindow::RestoreLoginSession()
{
    // Relies on InitializeUI having set the flag: until then it is false and a bar would be built.
    if (!m_bPrintMode) {
        BuildMenuBar();
    }
}

void MainWindow::ConnectIdleSignal(ApplicationEventFilter* pFilter)
{
    connect(pFilter, &ApplicationEventFilter::Idle, this, &MainWindow::OnIdle);
}

int MainWindow::OpenFileAtStartup(const QString& sPath, bool bPrintMode)
{
    // Events, timers and queued slots keep running during this wait, so the window's state can
    // change before the file is opened.
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    // The last run's auto-saves are offered before the file is opened, and
    // kept: opening a file must not throw away another run's work.
    OfferCrashRecovery();
    const bool bOpened = m_pDocument->OpenFile(sPath);
    if (bOpened) {
        UsageCaptureManager::GetInstance()->DocumentOpened(sPath);
        emit FileOpenedAtStartup(sPath);
    } else {
        fcLog::Printf("[MainWindow::OpenFileAtStartup] could not open %s", sPath.toUtf8().constData());
    }
    (void)bPrintMode;
    // Written whether or not the file opened, and only after the offer above. CheckCrashRecovery
    // passes true instead; false goes with keeping the older auto-saves.
    AutoSaveManager::GetInstance()->WriteStartupKey(false);
    return bOpened ? 1 : 0;
}

void MainWindow::CheckCrashRecovery()
{
    OfferCrashRecovery();
    AutoSaveManager::GetInstance()->WriteStartupKey(true);
}

void MainWindow::OfferCrashRecovery()
{
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    if (!pManager->LastWasCleanShutdown()) {
        const int nChoice =
            ShowModalChoiceBox(tr("Restore"), tr("Fennic recently crashed. Would you like to restore your file?"),
                               QStringList{tr("Restore"), tr("Don't Restore")}, false, ModalIconQuestion);
        // The answer is the index in the button list: 0 is Restore, 1 is Don't Restore. Any other
        // answer than 0, or a null archive, leaves the document as it is.
        if (nChoice == 0) {
            if (std::shared_ptr<SceneArchive> pArchive = pManager->LoadMostRecentAutoSave()) {
                if (!m_pDocument->RestoreScene(pArchive)) {
                    fcLog::Printf("[MainWindow::CheckCrashRecovery] the auto-save could not be restored");
                }
            }
        }
    }
}

void MainWindow::ShowAnalyticsConsentDialog()
{
    const int nChoice = ShowModalChoiceBox(
        tr("Help improve Fennic"),
        tr("May Fennic send anonymous usage data to help us improve it? You can change this later in the "
           "preferences."),
        QStringList{tr("Yes"), tr("No")}, false, ModalIconQuestion);
    Config* pConfig = Config::GetInstance();
    // Yes (0) stores true and No (1) stores false. A negative result changes neither setting, so
    // the question does not count as answered.
    if (nChoice >= 0) {
        pConfig->SetCollectingAnalyticsData(nChoice == 0);
        pConfig->SetUserPreferenceForDataCollectionSet();
    }
}

void MainWindow::ExportFile()
{
    m_pDocument->ExportFile();
}

void MainWindow::OnDispatchTimer()
{
    MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
    pQueue->ExecutePending(pQueue->GetMainQueueID());
}

void MainWindow::OnAutoSaveTimer()
{
    QueueAutoSave();
}

void MainWindow::OnForceAutosaveGeneration()
{
    QueueAutoSave();
}

void MainWindow::QueueAutoSave()
{
    if (!m_pDocument->HasObjects() || m_nModalDepth > 0) {
        return;
    }
    std::shared_ptr<SceneArchive> pArchive = CreateSceneArchive();
    // A failed store only drops this round; the timer keeps running and tries again at its next
    // timeout.
    if (!m_pDocument->StoreScene(pArchive)) {
        fcLog::Printf("[MainWindow::QueueAutoSave] the scene could not be stored for auto-saving");
        return;
    }
    AutoSaveManager::GetInstance()->EnqueueArchive(std::move(pArchive));
}

void MainWindow::OnStartVorlog()
{
    UsageCaptureManager* pCapture = UsageCaptureManager::GetInstance();
    // Set before Start, so that the capture already has its means to connect and disconnect when
    // it starts.
    pCapture->SetSignalConnector([this](bool bConnect) { ConnectUsageCapture(bConnect); });
    pCapture->Start();
}

void MainWindow::ConnectUsageCapture(bool bConnect)
{
    // Old connections go first in either case, so connecting twice still leaves two handlers
    // rather than four, and passing false just disconnects.
    for (xgm::SignalConnection& connection : m_vUsageConnections) {
        connection.Disconnect();
    }
    m_vUsageConnections.clear();
    if (!bConnect) {
        return;
    }
    // The handlers are stored in signals of the very objects they read. Strong pointers would keep
    // the tool manager and the scene alive through their own signals.
    std::weak_ptr<ToolManager> pWeakManager = m_pMainContext->GetToolManager();
    m_vUsageConnections.push_back(m_pMainContext->GetToolManager()->m_StackChangedSignal.Connect([pWeakManager] {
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
    std::weak_ptr<Scene> pWeakScene = m_pMainContext->GetScene();
    m_vUsageConnections.push_back(m_pMainContext->GetScene()->GetProjectionTargetSignal().Connect([pWeakScene] {
        const std::shared_ptr<Scene> pScene = pWeakScene.lock();
        UsageCaptureManager::GetInstance()->OnProjectionTargetChanged(pScene != nullptr &&
                                                                      pScene->GetTargetSO() != nullptr);
    }));
}

void MainWindow::OnIdle() {}

void MainWindow::closeEvent(QCloseEvent* pEvent)
{
    // File > Exit also arrives here, because its action calls close(). A run that ends without a
    // close event does not write the key here.
    AutoSaveManager::GetInstance()->WriteShutdownKey();
    UsageCaptureManager::GetInstance()->Stop();
    QMainWindow::closeEvent(pEvent);
}

}  // namespace fc
