#pragma once
// The print tool: the tool that is active while the application prepares
// its objects for printing in the print context ("PRX"). The print context's
// registry of contexts tells it when the scene's selection changes.
//
// So far the tool keeps its print objects (the mesh objects it was built
// for) and its selection among the scene's mesh objects; the print state of
// the objects and the print actions are still to come. UI thread only.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "prx/model/PrintObjectStatus.h"

namespace fc {
class MeshSO;
class SceneObject;
}  // namespace fc

namespace prx {

class PRXTool : public fc::Tool
{
public:
    PRXTool();
    ~PRXTool() override;

    int GetType() const override;              ///< 504
    std::string GetTypeName() const override;  ///< "3D Print Preview"
    int GetAcceptAction() override;            ///< apply, then close
    int GetCancelAction() override;            ///< close

    /// The mesh objects among the given ones, in order, become the print
    /// objects; other objects are ignored.
    void SetPrintObjects(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects);
    const std::vector<std::shared_ptr<fc::MeshSO>>& GetPrintObjects() const { return m_vPrintObjects; }

    /// The selected objects become the mesh objects among the given ones, in order.
    void SetSelectionFromScene(const std::vector<std::shared_ptr<fc::SceneObject>>& vSelection);
    const std::vector<std::shared_ptr<fc::MeshSO>>& GetSelectedObjects() const { return m_vSelectedObjects; }

    /// The object's material name; empty when it has none.
    std::string GetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// Stores the name; the colour stays.
    void SetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject, const std::string& sMaterial);
    /// The material all selected objects share; empty when they differ or
    /// nothing is selected.
    std::string GetSelectionMaterial() const;
    enum MaterialStatus
    {
        MaterialApplied = 0,
        MaterialRefused = 1  ///< the printer allows fewer materials
    };
    /// Makes the material the active printer's and gives it, with its colour,
    /// to the selected objects (applyToSelection, on a printer of more than
    /// one material) or to every print object. Refused when the selection's
    /// new material would make the print use more materials than the printer
    /// has.
    MaterialStatus SelectMaterial(const std::string& sMaterial, bool bApplyToSelection);
    /// Red, green, blue, alpha in [0, 1] per print object.
    std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>> GetMaterialColors() const { return m_mapMaterialColors; }

    /// Supports made in the modelling context print on an extrusion printer:
    /// unless the active printer's name holds "makerbot" (case ignored), the
    /// first such printer becomes the active one (the list file is not
    /// written). Without one the active printer stays. True when it changed.
    bool SwitchToSupportPrinter();

    /// The object's status; the default one when it has none.
    PrintObjectStatus GetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject) const;
    void SetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject, const PrintObjectStatus& status);
    bool IsRepaired(const std::shared_ptr<fc::MeshSO>& pObject) const;
    bool IsHollowed(const std::shared_ptr<fc::MeshSO>& pObject) const;
    bool IsThickened(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// For an object: its value when it is hollowed (thickened), else -1. For
    /// null: the value of the first hollowed (thickened) selected object when
    /// the selection's state is not 0, else the bed's thinness threshold (-1
    /// without a bed).
    float GetHollowValue(const std::shared_ptr<fc::MeshSO>& pObject) const;
    float GetThickenValue(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// 1 every selected object is repaired, 0 none is or nothing is selected,
    /// -1 they differ.
    int GetSelectionRepairState() const;
    /// 0 nothing selected or none hollowed (thickened), -1 some are and some
    /// are not, 1 all are by the same value, 2 all are by different values.
    int GetSelectionHollowState() const;
    int GetSelectionThickenState() const;

private:
    int SelectionState(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                       float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const) const;
    float SelectionValue(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                         float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const, int nState) const;

    std::vector<std::shared_ptr<fc::MeshSO>> m_vPrintObjects;
    /// Kept across SetPrintObjects, so an object that leaves and comes back
    /// keeps what was done to it.
    std::map<std::shared_ptr<fc::MeshSO>, PrintObjectStatus> m_mapObjectStatus;
    std::map<std::shared_ptr<fc::MeshSO>, std::string> m_mapMaterialNames;
    std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>> m_mapMaterialColors;
    std::vector<std::shared_ptr<fc::MeshSO>> m_vSelectedObjects;
};

}  // namespace prx
