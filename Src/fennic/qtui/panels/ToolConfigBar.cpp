/*
 * Shows the minimized fraction by darkening a copy of m_WindowPalette, so repeated calls during a
 * fade do not add up.
 */
#include "qtui/panels/ToolConfigBar.h"

ToolConfigBar::ToolConfigBar(void* pOwnerData, QWidget* pParent, bool bFramed)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), bFramed), m_pOwnerData(pOwnerData)
{
}

ToolConfigBar::~ToolConfigBar() = default;

void ToolConfigBar::setMinimizeWidget(float fMinimize)
{
    m_fMinimize = fMinimize;
    QPalette palette = m_WindowPalette;
    // 100 leaves the colour unchanged; a fraction of 0.5 gives 125 and 1 gives 150.
    palette.setColor(QPalette::Window,
                     m_WindowPalette.color(QPalette::Window).darker(static_cast<int>(fMinimize * 50.0f + 100.0f)));
    setPalette(palette);
    // Exact comparison: 0.99 still counts as not minimized.
    m_bMinimized = fMinimize == 1.0f;
}

void ToolConfigBar::OnUpdatePosition(QSize parentSize)
{
    m_ParentSize = parentSize;
    move(0, 0);
    setMinimizeWidget(m_fMinimize);
}
