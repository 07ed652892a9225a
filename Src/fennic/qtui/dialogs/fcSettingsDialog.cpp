#include "qtui/dialogs/fcSettingsDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "qtui/dialogs/fcSettingsDialogForm.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sg/Renderer.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

namespace {

// The remembered answers the Dialogs tab shows.
const int kImportAnswerId = 1;
const int kBackToToolsAnswerId = 2;
const int kScaleAnswerId = 3;

const char* const kPreferenceLocales[] = {"en_US", "ja_JP", "zh_CN"};
const char* const kSTLMergeTechniques[] = {"Adaptive", "Merge Vertices", "Region Growing", "No Welding"};

// The index of the text in the list; nOther for any other text.
template <size_t N>
int IndexOfText(const char* const (&vTexts)[N], const QString& sText, int nOther)
{
    for (size_t i = 0; i < N; ++i) {
        if (sText == QLatin1String(vTexts[i])) {
            return int(i);
        }
    }
    return nOther;
}

// The list's text at the index; "" past either end.
template <size_t N>
QString TextAtIndex(const char* const (&vTexts)[N], int nIndex)
{
    return nIndex >= 0 && nIndex < int(N) ? QString::fromLatin1(vTexts[nIndex]) : QString();
}

// Checks the button of the group (none for null), which an exclusive group
// does not allow by unchecking alone.
void CheckOnlyButton(QButtonGroup* pGroup, QAbstractButton* pButton)
{
    pGroup->setExclusive(false);
    for (QAbstractButton* pMember : pGroup->buttons()) {
        pMember->setChecked(pMember == pButton);
    }
    pGroup->setExclusive(true);
}

// The group's button named as one of the names, by position; null for a
// value past the list.
QAbstractButton* ButtonAtValue(std::initializer_list<QAbstractButton*> vButtons, int nValue)
{
    return nValue >= 0 && nValue < int(vButtons.size()) ? vButtons.begin()[nValue] : nullptr;
}

// The position of the button's object name among the names; -1 when absent.
int ButtonNameIndex(const QAbstractButton* pButton, std::initializer_list<const char*> vNames)
{
    int nIndex = 0;
    for (const char* pName : vNames) {
        if (pButton != nullptr && pButton->objectName() == QLatin1String(pName)) {
            return nIndex;
        }
        ++nIndex;
    }
    return -1;
}

fc::MainWindow* PreferencesMainWindow()
{
    return fc::MainWindow::PeekInstance();
}

fc::GraphicsViewScene3D* PreferencesView()
{
    fc::MainWindow* pWindow = PreferencesMainWindow();
    return pWindow != nullptr ? pWindow->GetGraphicsViewScene() : nullptr;
}

// Whether the 3D view draws open boundaries (the renderer's default until
// the first frame made one).
bool ViewShowsBoundaries()
{
    fc::GraphicsViewScene3D* pView = PreferencesView();
    fc::Renderer* pRenderer = pView != nullptr ? pView->GetRenderer() : nullptr;
    return pRenderer == nullptr || pRenderer->GetShowBoundaryEdges();
}

fc::IPrinterPropertiesOpener*& InstalledPrinterPropertiesOpener()
{
    static fc::IPrinterPropertiesOpener* s_pOpener = nullptr;
    return s_pOpener;
}

}  // namespace

fcSettingsDialog* fcSettingsDialog::GetInstance(QWidget* pParent)
{
    static QPointer<fcSettingsDialog> s_pDialog;
    if (s_pDialog == nullptr) {
        s_pDialog = new fcSettingsDialog(pParent);
    }
    return s_pDialog;
}

fc::IPrinterPropertiesOpener* fcSettingsDialog::SetPrinterPropertiesOpener(fc::IPrinterPropertiesOpener* pOpener)
{
    fc::IPrinterPropertiesOpener* pPrevious = InstalledPrinterPropertiesOpener();
    InstalledPrinterPropertiesOpener() = pOpener;
    return pPrevious;
}

