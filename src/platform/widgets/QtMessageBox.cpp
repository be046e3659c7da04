#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace plat {

namespace {

QMessageBox::StandardButton standardButton(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    case IDTRYAGAIN: return QMessageBox::Retry;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon icon(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

int QtMessageBoxHandler::show(const QString& text, const QString& caption, unsigned flags)
{
    QMessageBox box(icon(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    if (flags & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const std::vector<int> ids = messageBoxButtons(flags);
    std::vector<QAbstractButton*> buttons;
    for (int id : ids) {
        QAbstractButton* b = id == IDCONTINUE
            ? box.addButton(QMessageBox::tr("Continue"), QMessageBox::AcceptRole)
            : box.addButton(standardButton(id));
        buttons.push_back(b);
    }
    const int def = messageBoxDefaultResult(flags);
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == def)
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons[i]));
    // Closing the box answers Cancel when there is one, OK for a single
    // OK button; Yes/No boxes cannot be closed without an answer.
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == IDCANCEL || (ids.size() == 1 && ids[i] == IDOK))
            box.setEscapeButton(buttons[i]);
    box.exec();
    for (size_t i = 0; i < ids.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return ids[i];
    for (int id : ids)
        if (id == IDCANCEL)
            return IDCANCEL;
    return ids.back();
}

} // namespace plat
