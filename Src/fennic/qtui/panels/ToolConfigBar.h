#pragma once
// The common base of the tool configuration bars (measuring, stability
// analysis, brush and units bars): a properties panel that keeps an untyped
// pointer handed over by the subclass that creates it (not owned).

#include "qtui/panels/QPropertiesPanelWidget.h"

class ToolConfigBar : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    ToolConfigBar(void* pOwnerData, QWidget* pParent, bool bFramed);
    ~ToolConfigBar() override;

    void* GetOwnerData() const { return m_pOwnerData; }

private:
    void* m_pOwnerData;
};
