/*
 * Builds and runs a fixed-size pop-up whose controls are views of state kept elsewhere: the
 * application settings and the tool at the front of the tool stack. Showing it pulls that state
 * into the controls; the slots push the user's changes straight back and, for colours and mesh
 * modes, ask for a repaint by signal. The tool is looked up anew on every refresh and slider
 * change, so nothing about it is cached. Programmatic updates must not echo back as user edits,
 * which is why the toggles are blocked during a refresh while the mode groups listen to clicks
 * alone.
 */
#include "qtui/view/fcHotBox.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyleOption>
#include <QVBoxLayout>

#include "BrushTools/IBrush.h"
#include "BrushTools/IVolBrush.h"
#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "qtui/panels/BrushSizeValueMapping.h"
#include "qtui/widgets/QDraggableButton.h"
#include "qtui/widgets/QSliderBar.h"
#include "sys/Config.h"
#include "sys/UIStyle.h"

namespace {

// The margins of 24 and 27 leave 349 pixels of width for a row. The camera row needs seven buttons
// of 46 and a gap of 7, 329 in all, so a further button there would not fit.
constexpr int BoxWidth = 400;
constexpr int BoxHeight = 306;
constexpr int ButtonSize = 46;

// Button ids in the two mode groups: the mode each button stands for.
enum NormalButton { SmoothNormals = 0, FaceNormals = 1, GroupNormals = 2 };
// These values serve both as button ids and as the numbers stored in the settings, so renumbering
// them changes what a saved mode means. The button tables in BuildForm must list their rows in the
// same order.
enum ColorButton { VertexColors = 0, GroupColors = 1 };

const char* const NavigationButtonStyle =
    "QPushButton { border : none; border-image : url(:/nav_button_normal_2x.png); } "
    "QPushButton:hover { border-image : url(:/nav_button_active_2x.png); }";
// Takes two image names: %1 at rest and %2 for hover, pressed and checked alike, so a checked
// button looks the same with or without the mouse over it.
const char* const ToggleButtonStyle =
    "QPushButton { border-image : url(:/%1);} QPushButton:hover { border-image : url(:/%2); } "
    "QPushButton:pressed { border-image : url(:/%2); } QPushButton:checked { border-image : url(:/%2); }";
// Takes a third image for the checked state. Its rule stands last because, between rules of equal
// weight, the later one wins: a checked button under the mouse keeps its checked image.
const char* const ModeButtonStyle =
    "QPushButton { border-image : url(:/%1);} QPushButton:hover { border-image : url(:/%2); } "
    "QPushButton:pressed { border-image : url(:/%2); } QPushButton:checked { border-image : url(:/%3); }";

// Works on a copy of the shared small font, so the size and weight set here do not leak into other
// users of the style. The size is in pixels to match the box's fixed pixel layout.
QFont SizedFont(int nPixels, bool bBold)
{
    QFont font = UIStyle::GetInstance()->GetSmallFont();
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    return font;
}

QPushButton* MakeSquareButton(QWidget* pParent, const char* pName, bool bCheckable)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QLatin1String(pName));
    pButton->setFixedSize(ButtonSize, ButtonSize);
    pButton->setCheckable(bCheckable);
    // Without focus the button cannot take the space key, which Qt's buttons treat as a click; the
    // key release then reaches the box, which hides on it.
    pButton->setFocusPolicy(Qt::NoFocus);
    // Makes the layout use the widget's real 46 by 46 rectangle instead of one adjusted by the
    // platform style, so rows come out the same width everywhere.
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return pButton;
}

// Makes a button that the box itself connects to nothing; whoever fetches it through the getters
// gives it its action. It refuses focus for the same reason as the square buttons.
QDraggableButton* MakeNavigationButton(QWidget* pParent, const char* pName, const char* pIcon)
{
    auto* pButton = new QDraggableButton(pParent);
    pButton->setObjectName(QLatin1String(pName));
    pButton->setFixedSize(ButtonSize, ButtonSize);
    pButton->setMouseTracking(true);
    pButton->setFocusPolicy(Qt::NoFocus);
    pButton->setIcon(QIcon(QLatin1String(pIcon)));
    pButton->setIconSize(QSize(32, 32));
    pButton->setStyleSheet(QLatin1String(NavigationButtonStyle));
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return pButton;
}

