#pragma once
// The sculpting brushes' configuration bar: a column of buttons over the 3D
// view (Brushes, Stencils for the surface brush, Falloff, Color) while the
// volume or the surface brush runs. Each button opens a pop-up: the brush
// lists with the smoothing kind of the secondary brush, the brush textures,
// the falloff stamps and the paint colour with its recent and palette
// swatches. A choice goes straight to the bound brush tool. The bar also
// steps the volume brush through its brush list (keys F and D) and selects
// brushes by class name for stored commands.
//
// Pop-ups are built on first use and live as long as the bar; the bar
// deletes them with itself. UI thread only.

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/Signal.h"
#include "qtui/panels/ToolConfigBar.h"
#include "libgui/toolui/brushes/VolumeBrushToolUI.h"

class BrushTypeListModel;
class BrushTypeListView;
class QColorLabel;
class QLabel;
class QPushButton;
class StampTypeListModel;
class StampTypeListView;

namespace xgm {
class BrushOperation;
class Stamp;
}  // namespace xgm

namespace fc {
class BrushTexture;
class BrushTool;
class QBrushTextureLibraryListModel;
class QBrushTextureLibraryListView;
class QFlyoutWidget;
class QToolPaneMenuButton;
class QWidgetCloseOnMouseExit;
class Tool;
}  // namespace fc

class BrushConfigBar : public ToolConfigBar, public fc::VolumeBrushToolUI::IBrushController
{
    Q_OBJECT

public:
    /// bVolumeBrush chooses the layout of the pop-ups built later and whether
    /// the Stencils button exists (surface brush only).
    BrushConfigBar(int nUnused, bool bVolumeBrush, QWidget* pParent = nullptr);
    ~BrushConfigBar() override;

    QSize sizeHint() const override;

    /// Binds the bar to the tool (a brush tool shows it; anything else, or
    /// null, hides it with its brush, falloff and secondary pop-ups).
    void SetTool(std::shared_ptr<fc::Tool> pTool) override;

    // The pop-ups, built on the first call with that call's variant.
    QWidget* GetBrushTypePopUp(bool bVolumeBrush);
    QWidget* GetSecondaryBrushTypePopUp(bool bVolumeBrush);
    QWidget* GetStampTypePopUp(bool bVolumeBrush);
    QWidget* GetTexturesPopUp();
    QWidget* GetColorPopUp();
    /// Hides every shown pop-up of the bar (the lists beside its buttons and
    /// the secondary brush list); true when one was shown. An Escape meant
    /// for a pop-up closes it, not the tool.
    bool CloseShownPopUps();

    /// Selects the main-list or mesh-list row of the class name and hands it
    /// to the tool; false when no row has it.
    bool SelectPrimaryBrushByName(const std::string& sClassName);
    /// Selects the secondary-list row of the class name and hands it to the
    /// tool; false when no row has it or the secondary pop-up was never built.
    bool SelectStampByName(const std::string& sClassName);

    // The brush controller of the volume brush UI.
    void SelectNextBrush(bool bUseHistory) override;
    void SelectPreviousBrush(bool bUseHistory) override;


