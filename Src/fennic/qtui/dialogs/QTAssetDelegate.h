#pragma once
// Paints an asset tile: its thumbnail inside a thin grey border, the name
// over the lower part while the tile is hovered or selected, a thick blue
// border while selected, and the badge of a featured, premium (gallery) or
// shared (own project) asset. Every tile is 170 x 170.

#include <QStyledItemDelegate>

namespace kelGA {

class QTAssetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QTAssetDelegate(QObject* pParent = nullptr);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kelGA
