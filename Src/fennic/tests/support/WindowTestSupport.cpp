/*
 * Gives window tests one shared application, a clean process state around each case, and ways to
 * find, show and drive the window's controls. SetUp and TearDown both go through
 * ResetProcessWideState, and the files listed at the start of a case decide what the next reset
 * removes. A timer-driven guard closes modal dialogs that get no input. Progress runs pass through
 * one RunWatch: a job's thread can be held at a report there until the listeners have looked on
 * the UI thread. Its mutex guards the listener list and the report numbers, while the stack of
 * running monitors belongs to the UI thread.
 */
#include "WindowTestSupport.h"

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGLWidget>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/widgets/WidgetSizeSettings.h"
#include "libraries/LibraryLoader.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "libraries/PolygonLibrary.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintersData.h"
#include "prx/model/PrintersListFile.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QThreadedProgressMonitor.h"
#include "qtui/fcUserData.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/UsageCaptureManager.h"
#include "sys/VisualSchemeManager.h"

namespace fc {
namespace test {

// The writer is stopped before the queue is emptied, so that it does not take archives while this
// loop does.
void DropQueuedAutoSaves()
{
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    pManager->StopWriter();
    while (pManager->GetQueueLength() > 0) {
        pManager->TakeNextArchive();
    }
}

// Builds the palette on each call, then searches the buttons of all panels for an exact text
// match. The first match wins, and null means that no panel has such a row.
QPushButton* AnalysisPaletteRow(const QString& sText)
{
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->CreateAnalysisToolPanel();
    for (QWidget* pPanel : pUI->GetPanelWidgets()) {
        for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
            if (pButton->text() == sText) return pButton;
        }
    }
    return nullptr;
}

QApplication& Application()
{
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so both must
    // be static rather than locals of this call.
    static int s_nArgc = 1;
    static char s_sName[] = "fennic_window_tests";
    static char* s_vArgv[] = {s_sName, nullptr};
    // Made by the first call and never deleted, so no widget or static object can outlive it while
    // the process runs.
    static QApplication* s_pApp = new QApplication(s_nArgc, s_vArgv);
    // Runs are followed from the program's first one on.
    RunningProgressWindow();
    return *s_pApp;
}

// A quit leaves a mark that makes later local loops return at once; running the main loop once
// clears it. The zero timer has to be queued before exec, which would otherwise not return.
void ClearPendingQuit()
{
    Application();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

namespace {

// A Qt message handler is a plain function without user data, so the target list reaches it
// through this pointer. It is non-null only while TriggeredSlots dumps an object.
std::vector<std::string>* g_pDumpLines = nullptr;

void CollectDump(QtMsgType, const QMessageLogContext&, const QString& sLine)
{
    if (g_pDumpLines != nullptr) {
        g_pDumpLines->push_back(sLine.toStdString());
    }
}

}  // namespace

// Qt offers no public list of an object's connections, so this captures the text of dumpObjectInfo
// through a temporary message handler and parses it. Each result has the form "Class::slot()".
std::vector<std::string> TriggeredSlots(QObject* pObject)
{
    std::vector<std::string> vLines;
    g_pDumpLines = &vLines;
    const QtMessageHandler previous = qInstallMessageHandler(CollectDump);
    pObject->dumpObjectInfo();
    // The earlier handler is put back before the pointer is cleared and the lines are parsed, so
    // later messages go their usual way.
    qInstallMessageHandler(previous);
    g_pDumpLines = nullptr;

    // "        signal: triggered(bool)" is followed by its receivers, one
    // "          --> Class::objectName slot()" line each.
    std::vector<std::string> vSlots;
    bool bInTriggered = false;
    for (const std::string& sLine : vLines) {
        if (sLine.find("signal: ") != std::string::npos) {
            // Every signal line switches the state, so receivers listed under another signal, such
            // as toggled(bool), are skipped until the next triggered line.
            bInTriggered = sLine.find("signal: triggered(") != std::string::npos;
            continue;
        }
        const size_t nArrow = sLine.find("--> ");
        if (!bInTriggered || nArrow == std::string::npos) {
            continue;
        }
        // For "--> MainWindow::main onOpen()" the receiver starts four characters after the arrow
        // and its first space is at 16. The object part "MainWindow::main" loses its name at the
        // last "::", which keeps any namespace in the class, and the result is
        // "MainWindow::onOpen()".
        const std::string sReceiver = sLine.substr(nArrow + 4);
        const size_t nSpace = sReceiver.find(' ');
        std::string sObject = sReceiver.substr(0, nSpace);
        sObject = sObject.substr(0, sObject.rfind("::"));  // drop the object name
        const std::string sSlot = sReceiver.substr(nSpace + 1);
        // rfind with position 0 is a test for the prefix alone; a slot with "_q_" further inside
        // its name is kept.
        if (sSlot.rfind("_q_", 0) == 0) {
            continue;  // Qt's own bookkeeping (a menu watching its entries)
        }
        vSlots.push_back(sObject + "::" + sSlot);
    }
    return vSlots;
}

namespace {

// The files of the part, polygon and user printer folders when the running
// case began: what the case adds besides them is its own.
std::set<QString>& CaseFilesAtStart()
{
    // Handed out by reference: SetUp assigns a new listing to it and KeptFromTheStart reads it.
    static std::set<QString> s_Files;
    return s_Files;
}

// The root folder outside development mode, as the product finds it; it is
// not made here.
QString NormalModeRoot()
{
    // The result is computed before this object goes out of scope, so the lookup runs under the
    // changed environment and the variable is put back afterwards.
    ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    return xgm::AbstractUI::GetRootFolderPath(false);
}

// The folder tree an installed program's start-up leaves before its window
// opens (the root with the libraries', parts', printers' and models'
// folders), made where it is missing, in development mode's root and in the
// user's: the libraries a process makes with its first window find their
// folders whichever case opens it.
void MakeTheInstalledFolderTree()
{
    using xgm::AbstractUI;
    for (const QString& sRoot : {AbstractUI::GetRootFolderPath(false), NormalModeRoot()}) {
        for (const QString& sFolder :
             {sRoot, AbstractUI::GetLibrariesPath(false, sRoot), AbstractUI::GetDefaultShadersPath(sRoot),
              AbstractUI::GetDefaultBrushTexturesPath(sRoot), AbstractUI::GetDefaultPolygonsPath(sRoot),
              AbstractUI::GetPartsPath(sRoot), AbstractUI::GetPrintersPath(false, sRoot),
              AbstractUI::GetModelsPath(false, sRoot)}) {
            // mkpath makes missing parents too and accepts a folder that exists, so repeating this
            // before each case changes nothing.
            QDir().mkpath(sFolder);
        }
    }
}

// The part and polygon library folders and the user printers' folder: those
// of the libraries made so far and those the folder tree names now (when its
// root exists, so that asking shows no box).
QStringList CaseFolders()
{
    QStringList vFolders;
    LibraryManager* pManager = LibraryManager::GetInstance();
    for (const std::shared_ptr<PartLibrary>& pLibrary : pManager->GetPartLibraries()) {
        vFolders.append(pLibrary->GetRootPath());
    }
    if (const std::shared_ptr<PolygonLibrary> pPolygons = pManager->GetCurrentPolygonLibrary()) {
        vFolders.append(pPolygons->GetFolder());
    }
    if (QFileInfo(xgm::AbstractUI::GetRootFolderPath(false)).isDir()) {
        vFolders.append(xgm::AbstractUI::GetPartsPath());
        vFolders.append(xgm::AbstractUI::GetDefaultPolygonsPath());
        vFolders.append(xgm::AbstractUI::GetPrintersPath(false));
    }
    // A null QString compares equal to an empty one, so this drops both kinds.
    // ForgetLibraryAdditions deletes files found under the folders that remain, so a path without
    // a name must not get through.
    vFolders.removeAll(QString());
    // A library's own folder is often the one the folder tree names as well; it is walked once.
    vFolders.removeDuplicates();
    return vFolders;
}

// Lists hidden files and those of subfolders too. The paths are absolute, the form
// KeptFromTheStart looks up, so both sides must keep using absoluteFilePath.
std::set<QString> CaseFiles()
{
    std::set<QString> files;
    for (const QString& sFolder : CaseFolders()) {
        QDirIterator it(sFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.insert(QFileInfo(it.next()).absoluteFilePath());
        }
    }
    return files;
}

// An empty path counts as kept, so a library entry without a file stays in its library.
bool KeptFromTheStart(const QString& sPath)
{
    return sPath.isEmpty() || CaseFilesAtStart().count(QFileInfo(sPath).absoluteFilePath()) > 0;
}

// Takes the entries the running case put into the libraries out again, with
// their files, and removes the other files it wrote into their folders and
// the user printers' folder (a printer it added).
void ForgetLibraryAdditions()
{
    LibraryManager* pManager = LibraryManager::GetInstance();
    for (const std::shared_ptr<PartLibrary>& pLibrary : pManager->GetPartLibraries()) {
        // A window's start queues loads of the part folders' files, which
        // the loader threads take up seconds later, logging each part: the
        // loads still queued are done here, so that none logs into a later
        // case (one that checks that it writes nothing).
        while (pLibrary->GetLoader().LoadNext()) {
        }
        // Runs after the loader has been drained, so that the parts just loaded are in the library
        // when its handles are listed.
        pLibrary->ProcessLoadedParts();
        // The handles are collected first because RemovePart changes the library while the loop
        // runs.
        std::vector<PartLibrary::PartHandle> vParts;
        pLibrary->GetParts(vParts, false);
        for (PartLibrary::PartHandle hPart : vParts) {
            if (!KeptFromTheStart((*hPart)->m_sPath)) {
                pLibrary->RemovePart(hPart);
            }
        }
    }
    if (const std::shared_ptr<PolygonLibrary> pPolygons = pManager->GetCurrentPolygonLibrary()) {
        while (pPolygons->GetLoader().LoadNext()) {
        }
        // The same order as for the parts: drain the loader, merge what it loaded, then compare
        // each entry's path with the listing.
        pPolygons->MergeLoaded();
        for (PolygonLibrary::PartHandle hPart : pPolygons->GetHandles()) {
            if (!KeptFromTheStart(pPolygons->GetPart(hPart)->GetPath())) {
                pPolygons->Discard(hPart);
            }
        }
    }
    // Comes after the library entries and catches files that no entry stands for. CaseFiles
    // returns a finished set, so removing files does not disturb the walk over the folders.
    for (const QString& sFile : CaseFiles()) {
        if (!KeptFromTheStart(sFile)) {
            QFile::remove(sFile);
        }
    }
}

void ForgetPrinters()
{
    // The printers in memory and the state snapshot go before the files. The two paths may name
    // the same file or one that does not exist; QFile::remove then merely returns false.
    PrintersData::DiscardInstance();
    prx::PRXTool::DiscardStateSnapshot();
    for (const QString& sPath : {PrintersListFile::GetPath(), PrintersListFile::GetReadPath()}) {
        if (!sPath.isEmpty()) {
            QFile::remove(sPath);
        }
    }
}

void ForgetKeyring()
{
    MemoryCredentialStore& keyring = Keyring();
    // A case may have left the store unavailable, so it is switched on before its entries are read
    // and removed.
    keyring.SetAvailable(true);
    // The keys are copied out first, because removing an entry while looping over the entries
    // would invalidate the iteration.
    std::vector<QString> vKeys;
    for (const auto& entry : keyring.Entries()) {
        vKeys.push_back(entry.first);
    }
    for (const QString& sKey : vKeys) {
        keyring.Remove(sKey);
    }
    ResetCredentialNotice();
}

// Closes the dialogs a case left shown (a modal one would keep every later
// case's input from the window); the progress windows end with their runs.
void CloseShownDialogs()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        auto* pDialog = qobject_cast<QDialog*>(pWidget);
        if (pDialog != nullptr && pDialog->isVisible()) {
            pDialog->reject();
            // reject is virtual and a dialog may override it to stay open, so hiding it afterwards
            // takes it off the screen in either case.
            pDialog->hide();
        }
    }
}

}  // namespace

