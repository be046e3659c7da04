// The designer's windows on a real display (run under xvfb-run):
//   - start-up of ravuna with a 500-object label until its window is first
//     drawn, beside glabels-3 opening a label of 500 objects it draws in
//     full; both get the same private session bus, and the time is taken
//     from the X server's own map and damage events (XPaintWatch.h);
//   - one frame of dragging 50 selected objects across the page view
//     (mouse event to the design surface, repaint, blit) at 100 % zoom.
// Targets: start-up to the first paint <= 0.1 x the peer's; drag frame
// <= 8 ms. Counters: map_ms (window mapped) and settled_ms (last drawing
// before the program stayed quiet for half a second).

#include "../BenchSupport.h"

#include "UBasicObjs.h"
#include "UDesignerWindows.h"
#include "UFraEditor.h"
#include "UFrmMain.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UPageView.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include "../../tests/common/ModalAnswer.h"
#include "XPaintWatch.h"

namespace {

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

QString labelPath() { return QDir(home().path()).filePath(QStringLiteral("quinhentos.lfx")); }
QString peerPath() { return QDir(home().path()).filePath(QStringLiteral("quinhentos.glabels")); }

void sendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A 500-object label of ours, and one of the peer's own format.
void writeLabels(TDesignerWindows& windows)
{
    TMainDataModule& m = windows.Module();
    AcceptNextModalDialog();
    m.NewFile();
    TUIHandler& s = *m.Surface();
    for (int i = 0; i < 500; ++i) {
        const TPaletteDrag item{QString::fromLatin1(i % 2 ? "TTextObject" : "TShapeObject"), QString()};
        s.ImageDragDrop(&item, 10 + (i % 25) * 28, 10 + (i / 25) * 50);
    }
    m.SaveLabelFile(labelPath());
    m.CloseFile();

    QString objects;
    for (int i = 0; i < 500; ++i) {
        const double x = 2 + (i % 25) * 7.5, y = 2 + (i / 25) * 13.0;
        if (i % 2)
            objects += QStringLiteral("    <Object-text x=\"%1mm\" y=\"%2mm\" w=\"6mm\" h=\"4mm\" justify=\"Left\" valign=\"Top\" "
                                      "auto_shrink=\"False\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\" shadow=\"False\"><Span font_family=\"Sans\" font_size=\"8\" font_weight=\"Regular\" "
                                      "font_italic=\"False\" color=\"0x000000ff\" line_spacing=\"1\">Texto</Span></Object-text>\n")
                           .arg(x)
                           .arg(y);
        else
            objects += QStringLiteral("    <Object-box x=\"%1mm\" y=\"%2mm\" w=\"6mm\" h=\"6mm\" line_width=\"1pt\" "
                                      "line_color=\"0x000000ff\" fill_color=\"0xffffffff\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" "
                                      "a5=\"0\" shadow=\"False\"/>\n")
                           .arg(x)
                           .arg(y);
    }
    QFile f(peerPath());
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral(
                    "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
                    "  <Template brand=\"User\" part=\"A4\" size=\"A4\" description=\"A4\">\n"
                    "    <Label-rectangle id=\"0\" width=\"210mm\" height=\"297mm\" round=\"0pt\" x_waste=\"0pt\" y_waste=\"0pt\">\n"
                    "      <Markup-margin size=\"0pt\"/>\n      <Layout nx=\"1\" ny=\"1\" x0=\"0pt\" y0=\"0pt\" dx=\"0pt\" dy=\"0pt\"/>\n"
                    "    </Label-rectangle>\n  </Template>\n  <Objects id=\"0\" rotate=\"False\">\n%1  </Objects>\n"
                    "</Glabels-document>\n")
                    .arg(objects)
                    .toUtf8());
}

// The private session bus both programs are started with, as on a desktop
// (without one, a GTK program waits on its accessibility bus).
QString& sessionBus()
{
    static QString address;
    return address;
}