fc::IPrinterPropertiesOpener* fcSettingsDialog::GetPrinterPropertiesOpener()
{
    return InstalledPrinterPropertiesOpener();
}

fcSettingsDialog::fcSettingsDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui_fcSettingsDialog)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    m_pUi->setupUi(this);
    BuildPrinterList();

    m_pUi->horizontalLayoutSTLMergeTech->setAlignment(Qt::AlignLeft);
    m_pUi->horizontalLayoutDlgButtons->setAlignment(m_pUi->pushButtonClose, Qt::AlignRight);
    m_pUi->horizontalLayoutDlgButtons->setAlignment(m_pUi->pushButtonReset, Qt::AlignLeft);
    m_pUi->verticalLayout_2->setAlignment(Qt::AlignTop);
    m_pUi->horizontalLayout->setAlignment(Qt::AlignTop);
    m_pUi->verticalLayout_3->setAlignment(Qt::AlignTop);
    m_pUi->gridLayoutPrinterInfo->setAlignment(Qt::AlignTop);
    m_pUi->verticalLayout_3->setSpacing(15);

    for (const char* pTechnique : kSTLMergeTechniques) {
        m_pUi->comboBoxSTLMergeTechnique->addItem(tr(pTechnique));
    }
    // Connected once the items exist, so that filling the boxes writes nothing.
    connect(m_pUi->comboBoxSTLMergeTechnique, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onSTLMergeTechniqueChanged(int)));
    connect(m_pUi->comboBoxLanguageSelection, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onLanguageSelectionChanged(int)));

    UIStyle* pStyle = UIStyle::GetInstance();
    setStyleSheet(pStyle->GetButtonStyle() + pStyle->GetSpinBoxStyle() + pStyle->GetComboBoxStyle() +
                  QStringLiteral("QWidget#fcSettingsDialog { background-color: #ede8e4; } QLabel{color:#6b6864;}"));
    m_nCurrentTab = 0;
}

fcSettingsDialog::~fcSettingsDialog()
{
    delete m_pUi;
}

void fcSettingsDialog::tabChanged(int nTab)
{
    m_nCurrentTab = nTab;
    UpdateControlsFromConfig();
}

void fcSettingsDialog::showEvent(QShowEvent* pEvent)
{
    m_pUi->tabWidget->setCurrentIndex(m_nCurrentTab);
    UpdateControlsFromConfig();
    QDialog::showEvent(pEvent);
}

void fcSettingsDialog::hideEvent(QHideEvent* pEvent)
{
    emit dialogClosed();
    QDialog::hideEvent(pEvent);
}

void fcSettingsDialog::UpdateControlsFromConfig()
{
    m_bUpdatingControls = true;
    if (m_nCurrentTab == 3) {
        // The other tabs' controls stay as they are, and so does the flag
        // until the next load of another tab.
        m_pUi->pushButtonReset->hide();
        RefreshPrinterList();
        return;
    }
    m_pUi->pushButtonReset->show();
    UpdateGeneralControls();
    UpdateFileAndDialogControls();
    m_bResettingDefaults = false;
    m_bUpdatingControls = false;
}

