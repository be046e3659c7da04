// The compiler as callers meet it: the whole process of "tessik FILE -gc"
// and of "tessik DIR -li" on 50 labels (start to exit, with the child's
// peak memory), and one label of 10 objects printed to PDF by the same run
// and data module the program uses. bench/compiler/run-bench.sh puts the
// last one beside glabels-3-batch.

#include "../BenchSupport.h"

#include "App.UI.FrmMain.h"
#include "MessageBox.h"
#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UCompilerUi.h"
#include "ULabel.h"
#include "ULabelFile.h"
#include "UPrinterDedicatePrint.h"

#include <QCoreApplication>
#include <QPrinter>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

using namespace tessik;

extern char** environ;

namespace {

// A 100 x 50 mm label: six texts, two boxes and two Code 128 barcodes.
void writeTenObjectLabel(const QString& path, int constants)
{
    RegisterObjectClasses();
    TGLabel doc;
    doc.Page().Width = 100;
    doc.Page().Height = 50;
    doc.Page().Margins = {};
    TLabelBody& body = doc.Body();
    for (int i = 0; i < 6; ++i) {
        auto* t = static_cast<TTextObject*>(body.Add(std::make_unique<TTextObject>(body)));
        t->Text = QStringLiteral("Linha de texto %1").arg(i + 1);
        t->FillStyle = TBrushStyle::bsClear;
        t->BorderStyle = TPenStyle::psClear;
        t->FontSize = 9;
        t->SetBounds({2, 2 + 5.0 * i, 48, 6 + 5.0 * i});
    }
    for (int i = 0; i < 2; ++i) {
        auto* s = body.Add(std::make_unique<TShapeObject>(body));
        s->SetBounds({1 + 50.0 * i, 1, 49 + 50.0 * i, 49});
    }
    for (int i = 0; i < 2; ++i) {
        auto* bc = static_cast<TBarcodeObject2*>(body.Add(std::make_unique<TBarcodeObject2>(body)));
        bc->SetKind(bkCode128B);
        bc->SetModule(0.33f);
        bc->Input = QStringLiteral("ETQ%1-123456").arg(i);
        bc->SetBounds({52, 4 + 22.0 * i, 96, 22 + 22.0 * i});
    }
    TScripting scripting;
    for (int i = 0; i < constants; ++i) {
        TConst* c = scripting.Constants().AddNew();
        c->SetName(QStringLiteral("CONST%1").arg(i));
        c->SetValue(QStringLiteral("valor %1").arg(i));
    }
    TFileStreamer fs;
    TLabelFileParts parts;
    parts.Scripting = &scripting;
    SaveLabelFile(fs, path, doc, parts);
}

struct Fixture {
    Fixture()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        InitializeProgramValues();
        QDir(dir.path()).mkpath(QStringLiteral("labels"));
        for (int i = 0; i < 50; ++i)
            writeTenObjectLabel(dir.filePath(QStringLiteral("labels/etq%1.lfx").arg(i, 2, 10, QLatin1Char('0'))), 5);
        label = dir.filePath(QStringLiteral("labels/etq00.lfx"));
    }
    QTemporaryDir dir;
    QString label;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Starts the program with stdout to /dev/null, waits, returns its peak
// resident size in kB.
long runProcess(const QStringList& args)
{
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/tessik"));
    std::vector<QByteArray> bytes{program};
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start tessik");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("tessik failed");
    return usage.ru_maxrss;
}

void runCold(benchmark::State& state, const QStringList& args)
{
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, runProcess(args));
    state.counters["peak_kB"] = double(peak);
}

void BM_ColdStart_GetConstants(benchmark::State& state)
{
    runCold(state, {fixture().label, QStringLiteral("-gc")});
}

void BM_ColdStart_List50Labels(benchmark::State& state)
{
    runCold(state, {fixture().dir.filePath(QStringLiteral("labels")), QStringLiteral("-li")});
}

struct PdfDialog : TPrintDialogLink {
    QString path;
    bool Execute(QPrinter& printer, TPrintDialogState& state) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        state.Copies = 1;
        return true;
    }
};

// Open, connect (none: printed without data) and print, as the program
// does after its start.
void BM_PrintOneLabelToPdf(benchmark::State& state)
{
    Fixture& f = fixture();
    RegisterObjectClasses();
    PdfDialog dialog;
    const QByteArray out = qgetenv("RAVUNA_BENCH_PDF");
    dialog.path = out.isEmpty() ? f.dir.filePath(QStringLiteral("out.pdf")) : QString::fromLocal8Bit(out);
    TCompilerWindows windows;
    windows.PrintDialog = &dialog;
    auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    const auto previous = plat::setMessageBoxHandler(boxes);
    for (auto _ : state) {
        boxes->answers = {plat::IDOK, plat::IDYES};
        TCompilerModule compiler(windows);
        TFrmCAMain run(compiler.DataModule(), [](const QString&) {});
        if (run.FormShow({f.label}) != 0)
            qFatal("print failed");
    }
    plat::setMessageBoxHandler(previous);
}

} // namespace

BENCHMARK(BM_ColdStart_GetConstants)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColdStart_List50Labels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintOneLabelToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::RunWithApplication(argc, argv);
}
