#include "CreationTools/CreateInteriorSurfaceTool.h"

namespace fc {

namespace {
constexpr int CreateInteriorSurfaceToolType = 71;
}

CreateInteriorSurfaceTool::CreateInteriorSurfaceTool()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddBooleanParameter(ToolBooleanParameter(
        "remesh", [this] { return m_bRemesh; }, [this](bool bValue) { m_bRemesh = bValue; }));
    set.AddBooleanParameter(ToolBooleanParameter(
        "projectToFlat", [this] { return m_bProjectToFlat; }, [this](bool bValue) { m_bProjectToFlat = bValue; }));
    set.AddGroup(ParameterGroup);
    set.SetGroupHandlers(
        ParameterGroup, [] {},
        [this] {
            ResetFillOptions();
            GetParameterSet()->NotifyGroupChanged(ParameterGroup);
        });
}

CreateInteriorSurfaceTool::~CreateInteriorSurfaceTool() = default;

int CreateInteriorSurfaceTool::GetType() const { return CreateInteriorSurfaceToolType; }

bool CreateInteriorSurfaceTool::HasValidSelectedPair() const { return m_SelectedPair != InvalidPair; }

int CreateInteriorSurfaceTool::GetSelectedPairMode() const
{
    if (!IsActive() || !HasValidSelectedPair()) {
        return 0;
    }
    const auto found = m_PairModes.find(m_SelectedPair);
    return found != m_PairModes.end() ? found->second : 0;
}

void CreateInteriorSurfaceTool::SetSelectedPairMode(int nMode)
{
    if (HasValidSelectedPair()) {
        m_PairModes[m_SelectedPair] = nMode;
    }
}

void CreateInteriorSurfaceTool::ResetFillOptions()
{
    m_bRemesh = true;
    m_bProjectToFlat = false;
}

}  // namespace fc