// Used before and after each case, so it must work whether or not a window was opened. Shown
// dialogs go first, while the state they may refer to is still there. Returns the path of the new
// settings file, which SetUp keeps for the case.
QString ResetProcessWideState()
{
    Application();
    CloseShownDialogs();
    ForgetLibraryAdditions();
    DropQueuedAutoSaves();
    UsageCaptureManager::GetInstance()->Stop();
    fcUserData::GetInstance()->Reset();
    // The brushes, stamps and brush options the last brush tool left.
    PersistentBrushSettingsManager::ResetInstance();
    ForgetKeyring();
    ForgetPrinters();
    VisualSchemeManager::GetInstance().SelectScheme(VisualSchemeManager::DefaultSchemeName);
    QApplication::clipboard()->clear();
    // The 3D widgets' handle sizes as the first view finds them.
    WidgetSizeSettings::SetSceneExtent(1.0f);
    WidgetSizeSettings::SetWidgetScale(0.75f);
    MainWindow::SetIdealThreadCountSource(nullptr);
    // The configuration as a new start on a fresh settings file reads it: no
    // value, tool setting or remembered preset of an earlier case stays.
    const QString sSettingsFile = UseFreshSettingsFile();
    // Has to follow the switch to the fresh settings file, or the values would be read from the
    // earlier one.
    Config::GetInstance()->ReadAsNewStart();
    return sSettingsFile;
}

