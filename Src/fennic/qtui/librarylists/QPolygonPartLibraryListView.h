#pragma once
// The stamp (polygon part) list: the current row becomes the stamp tool's
// polygon, a context menu discards the selected stamp, and a row drags with
// its icon at up to 64 pixels.

#include <QListView>

namespace fc {

class QPolygonPartLibraryListView : public QListView
{
    Q_OBJECT
public:
    explicit QPolygonPartLibraryListView(QWidget* pParent = nullptr);

    // Follows the current row from now on; sets no current row.
    void ConnectSelectionModel();

public slots:
    void discard_PolygonPart();
    void import_PolygonPart();
    void selectedTextureChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void startDrag(Qt::DropActions eSupportedActions) override;
};

}  // namespace fc
