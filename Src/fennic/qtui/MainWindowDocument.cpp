#include "qtui/MainWindowDocument.h"

#include <QFileInfo>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "mesh/io/MeshFileReader.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/fcLog.h"

namespace fc {

MainWindowDocument::MainWindowDocument(std::shared_ptr<MeshToolsContext> pContext) : m_pContext(std::move(pContext)) {}

bool MainWindowDocument::HasObjects() const
{
    return !m_pContext->GetScene()->GetObjects().empty();
}

bool MainWindowDocument::StoreScene(const std::shared_ptr<SceneArchive>& pArchive)
{
    m_pContext->GetScene()->Store(pArchive);
    return true;
}

bool MainWindowDocument::RestoreScene(const std::shared_ptr<SceneArchive>& pArchive)
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    pScene->Clear();
    const bool bRestored = pScene->Restore(pArchive);
    pScene->ClearModified();
    m_pContext->GetActionHistory()->Clear();
    return bRestored;
}

bool MainWindowDocument::OpenFile(const QString& sPath)
{
    if (sPath.endsWith(QStringLiteral(".fnx"), Qt::CaseInsensitive)) {
        std::shared_ptr<SceneArchive> pArchive = CreateSceneArchive();
        if (!pArchive->ReadSingleFile(xgm::AbstractUI::ToUtf8String(sPath))) {
            return false;
        }
        return RestoreScene(pArchive);
    }
    return ImportMeshFile(sPath);
}

bool MainWindowDocument::ImportMeshFile(const QString& sPath)
{
    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sPath));
    Config* pConfig = Config::GetInstance();
    reader.SetReadGroupsAsFaceGroups(pConfig->GetReadOBJGroupsAsFaceGroups());
    reader.SetSTLWeldStrategy(
        xgm::MeshFileReader::WeldStrategyFromText(pConfig->GetSTLMergeTechnique().toStdString()));
    if (!reader.Read() || reader.GetMeshCount() == 0) {
        return false;
    }
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    const std::wstring sName = QFileInfo(sPath).completeBaseName().toStdWString();
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    reader.GetSurfaces(vSurfaces);
    pScene->ClearSelection();
    for (const std::shared_ptr<xgm::GSurface>& pSurface : vSurfaces) {
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        pScene->AddSceneObject(pObject, true);
        pScene->SetObjectName(pObject, pScene->MakeUniqueName(sName), true);
    }
    return true;
}

bool MainWindowDocument::SaveScene()
{
    fcLog::Printf("[MainWindowDocument::SaveScene] saving scene files is not available yet");
    return false;
}

void MainWindowDocument::ExportFile()
{
    fcLog::Printf("[MainWindow::ExportFile] export is not available yet");
}

}  // namespace fc
