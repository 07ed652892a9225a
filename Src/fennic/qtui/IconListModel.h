#pragma once
// The part the brush bar's icon lists share: a list model of prototype items
// (brush operations, falloff stamps, local mesh edits), one row each with the
// images the row shows, and the steps of the lists' views.
//
// The model's rows are plain and flat: every row is enabled and selectable,
// a valid parent has no rows, removing rows clamps the range to the rows
// that exist (as the brush lists always have), and GetItemData gives a row's
// item as a std::shared_ptr<Item> in a boost::any, empty for an index that is
// not a row. Rows are found by a name of the item's class (its type or class
// name, as the concrete model says), never by identity, so a clone or an
// item of the same class finds its row. The concrete models add their Q_OBJECT,
// their data roles and their fillers.
//
// UI thread only.

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QIcon>
#include <QPixmap>

#include <boost/any.hpp>

#include <memory>
#include <string>
#include <vector>

#include "qtui/IconListRows.h"

namespace fc {

template <typename Item>
class IconListModel : public QAbstractListModel
{
public:
    /// One row: the item and its images (the lists use one or the other).
    struct Row
    {
        std::shared_ptr<Item> pItem;
        QIcon icon;
        QPixmap pixmap;
    };

    explicit IconListModel(QObject* pParent) : QAbstractListModel(pParent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_vRows.size());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return IsRow(index) ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags;
    }

    bool removeRows(int nRow, int nCount, const QModelIndex& parent = QModelIndex()) override
    {
        int nFirst = 0;
        int nLast = 0;
        if (parent.isValid() || !ClampRemovedRows(nRow, nCount, static_cast<int>(m_vRows.size()), nFirst, nLast)) {
            return false;
        }
        if (nFirst > nLast) {
            // A count of 0 or less from a row inside the list: nothing to remove.
            return true;
        }
        beginRemoveRows(QModelIndex(), nFirst, nLast);
        m_vRows.erase(m_vRows.begin() + nFirst, m_vRows.begin() + nLast + 1);
        endRemoveRows();
        return true;
    }

    boost::any GetItemData(const QModelIndex& index) const
    {
        if (!IsRow(index)) {
            return boost::any();
        }
        return boost::any(RowAt(index).pItem);
    }

protected:
    bool IsRow(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == this && index.row() >= 0 &&
               static_cast<size_t>(index.row()) < m_vRows.size();
    }

    /// The row of a valid index (IsRow).
    const Row& RowAt(const QModelIndex& index) const { return m_vRows[static_cast<size_t>(index.row())]; }

    /// The first row whose item's name (NameOf of the item) is sName; invalid when none.
    template <typename NameOf>
    QModelIndex FindRow(const std::string& sName, NameOf nameOf) const
    {
        for (size_t i = 0; i < m_vRows.size(); ++i) {
            if (nameOf(*m_vRows[i].pItem) == sName) {
                return index(static_cast<int>(i), 0);
            }
        }
        return QModelIndex();
    }

    void AppendRows(std::vector<Row> vRows)
    {
        if (vRows.empty()) {
            return;
        }
        const int nFirst = static_cast<int>(m_vRows.size());
        beginInsertRows(QModelIndex(), nFirst, nFirst + static_cast<int>(vRows.size()) - 1);
        for (Row& row : vRows) {
            m_vRows.push_back(std::move(row));
        }
        endInsertRows();
    }

    /// The icon of an image pair: base.png when shown, base_active.png when
    /// selected (a missing image leaves its pixmap empty; the row stays).
    static QIcon IconPair(const char* pBase)
    {
        QIcon icon;
        const QString sBase = QLatin1String(pBase);
        icon.addPixmap(QPixmap(sBase + QStringLiteral(".png")), QIcon::Normal, QIcon::Off);
        icon.addPixmap(QPixmap(sBase + QStringLiteral("_active.png")), QIcon::Selected, QIcon::Off);
        return icon;
    }

    std::vector<Row> m_vRows;
};

/// The item of the clicked row of the view's model when that is a Model;
/// null otherwise.
template <typename Model, typename Item>
std::shared_ptr<Item> ClickedItem(const QAbstractItemView& view, const QModelIndex& index)
{
    const Model* pModel = qobject_cast<const Model*>(view.model());
    if (pModel == nullptr) {
        return nullptr;
    }
    const boost::any item = pModel->GetItemData(index);
    return item.empty() ? nullptr : boost::any_cast<std::shared_ptr<Item>>(item);
}

}  // namespace fc
