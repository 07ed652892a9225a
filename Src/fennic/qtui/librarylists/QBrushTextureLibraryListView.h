#pragma once
// The brush-texture (stencil) list: an add button over row 0 that imports a
// texture, a context menu that discards the selected texture, and a left
// click on a row that hands the row's texture to the brush settings and
// announces it through m_TextureSelectedSignal. Moving the current row by
// keyboard or through SelectTextureImage changes nothing in the brush.

#include <QListView>

#include <boost/signals2/signal.hpp>

#include <memory>

class QMenu;
class QPushButton;

namespace xgm {
class Image;
}

namespace fc {

class BrushTexture;

class QBrushTextureLibraryListView : public QListView
{
    Q_OBJECT
public:
    explicit QBrushTextureLibraryListView(QWidget* pParent = nullptr);
    ~QBrushTextureLibraryListView() override;

    // Makes row 0 current (the view ignores it while row 0 cannot be
    // selected) and then follows the current row.
    void InitializeSelection();
    // Makes the row that shows this image current; nothing when no row does.
    void SelectTextureImage(const std::shared_ptr<xgm::Image>& pImage);

    QPushButton* GetAddButton() const { return m_pAddButton; }
    QMenu* GetContextMenu() const { return m_pContextMenu; }

    boost::signals2::signal<void(std::shared_ptr<BrushTexture>)> m_TextureSelectedSignal;

public slots:
    void discard_BrushTexture();
    void import_BrushTexture();
    void selectedTextureChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPushButton* m_pAddButton = nullptr;
    QMenu* m_pContextMenu = nullptr;
};

}  // namespace fc
