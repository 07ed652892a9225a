#pragma once
// The user-facing ways into the import procedure: the Import menu commands,
// imports of a given path, dropped files, the sample meshes and the file
// opened at start-up. They add the choice between appending to the scene and
// replacing it, asked with one shared prompt whose answer can be remembered
// (dialog 1), and the import options.

#include <QString>

namespace fc {

class FileCommandHost;

class ImportCommands
{
public:
    enum Decision
    {
        Append,
        Replace,
        Cancel
    };

    explicit ImportCommands(FileCommandHost& host);

    /// The append-or-replace prompt (for a scene that holds objects). A
    /// remembered "Append" or "Replace" answers without asking. With the flip
    /// check box its state is written to "DefaultUpDirection" unless the
    /// prompt was cancelled; a replace clears the current online asset.
    Decision AskAppendOrReplace(bool bFlipCheckBox);

    /// The Import menu commands: prompt (unless importing a reference), file
    /// dialog "Open Mesh", interactive import.
    void ImportFileCommand(bool bWithTextures, bool bAsReference);
    /// Prompt, then an interactive import without textures; false when
    /// cancelled or not imported.
    bool ImportFile(const QString& sPath);
    /// An interactive import without prompt.
    bool ImportFile(const QString& sPath, bool bAppend);
    /// A dropped file: appended unless the scene is empty or bForceNewScene.
    bool ImportDroppedFile(const QString& sPath, bool bForceNewScene);
    /// A scene file (".fnx") opened, any other file imported as a new scene,
    /// without prompts or boxes.
    bool OpenOrImportFile(const QString& sPath);
    /// A sample mesh of the models folder ("bunnyr.obj", ...), read at the
    /// default options, fitted without asking when appended.
    bool OpenBuiltInModel(const QString& sFileName);

private:
    bool SceneHasObjects() const;

    FileCommandHost& m_Host;
};

}  // namespace fc
