// The main window's operations on the current context as a whole: accepting
// and cancelling the active tool, undo and redo, the switch between the
// modelling and print-preparation contexts, the object-browser slots and the
// resynchronisation after remote commands; and its persistent and transient
// state: the saved window state, the busy dialog and crash recovery.

#include <QLabel>
#include <QProgressBar>
#include <QSettings>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SceneObject.h"
#include "base/SerializerRecord.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "credentials/CredentialStore.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/panels/QSceneGraphUtilWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "sys/AnalyticsSignals.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/SettingsLock.h"
#include "sys/UIStyle.h"
#include "sys/VisualSchemeManager.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// The keyring entries of the two asset-library session values.
const QString SessionKey = QStringLiteral("User/Session");
const QString SecureSessionKey = QStringLiteral("User/SecureSession");

// The keyring's value, else (from a run before the keyring held them) the
// settings file's, else nothing.
bool ReadSessionValue(QSettings& settings, const QString& sKey, QString& sValue)
{
    if (GetCredentialStore().Read(sKey, sValue) == ICredentialStore::Result::Ok) {
        return true;
    }
    if (settings.contains(sKey)) {
        sValue = settings.value(sKey).toString();
        return true;
    }
    return false;
}

}  // namespace

// ---- the active tool, undo and redo ------------------------------------------------------

void MainWindow::OnAccept()
{
    const std::shared_ptr<MeshToolsContext> pContext = GetSceneUIContext();
    const size_t nBefore = pContext->GetScene()->GetObjects().size();
    pContext->GetToolManager()->AcceptActiveTool();
    const size_t nAfter = pContext->GetScene()->GetObjects().size();
    if (nAfter > nBefore && nAfter >= 2) {
        ShowObjectBrowser();
    }
}

void MainWindow::OnCancel()
{
    GetSceneUIContext()->GetToolManager()->CancelActiveTool();
    Invalidate3DView();
}

void MainWindow::StepHistory(bool bRedo, bool bSkipTools)
{
    kelGA::CommandSignal().Emit(bRedo ? "Fennic.Redo" : "Fennic.Undo");
    const std::shared_ptr<MeshToolsContext> pContext = GetSceneUIContext();
    if (bRedo) {
        pContext->GetActionHistory()->Redo(bSkipTools);
    } else {
        // A pending step-wise change of the active tool becomes its own step first.
        pContext->CompleteActiveToolChange();
        pContext->GetActionHistory()->Undo(bSkipTools);
    }
    // Visibility comes back without a notification: the browsers' eye
    // buttons follow it here.
    for (QSceneGraphWidget* pBrowser : {GetObjectBrowser(), GetPRXObjectBrowser()}) {
        if (pBrowser != nullptr) {
            pBrowser->SyncVisibilityChecks();
        }
    }
    // The selection may have come back while its object was still hidden (an
    // undone Make Solid selects its source before showing it again): the
    // palettes follow the step's end. With a tool running they are the
    // tool's and stay as they are.
    const std::shared_ptr<ToolManager> pTools = pContext->GetToolManager();
    if (!IsPrxContextCurrent() && (pTools == nullptr || !pTools->HasActiveTool())) {
        UIManager::GetInstance()->updateActionBarForActiveSelection();
    }
    Invalidate3DView();
}

void MainWindow::OnUndo()
{
    StepHistory(false, false);
}

void MainWindow::OnRedo()
{
    StepHistory(true, false);
}

void MainWindow::OnUndo_SkipTools()
{
    StepHistory(false, true);
}

void MainWindow::OnRedo_SkipTools()
{
    StepHistory(true, true);
}

void MainWindow::Invalidate3DView()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->InvalidateViewAndCaches();
    }
}

// ---- the context switch -------------------------------------------------------------------

