#include "USizeUpDown.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

TSizeUpDown::TSizeUpDown(QComboBox* box, int minimum, int maximum, QWidget* parent)
    : QWidget(parent)
    , FBox(box)
    , FMin(minimum)
    , FMax(maximum)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const auto arrow = [&](Qt::ArrowType type, int delta) {
        auto* b = new QToolButton(this);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(18);
        connect(b, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        v->addWidget(b, 1);
        return b;
    };
    FUp = arrow(Qt::UpArrow, 1);
    FDown = arrow(Qt::DownArrow, -1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setFixedHeight(box->sizeHint().height());
    // The arrow keys in the box step it too, as in a spin box.
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

void TSizeUpDown::Step(int delta)
{
    bool ok = false;
    const int now = FBox->currentText().trimmed().toInt(&ok);
    // A box without a number starts from the end it is stepped away from.
    const int next = ok ? std::clamp(now + delta, FMin, FMax) : (delta > 0 ? FMin : FMax);
    FBox->setEditText(QString::number(next));
}

bool TSizeUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
