#pragma once
// The part list's model (see LibraryListModel.h).

#include "qtui/librarylists/LibraryListModel.h"
#include "qtui/librarylists/LibraryListTraits.h"

namespace fc {

class QPartLibraryListModel : public LibraryListModel<PartListTraits>
{
    Q_OBJECT
public:
    using PartInfo = RowInfo;

    explicit QPartLibraryListModel(QObject* pParent = nullptr);

    // A drop on the part list is only accepted or refused; nothing is added.
    // Refused: data without the part format, a column above 0, a payload
    // without a string, and the drag tool's "ACTIVE PART DROPPED FROM DRAG
    // TOOL"; accepted: any other part payload and the ignore action.
    bool dropMimeData(const QMimeData* pData, Qt::DropAction eAction, int nRow, int nColumn,
                      const QModelIndex& parent) override;

public slots:
    // Kept for the callers that connect it; it does nothing.
    void ExternalAddCurrentPartToLibrary() {}
};

}  // namespace fc
