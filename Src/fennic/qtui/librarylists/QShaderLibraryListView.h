#pragma once
// The shader list of the shaders pop-up: an add button over row 0 that
// imports a light image, a context menu that discards the selected shader,
// and drags of a row (its icon at up to 128 pixels) into the 3D view.

#include <QListView>

class QPushButton;

namespace fc {

class QShaderLibraryListView : public QListView
{
    Q_OBJECT
public:
    explicit QShaderLibraryListView(QWidget* pParent = nullptr);

    QPushButton* GetAddButton() const { return m_pAddButton; }

public slots:
    void discard_Shader();
    void import_Shader();

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void startDrag(Qt::DropActions eSupportedActions) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPushButton* m_pAddButton = nullptr;
};

}  // namespace fc
