#include "qtui/MainWindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

#include "SceneGraph/SceneArchive.h"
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

MainWindow*& Instance()
{
    static MainWindow* s_pWindow = nullptr;
    return s_pWindow;
}

// The document until the tool context provides the scene: no objects, so
// nothing is auto-saved; files are only checked for readability.
class SceneLessDocument : public IMainWindowDocument
{
public:
    bool HasObjects() const override { return false; }
    bool StoreScene(SceneArchive&) override { return false; }
    bool RestoreScene(SceneArchive&) override { return false; }
    bool OpenFile(const QString& sPath) override
    {
        QFile file(sPath);
        return file.open(QIODevice::ReadOnly);
    }
    void ExportFile() override {}
};

}  // namespace

MainWindow* MainWindow::GetInstance()
{
    if (Instance() == nullptr) {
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

MainWindow::MainWindow() : m_pDocument(std::make_unique<SceneLessDocument>())
{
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
    if (Instance() == this) {
        Instance() = nullptr;
    }
}

void MainWindow::SetDocument(std::unique_ptr<IMainWindowDocument> pDocument)
{
    m_pDocument = pDocument != nullptr ? std::move(pDocument) : std::make_unique<SceneLessDocument>();
}

void MainWindow::InitializeUI(bool bPrintMode)
{
    fcLog::Printf(" [MainWindow] [Initializing the UI]");
    m_bPrintMode = bPrintMode;
    if (!bPrintMode) {
        BuildMenuBar();
    }
    m_pDispatchTimer->start(1000);
    m_pAutoSaveTimer->start(static_cast<int>(Config::GetInstance()->GetAutoSaveIntervalSeconds()) * 1000);
}

void MainWindow::BuildMenuBar()
{
    menuBar()->clear();
    menuBar()->setStyleSheet(UIStyle::GetInstance()->GetMenuBarStyle());
    QMenu* pFile = menuBar()->addMenu(tr("File"));
    pFile->addAction(tr("Exit"), this, &QWidget::close);
}

void MainWindow::RestoreLoginSession()
{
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
        if (nChoice == 0) {
            if (std::shared_ptr<SceneArchive> pArchive = pManager->LoadMostRecentAutoSave()) {
                if (!m_pDocument->RestoreScene(*pArchive)) {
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
    if (!m_pDocument->StoreScene(*pArchive)) {
        fcLog::Printf("[MainWindow::QueueAutoSave] the scene could not be stored for auto-saving");
        return;
    }
    AutoSaveManager::GetInstance()->EnqueueArchive(std::move(pArchive));
}

void MainWindow::OnStartVorlog()
{
    UsageCaptureManager::GetInstance()->Start();
}

void MainWindow::OnIdle() {}

void MainWindow::closeEvent(QCloseEvent* pEvent)
{
    AutoSaveManager::GetInstance()->WriteShutdownKey();
    UsageCaptureManager::GetInstance()->Stop();
    QMainWindow::closeEvent(pEvent);
}

}  // namespace fc
