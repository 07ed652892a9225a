#pragma once
// The stamp polygon list's model (see LibraryListModel.h).

#include "qtui/librarylists/LibraryListModel.h"
#include "qtui/librarylists/LibraryListTraits.h"

namespace fc {

class QPolygonPartLibraryListModel : public LibraryListModel<PolygonPartListTraits>
{
    Q_OBJECT
public:
    using PolygonPartInfo = RowInfo;

    explicit QPolygonPartLibraryListModel(QObject* pParent = nullptr);

    // The row's identifier; empty for an invalid index.
    QString GetItemName(const QModelIndex& index) const;

public slots:
    // Kept for the callers that connect it; it does nothing.
    void ExternalAddCurrentPolygonPartToLibrary() {}
};

}  // namespace fc
