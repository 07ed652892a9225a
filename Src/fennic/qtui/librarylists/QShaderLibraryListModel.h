#pragma once
// The shader list's model (see LibraryListModel.h).

#include "qtui/librarylists/LibraryListModel.h"
#include "qtui/librarylists/LibraryListTraits.h"

namespace fc {

class QShaderLibraryListModel : public LibraryListModel<ShaderListTraits>
{
    Q_OBJECT
public:
    using ShaderInfo = RowInfo;

    explicit QShaderLibraryListModel(QObject* pParent = nullptr);

public slots:
    // Kept for the callers that connect it; it does nothing.
    void ExternalAddCurrentShaderToLibrary() {}
};

}  // namespace fc