// Without a display nothing is set up: the application is not made here, no guard exists and
// TearDown skips its reset.
void WindowTest::SetUp()
{
    if (!HasDisplay()) {
        return;
    }
    Application();
    // A closed window quits the application; later local and modal loops
    // would return at once.
    ClearPendingQuit();
    m_sSettingsFile = ResetProcessWideState();
    MakeTheInstalledFolderTree();
    // Listed after the reset and after the folders are made, so what is present now counts as kept
    // and what the case adds later does not.
    CaseFilesAtStart() = CaseFiles();
    // Made last: its constructor needs the application instance for the event filter.
    m_pDialogGuard = std::make_unique<UnansweredDialogGuard>();
}

void WindowTest::TearDown()
{
    // The window goes before the reset discards the shared objects it worked with. Deleting null
    // does nothing, so a case that never asked for a window passes here as well.
    delete m_pWindow;
    m_pWindow = nullptr;
    if (HasDisplay()) {
        ResetProcessWideState();
    }
    // Released last, so a modal dialog that waits for an answer while the window closes or the
    // state is reset is still watched.
    m_pDialogGuard.reset();
}

// Closes a modal window that has had no input for the given limit. A report passed in replaces the
// default one, which adds a test failure and reads the limit through this object.
UnansweredDialogGuard::UnansweredDialogGuard(std::chrono::milliseconds limit, Report report)
    : m_Limit(limit), m_Report(std::move(report))
{
    if (!m_Report) {
        m_Report = [this](const QString& sTitle, const QString& sText) {
            ADD_FAILURE() << "a modal dialog waited " << m_Limit.count()
                          << " ms without an answer and was closed: \"" << sTitle.toStdString() << "\" / \""
                          << sText.toStdString() << "\"";
        };
    }
    // Installed on the application, the filter sees the events of every object of the UI thread,
    // so input to any dialog is noticed.
    QApplication::instance()->installEventFilter(this);
    QObject::connect(&m_Timer, &QTimer::timeout, this, [this] { Look(); });
    // The clock of a dialog starts at the first tick that sees it. With a limit of 1000 ms, one
    // shown at 100 ms is seen at 250 ms and closed at about 1250 ms.
    m_Timer.start(250);
}

