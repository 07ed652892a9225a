#include "qtui/panels/ToolConfigBar.h"

ToolConfigBar::ToolConfigBar(void* pOwnerData, QWidget* pParent, bool bFramed)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), bFramed), m_pOwnerData(pOwnerData)
{
}

ToolConfigBar::~ToolConfigBar() = default;
