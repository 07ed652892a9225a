#pragma once
// The side panel of print preparation, over the left edge of the 3D view:
// the user's whole control surface there. Four pages, each rebuilt when it
// is shown: 1 the printer page (file tiles, printer, shells, transform,
// repair and supports rows, send row), 2 the services page (an online print
// service's objects, materials, prices and cart), 3 the transform page and
// 4 the repair page (analyses, wall thickness). The panel drives the print
// tool through its action handler; the page's widgets live only while their
// page is shown, so every member pointing into a page may be null.
//
// UI thread only; one panel exists at a time.

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "base/Signal.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"

class QCheckBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QCustomCombobox;
class QSliderBarLineEdit;
class QToggleBox;

// Code holding only the QObject reaches the entry interface by name.
Q_DECLARE_INTERFACE(fc::IFocusedTextEntryWidget, "IFocusedTextEntryWidget")

namespace prx {
class PRXActionHandler;
class PRXTool;
class PRXToolUI;
}  // namespace prx

namespace fc {

class QCustomCheckBox;
class QFlyoutWidget;
class QPrinterNameWidget;
class QToolbarButton;
class QToolPaneMenuButton;
class SceneObject;

class QPRXPanelWidget : public QWidget, public IFocusedTextEntryWidget
{
    Q_OBJECT
    Q_INTERFACES(fc::IFocusedTextEntryWidget)
public:
    /// The pages.
    enum Page
    {
        NoPage = 0,
        PrinterPage = 1,
        ServicesPage = 2,
        TransformPage = 3,
        RepairPage = 4
    };

    /// The panel works through the handler, which it does not own (the main
    /// window's print actions, shared with the Print menu). No page exists
    /// until the first updatePanel.
    explicit QPRXPanelWidget(prx::PRXActionHandler* pActionHandler, QWidget* pParent = nullptr);
    ~QPRXPanelWidget() override;

    int GetPage() const { return m_nPage; }
    /// Rebuilds the panel for the page; nothing when it is shown already.
    void setPage(int nPage);

    /// Marks the panel busy while it lives: slots that react to the user's
    /// choices return at once while any mark is held, so the panel's own
    /// changes to its widgets never act on the print tool. Marks nest: an
    /// inner refresh ending leaves the outer one still marked.
    class BusyScope
    {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };
    static bool IsPanelBusy() { return s_nPanelBusy > 0; }
    /// The panel's entry with the keyboard focus, or null.
    static IFocusedTextEntryWidget* GetFocusedEntry() { return s_pFocusedEntry; }

    // IFocusedTextEntryWidget: Space stays the view's; Escape first leaves
    // a focused entry.
    bool TakeKeyboardFocus() override { return false; }
    bool WantsSpaceKey() override { return false; }
    bool HandleEscape() override { return onEscape(); }

    /// Material combos (the printer's enabled materials; the active print
    /// service's materials by group).
    void PopulateMaterialList(const QString& sPrinterName);
    void PopulateMaterialCombo();

public slots:
    // Materials and prices.
    void OnPrintServiceMaterialsUpdated(QString sServiceName);
    void OnCartUpdated();

    // Analyses, transform modes, files, keys and size.
    void OnAnalysisStrength();
    void OnAnalysisStability();
    void OnAnalysisSlicing();
    void OnAnalysisRemoved();
    void OnScale();
    void OnMove();
    void OnRotate();
    void OnImportFile();
    void OnOpenFile();
    void Save();
    void SaveScene();
    void SaveSceneAs();
    void OnKey(QKeyEvent* pEvent);
    void UpdatePosition(QSize size);
    void OnExitOverhangsSupportPanel();
    void OnEditPrinters();

    // Pages, refresh and subscriptions.
    void updatePanel();
    void subscribeToToolEvents();
    void unsubscribeFromToolEvents();
    void subscribeToServicesEvents();
    void unsubscribeToServicesEvents();
    void onLineEditFocusIn();
    void onLineEditFocusOut();
    bool onEscape();
    void exitAdvanceTools();
    void onLaunchRepairTools();
    void onBackToFennic();
    void onSendToPrinter();
    void onSeparateShells();

