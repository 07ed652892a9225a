#include "BrushTools/BrushTool.h"

namespace fc {

BrushTool::BrushTool() = default;

BrushTool::~BrushTool()
{
    m_DynamicChangeSignal.DisconnectAll();
}

}  // namespace fc