void fcSettingsDialog::UpdateGeneralControls()
{
    Config* pConfig = Config::GetInstance();
    Ui_fcSettingsDialog& ui = *m_pUi;
    CheckOnlyButton(ui.meshColorButtonGroup, ButtonAtValue({ui.radioButtonMeshColorVertex, ui.radioButtonMeshGroup,
                                                            ui.radioButtonMeshColorConstant},
                                                           int(pConfig->GetMeshColorMode())));
    CheckOnlyButton(ui.meshNormalbuttonGroup,
                    ButtonAtValue({ui.radioButtonVertexNormals, ui.radioButtonFaceNormals, ui.radioButtonGroupNormals},
                                  int(pConfig->GetMeshNormalMode())));
    CheckOnlyButton(ui.navigationButtonGroup, ButtonAtValue({ui.radioButtonNavModeFennic, ui.radioButtonNavModeVelto},
                                                            int(pConfig->GetNavigationMode())));
    fc::MainWindow* pWindow = PreferencesMainWindow();
    ui.checkBoxViewBasicRendering->setChecked(pConfig->IsBasicRendering());
    ui.checkBoxViewShowBrowser->setChecked(pWindow != nullptr && pWindow->ObjectBrowserVisible());
    ui.checkBoxViewFreeRotate->setChecked(pConfig->GetEnableFreeRotate());
    ui.checkBoxViewShowBoundaries->setChecked(ViewShowsBoundaries());
    ui.checkBoxViewResetCameraOnScene->setChecked(pConfig->GetResetCameraOnNewScene());
    ui.checkBoxMultiSample->setChecked(pConfig->GetEnableMultiSampling());
}

void fcSettingsDialog::UpdateFileAndDialogControls()
{
    Config* pConfig = Config::GetInstance();
    Ui_fcSettingsDialog& ui = *m_pUi;
    ui.checkBoxOBJFaceGroupWrite->setChecked(pConfig->GetWriteOBJGroupsAsFaceGroups());
    ui.checkBoxOBJFaceGroupRead->setChecked(pConfig->GetReadOBJGroupsAsFaceGroups());
    CheckOnlyButton(ui.exportButtonGroup,
                    pConfig->GetExportSelectionOnly() ? ui.checkBoxExportSelection : ui.checkBoxExportScene);
    ui.checkBoxOBJLoadTextures->setChecked(pConfig->GetAlwaysImportTextures());
    ui.checkBoxBackToFC->setChecked(pConfig->GetDialogActiveOption(kBackToToolsAnswerId) == QLatin1String("Ask"));
    static const char* const kImportAnswers[] = {"Append", "Replace", "Ask"};
    CheckOnlyButton(ui.importbuttonGroup,
                    ButtonAtValue({ui.radioButtonImportAppend, ui.radioButtonImportReplace, ui.radioButtonImportAsk},
                                  IndexOfText(kImportAnswers, pConfig->GetDialogActiveOption(kImportAnswerId), -1)));
    static const char* const kScaleAnswers[] = {"Yes", "No", "Ask"};
    CheckOnlyButton(ui.scaleButtonGroup,
                    ButtonAtValue({ui.radioButtonScaleAlways, ui.radioButtonScaleDont, ui.radioButtonScaleAsk},
                                  IndexOfText(kScaleAnswers, pConfig->GetDialogActiveOption(kScaleAnswerId), -1)));
    ui.checkBoxFlipYZ->setChecked(pConfig->GetUpDirection() == 1);
    const QString sTechnique = pConfig->GetSTLMergeTechnique();
    ui.comboBoxSTLMergeTechnique->setCurrentIndex(
        sTechnique.isEmpty() ? 0 : IndexOfText(kSTLMergeTechniques, sTechnique, 0));

    const QString sLocale = m_bResettingDefaults ? pConfig->GetSystemLocale() : pConfig->GetLocale();
    int nLanguage = sLocale.isEmpty() ? 0 : IndexOfText(kPreferenceLocales, sLocale, 0);
    // A locale the list has no entry for shows English, like any unknown one
    // (the box would else show nothing and the load would clear the locale).
    if (nLanguage >= ui.comboBoxLanguageSelection->count()) {
        nLanguage = 0;
    }
    ui.comboBoxLanguageSelection->setCurrentIndex(nLanguage);
}

void fcSettingsDialog::InvalidateView(bool bRecolour, bool bRenormal)
{
    fc::MainWindow* pWindow = PreferencesMainWindow();
    if (pWindow == nullptr) {
        return;
    }
    if (const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext()) {
        if (const std::shared_ptr<fc::SceneRenderer> pRenderer = pContext->GetSceneRenderer()) {
            if (bRecolour) {
                pRenderer->OnMeshColorModeChanged();
            }
            if (bRenormal) {
                pRenderer->OnMeshNormalModeChanged();
            }
        }
    }
    if (fc::GraphicsViewScene3D* pView = PreferencesView()) {
        pView->OnCameraChanged();
    }
}

