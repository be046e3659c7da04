#pragma once

// The compiler's run: reads the command line, then prints, previews or
// inspects one label (or lists the labels of a folder), writes one result
// to standard output and leaves the exit code.
//
// The run needs no window of its own; the windows a print shows (settings
// dialogs, message boxes, the preview) come from the data module, built
// for the compiler (TDataModuleBuild::Compiler).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>

class TMainDataModule;

namespace tessik {

enum class TCompilerMode : uint8_t {
    Print = 0,     // page printer
    Preview = 1,
    GetConsts = 2, // write the label's constants
    List = 3,      // list the labels of a folder
    Usage = 4,
    Zpl2 = 5,
    Ppla = 6,
    Epl2 = 7,
};

enum TCompilerExitCode : int {
    ecDone = 0,
    ecNotFound = 1, // also a failed listing
    ecFailed = 3,
};

// The user's message of a failure.
QString ExceptionMessage(const std::exception& e);

// Where the run writes: one text per call, followed by CRLF, flushed.
using TCompilerWriter = std::function<void(const QString& text)>;

// Writes to the process's standard output as UTF-8, the encoding the
// command line itself arrives in; flushed after every text.
void WriteStdOut(const QString& text);
// Whether a write or flush of standard output failed (a full disk, a
// closed pipe): the caller did not get the result.
bool StdOutFailed();

class TFrmCAMain {
public:
    // `dataModule` is the compiler's build.
    TFrmCAMain(TMainDataModule& dataModule, TCompilerWriter writer);

    // The arguments without the program name.
    void ParseCommandLine(const QStringList& args);
    // Runs the mode chosen by ParseCommandLine; returns the exit code.
    int FormShow(const QStringList& args);

    int Run();
    int RunPrint();
    int WriteConstants();
    int ListLabelInfos();
    int WriteUsage();

    // The full paths of the files directly inside `folder` whose extension
    // (with its dot) equals `extension` exactly, sorted by file name.
    static void ListFilesByExt(const QString& folder, const QString& extension, QStringList& list);
    static QString UsageText();

    // "<class>: <message>" of the exception being handled.
    static QString FailureLine(const std::exception_ptr& failure);
    static QString FailureMessage(const std::exception_ptr& failure);

    QString FFileName;
    QString FConstStr;
    bool FUseFileConnection = true;
    TCompilerMode FMode = TCompilerMode::Usage;
    QStringList FConnParts;

private:
    TMainDataModule& FDataModule;
    TCompilerWriter FWriter;
};

} // namespace tessik
