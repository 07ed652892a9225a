/*
 * Supplies the shared pieces of a file command's window: the unnamed-scene marker, the title text
 * and the dialogs' starting folders.
 */
#include "qtui/files/FileCommandHost.h"

#include <QFileInfo>

#include "sys/AbstractUI.h"

namespace fc {

const QString& FileCommandHost::NoFileName()
{
    static const QString s_sMarker = QStringLiteral("SCENE_WITH_NO_FILENAME");
    return s_sMarker;
}

void FileCommandHost::SetTitleForFile(const QString& sPath)
{
    SetTitle(GetApplicationTitle() + QStringLiteral(" - ") + QFileInfo(sPath).fileName());
}

QString FileCommandHost::OpenDialogFolder() const
{
    const QString sFolder = GetLastImportFolder();
    return !sFolder.isEmpty() ? sFolder : xgm::AbstractUI::GetModelsPath(true);
}

QString FileCommandHost::SaveDialogFolder() const
{
    // Falls through in turn: save folder, import folder, models folder.
    const QString sFolder = GetLastSaveFolder();
    return !sFolder.isEmpty() ? sFolder : OpenDialogFolder();
}

}  // namespace fc