void MainWindow::SwitchContext(const QString& sName)
{
    const bool bToPrint = sName == QLatin1String("PRX");
    if (sName == GetActiveContextName() || m_pContexts->GetContext(sName.toStdString()) == nullptr) {
        // Switching to the current context again would raise the modal depth
        // twice and never lower it; an unknown name has no context.
        return;
    }
    // The view shows the context and makes it the registry's active one.
    m_pScene3D->SwitchContext(sName.toStdString());
    m_pCurrentContext = m_pContexts->GetActiveContext();
    if (bToPrint) {
        BuildPRXMenuBar();
        if (m_pObjectBrowser != nullptr) {
            m_pObjectBrowser->SetScene(nullptr);
            m_pObjectBrowser->setMinimizeWidget(0.0f, false);
        }
        CreatePRXObjectBrowser();
        // Print preparation has its own list of what it selected; counts of
        // the modelling selection would read as if about another object. The
        // next selection back in modelling shows them again.
        if (m_pModelStatusText != nullptr) {
            m_pModelStatusText->hide();
        }
        ++m_nModalDepth;
    } else {
        --m_nModalDepth;
        BuildFullMenuBar();
        if (m_pPRXObjectBrowser != nullptr) {
            m_pPRXObjectBrowser->deleteLater();
            m_pPRXObjectBrowser = nullptr;
        }
        if (m_pObjectBrowser != nullptr) {
            connect(this, &MainWindow::onObjectsToggleVisibility, m_pObjectBrowser.data(),
                    &QSceneGraphWidget::onObjectsToggleVisibility, Qt::UniqueConnection);
            m_pObjectBrowser->SetScene(m_pCurrentContext->GetScene());
            m_pObjectBrowser->SyncTargetChecks();
            m_pObjectBrowser->SyncVisibilityChecks();
        }
        ShowObjectBrowser();
    }
    // The print context works on copies of the models; coming back, the
    // modelling scene follows what print preparation removed or added.
    m_pContexts->CopySceneFromPreviousContext(bToPrint);
    // A hidden first object (the source Make Solid hid) would be a selection
    // that print preparation prints and that the modelling tools refuse.
    SelectFirstShownObject(*GetSceneUIContext()->GetScene());
}

void MainWindow::SelectFirstShownObject(Scene& scene)
{
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (pObject != nullptr && pObject->IsVisible()) {
            scene.SelectObject(pObject, false, true);
            return;
        }
    }
    if (scene.HasSelection()) {
        scene.ClearSelection();
    }
}

// ---- what the current context tells the window ------------------------------------------------

void MainWindow::OnActiveToolChanged()
{
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    const std::shared_ptr<Tool> pTool = pManager->GetActiveTool();
    if (pTool != nullptr) {
        if (m_pToolStatusText != nullptr) {
            m_pToolStatusText->SetTool(static_cast<unsigned>(pManager->GetActiveToolType()), pTool);
        }
        return;
    }
    if (m_pToolStatusText != nullptr) {
        m_pToolStatusText->ClearTool();
    }
    UIManager::GetInstance()->UpdateToolPanel();
}

void MainWindow::OnActiveToolStateChanged()
{
    UIManager* pUI = UIManager::GetInstance();
    const PanelMode eMode = pUI->CurrentPanelMode();
    if (m_pCurrentContext == nullptr || (eMode != PanelMode::Select && eMode != PanelMode::SelectEdit)) {
        return;
    }
    const auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(m_pCurrentContext->GetToolManager()->GetActiveTool());
    if (pSelection != nullptr && pSelection->HasSelection() != (eMode == PanelMode::SelectEdit)) {
        pUI->UpdateToolPanel();
    }
}

void MainWindow::RefreshToolPanel()
{
    UIManager::GetInstance()->UpdateToolPanel();
}

void MainWindow::OnToolStackSettled()
{
    UIManager::GetInstance()->FinishWaitingToolPanel();
    // An undone or redone support edit changes which of the overhang panel's
    // buttons apply.
    const std::shared_ptr<ToolManager> pManager =
        m_pCurrentContext != nullptr ? m_pCurrentContext->GetToolManager() : nullptr;
    if (const auto pOverhang =
            std::dynamic_pointer_cast<OverhangTool>(pManager != nullptr ? pManager->GetActiveTool() : nullptr)) {
        UIManager::GetInstance()->UpdateOverhangPanelButtons(pOverhang->HasSupportGeometry());
    }
}

