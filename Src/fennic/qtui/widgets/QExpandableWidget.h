#pragma once
// A section that folds open and shut: toggled() animates its height to 0 and
// hides it, or shows it and animates it back to the height it had when it
// was folded (300 ms, in-out quintic). Each end of an animation asks for a
// redraw of the 3D view, because the tool panels live in its scene.

#include <QRect>
#include <QWidget>

#include <functional>

class QExpandableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QExpandableWidget(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QExpandableWidget() override;

    /// What asks the 3D view to redraw; the main window's Invalidate3DView
    /// unless replaced (an empty function restores it).
    static void SetViewRedrawRequest(std::function<void()> request);

    /// The geometry the section had when it was last folded shut (null before).
    QRect savedGeometry() const { return m_SavedGeometry; }

public slots:
    /// Folds the section shut when it is visible, open when it is hidden; the
    /// argument is not used.
    void toggled(bool bIgnored);
    void finishedAnimatingShow();
    void finishedAnimatingHide();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QRect m_SavedGeometry;
};