void fcSettingsDialog::ShowRestartMessage(bool bTranslated)
{
    const char* const pHeading = "Restart Required";
    const char* const pText = "You must restart fennic for this change to take effect";
    ShowModalMessageBox(bTranslated ? tr(pHeading) : QString::fromLatin1(pHeading),
                        bTranslated ? tr(pText) : QString::fromLatin1(pText), fc::ModalIconCritical, QObject::tr("Ok"));
}

void fcSettingsDialog::OnResetToDefaults()
{
    Config::GetInstance()->SetDefaults();
    fc::MainWindow* pWindow = PreferencesMainWindow();
    if (pWindow != nullptr && pWindow->ObjectBrowserVisible()) {
        m_pUi->checkBoxViewShowBrowser->toggle();
    }
    if (!ViewShowsBoundaries()) {
        m_pUi->checkBoxViewShowBoundaries->toggle();
    }
    if (fc::GraphicsViewScene3D* pView = PreferencesView()) {
        pView->SetNavigationMode(1);
    }
    m_bResettingDefaults = true;
    UpdateControlsFromConfig();
}

void fcSettingsDialog::onNavGroupButtonClicked(QAbstractButton* pButton)
{
    if (m_bUpdatingControls) {
        return;
    }
    fc::GraphicsViewScene3D* pView = PreferencesView();
    const int nMode = ButtonNameIndex(pButton, {"radioButtonNavModeFennic", "radioButtonNavModeVelto"});
    if (nMode >= 0) {
        if (pView != nullptr) {
            pView->SetNavigationMode(nMode);
        }
        Config::GetInstance()->SetNavigationMode(uint32_t(nMode));
    }
    if (pView != nullptr) {
        pView->InvalidateView(true);
    }
}

void fcSettingsDialog::onMeshColorGroupButtonClicked(QAbstractButton* pButton)
{
    if (m_bUpdatingControls) {
        return;
    }
    const int nMode = ButtonNameIndex(
        pButton, {"radioButtonMeshColorVertex", "radioButtonMeshGroup", "radioButtonMeshColorConstant"});
    if (nMode >= 0) {
        Config::GetInstance()->SetMeshColorMode(uint32_t(nMode));
    }
    InvalidateView(true, false);
}

void fcSettingsDialog::onMeshNormalGroupButtonClicked(QAbstractButton* pButton)
{
    if (m_bUpdatingControls) {
        return;
    }
    const int nMode =
        ButtonNameIndex(pButton, {"radioButtonVertexNormals", "radioButtonFaceNormals", "radioButtonGroupNormals"});
    if (nMode >= 0) {
        Config::GetInstance()->SetMeshNormalMode(uint32_t(nMode));
    }
    InvalidateView(false, true);
}

void fcSettingsDialog::onExportGroupButtonClicked(QAbstractButton* pButton)
{
    if (m_bUpdatingControls) {
        return;
    }
    const int nChoice = ButtonNameIndex(pButton, {"checkBoxExportSelection", "checkBoxExportScene"});
    if (nChoice >= 0) {
        Config::GetInstance()->SetExportSelectionOnly(nChoice == 0);
    }
}

void fcSettingsDialog::onImportGroupButtonClicked(QAbstractButton* pButton)
{
    if (m_bUpdatingControls) {
        return;
    }
    static const char* const kAnswers[] = {"Append", "Replace", "Ask"};
    const int nChoice =
        ButtonNameIndex(pButton, {"radioButtonImportAppend", "radioButtonImportReplace", "radioButtonImportAsk"});
    if (nChoice >= 0) {
        Config::GetInstance()->SetDialogActiveOption(kImportAnswerId, TextAtIndex(kAnswers, nChoice));
    }
}

