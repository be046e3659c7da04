#pragma once

// The updater's backdrop: a borderless window over the whole screen, in
// the updater's blue, that holds the updater window centred and tells the
// user not to work while the update runs. It cannot be closed.

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zut {

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The window kept centred on the backdrop.
    void SetCentredChild(QWidget* child);

    // Keyboard and mouse of the whole desktop go to the backdrop (and its
    // child) while locked. Only possible where the window system grants
    // grabs (X11); elsewhere the stay-on-top full-screen backdrop is all
    // there is. The grabs are asked for once the backdrop is on the screen
    // and asked for again until the X server has granted both, and then
    // kept asserted; UnlockInput gives them back at once.
    void LockInput();
    void UnlockInput();
    // True while the X server has granted both grabs.
    bool IsInputLocked() const { return keyboardHeld_ && pointerHeld_; }

    // The updater's blue.
    static QColor BackdropColour() { return QColor(164, 208, 255); }
    // Fills `widget` with `colour` behind its children.
    static void SetBackground(QWidget* widget, const QColor& colour);

    QLabel* Image1;
    QLabel* Label1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormResize();
    // Asks the X server for both grabs; true when both are held.
    bool TryGrab();
    QPointer<QWidget> child_;
    QTimer* grabTimer_;
    bool lockWanted_ = false;
    bool keyboardHeld_ = false;
    bool pointerHeld_ = false;
};

} // namespace zut