QLabel* MakeSectionLabel(QWidget* pParent)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setFont(SizedFont(13, true));
    pLabel->setStyleSheet(QStringLiteral("color: #686b64;"));
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return pLabel;
}

// Enables a slider for a brush setting the tool has, showing its value.
void ShowBrushSetting(QSliderBar* pSlider, bool bSupported, float fValue)
{
    // An unsupported setting greys the slider out and leaves its old position; the value passed is
    // then ignored.
    pSlider->setEnabled(bSupported);
    if (bSupported) {
        pSlider->setMappedValue(fValue);
    }
}

}  // namespace

// Plain pointers to the controls, none owned here: the widgets are children of the box and the
// layouts belong to its layout tree, so Qt deletes them with the box.
struct fcHotBox::Form
{
    QVBoxLayout* pLayout = nullptr;
    QLabel* pCameraLabel = nullptr;
    QHBoxLayout* pCameraButtons = nullptr;
    QPushButton* pSnapCameraCheck = nullptr;
    QPushButton* pFreeOrbitCheck = nullptr;
    QDraggableButton* pOrbitButton = nullptr;
    QDraggableButton* pPanButton = nullptr;
    QDraggableButton* pZoomButton = nullptr;
    QDraggableButton* pFitViewButton = nullptr;
    QPushButton* pBgColorButton = nullptr;
    QLabel* pMeshLabel = nullptr;
    QHBoxLayout* pMeshButtons = nullptr;
    QLabel* pNormalsLabel = nullptr;
    QPushButton* pSmoothNormals = nullptr;
    QPushButton* pFaceNormals = nullptr;
    QPushButton* pGroupNormals = nullptr;
    QLabel* pColorLabel = nullptr;
    QPushButton* pVertexColors = nullptr;
    QPushButton* pGroupColors = nullptr;
    QLabel* pBrushLabel = nullptr;
    QHBoxLayout* pBrushButtons = nullptr;
    QSliderBar* pSizeSlider = nullptr;
    QSliderBar* pStrengthSlider = nullptr;
};

// The button groups and the colour chooser exist before BuildForm runs, which fills the groups and
// connects their signals.
fcHotBox::fcHotBox(QWidget* pParent)
    : QDialog(pParent),
      m_pForm(std::make_unique<Form>()),
      m_pColorModeGroup(new QButtonGroup(this)),
      m_pNormalModeGroup(new QButtonGroup(this)),
      m_ChooseColor([this](QColor& color) {
          const QColor chosen = QColorDialog::getColor(color, this);
          // A cancelled dialog returns an invalid colour; the caller's colour is then left
          // untouched.
          if (!chosen.isValid()) {
              return false;
          }
          color = chosen;
          return true;
      })
{
    BuildForm();
}

// Defined here, where Form is a complete type, as the unique_ptr needs that to delete it.
fcHotBox::~fcHotBox() = default;

