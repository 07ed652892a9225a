#pragma once
// The common base of the tool configuration bars (measuring, stability
// analysis, brush and units bars): a properties panel that keeps an untyped
// pointer handed over by the subclass that creates it (not owned), and is
// bound to the active tool by the panel that shows it.

#include <memory>

#include "qtui/panels/QPropertiesPanelWidget.h"

namespace fc {
class Tool;
}  // namespace fc

class ToolConfigBar : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    ToolConfigBar(void* pOwnerData, QWidget* pParent, bool bFramed);
    ~ToolConfigBar() override;

    void* GetOwnerData() const { return m_pOwnerData; }
    /// Binds the bar to the tool (null: none).
    virtual void SetTool(std::shared_ptr<fc::Tool> pTool) = 0;

private:
    void* m_pOwnerData;
};
