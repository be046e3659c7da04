#pragma once

// Pieces every dialog of this folder is built from.

#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <initializer_list>

// The buttons at the bottom right of a dialog.
inline QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// "&OK" (default) and "&Cancelar", as most dialogs close.
inline void MakeOkCancel(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("&OK"), parent);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancelar"), parent);
}

inline void WhiteBackground(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
}