// Creates every control once, in the order they appear from top to bottom. The order at the end
// matters: Retranslate and Refresh use the controls without null checks, so both must follow their
// creation.
void fcHotBox::BuildForm()
{
    Form& f = *m_pForm;
    setObjectName(QStringLiteral("fcHotBox"));
    resize(BoxWidth, BoxHeight);
    setContextMenuPolicy(Qt::NoContextMenu);

    // Behind the controls: the translucent backdrop.
    auto* pBackground = new QWidget(this);
    pBackground->setObjectName(QStringLiteral("HotboxDummyBackground"));
    // The backdrop is not added to the layout; it stays at the box's origin and covers it whole.
    // The object name in its style rule keeps the colour from spreading to other widgets.
    pBackground->setFixedSize(BoxWidth, BoxHeight);
    pBackground->setStyleSheet(
        QStringLiteral("QWidget#HotboxDummyBackground { background-color : rgba(237, 232, 228, 50%); }"));
    pBackground->setWindowOpacity(0.5);
    pBackground->lower();

    f.pLayout = new QVBoxLayout(this);
    f.pLayout->setSpacing(0);
    f.pLayout->setContentsMargins(24, 24, 27, 20);

    f.pCameraLabel = MakeSectionLabel(this);
    f.pLayout->addWidget(f.pCameraLabel);
    f.pLayout->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));

    f.pCameraButtons = new QHBoxLayout();
    f.pCameraButtons->setSpacing(0);
    f.pCameraButtons->setContentsMargins(0, 0, 0, 0);
    f.pSnapCameraCheck = MakeSquareButton(this, "snapCameraCheck", true);
    f.pFreeOrbitCheck = MakeSquareButton(this, "freeOrbitCheck", true);
    for (QPushButton* pButton : {f.pSnapCameraCheck, f.pFreeOrbitCheck}) {
        pButton->setFont(SizedFont(10, false));
        pButton->setStyleSheet(QString::fromLatin1(ToggleButtonStyle)
                                   .arg(QStringLiteral("blank_normal_2x.png"), QStringLiteral("blank_active_2x.png")));
        f.pCameraButtons->addWidget(pButton, 0, Qt::AlignLeft);
    }
    f.pCameraButtons->addItem(new QSpacerItem(7, 7, QSizePolicy::Fixed, QSizePolicy::Fixed));
    f.pOrbitButton = MakeNavigationButton(this, "orbitToolButton", ":/kelOrbit.png");
    f.pPanButton = MakeNavigationButton(this, "panToolButton", ":/kelPan.png");
    f.pZoomButton = MakeNavigationButton(this, "zoomToolButton", ":/kelZoom.png");
    f.pFitViewButton = MakeNavigationButton(this, "fitViewToolButton", ":/kelFit.png");
    for (QDraggableButton* pButton : {f.pOrbitButton, f.pPanButton, f.pZoomButton, f.pFitViewButton}) {
        f.pCameraButtons->addWidget(pButton, 0, Qt::AlignLeft);
    }
    f.pBgColorButton = MakeSquareButton(this, "bgColorButton", false);
    f.pBgColorButton->setFlat(true);
    f.pBgColorButton->setIconSize(QSize(40, 40));
    f.pBgColorButton->setStyleSheet(
        QStringLiteral("QPushButton { border-image : url(:colour_swatch_2x.png);} "
                       "QPushButton:hover { border-image : url(:/colour_swatch_hover_2x.png); }"));
    f.pCameraButtons->addWidget(f.pBgColorButton, 0, Qt::AlignRight);
    f.pLayout->addLayout(f.pCameraButtons);
    f.pLayout->addItem(new QSpacerItem(20, 32, QSizePolicy::Minimum, QSizePolicy::Fixed));

    f.pMeshLabel = MakeSectionLabel(this);
    f.pLayout->addWidget(f.pMeshLabel);
    f.pMeshButtons = new QHBoxLayout();
    f.pMeshButtons->setSpacing(3);
    f.pMeshButtons->setContentsMargins(0, 0, 0, 0);
    f.pNormalsLabel = new QLabel(this);
    f.pNormalsLabel->setFont(SizedFont(12, false));
    f.pMeshButtons->addWidget(f.pNormalsLabel);
    // One row per mode button. The first member points at the Form field to fill, so a single loop
    // can both create the button and store it where the rest of the class finds it.
    struct ModeButton
    {
        QPushButton** ppButton;
        const char* pName;
        const char* pNormal;
        const char* pHover;
        const char* pChecked;
    };
    const ModeButton normalButtons[] = {
        {&f.pSmoothNormals, "smoothNormals", "normal_1_normal_2x.png", "normal_1_hover-_2x.png", "normal_1_active_2x.png"},
        {&f.pFaceNormals, "faceNormals", "normal_2_normal_2x.png", "normal_2-_hover-_2x.png", "normal_2_active_2x.png"},
        {&f.pGroupNormals, "groupNormals", "normal_3_normal_2x.png", "normal_3_hover_2x.png", "normal_3_active_2x.png"},
    };
    const ModeButton colorButtons[] = {
        {&f.pVertexColors, "vertexColors", "colour_1_2x.png", "colour_1_hover_2x.png", "colour_1_active_2x.png"},
        {&f.pGroupColors, "groupColors", "colour_2_2x.png", "colour_2_hover_2x.png", "colour_2_active_2x.png"},
    };
    auto makeModeButton = [&](const ModeButton& b, Qt::Alignment alignment) {
        *b.ppButton = MakeSquareButton(this, b.pName, true);
        (*b.ppButton)
            ->setStyleSheet(QString::fromLatin1(ModeButtonStyle)
                                .arg(QLatin1String(b.pNormal), QLatin1String(b.pHover), QLatin1String(b.pChecked)));
        f.pMeshButtons->addWidget(*b.ppButton, 0, alignment);
    };
    // Ids are counted up along the table: the rows get 0, 1 and 2, matching the NormalButton
    // values. Inserting a row in the middle would shift the stored mode of those after it.
    int nID = SmoothNormals;
    for (const ModeButton& b : normalButtons) {
        makeModeButton(b, Qt::AlignLeft);
        m_pNormalModeGroup->addButton(*b.ppButton, nID++);
    }
    f.pColorLabel = new QLabel(this);
    f.pColorLabel->setFont(SizedFont(12, false));
    f.pMeshButtons->addWidget(f.pColorLabel, 0, Qt::AlignRight);
    nID = VertexColors;
    for (const ModeButton& b : colorButtons) {
        makeModeButton(b, Qt::AlignRight);
        m_pColorModeGroup->addButton(*b.ppButton, nID++);
    }
    // Checking one button of a group unchecks the others, and clicking the checked one does not
    // uncheck it, so a mode once chosen always has its button down.
    m_pNormalModeGroup->setExclusive(true);
    m_pColorModeGroup->setExclusive(true);
    f.pLayout->addLayout(f.pMeshButtons);
    f.pLayout->addItem(new QSpacerItem(20, 32, QSizePolicy::Minimum, QSizePolicy::Fixed));

    f.pBrushLabel = MakeSectionLabel(this);
    f.pLayout->addWidget(f.pBrushLabel);
    f.pLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    f.pBrushButtons = new QHBoxLayout();
    f.pBrushButtons->setSpacing(0);
    f.pBrushButtons->setContentsMargins(0, 0, 0, 0);
    f.pBrushButtons->setAlignment(Qt::AlignLeft);
    f.pSizeSlider = new QSliderBar(this);
    f.pSizeSlider->setObjectName(QStringLiteral("sizeSlider"));
    f.pStrengthSlider = new QSliderBar(this);
    f.pStrengthSlider->setObjectName(QStringLiteral("strengthSlider"));
    for (QSliderBar* pSlider : {f.pSizeSlider, f.pStrengthSlider}) {
        pSlider->setFont(SizedFont(12, false));
        pSlider->setRange(0.0, 1.0);
    }
    // Both sliders run from 0 to 1, but only the size slider gets a value mapping.
    f.pSizeSlider->setValueMapping(new BrushSizeValueMapping(0.0001, 0.5));
    f.pBrushButtons->addWidget(f.pSizeSlider);
    f.pBrushButtons->addItem(new QSpacerItem(54, 32, QSizePolicy::Fixed, QSizePolicy::Fixed));
    f.pBrushButtons->addWidget(f.pStrengthSlider);
    f.pLayout->addLayout(f.pBrushButtons);

    UIStyle* pStyle = UIStyle::GetInstance();
    // This sheet also reaches the children, but the sheets set on single buttons above take
    // precedence over it.
    setStyleSheet(pStyle->GetSliderStyle() + pStyle->GetTransparentWidgetStyle());
    setAttribute(Qt::WA_TranslucentBackground);
    // A click or a turn of the wheel on the box can give it the keyboard focus, which it needs to
    // receive the key release that hides it.
    setFocusPolicy(Qt::WheelFocus);
    setFixedSize(BoxWidth, BoxHeight);
    // Changing window flags hides a visible widget, so this belongs here, before the first show.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    Retranslate();

    // Toggled also fires when code changes the check state, so Refresh has to block these two
    // buttons.
    connect(f.pSnapCameraCheck, &QPushButton::toggled, this, &fcHotBox::onToggleSnapRotate);
    connect(f.pFreeOrbitCheck, &QPushButton::toggled, this, &fcHotBox::onToggleFreeOrbit);
    connect(f.pBgColorButton, &QPushButton::clicked, this, &fcHotBox::onSetBackgroundColor);
    // The signal is overloaded; the int form delivers the button's id, which is the mode. It fires
    // for clicks but not for setChecked, so ShowHotBox can check the buttons without calling the
    // slots.
    connect(m_pNormalModeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &fcHotBox::onSetNormalMode);
    connect(m_pColorModeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &fcHotBox::onSetColorMode);
    connect(f.pSizeSlider, &QSliderBar::valueChanged, this, &fcHotBox::sizeChanged);
    connect(f.pStrengthSlider, &QSliderBar::valueChanged, this, &fcHotBox::strengthChanged);
    // Both sliders report the end of an edit to the same slot, so the brush is not told which
    // setting was changed.
    connect(f.pSizeSlider, &QSliderBar::editingFinished, this, &fcHotBox::interactionCompleted);
    connect(f.pStrengthSlider, &QSliderBar::editingFinished, this, &fcHotBox::interactionCompleted);
    // No tool context is set yet, so this first call shows the settings and leaves the sliders
    // alone.
    Refresh();
}