// Starts a program and waits for its window to be drawn.
void startUntilPainted(benchmark::State& state, const QString& program, const QStringList& args)
{
    XPaintWatch watch;
    if (!watch.why().isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("needs an X display (run under xvfb-run): ") + watch.why()));
        return;
    }
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFile::exists(program)) {
        state.SkipWithError("program not installed");
        return;
    }
    double mapped = 0, settled = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home().path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!sessionBus().isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus());
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!p.waitForStarted()) {
            state.SkipWithError("could not start");
            return;
        }
        const XPaintWatch::Times times = watch.waitFor(pid_t(p.processId()), t, 60000, 500);
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        if (times.firstPaintNs < 0) {
            state.SkipWithError("the window was never drawn");
            return;
        }
        state.SetIterationTime(double(times.firstPaintNs) / 1e9);
        mapped += double(times.mappedNs) / 1e6;
        settled += double(times.settledNs) / 1e6;
    }
    state.counters["map_ms"] = benchmark::Counter(mapped / double(state.iterations()));
    state.counters["settled_ms"] = benchmark::Counter(settled / double(state.iterations()));
}

void BM_StartupRavuna(benchmark::State& state)
{
    startUntilPainted(state, QCoreApplication::applicationDirPath() + QStringLiteral("/ravuna"), {labelPath()});
}

void BM_StartupGlabels(benchmark::State& state)
{
    startUntilPainted(state, QStringLiteral("glabels-3"), {peerPath()});
}

void BM_DragFrame50(benchmark::State& state)
{
    TDesignerWindows windows(&InitSettings());
    TMainDataModule& m = windows.Module();
    windows.FrmMain().resize(1200, 900);
    windows.FrmMain().show();
    AcceptNextModalDialog();
    m.NewFile();
    TUIHandler& s = *m.Surface();
    s.SetZoom(1.0);
    for (int i = 0; i < 50; ++i) {
        const TPaletteDrag item{QStringLiteral("TShapeObject"), QString()};
        s.ImageDragDrop(&item, 20 + (i % 10) * 45, 20 + (i / 10) * 45);
    }
    TLabelBody& body = m.Label()->Body();
    s.Selection().Clear();
    for (int i = 0; i < body.Count(); ++i)
        s.Selection().Add(body.GetObject(i));
    TPageView& page = *windows.FrmMain().Editor()->PageView();
    QApplication::processEvents();
    TBasicObject* first = body.GetObject(0);
    const QPoint grab = body.MmToScreen(first->GetX() + 1, first->GetY() + 1);
    sendMouse(page, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth across 100 pixels, one pixel per frame.
        const int dx = (step / 100) % 2 ? 100 - step % 100 : step % 100;
        ++step;
        sendMouse(page, QEvent::MouseMove, grab + QPoint(dx, dx / 2), Qt::LeftButton);
        page.repaint();
    }
    sendMouse(page, QEvent::MouseButtonRelease, grab, Qt::NoButton);
    m.SetModified(false);
    m.CloseFile();
}

} // namespace

BENCHMARK(BM_StartupRavuna)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupGlabels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DragFrame50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("XDG_DATA_HOME", home().path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeProgramValues();
    RegisterObjectClasses();
    {
        TDesignerWindows windows(&InitSettings());
        writeLabels(windows);
    }
    // One session bus for every start, stopped by its pid at the end.
    QProcess bus;
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        if (bus.waitForStarted() && bus.waitForReadyRead(10000))
            sessionBus() = QString::fromLocal8Bit(bus.readLine()).trimmed();
    }
    if (sessionBus().isEmpty())
        std::fprintf(stderr, "no session bus (dbus-daemon missing or silent): the programs start without one\n");
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_StartupRavuna/iterations:5/manual_time", "BM_StartupGlabels/iterations:5/manual_time",
                        "start-up to first paint ravuna / glabels-3", "target <= 0.1");
    benchmark::Shutdown();
    if (bus.state() != QProcess::NotRunning) {
        bus.terminate();
        bus.waitForFinished(5000);
    }
    return 0;
}