void MainWindow::UpdateToolPanel()
{
    UIManager::GetInstance()->UpdateToolPanel();
}

void MainWindow::OnSelectionChanged(bool bUpdateActionBar)
{
    if (m_nObjectBatchDepth > 0) {
        m_bSelectionDue = true;
        m_bActionBarDue = m_bActionBarDue || bUpdateActionBar;
        return;
    }
    if (m_pModelStatusText != nullptr) {
        m_pModelStatusText->SetSelection(m_pCurrentContext->GetScene());
    }
    UIManager::GetInstance()->UpdateToolPanel();
    if (bUpdateActionBar) {
        UIManager::GetInstance()->updateActionBarForActiveSelection();
    }
    FollowSceneWithMenuBar();
}

void MainWindow::BeginObjectBatch()
{
    if (m_nObjectBatchDepth++ > 0) {
        return;
    }
    for (QSceneGraphWidget* pBrowser : {m_pObjectBrowser.data(), m_pPRXObjectBrowser.data()}) {
        if (pBrowser != nullptr) {
            pBrowser->HoldRows();
        }
    }
}

void MainWindow::EndObjectBatch()
{
    if (m_nObjectBatchDepth == 0 || --m_nObjectBatchDepth > 0) {
        return;
    }
    for (QSceneGraphWidget* pBrowser : {m_pObjectBrowser.data(), m_pPRXObjectBrowser.data()}) {
        if (pBrowser != nullptr) {
            pBrowser->ReleaseRows();
        }
    }
    if (m_bSelectionDue) {
        const bool bActionBar = m_bActionBarDue;
        m_bSelectionDue = false;
        m_bActionBarDue = false;
        OnSelectionChanged(bActionBar);
    }
}

// ---- the object browser ----------------------------------------------------------------------

void MainWindow::CreatePRXObjectBrowser()
{
    if (m_pObjectBrowser != nullptr) {
        disconnect(this, &MainWindow::onObjectsToggleVisibility, m_pObjectBrowser.data(),
                   &QSceneGraphWidget::onObjectsToggleVisibility);
    }
    delete m_pPRXObjectBrowser.data();
    auto* pBrowser = new QSceneGraphWidget(true, this, 0);
    pBrowser->setMinimumSize(220, 92);
    pBrowser->resize(220, 92);
    pBrowser->setStyleSheet(pBrowser->styleSheet() +
                            QStringLiteral("QScrollBar:vertical  {background-color: white; width: 5px; }"
                                           "QScrollBar::add-line:vertical { width: 0px;  height: 0px;}"
                                           "QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}"
                                           "QScrollBar::handle:vertical {background: #a5a19d; border-radius: "
                                           "2px; min-height: 5px;}"));
    pBrowser->GetScrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pBrowser->hide();
    // The compact form has no title bar, filters, row commands or grip, so
    // it can be neither dragged nor used for renaming.
    pBrowser->GetTitleBar()->hide();
    pBrowser->GetFilterBox()->hide();
    pBrowser->GetActionBox()->hide();
    pBrowser->GetResizeGrip()->hide();
    connect(this, &MainWindow::onObjectsToggleVisibility, pBrowser, &QSceneGraphWidget::onObjectsToggleVisibility);
    pBrowser->SetScene(m_pCurrentContext->GetScene());
    m_pPRXObjectBrowser = pBrowser;
}

bool MainWindow::ObjectBrowserVisible()
{
    return m_pObjectBrowser != nullptr && m_pObjectBrowser->minimizeWidget() == 1.0f;
}

void MainWindow::HideObjectBrowser()
{
    if (IsPrxContextCurrent()) {
        return;
    }
    if (m_pObjectBrowser != nullptr) {
        m_pObjectBrowser->setMinimizeWidget(0.0f, false);
    }
    m_vActions[ActShowObjectsBrowser]->setText(tr("Show Objects Browser"));
}