// Holds every visible text of the box, so that it can run again when the language changes. A new
// caption belongs here, not in BuildForm, or it would keep its first language.
void fcHotBox::Retranslate()
{
    Form& f = *m_pForm;
    setWindowTitle(tr("fennic"));
    f.pCameraLabel->setText(tr("Camera"));
    f.pSnapCameraCheck->setText(tr("Snap"));
    f.pFreeOrbitCheck->setText(tr("Free"));
    f.pMeshLabel->setText(tr("Mesh"));
    f.pNormalsLabel->setText(tr("Normals"));
    f.pColorLabel->setText(tr("Color"));
    f.pBrushLabel->setText(tr("Brushes"));
    f.pSizeSlider->setLabel(tr("Size"));
    f.pStrengthSlider->setLabel(tr("Strength"));
}

// Keeps a shared reference to the context until it is replaced. The controls do not follow at
// once; they change at the next Refresh.
void fcHotBox::SetToolContext(const std::shared_ptr<fc::MeshToolsContext>& pContext) { m_pToolContext = pContext; }

void fcHotBox::ShowHotBox()
{
    Config* pConfig = Config::GetInstance();
    // A mode outside the buttons' leaves them as they were.
    if (QAbstractButton* pNormal = m_pNormalModeGroup->button(static_cast<int>(pConfig->GetMeshNormalMode()))) {
        pNormal->setChecked(true);
    }
    if (QAbstractButton* pColor = m_pColorModeGroup->button(static_cast<int>(pConfig->GetMeshColorMode()))) {
        pColor->setChecked(true);
    }
    activateWindow();
    raise();
    setFocus();
    // Runs before show, so the box first appears with current values and not those of its last
    // use.
    Refresh();
    show();
}

