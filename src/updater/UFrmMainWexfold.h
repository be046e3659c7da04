#pragma once

// The updater's backdrop: a borderless window over the whole screen, in
// the updater's blue, that holds the updater window centred and tells the
// user not to work while the update runs. It cannot be closed.

#include <QLabel>
#include <QPointer>
#include <QWidget>

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The window kept centred on the backdrop.
    void SetCentredChild(QWidget* child);

    // Keyboard and mouse of the whole desktop go to the backdrop (and its
    // child) while locked. Only possible where the window system grants
    // grabs; elsewhere the stay-on-top full-screen backdrop is all there is.
    void LockInput();
    void UnlockInput();

    // The updater's blue.
    static QColor BackdropColour() { return QColor(164, 208, 255); }
    // Fills `widget` with `colour` behind its children.
    static void SetBackground(QWidget* widget, const QColor& colour);

    QLabel* Image1;
    QLabel* Label1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    QPointer<QWidget> child_;
};
