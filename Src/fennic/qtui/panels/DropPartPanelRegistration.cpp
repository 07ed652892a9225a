/*
 * Gives the UI manager two tool panels, each as a pair of callbacks: a test of whether the tool
 * gets the panel, and a factory that makes it.
 */
#include "qtui/panels/DropPartPanelRegistration.h"

#include <memory>

#include "Core/Tool.h"
#include "EditTools/IDragDrop.h"
#include "EditTools/IHoleFiller.h"
#include "qtui/UIManager.h"
#include "qtui/panels/fcDragDropProperties.h"
#include "qtui/panels/fcHoleFillProperties.h"

namespace fc {

void RegisterDropPartPanel(UIManager& manager)
{
    manager.AddToolPropertiesBuilder(
        [](const std::shared_ptr<Tool>& pTool) {
            // A null tool casts to null, so the test fails for it just as for a tool without the
            // interface.
            const auto pDragDrop = std::dynamic_pointer_cast<IDragDrop>(pTool);
            return pDragDrop != nullptr && pDragDrop->IsEnabled();
        },
        [](std::shared_ptr<Tool> pTool, QWidget* pParent) -> QWidget* {
            auto* pPanel = new fcDragDropProperties(pParent, Qt::WindowFlags());
            // The factory receives only the base tool pointer, so it repeats the cast that the
            // test made.
            pPanel->SetDragDrop(std::dynamic_pointer_cast<IDragDrop>(pTool));
            return pPanel;
        });
}

void RegisterHoleFillPanel(UIManager& manager)
{
    manager.AddToolPropertiesBuilder(
        [](const std::shared_ptr<Tool>& pTool) {
            const auto pFiller = std::dynamic_pointer_cast<IHoleFiller>(pTool);
            return pFiller != nullptr && pFiller->IsEnabled();
        },
        [](std::shared_ptr<Tool> pTool, QWidget* pParent) -> QWidget* {
            auto* pPanel = new fcHoleFillProperties(pParent);
            pPanel->SetHoleFiller(std::dynamic_pointer_cast<IHoleFiller>(pTool));
            return pPanel;
        });
}

}  // namespace fc