    // ---- for the panel and its tests --------------------------------------------------------
    const std::shared_ptr<fc::BrushTool>& GetTool() const { return m_pTool; }
    bool IsVolumeBrush() const { return m_bVolumeBrush != 0; }
    fc::QToolPaneMenuButton* GetBrushesButton() const { return m_pBrushesButton; }
    fc::QToolPaneMenuButton* GetStencilsButton() const { return m_pStencilsButton; }
    fc::QToolPaneMenuButton* GetFalloffButton() const { return m_pFalloffButton; }
    fc::QToolPaneMenuButton* GetColorButton() const { return m_pColorButton; }
    BrushTypeListView* GetBrushTypeView() const { return m_pBrushTypeView; }
    BrushTypeListView* GetMeshBrushView() const { return m_pMeshBrushView; }
    BrushTypeListView* GetSecondaryBrushView() const { return m_pSecondaryBrushView; }
    StampTypeListView* GetStampTypeView() const { return m_pStampTypeView; }
    fc::QBrushTextureLibraryListView* GetTextureView() const { return m_pTextureView; }
    QLabel* GetSmoothKindLabel() const { return m_pSmoothKindLabel; }
    const std::vector<QColorLabel*>& GetRecentColorLabels() const { return m_vRecentColorLabels; }
    const std::vector<QColorLabel*>& GetPaletteColorLabels() const { return m_vPaletteColorLabels; }
    const std::deque<std::string>& GetRecentColors() const { return m_RecentColors; }
    QColor GetColor() const { return m_Color; }

public slots:
    void onFadeOutFinished();
    void showStampTypePopUp();
    void showBrushTypePopUp();
    void showSecondaryBrushTypePopUp();
    void showBrushColorPopup();
    void showTexturesPopup();
    void colorChangedFromWheel(QColor color);
    void colorChangedPalette(QColor color);
    void addRecentColor();
    void onMouseExitedTransientPopUp(QWidget* pWidget);
    void onBubbleSmooth();
    void onShrinkSmooth();
    void onRobustSmooth();
    void OnEnterBrushOptionsButton();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    fc::QToolPaneMenuButton* AddButton(const QString& sText, void (BrushConfigBar::*slot)());
    void OnToolDynamicChange(std::shared_ptr<fc::BrushTool> pTool, int nKind);
    void OnPrimaryBrushSelected(std::shared_ptr<xgm::BrushOperation> pOperation);
    void OnMeshBrushSelected(std::shared_ptr<xgm::BrushOperation> pOperation);
    void OnSecondaryBrushSelected(std::shared_ptr<xgm::BrushOperation> pOperation);
    void OnStampSelected(std::shared_ptr<xgm::Stamp> pStamp);
    void OnTextureSelected(std::shared_ptr<fc::BrushTexture> pTexture);
    bool CheckAttractBrush(const std::shared_ptr<xgm::BrushOperation>& pOperation);
    void UpdateSmoothKindLabel();
    void ShowActiveStamp();
    void UpdateColorButtonIcon();
    void DrawColorButtonIcon();
    QWidget* FindVisiblePopUp() const;
    void ShowPopUpForButton(QWidget* pButton);
    QWidget* PopUpOfButton(QWidget* pButton);
    void ShowPopUpBeside(QWidget* pPopUp, QWidget* pButton);
    void HidePopUps(QWidget* pKeep, bool bSecondaryToo);

    std::shared_ptr<fc::BrushTool> m_pTool;
    xgm::SignalConnection m_ToolConnection;
    int m_bVolumeBrush = 0;
    bool m_bConstructedForVolume = true;
    int m_nItemSize = 48;
    int m_nIconSize = 64;
    QPalette m_PrimaryButtonPalette;
    QPalette m_SecondaryButtonPalette;
    bool m_bUpdatingSelection = false;

    fc::QToolPaneMenuButton* m_pBrushesButton = nullptr;
    fc::QToolPaneMenuButton* m_pStencilsButton = nullptr;
    fc::QToolPaneMenuButton* m_pFalloffButton = nullptr;
    fc::QToolPaneMenuButton* m_pColorButton = nullptr;

    QPointer<fc::QFlyoutWidget> m_pBrushTypePopUp;
    BrushTypeListModel* m_pBrushTypeModel = nullptr;
    BrushTypeListView* m_pBrushTypeView = nullptr;
    BrushTypeListModel* m_pMeshBrushModel = nullptr;
    BrushTypeListView* m_pMeshBrushView = nullptr;
    QLabel* m_pSmoothKindLabel = nullptr;
    QPointer<fc::QWidgetCloseOnMouseExit> m_pSecondaryBrushPopUp;
    BrushTypeListModel* m_pSecondaryBrushModel = nullptr;
    BrushTypeListView* m_pSecondaryBrushView = nullptr;
    QPointer<fc::QFlyoutWidget> m_pStampPopUp;
    StampTypeListModel* m_pStampTypeModel = nullptr;
    StampTypeListView* m_pStampTypeView = nullptr;
    QPointer<fc::QFlyoutWidget> m_pTexturesPopUp;
    fc::QBrushTextureLibraryListModel* m_pTextureModel = nullptr;
    fc::QBrushTextureLibraryListView* m_pTextureView = nullptr;
    QPointer<fc::QFlyoutWidget> m_pColorPopUp;

    std::vector<QColorLabel*> m_vRecentColorLabels;
    std::vector<QColorLabel*> m_vPaletteColorLabels;
    std::deque<std::string> m_RecentColors;
    std::vector<std::string> m_vPaletteColors;
    QColor m_Color;
    bool m_bRecordRecentColor = true;
};