UnansweredDialogGuard::~UnansweredDialogGuard()
{
    m_Timer.stop();
    QApplication::instance()->removeEventFilter(this);
}

// Restarts a dialog's clock when input reaches it. It returns false in every case, so the event
// goes on to its receiver.
bool UnansweredDialogGuard::eventFilter(QObject* pObject, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (pObject->isWidgetType()) {
            // Input goes to a child such as a button, while m_Shown is keyed by top-level windows,
            // hence window(). A window that no tick has seen yet is not in the map and needs no
            // restart.
            const auto it = m_Shown.find(static_cast<QWidget*>(pObject)->window());
            if (it != m_Shown.end()) {
                it->second.second = std::chrono::steady_clock::now();
            }
        }
        break;
    default:
        break;
    }
    return false;
}

void UnansweredDialogGuard::Look()
{
    const auto now = std::chrono::steady_clock::now();
    // The map is rebuilt at each tick, so windows that were closed or are no longer modal drop out
    // and start anew if they come back.
    std::map<QWidget*, std::pair<QPointer<QWidget>, std::chrono::steady_clock::time_point>> shown;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (!pWidget->isVisible() || !pWidget->isModal() || qobject_cast<QThreadedProgressMonitor*>(pWidget)) {
            continue;
        }
        const auto it = m_Shown.find(pWidget);
        // A new dialog can get the address of a deleted one. The QPointer of the old entry is null
        // by then and does not match, so the new dialog gets a new start time instead of the old
        // one's age.
        shown[pWidget] = it != m_Shown.end() && it->second.first == pWidget ? it->second
                                                                            : std::make_pair(QPointer<QWidget>(pWidget), now);
    }
    m_Shown = std::move(shown);
    // Collected apart from the map, because the closing below erases entries and may run a nested
    // event loop in which this method replaces m_Shown.
    std::vector<QPointer<QWidget>> vUnanswered;
    for (const auto& entry : m_Shown) {
        if (now - entry.second.second >= m_Limit) {
            vUnanswered.push_back(entry.second.first);
        }
    }
    for (const QPointer<QWidget>& pDialog : vUnanswered) {
        if (pDialog == nullptr) {
            continue;
        }
        QStringList vTexts;
        for (QLabel* pLabel : pDialog->findChildren<QLabel*>()) {
            if (pLabel->isVisible() && !pLabel->text().isEmpty()) {
                vTexts.append(pLabel->text());
            }
        }
        // Erased before the report and the rejection, which may run event loops of their own: a
        // nested tick then counts the dialog from zero instead of reporting it a second time.
        m_Shown.erase(pDialog.data());
        ++m_nClosed;
        m_Report(pDialog->windowTitle(), vTexts.join(QStringLiteral(" / ")));
        // The report is a caller's function and may delete the dialog; the QPointer shows that.
        if (pDialog == nullptr) {
            continue;
        }
        if (auto* pAsDialog = qobject_cast<QDialog*>(pDialog.data())) {
            pAsDialog->reject();
        }
        // Covers modal windows that are no QDialog and dialogs whose reject leaves them open.
        if (pDialog != nullptr && pDialog->isVisible()) {
            pDialog->close();
        }
    }
}

// The window is taken at first use, so a case that never calls this leaves m_pWindow null.
MainWindow* WindowTest::Window()
{
    if (m_pWindow == nullptr) {
        m_pWindow = MainWindow::GetInstance();
    }
    return m_pWindow;
}

// Returns the view's pixels as RGBA bytes, four to a pixel, with the bottom row first as
// glReadPixels delivers them. A view of 640 by 480 gives 1,228,800 bytes. Without bInvalidate the
// view is repainted but not told that its content changed.
std::vector<unsigned char> WindowTest::ReadViewFrame(bool bInvalidate)
{
    // The items shown over the view (panels, pop-ups) are hidden while the
    // frame is drawn and shown again after; hidden ones stay hidden.
    std::vector<QGraphicsItem*> vItems;
    for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
        if (pItem->isVisible()) {
            vItems.push_back(pItem);
        }
    }
    // The visible items were listed first, so that showing them again below does not reveal one
    // that was hidden before.
    for (QGraphicsItem* pItem : vItems) {
        pItem->hide();
    }
    // Buffer swaps off (the setter is protected), so the back buffer keeps the frame.
    struct Access : QGLWidget
    {
        using QGLWidget::setAutoBufferSwap;
    };
    QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
    // The using declaration makes the setter accessible through Access, yet the pointer has the
    // type of a QGLWidget member. It can therefore be called on any QGLWidget, without a cast to
    // Access.
    void (QGLWidget::*pSet)(bool) = &Access::setAutoBufferSwap;
    (pWidget->*pSet)(false);
    if (bInvalidate) {
        Window()->Invalidate3DView();
    }
    // repaint draws before it returns; update would only queue the drawing, and the read below
    // would get an older frame.
    Window()->GetGraphicsView()->viewport()->repaint();
    // The GL calls below act on the current context, so this widget's must be made current after
    // the painting.
    pWidget->makeCurrent();
    std::vector<unsigned char> vBytes(static_cast<size_t>(pWidget->width()) * pWidget->height() * 4);
    glReadBuffer(GL_BACK);
    // Rows are stored without padding, which the size of vBytes and the pixel arithmetic of
    // SilhouetteInterior count on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pWidget->width(), pWidget->height(), GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
    for (QGraphicsItem* pItem : vItems) {
        pItem->show();
    }
    return vBytes;
}

