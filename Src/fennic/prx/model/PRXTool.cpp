#include "prx/model/PRXTool.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <set>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneObject.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"

namespace prx {
namespace {

const int kPrintToolType = 504;

// The active printer's colour of the material; opaque black when the back
// end knows none.
std::array<float, 4> MaterialColor(const std::string& sMaterial)
{
    PrintersData* pData = PrintersData::Instance();
    const QColor color = pData->GetMaterialColor(pData->GetActivePrinterName(), QString::fromStdString(sMaterial));
    return {color.red() / 255.0f, color.green() / 255.0f, color.blue() / 255.0f, 1.0f};
}

int MaxMaterials()
{
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    return pBed ? pBed->GetMaxMaterials() : 1;
}

std::vector<std::shared_ptr<fc::MeshSO>> MeshObjectsAmong(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    std::vector<std::shared_ptr<fc::MeshSO>> vMeshes;
    for (const std::shared_ptr<fc::SceneObject>& pObject : vObjects) {
        if (std::shared_ptr<fc::MeshSO> pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject)) {
            vMeshes.push_back(pMesh);
        }
    }
    return vMeshes;
}

}  // namespace

PRXTool::PRXTool() = default;

PRXTool::~PRXTool() = default;

int PRXTool::GetType() const { return kPrintToolType; }

std::string PRXTool::GetTypeName() const { return "3D Print Preview"; }

int PRXTool::GetAcceptAction() { return fc::ToolActionApply; }

int PRXTool::GetCancelAction() { return fc::ToolActionClose; }

void PRXTool::SetPrintObjects(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    m_vPrintObjects = MeshObjectsAmong(vObjects);
    m_mapMaterialColors.clear();
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
        m_mapObjectStatus.emplace(pObject, PrintObjectStatus());
        std::string& sMaterial = m_mapMaterialNames[pObject];
        if (sMaterial.empty()) {
            sMaterial = PrintersData::Instance()->GetActiveMaterial().toStdString();
        }
        m_mapMaterialColors[pObject] = MaterialColor(sMaterial);
    }
}

bool PRXTool::SwitchToSupportPrinter()
{
    PrintersData* pData = PrintersData::Instance();
    const QString sMaker = QStringLiteral("makerbot");
    if (pData->GetActivePrinterName().contains(sMaker, Qt::CaseInsensitive)) {
        return false;
    }
    for (const QString& sName : pData->GetPrinterNames()) {
        if (sName.contains(sMaker, Qt::CaseInsensitive)) {
            pData->SetActivePrinter(sName, false);
            return true;
        }
    }
    return false;  // no such printer: the active one stays
}

std::string PRXTool::GetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    const auto itr = m_mapMaterialNames.find(pObject);
    return itr != m_mapMaterialNames.end() ? itr->second : std::string();
}

void PRXTool::SetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject, const std::string& sMaterial)
{
    m_mapMaterialNames[pObject] = sMaterial;
}

std::string PRXTool::GetSelectionMaterial() const
{
    if (m_vSelectedObjects.empty()) {
        return std::string();
    }
    const std::string sFirst = GetObjectMaterial(m_vSelectedObjects.front());
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        if (GetObjectMaterial(pObject) != sFirst) {
            return std::string();
        }
    }
    return sFirst;
}

PRXTool::MaterialStatus PRXTool::SelectMaterial(const std::string& sMaterial, bool bApplyToSelection)
{
    const int nMax = MaxMaterials();
    auto isSelected = [this](const std::shared_ptr<fc::MeshSO>& pObject) {
        return std::find(m_vSelectedObjects.begin(), m_vSelectedObjects.end(), pObject) != m_vSelectedObjects.end();
    };
    if (bApplyToSelection && nMax > 1) {
        std::set<std::string> others;
        for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
            if (!isSelected(pObject)) {
                others.insert(GetObjectMaterial(pObject));
            }
        }
        if (others.count(sMaterial) == 0 && static_cast<int>(others.size()) + 1 > nMax) {
            return MaterialRefused;
        }
    }
    PrintersData* pData = PrintersData::Instance();
    pData->SetActiveMaterial(QString::fromStdString(sMaterial));
    const std::string sActive = pData->GetActiveMaterial().toStdString();
    const std::vector<std::shared_ptr<fc::MeshSO>>& vTargets =
        bApplyToSelection && nMax != 1 ? m_vSelectedObjects : m_vPrintObjects;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vTargets) {
        m_mapMaterialNames[pObject] = sMaterial;
        m_mapMaterialColors[pObject] = MaterialColor(sActive);
    }
    return MaterialApplied;
}

