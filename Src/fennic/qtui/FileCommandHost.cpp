/*
 * Builds titles such as "App - part.stl" from a path's last component, and holds the no-file
 * marker.
 */
#include "qtui/FileCommandHost.h"

#include <QFileInfo>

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

}  // namespace fc