void MainWindow::ShowObjectBrowser()
{
    if (IsPrxContextCurrent()) {
        return;
    }
    if (m_pObjectBrowser != nullptr) {
        m_pObjectBrowser->setMinimizeWidget(1.0f, false);
    }
    m_vActions[ActShowObjectsBrowser]->setText(tr("Hide Objects Browser"));
}

void MainWindow::OnToggleObjectBrowser()
{
    if (m_pObjectBrowser == nullptr) {
        return;
    }
    m_vActions[ActShowObjectsBrowser]->setText(m_pObjectBrowser->minimizeWidget() == 1.0f
                                                   ? tr("Show Objects Browser")
                                                   : tr("Hide Objects Browser"));
    m_pObjectBrowser->toggleMinimize();
}

void MainWindow::OnCloseObjectBrowser()
{
    m_vActions[ActShowObjectsBrowser]->setText(tr("Show Objects Browser"));
}

void MainWindow::onViewMenuItemsStateChangedExternally()
{
    const Config* pConfig = Config::GetInstance();
    if (m_pShowGridItem != nullptr) {
        m_pShowGridItem->setChecked(pConfig->GetDrawGrid());
    }
    if (m_pShowPrinterBedItem != nullptr) {
        m_pShowPrinterBedItem->setChecked(pConfig->GetDrawPrintBed_FCView());
    }
    if (m_pOrthographicViewItem != nullptr) {
        m_pOrthographicViewItem->setChecked(pConfig->GetEnableOrthoCamera());
    }
    if (m_pTransparentTargetItem != nullptr) {
        m_pTransparentTargetItem->setChecked(pConfig->GetRenderTargetTransparent());
    }
}

void MainWindow::onVisibilityStateChangedExternally()
{
    if (m_pObjectBrowser != nullptr) {
        m_pObjectBrowser->SyncVisibilityChecks();
    }
}

void MainWindow::onTargetStateChangedExternally()
{
    if (m_pObjectBrowser != nullptr) {
        m_pObjectBrowser->SyncTargetChecks();
    }
}

// ---- saved window state ---------------------------------------------------------------------

void MainWindow::SaveWindowState()
{
    const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
    pSettings->beginGroup(QStringLiteral("MainWindow"));
    if (!isMaximized() && !isFullScreen()) {
        pSettings->setValue(QStringLiteral("size"), size());
        pSettings->setValue(QStringLiteral("pos"), pos());
    }
    pSettings->setValue(QStringLiteral("VisualScheme"),
                        QString::fromStdString(VisualSchemeManager::GetInstance().GetCurrentSchemeName()));
    if (!m_sOpenFilePath.isEmpty()) {
        pSettings->setValue(QStringLiteral("OpenFilePath"), m_sOpenFilePath);
    }
    if (!m_sSaveFilePath.isEmpty()) {
        pSettings->setValue(QStringLiteral("SaveFilePath"), m_sSaveFilePath);
    }
    pSettings->endGroup();

    // One value alone is not a session and is not written.
    if (!m_sSession.isEmpty() && !m_sSecureSession.isEmpty()) {
        WriteSessionPair(*pSettings);
    }
}

void MainWindow::WriteSessionPair(QSettings& settings)
{
    // The session values are credentials: the keyring holds them, never the
    // settings file.
    ICredentialStore& store = GetCredentialStore();
    if (m_sSession.isEmpty() || m_sSecureSession.isEmpty()) {
        store.Remove(SessionKey);
        store.Remove(SecureSessionKey);
        settings.remove(SessionKey);
        settings.remove(SecureSessionKey);
        return;
    }
    if (store.Write(SessionKey, m_sSession) == ICredentialStore::Result::Ok &&
        store.Write(SecureSessionKey, m_sSecureSession) == ICredentialStore::Result::Ok) {
        settings.remove(SessionKey);
        settings.remove(SecureSessionKey);
    } else {
        NotifyCredentialsNotSaved();
    }
}

