#pragma once
// The start-up open dialog: a small panel over the 3D view that offers to open
// a scene or import a model while the scene is empty. Its buttons trigger the
// main window's "Open" and "Import" actions. It lives as a child of the main
// window (made on first use, gone with the window). UI thread only.

#include <QFrame>

namespace fc {

class fcAppOpenDialog : public QFrame
{
    Q_OBJECT
public:
    // The dialog of the current main window (null without one).
    static fcAppOpenDialog* GetInstance();

    // True: shown centred over the 3D view and raised. False: hidden, and the
    // UI manager refreshes its tool panel.
    void ShowOverView(bool bShow);
    // Centres it over the main window's 3D view again.
    void Recenter();

private:
    explicit fcAppOpenDialog(QWidget* pParent);
};

}  // namespace fc