// Finds an entry by its visible text in a menu of the menu bar; entries of submenus are not
// searched. Every ampersand is removed before comparing, on a copy of the text: "&Open" matches
// "Open", and "Cut && Paste" must be asked for as "Cut  Paste" with two spaces.
QAction* WindowTest::MenuBarItem(const QString& sMenu, const QString& sItem)
{
    for (QAction* pMenu : Window()->menuBar()->actions()) {
        if (pMenu->menu() == nullptr || pMenu->text().remove(QLatin1Char('&')) != sMenu) {
            continue;
        }
        for (QAction* pAction : pMenu->menu()->actions()) {
            if (pAction->text().remove(QLatin1Char('&')) == sItem) {
                return pAction;
            }
        }
    }
    return nullptr;
}

QPushButton* WindowTest::EditPaletteButton(const QString& sText)
{
    UIManager* pUI = UIManager::GetInstance();
    pUI->CreateEditToolPanel();
    const QList<QWidget*> vPanels = pUI->GetPanelWidgets();
    if (vPanels.isEmpty()) {
        return nullptr;
    }
    // Looks in the last panel alone, unlike AnalysisPaletteRow, so it relies on the edit panel
    // being at the end of the list once it has been created.
    for (QPushButton* pButton : vPanels.back()->findChildren<QPushButton*>()) {
        if (pButton->text() == sText) {
            return pButton;
        }
    }
    return nullptr;
}

// Widgets embedded in the graphics scene are not children of the window, so findChildren misses
// them. They are added through their proxies, each embedded widget followed by its descendants.
QList<QWidget*> WindowTest::WindowAndViewWidgets()
{
    QList<QWidget*> lWidgets = Window()->findChildren<QWidget*>();
    if (Window()->GetGraphicsViewScene() == nullptr) {
        return lWidgets;
    }
    for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
        // QGraphicsItem is no QObject, so dynamic_cast is needed here instead of qobject_cast.
        auto* pProxy = dynamic_cast<QGraphicsProxyWidget*>(pItem);
        if (pProxy == nullptr || pProxy->widget() == nullptr) {
            continue;
        }
        lWidgets.append(pProxy->widget());
        lWidgets.append(pProxy->widget()->findChildren<QWidget*>());
    }
    return lWidgets;
}

// Accepts a button by its text or its object name. Hidden ones are passed over, since a panel that
// is not shown can hold a button of the same text.
QAbstractButton* WindowTest::ShownButton(const QString& sTextOrName)
{
    for (QAbstractButton* pButton : WindowAndViewWidgetsOf<QAbstractButton>()) {
        if ((pButton->text() == sTextOrName || pButton->objectName() == sTextOrName) && pButton->isVisible()) {
            return pButton;
        }
    }
    return nullptr;
}

QWidget* WindowTest::ShownWidget(const QString& sName)
{
    for (QWidget* pWidget : WindowAndViewWidgets()) {
        if (pWidget->objectName() == sName && pWidget->isVisible()) {
            return pWidget;
        }
    }
    return nullptr;
}

// Sends one wheel event to the middle of the view and handles it before returning. nDelta is the
// vertical angle in eighths of a degree; a common mouse notch is 120.
void WindowTest::WheelOverView(int nDelta, Qt::KeyboardModifiers modifiers)
{
    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    const QPoint pos(pViewport->width() / 2, pViewport->height() / 2);
    QWheelEvent event(pos, pViewport->mapToGlobal(pos), QPoint(), QPoint(0, nDelta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pViewport, &event);
}

void WindowTest::DragInView(const QPoint& from, const QPoint& to)
{
    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int k = 1; k <= 4; ++k) {
        // Four even steps, the last at the end point. From (0,0) to (40,20) the moves go to
        // (10,5), (20,10), (30,15) and (40,20).
        const QPoint p = from + (to - from) * k / 4;
        // A move has no button of its own, so the first button argument is empty and the held left
        // button stands in the second.
        QMouseEvent move(QEvent::MouseMove, p, pViewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
    }
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, to);
}

