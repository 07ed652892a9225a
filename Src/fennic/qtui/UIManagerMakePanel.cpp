// The make (slices) panel: the slicing method, direction and thickness the
// UI manager keeps for the make tool, "Compute" for a preview, Accept/Cancel,
// and the slider below the 3D view that spreads the previewed slices apart
// by up to the largest side of the selected object.

#include "qtui/UIManager.h"

#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/VectorUtil.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QDraggableDoubleSpinBox.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// Keeps the make tool's settings in the UI manager and hands them over only when a preview is
// asked for. The panel builder sets the defaults, the change slots overwrite the members, and the
// Compute slot passes them through one callback and runs the preview through a second. A preview
// that yields something brings up the slider, whose value goes through a third callback as a
// distance in scene size. The callbacks are checked before use, so without them the panel shows
// but its buttons and slider have no effect on the tool.
constexpr int kInches = 2;
constexpr int kCentimetres = 1;

}  // namespace

QAbstractSlider* UIManager::GetSliceOffsetSlider() const { return m_pSliceOffsetSlider; }

// Sets up fresh defaults on each call, so choices from an earlier make panel do not carry over.
// Unlike the panels built around tool properties, it does not need an active tool; the tool is
// looked up again when something is computed.
void UIManager::CreateMakeToolPanel()
{
    ClearPanel();
    m_ePanelMode = PanelMode::MakeSlices;
    const UIStyle* pStyle = UIStyle::GetInstance();
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("MakePanel"));
    pColumn->setContentsMargins(2, 2, 2, 2);
    pColumn->setSpacing(4);
    AddPanelHeader(pColumn, tr("Make Slices"), QStringLiteral("make_slices2x.png"));
    auto* pInner = new QVBoxLayout;
    pInner->setContentsMargins(10, 8, 10, 8);
    pInner->setSpacing(10);
    auto label = [pStyle](const QString& sText) {
        auto* pLabel = new QLabel(sText);
        pLabel->setFont(pStyle->GetSmallFont());
        return pLabel;
    };

    auto* pMethodRow = new QHBoxLayout;
    pMethodRow->setContentsMargins(0, 0, 0, 0);
    pMethodRow->addWidget(label(tr("Method")));
    auto* pMethod = new QCustomCombobox;
    pMethod->setObjectName(QStringLiteral("MakeMethodList"));
    pMethod->setFixedSize(85, 18);
    pMethod->addItem(tr("Stacked"));
    pMethod->addItem(tr("Stacked3D"));
    // List index and member are set together, before the connect below, so the change slot does
    // not run while the panel is being built.
    pMethod->setCurrentIndex(0);
    m_nMakeMethod = 0;
    m_dMakeThickness = 0.155;
    connect(pMethod, &QCustomCombobox::currentIndexChanged, this, &UIManager::OnMakeToolMethodChange);
    pMethodRow->addWidget(pMethod);

    auto* pDirectionRow = new QHBoxLayout;
    pDirectionRow->setContentsMargins(0, 0, 0, 0);
    pDirectionRow->addWidget(label(tr("Direction")));
    auto* pDirection = new QCustomCombobox;
    pDirection->setObjectName(QStringLiteral("MakeDirectionList"));
    pDirection->setFixedSize(48, 18);
    for (const char* pAxis : {"X", "Y", "Z"}) {
        pDirection->addItem(QString::fromLatin1(pAxis));
    }
    // Index 2 is the "Z" entry of the list filled above; the index itself is what the tool
    // receives as the direction, so the order of the entries matters.
    m_nMakeDirection = 2;
    pDirection->setCurrentIndex(2);
    connect(pDirection, &QCustomCombobox::currentIndexChanged, this, &UIManager::OnMakeToolDirectionChange);
    pDirectionRow->addWidget(pDirection);

    auto* pThicknessRow = new QHBoxLayout;
    pThicknessRow->setContentsMargins(0, 0, 0, 0);
    pThicknessRow->addWidget(label(tr("Thickness")));
    const std::shared_ptr<ToolManager> pMain = GetMainToolManager();
    const int nUnits = pMain != nullptr ? pMain->GetSceneUnits() : 0;
    // The default is given in inches and converted to the units of the scene. For a scene in
    // inches the factor is 1 and 0.155 stays as it is. Without a main tool manager the units count
    // as 0, which is labelled mm below.
    m_dMakeThickness = 0.155 * xgm::GetUnitsConversionFactor(nUnits, kInches);
    auto* pThickness = new QDraggableDoubleSpinBox;
    pThickness->setObjectName(QStringLiteral("MakeThicknessBox"));
    // Set before the connect, so a value the box rounds or limits for display is not written back
    // over the exact default in the member.
    pThickness->setValue(m_dMakeThickness);
    connect(pThickness, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &UIManager::OnMakeThicknessChanged);
    pThicknessRow->addWidget(pThickness);
    // Units other than 1 and 2 are all labelled mm.
    QLabel* pUnit = label(nUnits == kCentimetres ? tr("cm") : nUnits == kInches ? tr("inch") : tr("mm"));
    pUnit->setObjectName(QStringLiteral("MakeThicknessUnit"));
    pUnit->setFixedWidth(22);
    pUnit->setStyleSheet(QStringLiteral("padding-bottom : 1px;"));
    pThicknessRow->addWidget(pUnit, 2);

    pInner->addLayout(pMethodRow);
    pInner->addLayout(pDirectionRow);
    pInner->addLayout(pThicknessRow);
    pInner->addItem(new QSpacerItem(3, 10, QSizePolicy::Minimum, QSizePolicy::Minimum));
    QPushButton* pCompute = CreateWideActionButton(tr("Compute"));
    pCompute->setObjectName(QStringLiteral("MakeComputeButton"));
    connect(pCompute, &QPushButton::clicked, this, &UIManager::MakeSlicesToolPanel_Update);
    pInner->addWidget(pCompute, 0, Qt::AlignCenter);
    pInner->addWidget(CreateAcceptCancelRow(false));

    auto* pSlider = new QSlider(Qt::Horizontal);
    pSlider->setObjectName(QStringLiteral("SliceOffsetSlider"));
    // Stays hidden until a preview has given at least one result; before that there is nothing to
    // spread.
    pSlider->hide();
    pSlider->setStyleSheet(QStringLiteral("QSlider { background-color: transparent; }"));
    pSlider->setSingleStep(1);
    // The value is a percentage of the object's largest side, from closed up at 0 to one full side
    // at 100.
    pSlider->setRange(0, 100);
    pSlider->setFixedWidth(600);
    connect(pSlider, &QSlider::valueChanged, this, &UIManager::MakeSlicesVisualOffsetChanged);
    m_pSliceOffsetSlider = pSlider;
    // The slider lies in the view and is no child of the shell, so it needs an entry of its own in
    // the list of panel widgets.
    m_lPanelWidgets.append(pSlider);
    AddWidgetToView(pSlider);
    MainWindow* pWindow = Window();
    if (pWindow != nullptr && pWindow->GetGraphicsView() != nullptr) {
        // Runs the position update once by hand with the present viewport size, since adding the
        // slider does not resize the view.
        OnUpdatePosition(pWindow->GetGraphicsView()->viewport()->size());
    }

    pColumn->addLayout(pInner);
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = ActiveTool();
}

