#pragma once
// Pieces the library list views share: the add button over row 0, the
// context menu's look, the menu's place and the drag of the selected row.

#include <QPoint>
#include <Qt>

class QListView;
class QMenu;
class QPushButton;
class QString;

namespace fc {

// A 68 x 68 button at (3, 2) in the view, over the cell of row 0.
QPushButton* MakeLibraryAddButton(QListView* pView);
// Shows the button while the view's vertical scroll bar is at 0, hides it
// otherwise.
void ShowAddButtonAtTop(QListView* pView, QPushButton* pButton);
// A menu without parent in the pop-up menu style and the 12-pixel font.
QMenu* NewLibraryListMenu();
// The 3D view's mapping of a point to the screen; the point itself when
// there is no 3D view.
QPoint MapFromGraphicsView(const QPoint& point);
// Drags the view's selected row with the model's drag data and the row's
// icon at no more than nExtent pixels (hot spot at half of it). Nothing
// without a selected row.
void StartLibraryListDrag(QListView* pView, Qt::DropActions eActions, int nExtent);
// The first selected index's identifier; false without a selection.
bool FirstSelectedIdentifier(QListView* pView, QString& sText);

}  // namespace fc
