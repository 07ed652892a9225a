#pragma once
// A frameless panel with a speech-bubble arrow on its left edge. Users put
// their widgets into content(). It hides itself and emits hidden() when the
// pointer leaves it, its window is deactivated or it loses the keyboard
// focus, each while the matching flag is set (all three start set; users may
// clear them directly). Only a shown panel hides itself: such an event while
// it is hidden reports nothing.

#include <QPointer>
#include <QWidget>

namespace fc {

class QFlyoutWidget : public QWidget
{
    Q_OBJECT

public:
    /// arrowPosition: where the arrow sits on the left edge (its top is one
    /// pixel above).
    explicit QFlyoutWidget(int nArrowPosition, QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QFlyoutWidget() override;

    /// The panel body.
    QWidget* content() const { return m_pContent; }
    /// Moves the top of the arrow to y when y is 0 or more (no repaint).
    void setArrowPosition(int nY);
    int arrowY() const { return m_nArrowY; }

    bool m_bHideOnLeave = true;
    bool m_bHideOnDeactivate = true;
    bool m_bHideOnFocusOut = true;

    /// While shown, a mouse press anywhere in the application outside the
    /// panel and outside pOpener (the button that opens and closes it, which
    /// handles its own press) hides it; off by default.
    void SetHideOnOutsideClick(bool bHide, QWidget* pOpener = nullptr);

signals:
    void hidden();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    void HideAndReport();

    QWidget* m_pContent = nullptr;
    int m_nArrowY;
    bool m_bHideOnOutsideClick = false;
    QPointer<QWidget> m_pOpener;
    bool m_bWatchingApplication = false;
};

}  // namespace fc
