/*
 * Draws a tile in layers, each over the one before: thumbnail, name strip, badge, frame. What it
 * knows of a tile comes from the item's data roles, and the badge pictures are shared by all
 * delegates. The fixed offsets are made for the size that sizeHint returns, so the two must change
 * together.
 */
#include "qtui/dialogs/QTAssetDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "qtui/dialogs/QTAssetListWidgetItem.h"

namespace kelGA {

namespace {

// The four badges, loaded on the first paint and kept.
struct Badges
{
    QPixmap shared{QStringLiteral(":/sharedBadge.png")};
    QPixmap featured{QStringLiteral(":/flagFeatured.png")};
    QPixmap premium{QStringLiteral(":/flagPremium.png")};
    QPixmap featuredPremium{QStringLiteral(":/flagFeaturedPremium.png")};
};

// Built on first use because a QPixmap needs the running application, and not deleted, so no
// pixmap is destroyed after the application at exit.
const Badges& TheBadges()
{
    static const Badges* s_pBadges = new Badges;
    return *s_pBadges;
}

QPainterPath Frame(const QRect& rect)
{
    const QRect inner = rect.adjusted(5, 5, -5, -5);
    QPainterPath path;
    path.moveTo(inner.topLeft());
    path.lineTo(inner.topRight());
    path.lineTo(inner.bottomRight());
    path.lineTo(inner.bottomLeft());
    path.closeSubpath();
    return path;
}

}  // namespace

QTAssetDelegate::QTAssetDelegate(QObject* pParent) : QStyledItemDelegate(pParent) {}

void QTAssetDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using Item = QTAssetListWidgetItem;
    const QRect& r = option.rect;
    const QString sName = index.data(Item::AssetRole_Name).toString();
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!pixmap.isNull()) {
        // Stretched to the inner square, 160 x 160 on a full tile.
        pPainter->drawPixmap(r.adjusted(5, 5, -5, -5), pixmap);
    }
    const bool bSelected = option.state & QStyle::State_Selected;
    if (bSelected || (option.state & QStyle::State_MouseOver)) {
        // On a 170-pixel tile the strip runs from 130 to 165; its white is partly transparent, so
        // the thumbnail shows through.
        pPainter->fillRect(r.adjusted(5, 130, -5, -5), QColor(255, 255, 255, 150));
        const QFont previous = pPainter->font();
        pPainter->setFont(QFont(QStringLiteral("Arial"), 10));
        pPainter->drawText(r.adjusted(5, 130, -5, -10), Qt::AlignCenter | Qt::TextWordWrap, sName);
        // The view uses the same painter for other tiles, so the font is put back.
        pPainter->setFont(previous);
    }
    const Badges& badges = TheBadges();
    if (index.data(Item::AssetRole_Source).toInt() != 0) {
        const bool bFeatured = index.data(Item::AssetRole_Featured).toBool();
        const bool bPremium = index.data(Item::AssetRole_Premium).toBool();
        // 31 x 22 pixels near the right edge. There is room for one flag, hence the combined
        // picture for both properties.
        const QRect flag = r.adjusted(134, 15, -5, -133);
        if (bFeatured) {
            pPainter->drawPixmap(flag, bPremium ? badges.featuredPremium : badges.featured);
        } else if (bPremium) {
            pPainter->drawPixmap(flag, badges.premium);
        }
    } else if (index.data(Item::AssetRole_Shared).toBool()) {
        pPainter->drawPixmap(r.adjusted(135, 15, -5, -127), badges.shared);
    }
    const QPainterPath frame = Frame(r);
    pPainter->strokePath(frame, QPen(QColor(204, 204, 204), 1));
    if (bSelected) {
        pPainter->strokePath(frame, QPen(QColor(0, 156, 202), 3));
    }
}

QSize QTAssetDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(170, 170);
}

}  // namespace kelGA