// One move of a drag that the caller has begun; the press and the release are the caller's.
void WindowTest::MoveHeldInView(const QPoint& to)
{
    QWidget* pViewport = Window()->GetGraphicsView()->viewport();
    QMouseEvent move(QEvent::MouseMove, to, pViewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
}

std::shared_ptr<MeshSO> WindowTest::AddSelectedMesh(xgm::VFTriangleMesh* pMesh)
{
    auto pObject = std::make_shared<MeshSO>();
    // The surface is set before the object enters the scene, so that the scene first meets it with
    // its mesh.
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    const std::shared_ptr<MeshToolsContext> pContext = Window()->GetMainToolsContext();
    pContext->GetScene()->AddSceneObject(pObject, true);
    pContext->GetScene()->SelectObject(pObject, false, true);
    pContext->GetActionHistory()->PushInteractionGuard();
    return pObject;
}

// Marks a pixel when the whole square around it, nInset pixels to each side, differs from the
// empty frame. With nInset 1, a shape covering 2 to 6 in both directions yields 3 to 5, nine
// pixels. Both frames must hold nWidth * nHeight * 4 bytes.
std::vector<bool> WindowTest::SilhouetteInterior(const std::vector<unsigned char>& vFrame,
                                                 const std::vector<unsigned char>& vEmpty, int nWidth, int nHeight,
                                                 int nInset)
{
    auto shows = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * nWidth + x) * 4;
        // The alpha byte is left out, so a pixel that differs in alpha alone does not count as
        // part of the shape.
        return vFrame[i] != vEmpty[i] || vFrame[i + 1] != vEmpty[i + 1] || vFrame[i + 2] != vEmpty[i + 2];
    };
    std::vector<bool> vInside(static_cast<size_t>(nWidth) * nHeight, false);
    // The margin keeps the square within the frame; its pixels stay false. If the insets meet or
    // overlap, the loops do not run and the whole result is false.
    for (int y = nInset; y < nHeight - nInset; ++y) {
        for (int x = nInset; x < nWidth - nInset; ++x) {
            bool bAll = true;
            for (int dy = -nInset; dy <= nInset && bAll; ++dy) {
                for (int dx = -nInset; dx <= nInset && bAll; ++dx) {
                    bAll = shows(x + dx, y + dy);
                }
            }
            vInside[static_cast<size_t>(y) * nWidth + x] = bAll;
        }
    }
    return vInside;
}

void WindowTest::ShowAndActivate()
{
    Window()->show();
    QApplication::setActiveWindow(Window());
    // An expectation, not an assertion: if the window is not exposed in time the failure is
    // recorded and the case goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window()));
    QApplication::processEvents();
}

// The menu bar is built before the window is shown, and the tool panels are registered before the
// interface is enabled, since the enabled interface relies on them.
void WindowTest::ShowForEditing(bool bActionBar)
{
    MainWindow* pWindow = Window();
    if (bActionBar) {
        UIManager::GetInstance()->Initialize(false);
    }
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    // The panels start-up registers (another test may have cleared them),
    // following the active tool once the interface is enabled.
    UIManager::GetInstance()->RegisterStandardToolPanels();
    UIManager::GetInstance()->EnableUI();
}

namespace {

// The window tests' run watcher: keeps the runs that have not ended, and
// lets the listeners look at them and hold their jobs.
class RunWatch : public QThreadedProgressMonitor::RunWatcher
{
public:
    static RunWatch& Get()
    {
        // Built and registered with the monitor class once, on the first call. It is never
        // deleted, so the registered pointer stays valid until the process ends.
        static RunWatch* s_pWatch = [] {
            auto* pWatch = new RunWatch();
            QThreadedProgressMonitor::SetRunWatcher(pWatch);
            return pWatch;
        }();
        return *s_pWatch;
    }

    void Add(ProgressRunListener* pListener)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vListeners.push_back(pListener);
        // Copies the list's size to an atomic, so WorkerReport can see without the lock that
        // nobody listens.
        m_nListeners = static_cast<int>(m_vListeners.size());
    }

