/*
 * Supplies only the constructor; the row handling comes from LibraryListModel<ShaderListTraits>.
 */
#include "qtui/librarylists/QShaderLibraryListModel.h"

namespace fc {

QShaderLibraryListModel::QShaderLibraryListModel(QObject* pParent) : LibraryListModel<ShaderListTraits>(pParent)
{
}

}  // namespace fc