void MainWindow::RestoreWindowState()
{
    const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
    pSettings->beginGroup(QStringLiteral("MainWindow"));
    if (pSettings->contains(QStringLiteral("size"))) {
        resize(pSettings->value(QStringLiteral("size"), QSize(400, 400)).toSize());
    }
    if (pSettings->contains(QStringLiteral("pos"))) {
        move(pSettings->value(QStringLiteral("pos"), QPoint(200, 200)).toPoint());
    }
    if (pSettings->contains(QStringLiteral("OpenFilePath"))) {
        m_sOpenFilePath = pSettings->value(QStringLiteral("OpenFilePath")).toString();
    }
    if (pSettings->contains(QStringLiteral("SaveFilePath"))) {
        m_sSaveFilePath = pSettings->value(QStringLiteral("SaveFilePath")).toString();
    }
    if (pSettings->contains(QStringLiteral("VisualScheme"))) {
        // An unknown name leaves the current scheme.
        VisualSchemeManager::GetInstance().SelectScheme(
            pSettings->value(QStringLiteral("VisualScheme")).toString().toStdString());
        if (m_pScene3D != nullptr) {
            m_pScene3D->SetColorScheme(VisualSchemeManager::GetInstance().GetScheme());
        }
        SyncThemeMenu();
    }
    pSettings->endGroup();

    QString sValue;
    if (ReadSessionValue(*pSettings, SessionKey, sValue)) {
        m_sSession = sValue;
    }
    if (ReadSessionValue(*pSettings, SecureSessionKey, sValue)) {
        m_sSecureSession = sValue;
    }
}

// ---- the busy dialog --------------------------------------------------------------------------

void MainWindow::ShowProgressDialog(const QString& sText)
{
    CloseProgressDialog();
    QWidget* pDialog = new QWidget(this);
    pDialog->setObjectName(QStringLiteral("ProgressDialog"));
    pDialog->setWindowModality(Qt::ApplicationModal);
    pDialog->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    pDialog->setStyleSheet(UIStyle::GetInstance()->GetProgressBarStyle());
    pDialog->setFixedSize(300, 50);
    pDialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_pProgressLabel = new QLabel(sText, pDialog);
    m_pProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    m_pProgressLabel->setGeometry(10, 7, 280, 16);

    m_pProgressBar = new QProgressBar(pDialog);
    m_pProgressBar->setObjectName(QStringLiteral("ProgressProgressBar"));
    m_pProgressBar->setGeometry(10, 27, 280, 15);
    m_pProgressBar->setRange(0, 0);
    m_pProgressBar->setValue(-1);
    m_pProgressBar->setAlignment(Qt::AlignCenter);

    // Its centre 44 pixels right of and below the window's centre.
    pDialog->move(x() + width() / 2 - pDialog->width() / 2 + 44, y() + height() / 2 - pDialog->height() / 2 + 44);
    m_pProgressDialog = pDialog;
    pDialog->show();
    pDialog->raise();
}

void MainWindow::SetProgressValue(int nValue)
{
    if (m_pProgressDialog == nullptr) {
        return;
    }
    m_pProgressBar->setRange(0, nValue == -1 ? 0 : 100);
    m_pProgressBar->setValue(nValue);
}

void MainWindow::SetProgressText(const QString& sText)
{
    if (m_pProgressDialog == nullptr) {
        return;
    }
    m_pProgressLabel->setText(sText);
}

void MainWindow::CloseProgressDialog()
{
    delete m_pProgressDialog.data();
    m_pProgressDialog = nullptr;
    m_pProgressLabel = nullptr;
    m_pProgressBar = nullptr;
}

// ---- crash recovery ---------------------------------------------------------------------------