void UIManager::OnMakeToolMethodChange(int index) { m_nMakeMethod = index; }

// A new direction takes the spread back to 0, as the offset on show belonged to the old one. When
// the slider was not at 0 already, setValue also runs MakeSlicesVisualOffsetChanged, so the tool
// is told as well.
void UIManager::OnMakeToolDirectionChange(int index)
{
    m_nMakeDirection = index;
    if (m_pSliceOffsetSlider != nullptr) {
        m_pSliceOffsetSlider->setValue(0);
    }
}

void UIManager::OnMakeThicknessChanged(double value) { m_dMakeThickness = value; }

// Values first, then the preview: the runner works on the tool, so it must find the current
// method, direction and thickness there. If the receiver returns false, no preview is run and the
// slider stays as it was.
void UIManager::MakeSlicesToolPanel_Update()
{
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr || pTool->GetType() != ToolTypeId::MakeSlices || !m_MakeValuesReceiver || !m_MakePreviewRunner) {
        return;
    }
    if (!m_MakeValuesReceiver(*pTool, m_nMakeMethod, m_nMakeDirection, m_dMakeThickness)) {
        return;
    }
    // A result of 0 or less leaves the slider untouched, hidden if no earlier preview showed it.
    // Otherwise the new slices start closed up, and the slider appears only after its value is
    // back at 0.
    if (m_MakePreviewRunner(*pTool) > 0 && m_pSliceOffsetSlider != nullptr) {
        m_pSliceOffsetSlider->setValue(0);
        m_pSliceOffsetSlider->show();
    }
}

// Runs on each change of the slider, also on the resets to 0 made by the other slots, so it
// repeats all the checks on tool, callback and window by itself.
void UIManager::MakeSlicesVisualOffsetChanged(int value)
{
    const std::shared_ptr<Tool> pTool = ActiveTool();
    MainWindow* pWindow = Window();
    if (pTool == nullptr || pTool->GetType() != ToolTypeId::MakeSlices || !m_MakeVisualOffsetReceiver || pWindow == nullptr ||
        pWindow->GetSceneUIContext() == nullptr) {
        return;
    }
    // Spread by the first selected object's largest side; nothing when that
    // object is not a mesh object.
    const Scene::ObjectList vSelection = pWindow->GetSceneUIContext()->GetScene()->GetSelection();
    // Only the front of the selection counts. If it is no mesh object, the search does not go on
    // to the next one and the offset stays unchanged.
    const auto pMesh = vSelection.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vSelection.front());
    if (pMesh == nullptr || pMesh->GetSurface() == nullptr || pMesh->GetSurface()->GetMesh() == nullptr) {
        return;
    }
    const float fLargest = xgm::BoxMaxDimension(pMesh->GetSurface()->GetMesh()->GetBounds());
    // With a largest side of 50 and the slider at 40 the offset is 40 * 50 / 100 = 20; at 100 it
    // is the full 50.
    const float fOffset = static_cast<float>(value) * fLargest / 100.0f;
    m_MakeVisualOffsetReceiver(*pTool, static_cast<double>(fOffset));
}

}  // namespace fc