    // HoldsJob is called under the same mutex, so once this returns no worker is inside the
    // removed listener or will enter it. The wake-up lets a job held for that listener check again
    // instead of waiting out its minute.
    void Remove(ProgressRunListener* pListener)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_vListeners.erase(std::remove(m_vListeners.begin(), m_vListeners.end(), pListener), m_vListeners.end());
            m_nListeners = static_cast<int>(m_vListeners.size());
        }
        m_Changed.notify_all();
    }

    // Listeners that may hold a job at any of its reports (not only its
    // first and those that change its text): one more or one fewer.
    void CountHoldingAtEveryReport(int nChange) { m_nHoldingAtEveryReport += nChange; }

    // Listeners change their answers outside the mutex. Taking it for a moment ensures that a
    // worker has either not yet tested its condition or is already waiting, so the notification
    // cannot fall between the two.
    void Reconsider()
    {
        { std::lock_guard<std::mutex> lock(m_Mutex); }
        m_Changed.notify_all();
    }

    // Runs can nest; the one started last is at the back.
    QThreadedProgressMonitor* Innermost() const { return m_vRunning.empty() ? nullptr : m_vRunning.back(); }
    const std::vector<QThreadedProgressMonitor*>& Running() const { return m_vRunning; }

    // UI thread: every listener looks once; the jobs held for a look go on.
    void LookAll()
    {
        std::vector<ProgressRunListener*> vListeners;
        uint64_t nPosted = 0;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            vListeners = m_vListeners;
            // Taken before the looks. If three reports are posted now and a fourth comes while the
            // listeners look, m_nLooked becomes 3, and the fourth job waits for the look it queued
            // itself.
            nPosted = m_nPosted;
        }
        for (ProgressRunListener* pListener : vListeners) {
            bool bListening = false;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // An earlier listener's look may have removed this one, perhaps by destroying it,
                // so the copied pointer is checked against the current list before use.
                bListening = std::find(m_vListeners.begin(), m_vListeners.end(), pListener) != m_vListeners.end();
            }
            if (bListening) {
                // Called without the mutex: a look may add or remove listeners or run an event
                // loop, and the mutex cannot be locked twice by one thread.
                pListener->Look();
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // A look may run a nested LookAll that has already recorded a higher number; max keeps
            // it from going back.
            m_nLooked = std::max(m_nLooked, nPosted);
        }
        m_Changed.notify_all();
    }

    void RunStarted(QThreadedProgressMonitor& monitor) override
    {
        m_vRunning.push_back(&monitor);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // A monitor may run again, or a new one may have an old one's address. Forgetting both
            // records makes the first report of this run count as a first one and pass the quick
            // exit in WorkerReport.
            m_Reported.erase(&monitor);
            m_pLastReporter = nullptr;
        }
        LookAll();
    }

    void WindowShown(QThreadedProgressMonitor&) override { LookAll(); }

    void RunEnded(QThreadedProgressMonitor& monitor) override
    {
        // Removed by value, because the run that ends need not be the one started last.
        m_vRunning.erase(std::remove(m_vRunning.begin(), m_vRunning.end(), &monitor), m_vRunning.end());
        LookAll();
    }

    // Runs on a job's thread and may block it. The exit without the lock applies when nobody
    // listens, or when the text is unchanged, no listener holds at every report and the same
    // monitor reported last. A report from another monitor goes on to the lock, so a run's first
    // one is not lost.
    void WorkerReport(QThreadedProgressMonitor& monitor, bool bTextChanged) override
    {
        // Jobs report often, from several threads: most reports are let go
        // without the lock.
        if (m_nListeners.load() == 0 ||
            (!bTextChanged && m_nHoldingAtEveryReport.load() == 0 && m_pLastReporter.load() == &monitor)) {
            return;
        }
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_vListeners.empty()) {
            return;
        }
        const bool bFirst = m_Reported.insert(&monitor).second;
        m_pLastReporter = &monitor;
        // The strongest answer decides: 0 lets the job go, 1 holds it until the listeners have
        // looked once, 2 holds it after that until no listener answers 2 any more.
        int nHold = 0;
        for (const ProgressRunListener* pListener : m_vListeners) {
            nHold = std::max(nHold, pListener->HoldsJob(monitor, bTextChanged, bFirst));
        }
        if (nHold == 0) {
            return;
        }
        // This report's number. The job waits until m_nLooked reaches it, which proves that a look
        // began after the job had stopped here.
        const uint64_t nReport = ++m_nPosted;
        // Widgets belong to the UI thread, so the look is queued there. It can take the mutex
        // because the wait below releases it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { LookAll(); }, Qt::QueuedConnection);
        // Held at most a minute: a test that stops looking fails on what it
        // finds, it does not hang.
        const bool bGoOn = m_Changed.wait_for(lock, std::chrono::seconds(60), [&] {
            if (m_nLooked < nReport) {
                return false;
            }
            for (const ProgressRunListener* pListener : m_vListeners) {
                // Asked again with both flags false, so a listener neither counts the run twice
                // nor treats this as a new report.
                if (pListener->HoldsJob(monitor, false, false) == 2) {
                    return false;
                }
            }
            return true;
        });
        if (!bGoOn) {
            std::fprintf(stderr, "progress run watch: a job was held a minute at a report; it goes on\n");
        }
    }

private:
    RunWatch() = default;

    std::vector<QThreadedProgressMonitor*> m_vRunning;  // UI thread
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<ProgressRunListener*> m_vListeners;
    std::set<const QThreadedProgressMonitor*> m_Reported;
    std::atomic<int> m_nListeners{0};
    std::atomic<int> m_nHoldingAtEveryReport{0};
    std::atomic<const QThreadedProgressMonitor*> m_pLastReporter{nullptr};
    // Both numbers are read and written under the mutex; m_nLooked takes its values from earlier
    // states of m_nPosted and so never exceeds it.
    uint64_t m_nPosted = 0;
    uint64_t m_nLooked = 0;
};

QThreadedProgressMonitor* ShownProgressWindow()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* pMonitor = qobject_cast<QThreadedProgressMonitor*>(pWidget)) {
            // A monitor can still be visible after its run has ended; such a window does not
            // count.
            if (pMonitor->isVisible() && pMonitor->IsRunning()) {
                return pMonitor;
            }
        }
    }
    return nullptr;
}

}  // namespace

ProgressRunListener::ProgressRunListener() = default;

// Called at the end of a derived constructor rather than in the base's: a worker may call HoldsJob
// as soon as the listener is added, and the derived members must exist by then. Further calls do
// nothing.
void ProgressRunListener::StartListening()
{
    if (!m_bListening) {
        RunWatch::Get().Add(this);
        m_bListening = true;
    }
}

// A derived class must stop listening in its own destructor, while its overrides and members still
// exist; this call then finds nothing left to do.
ProgressRunListener::~ProgressRunListener()
{
    StopListening();
}

void ProgressRunListener::StopListening()
{
    if (m_bListening) {
        RunWatch::Get().Remove(this);
        m_bListening = false;
    }
}

void ProgressRunListener::Reconsider()
{
    RunWatch::Get().Reconsider();
}

QThreadedProgressMonitor* RunningProgressWindow()
{
    return RunWatch::Get().Innermost();
}

class ProgressWindowCanceller::Watcher
{
public:
    QTimer timer;
};