PrintObjectStatus PRXTool::GetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    const auto itr = m_mapObjectStatus.find(pObject);
    return itr != m_mapObjectStatus.end() ? itr->second : PrintObjectStatus();
}

void PRXTool::SetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject, const PrintObjectStatus& status)
{
    m_mapObjectStatus[pObject] = status;
}

bool PRXTool::IsRepaired(const std::shared_ptr<fc::MeshSO>& pObject) const { return GetObjectStatus(pObject).bRepaired; }

bool PRXTool::IsHollowed(const std::shared_ptr<fc::MeshSO>& pObject) const { return GetObjectStatus(pObject).bHollowed; }

bool PRXTool::IsThickened(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    return GetObjectStatus(pObject).bThickened;
}

float PRXTool::GetHollowValue(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    if (pObject == nullptr) {
        return SelectionValue(&PRXTool::IsHollowed, &PRXTool::GetHollowValue, GetSelectionHollowState());
    }
    const PrintObjectStatus status = GetObjectStatus(pObject);
    return status.bHollowed ? status.fHollowValue : -1.0f;
}

float PRXTool::GetThickenValue(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    if (pObject == nullptr) {
        return SelectionValue(&PRXTool::IsThickened, &PRXTool::GetThickenValue, GetSelectionThickenState());
    }
    const PrintObjectStatus status = GetObjectStatus(pObject);
    return status.bThickened ? status.fThickenValue : -1.0f;
}

int PRXTool::GetSelectionRepairState() const
{
    int nRepaired = 0;
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        nRepaired += IsRepaired(pObject) ? 1 : 0;
    }
    if (nRepaired == 0) {
        return 0;
    }
    return nRepaired == static_cast<int>(m_vSelectedObjects.size()) ? 1 : -1;
}

int PRXTool::GetSelectionHollowState() const { return SelectionState(&PRXTool::IsHollowed, &PRXTool::GetHollowValue); }

int PRXTool::GetSelectionThickenState() const
{
    return SelectionState(&PRXTool::IsThickened, &PRXTool::GetThickenValue);
}

int PRXTool::SelectionState(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                            float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const) const
{
    if (m_vSelectedObjects.empty()) {
        return 0;
    }
    const bool bFirst = (this->*isDone)(m_vSelectedObjects.front());
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        if ((this->*isDone)(pObject) != bFirst) {
            return -1;
        }
    }
    if (!bFirst) {
        return 0;
    }
    for (size_t i = 1; i < m_vSelectedObjects.size(); ++i) {
        // A NaN differs from everything, itself included.
        if (!((this->*value)(m_vSelectedObjects[i - 1]) == (this->*value)(m_vSelectedObjects[i]))) {
            return 2;
        }
    }
    return 1;
}

float PRXTool::SelectionValue(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                              float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const, int nState) const
{
    if (nState != 0) {
        for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
            if ((this->*isDone)(pObject)) {
                return (this->*value)(pObject);
            }
        }
    }
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    return pBed ? static_cast<float>(pBed->GetThinnessThreshold()) : -1.0f;
}

void PRXTool::SetSelectionFromScene(const std::vector<std::shared_ptr<fc::SceneObject>>& vSelection)
{
    m_vSelectedObjects = MeshObjectsAmong(vSelection);
}

}  // namespace prx
