#pragma once
// The common base of the tool configuration bars (measuring, stability
// analysis, brush and units bars): a properties panel that keeps an untyped
// pointer handed over by the subclass that creates it (not owned), and is
// bound to the active tool by the panel that shows it. It keeps the bar's
// minimized state, shown as a darker window colour ("minimizeWidget", which
// the bars' fades animate).

#include <memory>

#include <QPalette>
#include <QSize>

#include "qtui/panels/QPropertiesPanelWidget.h"

namespace fc {
class Tool;
}  // namespace fc

class ToolConfigBar : public QPropertiesPanelWidget
{
    Q_OBJECT
    Q_PROPERTY(float minimizeWidget READ minimizeWidget WRITE setMinimizeWidget)

public:
    ToolConfigBar(void* pOwnerData, QWidget* pParent, bool bFramed);
    ~ToolConfigBar() override;

    void* GetOwnerData() const { return m_pOwnerData; }
    /// Binds the bar to the tool (null: none).
    virtual void SetTool(std::shared_ptr<fc::Tool> pTool) = 0;

    float minimizeWidget() const { return m_fMinimize; }
    /// The window colour of m_WindowPalette darkened by fMinimize * 50 %;
    /// 1 is minimized.
    void setMinimizeWidget(float fMinimize);
    bool IsMinimized() const { return m_bMinimized; }

public slots:
    /// Keeps the parent's size, stays in its corner and redraws the darkening.
    void OnUpdatePosition(QSize parentSize);

protected:
    /// The bar's own palette, set by the subclass.
    QPalette m_WindowPalette;
    bool m_bMinimized = false;
    float m_fMinimize = 0.0f;
    QSize m_ParentSize;

private:
    void* m_pOwnerData;
};
