#pragma once
// The main window's document on a tools context's scene: the scene stored
// into and restored from scene archives, scene files (".fnx") opened and mesh
// files imported as mesh objects.

#include "qtui/MainWindow.h"

namespace fc {

class MainWindowDocument : public IMainWindowDocument
{
public:
    explicit MainWindowDocument(std::shared_ptr<MeshToolsContext> pContext);

    bool HasObjects() const override;
    bool StoreScene(const std::shared_ptr<SceneArchive>& pArchive) override;
    // Clears the scene, restores the archive's and clears the undo history.
    bool RestoreScene(const std::shared_ptr<SceneArchive>& pArchive) override;
    // A scene file replaces the scene; a mesh file adds one mesh object per
    // surface read, named after the file. False (scene unchanged) when the
    // file cannot be read.
    bool OpenFile(const QString& sPath) override;
    // Not yet: scene files are written by the Save command once it exists;
    // until then nothing is saved and the answer is false.
    bool SaveScene() override;
    // Nothing yet: the export dialog comes with the main window's commands.
    void ExportFile() override;

private:
    bool ImportMeshFile(const QString& sPath);

    std::shared_ptr<MeshToolsContext> m_pContext;
};

}  // namespace fc
