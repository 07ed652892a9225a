#pragma once
// The application's own scene files (suffix "fnx"): opening one in place of
// the scene, appending one to it, saving the scene (asking for a file name
// when it has none) and the "Open Scene" command. A scene file is a scene
// archive written and read as one file; writes go through the file writer
// that replaces a file only after a complete write (xgm::AtomicFileWriter),
// so a failed save leaves the old file as it was. All on the UI thread.

#include <QString>

namespace fc {

class FileCommandHost;

class SceneFileCommands
{
public:
    explicit SceneFileCommands(FileCommandHost& host);

    /// Cancels the active tool, reads the file and replaces the scene by it:
    /// no unsaved changes, the path as the current file, an empty history
    /// with a guard, the title naming the file. False with a message when
    /// the file cannot be read (scene untouched) or restored.
    bool OpenSceneFile(const QString& sPath, bool bRememberFile);
    /// Adds the file's objects with new identities; the current file, the
    /// folders and the unsaved-changes flag stay. False with a message.
    bool AppendSceneFile(const QString& sPath);
    /// Writes the scene to the path, nothing else; false when not written.
    bool SaveSceneFile(const QString& sPath);
    /// Saves to the current file, or to one chosen in "Save As" (always with
    /// bAsNew). False when the dialog was cancelled or the write failed (with
    /// a message); "Fennic.File.Save" is reported after every write attempt
    /// outside the print context.
    bool SaveScene(bool bAsNew);
    /// The "Open Scene" command: asks before discarding unsaved changes
    /// (closing that question keeps them), then asks for a file and opens it.
    void OpenFileCommand();
    /// Grabs the 3D view (the tool manager's image renderer), cropped to the
    /// meshes' screen box, into "thumbnail.png" of a folder private to this
    /// run (owner-only, removed at exit) and returns its path, also when
    /// nothing could be written.
    QString SaveSceneThumbnail();

    /// The private folder of this run's temporary files.
    static QString PrivateTemporaryFolder();

private:
    FileCommandHost& m_Host;
};

}  // namespace fc