void fcHotBox::Refresh()
{
    Form& f = *m_pForm;
    Config* pConfig = Config::GetInstance();
    {
        // Without the blockers, setChecked would emit toggled and the slots would write the value
        // just read back into the settings.
        const QSignalBlocker snapBlocker(f.pSnapCameraCheck);
        const QSignalBlocker freeBlocker(f.pFreeOrbitCheck);
        f.pSnapCameraCheck->setChecked(pConfig->GetEnableSnapRotate());
        f.pFreeOrbitCheck->setChecked(pConfig->GetEnableFreeRotate());
    }
    ShowBackgroundColor();

    if (!m_pToolContext) {
        return;
    }
    // Both sliders start disabled and are enabled again only by a brush that supports the setting.
    // A tool that is no brush, or an empty tool stack, therefore leaves them grey.
    f.pSizeSlider->setEnabled(false);
    f.pStrengthSlider->setEnabled(false);
    const std::shared_ptr<fc::Tool> pTool = TopTool();
    // A null tool gives a null brush here, so no separate check is needed. pTool keeps the tool
    // alive while the raw brush pointer is in use.
    if (auto* pBrush = dynamic_cast<fc::IBrush*>(pTool.get())) {
        const bool bStrength = pBrush->SupportsStrength();
        // The getter is called only for a supported setting; the 0 passed otherwise is never
        // shown.
        ShowBrushSetting(f.pStrengthSlider, bStrength, bStrength ? pBrush->GetStrength() : 0.0f);
        const bool bSize = pBrush->SupportsSize();
        ShowBrushSetting(f.pSizeSlider, bSize, bSize ? pBrush->GetSize() : 0.0f);
    }
    if (auto* pVolBrush = dynamic_cast<fc::IVolBrush*>(pTool.get())) {
        const bool bStrength = pVolBrush->SupportsStrength();
        ShowBrushSetting(f.pStrengthSlider, bStrength, bStrength ? pVolBrush->GetStrength() : 0.0f);
        const bool bSize = pVolBrush->SupportsSize();
        ShowBrushSetting(f.pSizeSlider, bSize, bSize ? pVolBrush->GetSize() : 0.0f);
    }
}