    // The transform page.
    void onLaunchTransformTools();
    void onRotateIncrement();
    void onUniformScaleToggle();
    void onUnitsChanged(int nIndex);
    void onMoveToPrintPlatform();
    void onFitToBuildVolume();
    void updateTransformPanel();
    void onSelectionStateModified();

    // ---- Repair, wall thickness and supports (QPRXPanelWidgetRepair.cpp) ----
    void onRepairAll();
    void updateRepairPanel();
    void onToggleHollow(int nState);
    void onToggleHollowClicked(bool bChecked);
    void onToggleThicken(int nState);
    void onToggleThickenClicked(bool bChecked);
    void onHollowAmountChanged();
    void onThickenAmountChanged();
    /// The entry shows the amount (scene units) as "%05.2f".
    void tool_onHollowAmountChanged(double dAmount);
    void tool_onThickenAmountChanged(double dAmount);
    void onPreviewWallThickness(bool bOn);
    void onSupportStructure();
    void onLaunchSupportTools();

    // ---- Printer and service choice (QPRXPanelWidgetPrinters.cpp) ----
    void initPrinterFlyout();
    void showPrinterPopup();
    void onSelectPrinter(QString sName);
    void onSelectService(QString sName);
    void onNewPrinterAdded(QString sName);
    void updatePrinterPanel();
    void showPrinterParamDialog();
    void onPrinterParamDialogClosed();

    // ---- Materials, service models and cart (QPRXPanelWidgetCart.cpp) ----
    void onSelectClickedMaterial(int nIndex);
    void onServiceModelsUpdated();
    void onSelectClickedObject(int nIndex);
    void onAddRemoveCartButton();
    void onReviewCart();
    void onBrackwaterStateModified();
    void updateServicesPanel();

