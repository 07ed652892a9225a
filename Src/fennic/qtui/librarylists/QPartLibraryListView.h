#pragma once
// The part list: a row drags with its icon at up to 64 pixels into the 3D
// view; the context menu copies the part's mesh path and, for the user part
// library, discards the part.

#include <QListView>

namespace fc {

class QPartLibraryListView : public QListView
{
    Q_OBJECT
public:
    explicit QPartLibraryListView(QWidget* pParent = nullptr);

public slots:
    void discard_part();
    // The first selected part's mesh path, with forward slashes, onto the
    // clipboard; nothing without a selection.
    void copy_path_to_clipboard();

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void startDrag(Qt::DropActions eSupportedActions) override;
};

}  // namespace fc