void fcHotBox::ShowBackgroundColor()
{
    QPushButton* pButton = m_pForm->pBgColorButton;
    // The pixmap has the button's 46 pixels, more than the icon size of 40. QIcon scales down but
    // not up, so a smaller pixmap would not fill the swatch.
    QPixmap swatch(pButton->size());
    swatch.fill(Config::GetInstance()->GetBackgroundColor());
    pButton->setIcon(QIcon(swatch));
}

// Returns the front entry of the tool stack, or null without a context, a tool manager or any
// tool. The shared pointer lets callers use the tool safely for as long as they hold it.
std::shared_ptr<fc::Tool> fcHotBox::TopTool() const
{
    if (!m_pToolContext || !m_pToolContext->GetToolManager()) {
        return nullptr;
    }
    fc::ToolManager::ToolList vTools;
    m_pToolContext->GetToolManager()->GetToolStack(vTools, true);
    return vTools.empty() ? nullptr : vTools.front();
}

// The getters hand out controls the box still owns; the pointers are good only while it lives.
QDraggableButton* fcHotBox::GetOrbitButton() const { return m_pForm->pOrbitButton; }
QDraggableButton* fcHotBox::GetPanButton() const { return m_pForm->pPanButton; }
QDraggableButton* fcHotBox::GetZoomButton() const { return m_pForm->pZoomButton; }
QDraggableButton* fcHotBox::GetFitViewButton() const { return m_pForm->pFitViewButton; }
QSliderBar* fcHotBox::GetSizeSlider() const { return m_pForm->pSizeSlider; }
QSliderBar* fcHotBox::GetStrengthSlider() const { return m_pForm->pStrengthSlider; }

// ---- slots ----------------------------------------------------------------------------------------

void fcHotBox::onToggleSnapRotate(bool bEnable) { Config::GetInstance()->SetEnableSnapRotate(bEnable); }

// Like the snap toggle, this only stores the setting; no repaint is requested.
void fcHotBox::onToggleFreeOrbit(bool bEnable) { Config::GetInstance()->SetEnableFreeRotate(bEnable); }

void fcHotBox::onSetBackgroundColor()
{
    QColor color = Config::GetInstance()->GetBackgroundColor();
    // The chooser is tested first because calling an empty std::function throws. The colour is
    // checked again afterwards, since a replaced chooser may report success with an invalid one.
    if (!m_ChooseColor || !m_ChooseColor(color) || !color.isValid()) {
        return;
    }
    Config::GetInstance()->SetBackgroundColor(color);
    // Reads the colour back from the settings, so it has to come after the setter.
    ShowBackgroundColor();
    emit onRequestRepaint(false, false);
}

void fcHotBox::onSetNormalMode(int nButtonID)
{
    // The slot is public, so ids may come from elsewhere than the group. The check precedes the
    // cast to unsigned, which would turn -1 into 4294967295.
    if (nButtonID < SmoothNormals || nButtonID > GroupNormals) {
        return;
    }
    Config::GetInstance()->SetMeshNormalMode(static_cast<uint32_t>(nButtonID));
    // The first flag tells the receiver that the normal mode was set; the colour slot raises the
    // second. Clicking the mode already checked stores it again and also requests a repaint.
    emit onRequestRepaint(true, false);
}

