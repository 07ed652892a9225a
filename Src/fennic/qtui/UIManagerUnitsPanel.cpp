// The units panel: the units tool's bar (from the configuration bars'
// factory), the tool's properties and "Done". The bar starts on the row of
// the scene's unit and refreshes on every change of the scene's settings for
// as long as it lives.

#include "qtui/UIManager.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "SceneGraph/Scene.h"
#include "base/Signal.h"
#include "qtui/fcUnitsConfigBar.h"
#include "qtui/widgets/QToolbarButton.h"
#include "tools/UnitsTool.h"

namespace fc {

namespace {

// Keeps a connection for as long as its parent widget lives.
class ConnectionKeeper : public QObject
{
public:
    ConnectionKeeper(QObject* pParent, xgm::SignalConnection connection)
        : QObject(pParent), m_Connection(std::move(connection))
    {
    }

private:
    xgm::ScopedSignalConnection m_Connection;
};


}  // namespace

void UIManager::CreateUnitsToolPanel()
{
    if (m_pAnalysisButton != nullptr) {
        m_pAnalysisButton->setChecked(true);
    }
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("UnitsPanel"));
    pColumn->setContentsMargins(2, 2, 2, 2);
    pColumn->setSpacing(0);
    AddPanelHeader(pColumn, tr("Units/Dimensions"), QStringLiteral("analysis_units_icon2x.png"));
    auto* pInner = new QVBoxLayout;
    pInner->setContentsMargins(0, 5, 0, 10);
    pInner->setSpacing(10);

    UnitsBar bar;
    if (m_UnitsBarFactory) {
        bar = m_UnitsBarFactory(pShell);
    }
    const auto pUnitsTool = std::dynamic_pointer_cast<UnitsTool>(ActiveTool());
    const std::shared_ptr<Scene> pScene = pUnitsTool != nullptr ? pUnitsTool->GetScene() : nullptr;
    if (bar.pWidget != nullptr) {
        const int nRow = pScene != nullptr ? UnitsConfigBar::RowOfUnits(pScene->GetUnits()) : -1;
        if (nRow >= 0 && bar.setUnitsRow) {
            bar.setUnitsRow(nRow);
        }
        pInner->addWidget(bar.pWidget);
    }
    pInner->addWidget(CreateToolPropertiesWidget(true));
    QPushButton* pDone = CreateWideActionButton(tr("Done"));
    pDone->setObjectName(QStringLiteral("UnitsDoneButton"));
    connect(pDone, &QPushButton::clicked, this, &UIManager::CreateAnalysisToolPanel);
    pInner->addWidget(pDone, 0, Qt::AlignCenter);
    pColumn->addLayout(pInner);
    pShell->adjustSize();

    if (bar.pWidget != nullptr && bar.updateFromTool) {
        if (pScene != nullptr) {
            // Dropped with the bar.
            new ConnectionKeeper(bar.pWidget, pScene->GetSettingsSignal().Connect(bar.updateFromTool));
        }
        bar.updateFromTool();
    }
    m_pToolSection = pShell;
    m_pSectionTool = ActiveTool();
}

}  // namespace fc
