#pragma once
// The online gallery pane shown over the 3D view: a side bar, a vertically
// scrolling grid of asset tiles and a detail view of the chosen asset, side
// by side. Assets come from the asset-library client in pages of 20, the
// tiles kept per category; the next page is asked for when the grid is
// scrolled to within 100 pixels of its end, and a page that failed is asked
// for again on the next scroll. The pane repaints whenever the client has
// stored a thumbnail or an avatar. UI thread only; the client's searches
// wait in a local event loop, so the slots can be entered again meanwhile.

#include <QMutex>
#include <QWidget>

#include <map>
#include <vector>

#include "qtui/gallery/QGalleryPaneAsset.h"

class FlowLayout;
class QGalleryAssetView;
class QGalleryPropertiesView;
class QHBoxLayout;
class QLabel;
class QPainter;
class QScrollArea;

class QGalleryWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QGalleryWidget(QWidget* pParent);

    // Shows the category's tiles, asking for its first page when none has
    // arrived yet; the first tile's asset goes to the detail view.
    void SetCategory(int nCategory);

    QSize GetAssetViewSize(int nType, const QSize& canvas) const;
    QSize GetPropertiesViewSize(int nType) const;

    // The parts and the state, as the pane keeps them.
    QScrollArea* GetScrollArea() const { return m_pScrollArea; }
    QWidget* GetContentWidget() const;
    QGalleryAssetView* GetAssetView() const { return m_pAssetView; }
    QGalleryPropertiesView* GetPropertiesView() const { return m_pPropertiesView; }
    std::vector<QGalleryPaneAsset*> GetTiles(int nCategory) const;
    // Pages that arrived for the category.
    int GetLoadedPages(int nCategory) const;

    // Shared by the pane's parts. The style's widget background, so that
    // style sheets apply.
    static void PaintBackground(QWidget* pWidget, QPainter& painter);
    // The asset's thumbnail and avatar as stored now, each scaled into its
    // square; an image that cannot be read is left out.
    static void DrawAssetImages(QPainter& painter, const kelGA::AssetInformation& asset, const QRect& thumbnail,
                                const QRect& avatar);
    // The favourite, download and comment counts, each followed by its icon,
    // between margins of nEdge with nGap between them.
    static QHBoxLayout* CountsRow(QWidget* pParent, QLabel* const (&vCounts)[3], int nIconSize, int nEdge, int nGap);

public slots:
    void resizeForCanvas(const QSize& canvas);
    void resizePaneAssets(QGalleryPaneAsset::ViewType eType);
    void OnButtonClicked(QGalleryPaneAsset* pTile);
    void loadNextPage();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // Asks for the page of the current category; its tiles join the grid
    // and the category's page count moves on only when the page arrived.
    bool LoadPage(int nPage);

    QGalleryPropertiesView* m_pPropertiesView = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    QGalleryAssetView* m_pAssetView = nullptr;
    FlowLayout* m_pFlowLayout = nullptr;
    std::map<int, std::vector<QGalleryPaneAsset*>> m_mCategoryPanes;
    std::map<int, int> m_mLoadedPages;
    int m_nCategory = 0;
    QMutex m_loadMutex;
};
