#include "UFrmMainBokzan.h"

#include "MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace bokzan {

namespace {

// Long paths are shortened in the middle so the fixed window keeps its size.
void setElidedText(QLabel* label, const QString& text)
{
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
}

} // namespace

TfrmMainBokzan::TfrmMainBokzan(const TBokzanCommand& command, bool start, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint),
      Command(command)
{
    setWindowTitle(QStringLiteral("Zipador de Backup"));
    setFixedSize(385, 139);

    auto label = [this](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, w, 17);
        return l;
    };
    Label1 = label(QStringLiteral("Destino:"), 8, 10, 76);
    lblDestino = label(QString(), 88, 10, 289);
    Label2 = label(QStringLiteral("Origem:"), 8, 32, 76);
    lblOrigem = label(QString(), 88, 32, 289);
    setElidedText(lblDestino, QStringLiteral("arquivo.zip"));
    setElidedText(lblOrigem, QStringLiteral("Arquivo...."));

    pbarItem = new QProgressBar(this);
    pbarItem->setGeometry(8, 56, 369, 16);
    pbarTotal = new QProgressBar(this);
    pbarTotal->setGeometry(8, 78, 369, 16);
    for (QProgressBar* bar : {pbarItem, pbarTotal}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }

    Label3 = label(QStringLiteral("Tempo Total:"), 8, 110, 84);
    lblTempo = label(QStringLiteral("00:00"), 96, 110, 60);

    Button1 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button1->setGeometry(296, 104, 81, 27);
    Button1->setEnabled(Command.CanCancel());
    connect(Button1, &QPushButton::clicked, this, &TfrmMainBokzan::Button1Click);

    timerStart = new QTimer(this);
    timerStart->setInterval(100);
    connect(timerStart, &QTimer::timeout, this, &TfrmMainBokzan::timerStartTimer);
    timerSec = new QTimer(this);
    timerSec->setInterval(1000);
    connect(timerSec, &QTimer::timeout, this, &TfrmMainBokzan::timerSecTimer);
    timerSec->start();

    zipper.OnArchiveItemProgress = [this](const QString& e, int p) { zipperArchiveItemProgress(e, p); };
    zipper.OnArchiveProgress = [this](int p) { zipperArchiveProgress(p); };
    zipper.Cancelled = [this] { return CancelAsked; };

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (start) {
        setElidedText(lblDestino, Command.TargetArg);
        timerStart->start();
    }
}

void TfrmMainBokzan::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TfrmMainBokzan::timerStartTimer()
{
    timerStart->stop();
    QCoreApplication::processEvents();
    StartTime.start();
    LastPump.start();
    RunWork();
}

void TfrmMainBokzan::RunWork()
{
    Working = true;
    try {
        if (Command.Mode == TBokzanMode::Extract) {
            zipper.ExtractAll(Command.SourceArg, Command.TargetArg);
        } else {
            const QFileInfo archive(Command.TargetArg);
            QDir().mkpath(archive.absolutePath());
            if (!QFileInfo(Command.SourceArg).isDir()) {
                // Nothing to back up: no archive, and the caller learns it
                // from the exit code.
                Working = false;
                emit Finished(ExitCode_);
                return;
            }
            zipper.AddFolder(archive.absoluteFilePath(), Command.SourceArg);
        }
        Working = false;
        ShowProgress();
        ExitCode_ = 0;
        emit Finished(ExitCode_);
    } catch (const EZipCancelled&) {
        Working = false;
        emit Finished(ExitCode_);
    } catch (const std::exception& e) {
        Working = false;
        ShowFailure(QString::fromUtf8(e.what()));
    }
}

void TfrmMainBokzan::ShowFailure(const QString& text)
{
    // Before an update nobody may press "Cancelar", so the failure is
    // also written where the calling program sees it, and the tool ends.
    if (Command.Mode == TBokzanMode::BackupUpdate) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    plat::messageBoxHandler().show(text, QCoreApplication::applicationName(), plat::MB_OK | plat::MB_ICONERROR);
    if (Command.Mode == TBokzanMode::BackupUpdate)
        emit Finished(ExitCode_);
}

void TfrmMainBokzan::timerSecTimer()
{
    if (StartTime.isValid())
        lblTempo->setText(FormatElapsed(StartTime.elapsed() / 1000));
}

void TfrmMainBokzan::Button1Click()
{
    // During the work the archive is left as it was before the run; the
    // tool ends as soon as the work has stopped.
    if (Working)
        CancelAsked = true;
    else
        emit Finished(ExitCode_);
}

void TfrmMainBokzan::zipperArchiveItemProgress(const QString& entry, int percent)
{
    PendingEntry = entry;
    PendingItem = percent;
    PumpMessages();
}

void TfrmMainBokzan::zipperArchiveProgress(int percent)
{
    PendingTotal = percent;
    PumpMessages();
}

void TfrmMainBokzan::PumpMessages()
{
    // The bars repaint at once when set; showing the state every few
    // hundredths of a second keeps the window live without slowing the
    // work down to its painting.
    const bool last = PendingTotal == 100;
    if (LastPump.elapsed() < 30 && !last)
        return;
    ShowProgress();
    QCoreApplication::processEvents();
    LastPump.restart();
}

void TfrmMainBokzan::ShowProgress()
{
    const QString name = PendingEntry.section(QLatin1Char('/'), -1);
    if (!name.isEmpty() && lblOrigem->toolTip() != name)
        setElidedText(lblOrigem, name);
    pbarItem->setValue(PendingItem);
    pbarTotal->setValue(PendingTotal);
}

} // namespace bokzan
