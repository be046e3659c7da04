#pragma once

// What the progress window of a print shows, without the window: the
// message, the bar (marquee or a percentage, red once aborting) and the
// abort button. The print manager's progress event drives it; the window
// only mirrors it and forwards the abort button.

#include <QObject>
#include <QString>

#include <functional>

inline constexpr char kPrintingCaption[] = "Impressão";
inline constexpr char kPrintingWaiting[] = "Aguardando...";
inline constexpr char kPrintingRunning[] = "Imprimindo...";
inline constexpr char kPrintingFinished[] = "Terminado.";
inline constexpr char kPrintingAborting[] = "Abortando... Aguarde.";
inline constexpr char kPrintingAbortButton[] = "&Abortar";

class TPrintProgressModel : public QObject {
    Q_OBJECT
public:
    // `pump` lets pending window events run; nothing when empty.
    explicit TPrintProgressModel(std::function<void()> pump = {}, QObject* parent = nullptr);

    QString Message() const { return FMessage; }
    bool Marquee() const { return FMarquee; }
    int Position() const { return FPosition; }
    bool AbortEnabled() const { return FAbortEnabled; }
    // The bar's error colour: shown once the user asked to stop.
    bool ErrorState() const { return FError; }
    bool AbortRequested() const { return FAbort; }
    bool Started() const { return FStarted; }

    // The abort button. The request stays for the rest of the job.
    void RequestAbort();
    // The print manager's progress event: percent 0..100, or -1 while it
    // cannot tell. Sets `abort` once the user asked to stop.
    void Progress(bool& abort, int percent);

signals:
    void Changed();

private:
    void pump();

    std::function<void()> FPump;
    QString FMessage;
    bool FMarquee = true;
    int FPosition = 0;
    bool FAbortEnabled = true;
    bool FError = false;
    bool FAbort = false;
    bool FStarted = false;
};
