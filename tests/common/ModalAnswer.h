#pragma once

// For code paths that open a modal dialog of their own, such as a new
// label's page dialog: accepts the next modal dialog as soon as it shows,
// as a user pressing OK at once would.

#include <QApplication>
#include <QDialog>
#include <QTimer>

inline void AcceptNextModalDialog()
{
    auto* poll = new QTimer(qApp); // owned by the application, freed once it answered
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            d->accept();
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}