    // ---- Help flyouts (QPRXPanelWidgetHelp.cpp) ----
    void showHelpFlyout();

public:
    /// The printer flyout (built by the first refresh) and a help key's
    /// flyout once shown; null before.
    QFlyoutWidget* GetPrinterFlyout() const { return m_pPrinterFlyout; }
    QFlyoutWidget* GetHelpFlyout(const QString& sKey) const { return m_mapHelpFlyouts.value(sKey, nullptr); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // ---- Repair, printers, cart and help: wiring and helpers ----
    /// Enable the section's controls and connect them (called by the
    /// section builders).
    void WireRepairRow();
    void WireSupportsRow(QPushButton* pSettings);
    void WireRepairTools();
    void WirePrinterSection(QPushButton* pProperties);
    void WireServicesSection();
    void WireCartRow(QPushButton* pReview);
    void WireHelpButtons(QWidget* pSection);
    /// The repair or supports row done (its progress hidden) or still to do.
    static void ShowRowDone(QPushButton* pButton, QProgressBar* pProgress, const QString& sText);
    static void ShowRowToDo(QPushButton* pButton, QProgressBar* pProgress, const QString& sText,
                            const QString& sStyle);
    static void MarkRow(QPrinterNameWidget* pRow, bool bSelected);
    QString SupportsCaption() const;
    /// The two amounts in the scene's units: the entries' numbers, else the
    /// selection's current ones. False without entries or actions.
    bool ReadWallAmounts(double& dHollow, double& dThicken) const;
    void ApplyHollow(bool bHollow);
    void ApplyThicken(bool bThicken);
    void AmountEntered(QSliderBarLineEdit* pEdit, QCustomCheckBox* pToggle, bool& bIgnoreClick,
                       void (QPRXPanelWidget::*apply)(int));
    void rebuildPrinterList();
    void updatePrinterButton(const QString& sName);
    void updateSendRow(const QString& sName);
    void enterServicesMode();
    /// Drops an active service and shows the printer page; the objects get
    /// back the visibility the user gave them before the service's pages
    /// took it over, and the print tool follows.
    void leaveServicesMode();
    /// Remembers which objects the user has hidden, before a service's pages
    /// hide every model but the current one.
    void KeepUserVisibility();
    QFlyoutWidget* buildHelpFlyout(const QString& sKey);
    /// Puts a flyout over the 3D view, and a widget's top-left corner in the
    /// view's coordinates.
    static void AddToView(QWidget* pWidget);
    static QPoint ViewPosition(QWidget* pWidget);
    /// The printer database's and preferences' connections, made once.
    QList<QMetaObject::Connection> m_vPrinterListConnections;

    /// The print tool of the handler, and its UI; null when either has gone.
    std::shared_ptr<prx::PRXTool> ActiveTool() const;
    std::shared_ptr<prx::PRXToolUI> ActiveToolUI() const;
    /// The 3D view's current size; empty without a main window.
    static QSize ViewSize();
    /// The unit code (1 cm, 2 in, 3 mm) the print objects are measured in:
    /// the printer bed's, which starts as the scene's and follows the units
    /// box; the scene's before there is a bed.
    static int PrintUnits();

    // Page content.
    QWidget* createPrinterPage();
    QWidget* createServicesPage();
    QWidget* createTransformPage();
    QWidget* createRepairPage();
    QWidget* NewPageContent(QVBoxLayout*& pLayout) const;

    // Sections.
    void createFileButtonsRow(QVBoxLayout* pLayout);
    void createPrinterSection(QVBoxLayout* pLayout);
    void createShellsSection(QVBoxLayout* pLayout);
    void createServicesSection(QVBoxLayout* pLayout);
    void createTransformRow(QVBoxLayout* pLayout);
    void createRepairRow(QVBoxLayout* pLayout);
    void createSupportsRow(QVBoxLayout* pLayout);
    void createTransformToolsSection(QVBoxLayout* pLayout);
    void createAnalysisSection(QVBoxLayout* pLayout);
    void createRepairToolsSection(QVBoxLayout* pLayout);
    void createSendToPrinterRow(QVBoxLayout* pLayout);
    void createCartRow(QVBoxLayout* pLayout);

    // Rows and boxes of the transform tools section.
    QWidget* createAxisRow(QDoubleSpinBox*& pX, QDoubleSpinBox*& pY, QDoubleSpinBox*& pZ,
                           QPushButton** ppUniformToggle);
    QWidget* createRotateRow(QDoubleSpinBox*& pX, QDoubleSpinBox*& pY, QDoubleSpinBox*& pZ,
                             QList<QPushButton*>& vButtons);
    QHBoxLayout* createUnitsRow();
    QVBoxLayout* createAxisBox(const QString& sLabel, const QString& sColour, QDoubleSpinBox*& pSpin);
    QVBoxLayout* createRotateAxisBox(const QString& sLabel, const QString& sColour, QDoubleSpinBox*& pSpin,
                                     QPushButton*& pClockwise, QPushButton*& pAntiClockwise);
    /// The spin boxes' settings and their two-way connections to the handler.
    void ConnectTransformSpins(QDoubleSpinBox* const (&vScale)[3], QDoubleSpinBox* const (&vMove)[3]);

    /// Leaves the transform page's mode for Size (0), Move (1) or Rotate (2).
    void SetTransformMode(int nMode);
    /// One analysis button's click (0 strength, 1 stability, 2 slicing).
    void RunAnalysis(int nAnalysis);

    int m_nPage = NoPage;
    QPointer<prx::PRXActionHandler> m_pActionHandler;
    QFlyoutWidget* m_pPrinterFlyout = nullptr;
    QWidget* m_pPrinterPropertiesBlock = nullptr;
    QCustomCombobox* m_pPrinterMaterialCombo = nullptr;
    QCustomCombobox* m_pServiceObjectCombo = nullptr;
    QCustomCombobox* m_pServiceMaterialCombo = nullptr;
    QWidget* m_pPrinterListWidget = nullptr;
    QWidget* m_pServiceListWidget = nullptr;
    QList<QPrinterNameWidget*> m_vPrinterRows;
    QList<QPrinterNameWidget*> m_vServiceRows;
    QToolPaneMenuButton* m_pPrinterButton = nullptr;
    QPushButton* m_pCartTotalButton = nullptr;
    QPushButton* m_pUnitPriceButton = nullptr;
    QScrollArea* m_pScrollPanel = nullptr;
    QWidget* m_pScaleRow = nullptr;
    QWidget* m_pMoveRow = nullptr;
    QWidget* m_pRotateRow = nullptr;
    QWidget* m_pTransformToolsBg = nullptr;
    QToolbarButton* m_pSizeButton = nullptr;
    QToolbarButton* m_pMoveButton = nullptr;
    QToolbarButton* m_pRotateButton = nullptr;
    QPushButton* m_pRepairButton = nullptr;
    QProgressBar* m_pRepairProgress = nullptr;
    QProgressBar* m_pHollowProgress = nullptr;
    QWidget* m_pHollowProgressHolder = nullptr;
    QProgressBar* m_pThickenProgress = nullptr;
    QProgressBar* m_pSupportProgress = nullptr;
    QPushButton* m_pStrengthButton = nullptr;
    QPushButton* m_pStabilityButton = nullptr;
    QPushButton* m_pSlicingButton = nullptr;
    QPointer<QObject> m_pOverhangsSupportPanel;
    QPushButton* m_pUniformScaleToggle = nullptr;
    QPushButton* m_pMoveToPlatformButton = nullptr;
    QPushButton* m_pFitToBuildVolumeButton = nullptr;
    QWidget* m_pRepairToolsSection = nullptr;
    QToggleBox* m_pPreviewWallToggle = nullptr;
    QDoubleSpinBox* m_pRotateX = nullptr;
    QDoubleSpinBox* m_pRotateY = nullptr;
    QDoubleSpinBox* m_pRotateZ = nullptr;
    QMap<QString, QFlyoutWidget*> m_mapHelpFlyouts;
    QWidget* m_pSendTile = nullptr;
    QWidget* m_pExportTile = nullptr;
    QWidget* m_pWideExportTile = nullptr;
    QLabel* m_pHollowUnitLabel = nullptr;
    QLabel* m_pThickenUnitLabel = nullptr;
    QCustomCombobox* m_pUnitsCombo = nullptr;
    QCustomCheckBox* m_pHollowToggle = nullptr;
    QCustomCheckBox* m_pThickenToggle = nullptr;
    QSliderBarLineEdit* m_pThickenAmountEdit = nullptr;
    QSliderBarLineEdit* m_pHollowAmountEdit = nullptr;
    QPushButton* m_pSupportButton = nullptr;
    QPushButton* m_pAddRemoveCartButton = nullptr;
    QPushButton* m_pServicesHelpButton = nullptr;
    bool m_bIgnoreHollowClick = false;
    bool m_bIgnoreThickenClick = false;
    bool m_bSubscribedToToolEvents = false;

    // The print tool the panel listens to while subscribed.
    std::weak_ptr<prx::PRXTool> m_pSubscribedTool;
    xgm::ScopedSignalConnection m_BrackwaterConnection;
    xgm::ScopedSignalConnection m_SelectionConnection;
    QList<QMetaObject::Connection> m_vToolConnections;
    QList<QMetaObject::Connection> m_vServiceConnections;
    // What the user had hidden when a service's pages took over the objects'
    // visibility; m_bUserVisibilityKept while that is known.
    std::vector<std::weak_ptr<SceneObject>> m_vHiddenByUser;
    bool m_bUserVisibilityKept = false;

    static int s_nPanelBusy;
    static IFocusedTextEntryWidget* s_pFocusedEntry;
};

}  // namespace fc