void fcSettingsDialog::onScaleGroupButtonClicked(QAbstractButton* pButton)
{
    if (m_bUpdatingControls) {
        return;
    }
    static const char* const kAnswers[] = {"Yes", "No", "Ask"};
    const int nChoice =
        ButtonNameIndex(pButton, {"radioButtonScaleAlways", "radioButtonScaleDont", "radioButtonScaleAsk"});
    if (nChoice >= 0) {
        Config::GetInstance()->SetDialogActiveOption(kScaleAnswerId, TextAtIndex(kAnswers, nChoice));
    }
}

void fcSettingsDialog::onBasicRenderingToggled(bool bChecked)
{
    if (m_bUpdatingControls) {
        return;
    }
    Config::GetInstance()->SetEnableBasicRenderings(bChecked);
    ShowRestartMessage(true);
}

void fcSettingsDialog::onEnableMultiSample(bool bChecked)
{
    if (m_bUpdatingControls || bChecked == Config::GetInstance()->GetEnableMultiSampling()) {
        return;
    }
    Config::GetInstance()->SetEnableMultiSampling(bChecked);
    ShowRestartMessage(false);
}

void fcSettingsDialog::onFreeRotateToggled(bool bChecked)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetEnableFreeRotate(bChecked);
    }
}

void fcSettingsDialog::onResetCameraToggled(bool bChecked)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetResetCameraOnNewScene(bChecked);
    }
}

void fcSettingsDialog::onShowObjectBrowserToggled(bool /*bChecked*/)
{
    // There is no call that sets a given state: the box follows the browser
    // because every load copies the browser's state into it.
    if (!m_bUpdatingControls && PreferencesMainWindow() != nullptr) {
        PreferencesMainWindow()->OnToggleObjectBrowser();
    }
}

void fcSettingsDialog::onShowBoundaries(bool /*bChecked*/)
{
    if (!m_bUpdatingControls && PreferencesMainWindow() != nullptr) {
        PreferencesMainWindow()->OnToggleBoundaryInfo();
    }
}

void fcSettingsDialog::onOBJReadGroups(bool bChecked)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetReadOBJGroupsAsFaceGroups(bChecked);
    }
}

void fcSettingsDialog::onOBJWriteGroups(bool bChecked)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetWriteOBJGroupsAsFaceGroups(bChecked);
    }
}

void fcSettingsDialog::onReadTextures(bool bChecked)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetAlwaysImportTextures(bChecked);
    }
}

void fcSettingsDialog::onBackToFCCheck(bool bChecked)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetDialogActiveOption(kBackToToolsAnswerId,
                                                     bChecked ? QStringLiteral("Ask") : QStringLiteral("Yes"));
    }
}

void fcSettingsDialog::onFlipZYCheck(bool bChecked)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetUpDirection(bChecked ? 1 : 0);
    }
}

void fcSettingsDialog::onOBJGroupTagChanged(QString sTag)
{
    Config::GetInstance()->SetOBJGroupTag(sTag);
}

void fcSettingsDialog::onSTLMergeTechniqueChanged(int nIndex)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetSTLMergeTechnique(TextAtIndex(kSTLMergeTechniques, nIndex < 0 ? 0 : nIndex));
    }
}

void fcSettingsDialog::onMeshResolutionChanged(int nResolution)
{
    if (!m_bUpdatingControls) {
        Config::GetInstance()->SetMeshResolution(nResolution);
    }
}

void fcSettingsDialog::onLanguageSelectionChanged(int nIndex)
{
    // Not guarded: a load that changes the index writes the locale. The same
    // locale again is not written.
    const QString sLocale = TextAtIndex(kPreferenceLocales, nIndex);
    if (sLocale != Config::GetInstance()->GetLocale()) {
        Config::GetInstance()->SetLocale(sLocale);
    }
}