namespace {

// The names of the objects a stored scene holds, as its scene record lists
// them (an object stored without a name has its type and id), each on one
// line and cut short, at most four and how many more.
QString StoredObjectNames(const std::shared_ptr<SceneArchive>& pArchive)
{
    const xgm::Serializer& serializer = pArchive->GetSerializer();
    const xgm::SerializerRecord* pScene = serializer.FindRecord("SceneObjects");
    if (pScene == nullptr) {
        return QString();
    }
    std::vector<std::string> vKeys;
    pScene->GetKeys(vKeys);
    QStringList vNames;
    int nMore = 0;
    for (const std::string& sKey : vKeys) {
        // The scene's settings have no record of their own.
        const xgm::SerializerRecord* pObject = serializer.FindRecord(sKey);
        if (pObject == nullptr) {
            continue;
        }
        if (vNames.size() == 4) {
            ++nMore;
            continue;
        }
        std::string sStored;
        QString sName = pObject->GetString("SceneObjectStringID", sStored)
                            ? QString::fromStdWString(SceneObject::DecodeName(sStored))
                            : QString::fromStdString(sKey);
        for (QChar& c : sName) {
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                c = QLatin1Char(' ');
            }
        }
        if (sName.size() > 40) {
            sName = sName.left(39) + QChar(0x2026);
        }
        vNames.append(sName);
    }
    QString sNames = vNames.join(QStringLiteral(", "));
    if (nMore > 0) {
        sNames += QObject::tr(" and %1 more").arg(nMore);
    }
    return sNames;
}

// The question for one of several runs that ended without closing: which
// work it is (the auto-save's time and objects) and what becomes of the
// others. The first line is the program's own text, so that the box never
// takes a name for markup.
QString CrashedRunQuestion(const AutoSaveManager::ReadAutoSave& read, int nRuns, int nLeft, bool bFirst)
{
    QString sText = bFirst ? QObject::tr(
                                 "Fennic recently crashed with %1 files open. Would you like to restore the "
                                 "newest one?")
                                 .arg(nRuns)
                           : QObject::tr("Would you like to restore the next file Fennic had open when it crashed?");
    const QString sTime = read.written.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (read.pArchive == nullptr) {
        sText += QObject::tr("\n\nIts auto-save could not be read.");
    } else {
        const QString sNames = StoredObjectNames(read.pArchive);
        sText += sNames.isEmpty() ? QObject::tr("\n\nAuto-saved %1.").arg(sTime)
                                  : QObject::tr("\n\nAuto-saved %1: %2").arg(sTime, sNames);
    }
    if (nLeft == 2) {
        sText += QObject::tr("\n\nIf you restore it, the other file is offered the next time Fennic starts.");
    } else if (nLeft > 2) {
        sText += QObject::tr("\n\nIf you restore it, the other %1 files are offered the next time Fennic starts.")
                     .arg(nLeft - 1);
    }
    return sText;
}

}  // namespace

bool MainWindow::OfferCrashRecovery()
{
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    if (pManager->LastWasCleanShutdown()) {
        return false;
    }
    // Every run that ended without closing is offered, newest first: "Don't
    // Restore" lets its work go and offers the next, "Restore" brings it back
    // and leaves the others to the next start. A run another start offers at
    // the same time is left to that start.
    const std::vector<AutoSaveManager::CrashedRun> vRuns = pManager->FindCrashedRuns();
    const int nRuns = static_cast<int>(vRuns.size());
    bool bAsked = false;
    for (int i = 0; i < nRuns; ++i) {
        const AutoSaveManager::CrashedRun& run = vRuns[i];
        if (!pManager->ClaimRun(run)) {
            continue;
        }
        AutoSaveManager::ReadAutoSave read;
        QString sQuestion = tr("Fennic recently crashed. Would you like to restore your file?");
        if (nRuns > 1) {
            read = pManager->ReadNewestAutoSave(run);
            sQuestion = CrashedRunQuestion(read, nRuns, nRuns - i, !bAsked);
        }
        bAsked = true;
        const int nChoice = ShowModalChoiceBox(
            tr("Restore"), sQuestion, QStringList{tr("Restore"), tr("Don't Restore")}, false, ModalIconQuestion);
        if (nChoice != 0) {
            pManager->LetRunGo(run);
            continue;
        }
        if (read.pArchive == nullptr) {
            read = pManager->ReadNewestAutoSave(run);
        }
        bool bRestored = false;
        if (read.pArchive != nullptr) {
            if (m_pDocument->RestoreScene(read.pArchive)) {
                m_sSceneFileName = QStringLiteral("SCENE_WITH_NO_FILENAME");
                GetMainToolsContext()->GetActionHistory()->Clear();
                GetMainToolsContext()->GetActionHistory()->PushInteractionGuard();
                // Recovered work has no file yet: closing asks to save it.
                GetMainToolsContext()->GetScene()->MarkModified();
                bRestored = true;
            } else {
                fcLog::Printf("[MainWindow::CheckCrashRecovery] the auto-save could not be restored");
            }
        }
        // The recovered files stay until the restored scene is saved or the
        // user closes without saving (or this run has auto-saved it).
        pManager->KeepRecoveredAutoSaves(run, read.sName, bRestored);
        UIManager::GetInstance()->EnableActionBar();
        return true;
    }
    return false;
}

