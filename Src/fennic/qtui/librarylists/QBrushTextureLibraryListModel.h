#pragma once
// The brush-texture (stencil) list's model (see LibraryListModel.h).

#include "qtui/librarylists/LibraryListModel.h"
#include "qtui/librarylists/LibraryListTraits.h"

namespace fc {

class QBrushTextureLibraryListModel : public LibraryListModel<BrushTextureListTraits>
{
    Q_OBJECT
public:
    using BrushTextureInfo = RowInfo;

    explicit QBrushTextureLibraryListModel(QObject* pParent = nullptr);

    // The row's identifier; empty for an invalid index.
    QString GetItemName(const QModelIndex& index) const;
    // The first row whose texture holds this very image; invalid when none does.
    QModelIndex FindImageRow(const std::shared_ptr<xgm::Image>& pImage) const;

public slots:
    // Kept for the callers that connect it; it does nothing.
    void ExternalAddCurrentBrushTextureToLibrary() {}
};

}  // namespace fc
