#pragma once

// The up-down of a size box: two arrow buttons that step the number the
// box shows. It keeps no value of its own, so the box and its arrows can
// never disagree: every click reads the box's text, steps it within the
// range and writes it back.

#include <QWidget>

class QComboBox;
class QToolButton;

class TSizeUpDown : public QWidget {
    Q_OBJECT
public:
    TSizeUpDown(QComboBox* box, int minimum, int maximum, QWidget* parent = nullptr);

    QComboBox* Box() const { return FBox; }
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
    // One step up (+1) or down (-1) from what the box shows.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* FBox;
    QToolButton* FUp;
    QToolButton* FDown;
    int FMin, FMax;
};