void MainWindow::CheckCrashRecovery()
{
    const bool bRestoreChosen = OfferCrashRecovery();
    if (!bRestoreChosen && !HasSceneObjects()) {
        fcAppOpenDialog::GetInstance()->ShowOverView(true);
    }
    AutoSaveManager::GetInstance()->WriteStartupKey(!AutoSaveManager::GetInstance()->HasRecoveredAutoSaves());
}

}  // namespace fc

namespace fc {

// ---- damaged UV maps and the view after a thumbnail --------------------------------------

void MainWindow::CheckSceneUVLayers()
{
    bool bDamaged = false;
    for (const std::shared_ptr<SceneObject>& pObject : GetSceneUIContext()->GetScene()->GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pMesh == nullptr || pObject->GetTypeName() != "MeshSO" || pMesh->GetSurface() == nullptr) {
            continue;
        }
        const std::shared_ptr<xgm::GSurface> pSurface = pMesh->GetSurface();
        for (unsigned i = 0; i < pSurface->GetUVLayerCount() && !bDamaged; ++i) {
            const xgm::UVLayerMesh* pLayer = pSurface->GetUVLayer(i, false);
            bDamaged = pLayer != nullptr && !pLayer->CheckConsistency();
        }
    }
    if (bDamaged) {
        ShowModalMessageBox(tr("Warning"),
                            tr("We have detected that this file contains UV maps that are inconsistent and/or "
                               "corrupted. Fennic will attempt to continue, but you may find that many tools are "
                               "unstable and crash.<br><br>You may be able to recover your data by exporting your "
                               "objects in OBJ or PLY format, and re-importing them."),
                            ModalIconCritical, tr("Ok"));
    }
}

void MainWindow::PrepareViewForThumbnail()
{
    UIManager::GetInstance()->CancelAllTools();
    Config* pConfig = Config::GetInstance();
    pConfig->SetDrawGrid(false);
    pConfig->SetDrawTransparentBackground(true);
    if (ObjectBrowserVisible()) {
        m_pObjectBrowser->toggleMinimize();
    }
    if (m_pShowPrinterBedItem != nullptr && m_pShowPrinterBedItem->isChecked()) {
        pConfig->SetDrawPrintBed_FCView(false);
    }
    if (m_pScene3D != nullptr) {
        m_pScene3D->ReCenterViewIf(true);
    }
}

void MainWindow::RestoreViewAfterThumbnail()
{
    Config* pConfig = Config::GetInstance();
    pConfig->SetDrawGrid(true);
    pConfig->SetDrawTransparentBackground(false);
    if (GetSceneUIContext()->GetScene()->GetObjects().size() >= 2) {
        ShowObjectBrowser();
    }
    if (m_pShowPrinterBedItem != nullptr && m_pShowPrinterBedItem->isChecked()) {
        pConfig->SetDrawPrintBed_FCView(true);
    }
}

}  // namespace fc
