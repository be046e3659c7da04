#include "UPrintProgress.h"

#include <cstdint>

TPrintProgressModel::TPrintProgressModel(std::function<void()> pump, QObject* parent)
    : QObject(parent), FPump(std::move(pump)), FMessage(QString::fromUtf8(kPrintingWaiting))
{
}

void TPrintProgressModel::pump()
{
    if (FPump)
        FPump();
}

void TPrintProgressModel::RequestAbort()
{
    FAbort = true;
    pump();
}

void TPrintProgressModel::Progress(bool& abort, int percent)
{
    pump();
    if (!FStarted) {
        FStarted = true;
        FMessage = QString::fromUtf8(kPrintingRunning);
    }
    // The percentage travels as a signed byte: 0..100 or -1.
    const int p = static_cast<int8_t>(percent);
    if (p == -1) {
        FMarquee = true;
    } else {
        FMarquee = false;
        FPosition = p;
        if (p >= 100) {
            FAbortEnabled = false;
            FMessage = QString::fromUtf8(kPrintingFinished);
        }
    }
    abort = FAbort;
    if (FAbort) {
        FAbortEnabled = false;
        FMessage = QString::fromUtf8(kPrintingAborting);
        FMarquee = false;
        FError = true;
    }
    emit Changed();
    pump();
}