void fcHotBox::onSetColorMode(int nButtonID)
{
    // Only 0 and 1 pass here; 2, valid as a normal mode, is dropped.
    if (nButtonID < VertexColors || nButtonID > GroupColors) {
        return;
    }
    Config::GetInstance()->SetMeshColorMode(static_cast<uint32_t>(nButtonID));
    emit onRequestRepaint(false, true);
}

// Sends the value to whichever tool is active now, which may differ from the one shown at the last
// Refresh. A tool that is both kinds of brush is treated as an IBrush; one that is neither, or
// lacks a size, ignores the change.
void fcHotBox::sizeChanged(double fSize)
{
    const std::shared_ptr<fc::Tool> pTool = TopTool();
    if (auto* pBrush = dynamic_cast<fc::IBrush*>(pTool.get())) {
        if (pBrush->SupportsSize()) {
            pBrush->SetSize(static_cast<float>(fSize));
        }
    } else if (auto* pVolBrush = dynamic_cast<fc::IVolBrush*>(pTool.get())) {
        if (pVolBrush->SupportsSize()) {
            pVolBrush->SetSize(static_cast<float>(fSize));
        }
    }
}

// Chooses its target exactly as sizeChanged does; the two must keep the same order of casts to
// reach the same brush.
void fcHotBox::strengthChanged(double fStrength)
{
    const std::shared_ptr<fc::Tool> pTool = TopTool();
    if (auto* pBrush = dynamic_cast<fc::IBrush*>(pTool.get())) {
        if (pBrush->SupportsStrength()) {
            pBrush->SetStrength(static_cast<float>(fStrength));
        }
    } else if (auto* pVolBrush = dynamic_cast<fc::IVolBrush*>(pTool.get())) {
        if (pVolBrush->SupportsStrength()) {
            pVolBrush->SetStrength(static_cast<float>(fStrength));
        }
    }
}

// Tells the brush that a slider edit has ended. Support for size or strength is not asked, as the
// call concerns the edit and not one setting.
void fcHotBox::interactionCompleted()
{
    const std::shared_ptr<fc::Tool> pTool = TopTool();
    if (auto* pBrush = dynamic_cast<fc::IBrush*>(pTool.get())) {
        pBrush->OnInteractionCompleted();
    } else if (auto* pVolBrush = dynamic_cast<fc::IVolBrush*>(pTool.get())) {
        pVolBrush->OnInteractionCompleted();
    }
}

// ---- events ---------------------------------------------------------------------------------------

void fcHotBox::changeEvent(QEvent* pEvent)
{
    // Qt sends this event when a translator is installed or removed. The base class still gets it,
    // like every other change event.
    if (pEvent->type() == QEvent::LanguageChange) {
        Retranslate();
    }
    QDialog::changeEvent(pEvent);
}

// Replaces QDialog's own handling, under which Escape would close the box and Enter could press a
// default button.
void fcHotBox::keyPressEvent(QKeyEvent* pEvent) { pEvent->ignore(); }

void fcHotBox::keyReleaseEvent(QKeyEvent* pEvent)
{
    // A held key can produce a stream of releases marked as repeats. Without this test the box
    // would vanish at the first of them while the key is still down.
    if (pEvent->isAutoRepeat()) {
        pEvent->ignore();
        return;
    }
    hide();
    pEvent->accept();
}

// Hides the box when an object it is installed on gets the space release instead of the box.
// Unlike keyReleaseEvent it reacts to space alone, and returning true keeps that release from the
// object; everything else passes through.
bool fcHotBox::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyRelease) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Space && !pKey->isAutoRepeat()) {
            hide();
            return true;
        }
    }
    return QDialog::eventFilter(pObject, pEvent);
}

void fcHotBox::paintEvent(QPaintEvent*)
{
    // Draws the style sheet's background, so that the translucent styles show.
    QStyleOption option;
    // Copies the box's rectangle, palette and state; a fresh option has an empty rectangle,
    // leaving no area to draw.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