// The share is clamped, so 1.5 becomes 1.0. The count of listeners holding at every report rises
// by one here and falls once, either at the press or in the destructor.
ProgressWindowCanceller::ProgressWindowCanceller(double fShare)
    : m_pWatcher(std::make_unique<Watcher>()), m_fShare(std::clamp(fShare, 0.0, 1.0))
{
    // Besides the runs' own events, every 20 ms of the event loop.
    RunWatch::Get().CountHoldingAtEveryReport(1);
    m_pWatcher->timer.setInterval(20);
    QObject::connect(&m_pWatcher->timer, &QTimer::timeout, [this] { Look(); });
    m_pWatcher->timer.start();
    StartListening();
}

ProgressWindowCanceller::~ProgressWindowCanceller()
{
    // Comes first, so that no worker asks this object again and a job it holds goes on.
    StopListening();
    m_pWatcher->timer.stop();
    if (!m_bPressed) {
        RunWatch::Get().CountHoldingAtEveryReport(-1);
    }
}

bool ProgressWindowCanceller::ReachedShare(const QThreadedProgressMonitor& monitor) const
{
    // A share of zero is reached at once, even before any step count has been reported.
    if (m_fShare <= 0.0) {
        return true;
    }
    // The first report at which the bar shows at least the share. A step
    // beyond the count is an earlier phase's, reported before the new
    // phase's step.
    const unsigned nCount = monitor.GetReportedStepCount();
    const unsigned nStep = monitor.GetReportedStep();
    // With a share of 0.5 and 8 steps, step 3 is too early, step 4 qualifies, and step 9 is
    // refused as left over from an earlier phase. A count of zero means that there is no bar to
    // measure yet.
    return nCount > 0 && nStep <= nCount && static_cast<double>(nStep) >= m_fShare * nCount;
}

void ProgressWindowCanceller::Look()
{
    if (m_bPressed) {
        return;
    }
    // A copy, because the click below may run handlers that start or end runs. The shown window
    // may be in it twice, which does not matter, since the first press returns.
    std::vector<QThreadedProgressMonitor*> vRunning = RunWatch::Get().Running();
    if (QThreadedProgressMonitor* pShown = ShownProgressWindow()) {
        vRunning.push_back(pShown);
    }
    for (QThreadedProgressMonitor* pMonitor : vRunning) {
        if (!pMonitor->isVisible() || !pMonitor->IsRunning() || !ReachedShare(*pMonitor)) {
            continue;
        }
        for (QPushButton* pButton : pMonitor->findChildren<QPushButton*>()) {
            if (pButton->text() == QStringLiteral("Cancel") && pButton->isVisible()) {
                // Status and steps are noted before the click, which may change what the monitor
                // reports.
                m_sStatus = pMonitor->GetStatusText();
                m_nStep = pMonitor->GetReportedStep();
                m_nStepCount = pMonitor->GetReportedStepCount();
                QTest::mouseClick(pButton, Qt::LeftButton);
                m_bPressed = true;
                RunWatch::Get().CountHoldingAtEveryReport(-1);
                // The worker is waiting on an answer of 2; now that m_bPressed is set it must be
                // woken to ask again.
                Reconsider();
                return;
            }
        }
    }
}

// Called on the job's thread under the watch's mutex. The answer 2 keeps the job at the step that
// reached the share until the button is pressed, so a fast job cannot finish first. A run without
// a Cancel button is not held.
int ProgressWindowCanceller::HoldsJob(const QThreadedProgressMonitor& monitor, bool, bool bFirst) const
{
    if (bFirst) {
        ++m_nRunsReported;
    }
    return !m_bPressed.load() && monitor.HasCancelButton() && ReachedShare(monitor) ? 2 : 0;
}

bool ProgressWindowCanceller::ProgressWindowShown()
{
    return ShownProgressWindow() != nullptr;
}

class LookInsideTheRun::Watcher
{
public:
    QTimer timer;
};

LookInsideTheRun::LookInsideTheRun(std::function<bool()> bInside, std::function<void()> look)
    : m_pWatcher(std::make_unique<Watcher>()), m_bInside(std::move(bInside)), m_look(std::move(look))
{
    // An interval of zero fires whenever the event loop has handled its pending events, so the
    // condition is tested between the runs' own events too.
    m_pWatcher->timer.setInterval(0);
    QObject::connect(&m_pWatcher->timer, &QTimer::timeout, [this] { Look(); });
    m_pWatcher->timer.start();
    StartListening();
}

LookInsideTheRun::~LookInsideTheRun()
{
    StopListening();
    m_pWatcher->timer.stop();
}

void LookInsideTheRun::Look()
{
    // The condition or the look may run an event loop in which the timer fires again; m_bLooking
    // stops that second entry.
    if (m_bSeen || m_bLooking) {
        return;
    }
    m_bLooking = true;
    if (m_bInside()) {
        // Set before the look, so the look happens once and jobs reporting meanwhile are no longer
        // held.
        m_bSeen = true;
        m_look();
    }
    m_bLooking = false;
}

// Holds at a run's first report and at changes of its text, for one look each. The waiting worker
// asks again with both flags false and gets 0, so it goes on after that look even if the condition
// was not met.
int LookInsideTheRun::HoldsJob(const QThreadedProgressMonitor&, bool bTextChanged, bool bFirst) const
{
    return !m_bSeen.load() && (bTextChanged || bFirst) ? 1 : 0;
}

}  // namespace test
}  // namespace fc
