#pragma once
// The gallery pane's side bar: Import, Open and Gallery buttons, the guest's
// avatar with "Sign In/Join Us", and the Popular, Recent, Featured and
// Bookmark categories. None of its buttons acts yet. UI thread only.

#include <QWidget>

#include <vector>

class QGalleryWidget;

class QGalleryPropertiesView : public QWidget
{
    Q_OBJECT
public:
    QGalleryPropertiesView(QGalleryWidget* pGallery, QWidget* pParent);

    // Fixed to the gallery's side-bar size for the type; type 0 hides the
    // captions and the Import and Open buttons, type 1 shows them.
    void SetViewType(int nType);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QGalleryWidget* m_pGallery;
    // Hidden for type 0.
    std::vector<QWidget*> m_vWideOnly;
};
