#pragma once
// The measuring tool's bar at the top of its panel: "Type" opens a pop-up of
// the seven measure operations, "Direction" one of the four directions; a
// choice goes straight to the bound tool, and every mode change of the tool
// (the keys too) moves the lists' selection and the buttons' icons along.
// Hovering a button opens its pop-up; sliding to the other button switches.
// With fading, binding fades the bar in and unbinding out over 150 ms.
//
// The pop-ups are built once, embedded in the 3D view, and deleted with the
// bar. UI thread only.

#include <QPalette>
#include <QPointer>
#include <QSize>

#include <memory>

#include "base/Signal.h"
#include "qtui/panels/ToolConfigBar.h"

class DirectionTypeListModel;
class DirectionTypeListView;
class MeasureOperationTypeListModel;
class MeasureOperationTypeListView;
class QListView;

namespace fc {
class MeasuringTool;
class QFlyoutWidget;
class QToolPaneMenuButton;
}  // namespace fc

class MeasuringConfigBar : public ToolConfigBar
{
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 150;

    explicit MeasuringConfigBar(bool bFadeInOut, void* pOwnerData = nullptr);
    ~MeasuringConfigBar() override;

    QSize sizeHint() const override;
    /// A measuring tool shows (or fades in) the bar and binds it; anything
    /// else hides (or fades out) the bar and its pop-ups.
    void SetTool(std::shared_ptr<fc::Tool> pTool) override;

    QWidget* GetMeasureOpPopUp();
    QWidget* GetDirectionTypePopUp();
    /// The shown pop-up (direction first); null when none.
    QWidget* FindVisiblePopUp() const;
    /// Shows and returns the pop-up of one of the two buttons; null for another widget.
    QWidget* ShowPopUpForButton(QWidget* pButton);


    // ---- for the panel and its tests --------------------------------------------------------
    const std::shared_ptr<fc::MeasuringTool>& GetTool() const { return m_pTool; }
    fc::QToolPaneMenuButton* GetMeasureOpButton() const { return m_pMeasureOpButton; }
    fc::QToolPaneMenuButton* GetDirectionButton() const { return m_pDirectionButton; }
    MeasureOperationTypeListView* GetMeasureOpView() const { return m_pMeasureOpView; }
    DirectionTypeListView* GetDirectionTypeView() const { return m_pDirectionTypeView; }

public slots:
    void onFadeOutFinished();
    void showDirectionTypePopUp();
    void showMeasureOpPopUp();
    void onMouseExitedTransientPopUp(QWidget* pWidget);
    void OnEnterBrushOptionsButton();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    fc::QToolPaneMenuButton* AddButton(const QString& sText, void (MeasuringConfigBar::*slot)());
    void OnMeasureOpSelected(int nMode);
    void OnDirectionTypeSelected(int nMode);
    void OnToolChanged();
    void OnToolActivationChanged();
    void Disconnect();
    void HidePopUps();
    void ShowPopUpAt(QWidget* pPopUp, QWidget* pButton);
    QListView* ConfigureList(QListView* pView, const QSize& size);
    QWidget* PopUpOfButton(QWidget* pButton) const;

    bool m_bFadeInOut = false;
    std::shared_ptr<fc::MeasuringTool> m_pTool;
    xgm::SignalConnection m_ChangeConnection;
    xgm::SignalConnection m_ActivationConnection;
    int m_nIconWidth = 64;
    int m_nIconHeight = 64;
    QPalette m_PrimaryButtonPalette;
    fc::QToolPaneMenuButton* m_pMeasureOpButton = nullptr;
    fc::QToolPaneMenuButton* m_pDirectionButton = nullptr;
    QPointer<fc::QFlyoutWidget> m_pMeasureOpPopUp;
    MeasureOperationTypeListModel* m_pMeasureOpModel = nullptr;
    MeasureOperationTypeListView* m_pMeasureOpView = nullptr;
    QPointer<fc::QFlyoutWidget> m_pDirectionTypePopUp;
    DirectionTypeListModel* m_pDirectionTypeModel = nullptr;
    DirectionTypeListView* m_pDirectionTypeView = nullptr;
};
