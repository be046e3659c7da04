#include "App.UI.FrmMain.h"

#include "Error.h"
#include "MessageBox.h"
#include "UConnectionString.h"
#include "UEtiquetaInfo.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UScript.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>

namespace tessik {

namespace {

constexpr char16_t kCrLf[] = u"\r\n";

QString joinLines(std::initializer_list<const char16_t*> lines)
{
    QString text;
    for (const char16_t* line : lines) {
        text += QString::fromUtf16(line);
        text += QString::fromUtf16(kCrLf);
    }
    return text;
}

TPrintKind printKind(TCompilerMode mode)
{
    switch (mode) {
    case TCompilerMode::Preview: return TPrintKind::Preview;
    case TCompilerMode::Zpl2: return TPrintKind::ZPL2;
    case TCompilerMode::Ppla: return TPrintKind::PPLA;
    case TCompilerMode::Epl2: return TPrintKind::EPL2;
    default: return TPrintKind::Printer;
    }
}

} // namespace

namespace {

std::atomic<bool> stdOutFailed{false};

} // namespace

void WriteStdOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + "\r\n";
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        stdOutFailed = true;
}

bool StdOutFailed() { return stdOutFailed || std::ferror(stdout) != 0; }

TFrmCAMain::TFrmCAMain(TMainDataModule& dataModule, TCompilerWriter writer)
    : FDataModule(dataModule)
    , FWriter(std::move(writer))
{
}

void TFrmCAMain::ParseCommandLine(const QStringList& args)
{
    FFileName.clear();
    FConstStr.clear();
    FUseFileConnection = true;
    FMode = TCompilerMode::Usage;
    FConnParts.clear();

    const qsizetype n = args.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i == 0) {
            FFileName = args.at(0);
            FMode = TCompilerMode::Print;
            continue;
        }
        const QString arg = args.at(i).toLower();
        if (arg == u"-sc") {
            if (i + 1 < n)
                FConstStr = args.at(i + 1);
            ++i;
        } else if (arg == u"-gc") {
            FMode = TCompilerMode::GetConsts;
        } else if (arg == u"-li") {
            FMode = TCompilerMode::List;
        } else if (arg == u"-help") {
            FMode = TCompilerMode::Usage;
            break;
        } else if (arg == u"-m") {
            if (i + 1 < n) {
                const QString m = args.at(i + 1).toUpper();
                if (m == u"V")
                    FMode = TCompilerMode::Preview;
                else if (m == u"Z")
                    FMode = TCompilerMode::Zpl2;
                else if (m == u"A")
                    FMode = TCompilerMode::Ppla;
                else if (m == u"E")
                    FMode = TCompilerMode::Epl2;
            }
            ++i;
        } else if (arg == u"-c") {
            // "U" takes the command line's connection only, any other
            // value the label's own; like the modes, the last "-c" wins.
            if (i + 1 < n)
                FUseFileConnection = args.at(i + 1).toUpper() != u"U";
            if (i + 2 < n)
                SplitQuoted(args.at(i + 2), QLatin1Char(' '), QLatin1Char('\''), FConnParts);
            i += 2;
        }
    }
}

int TFrmCAMain::FormShow(const QStringList& args)
{
    ParseCommandLine(args);
    return Run();
}

int TFrmCAMain::Run()
{
    switch (FMode) {
    case TCompilerMode::GetConsts:
        return WriteConstants();
    case TCompilerMode::List:
        return ListLabelInfos();
    case TCompilerMode::Usage:
        return WriteUsage();
    default:
        return RunPrint();
    }
}

int TFrmCAMain::RunPrint()
{
    if (!QFileInfo(FFileName).isFile()) {
        FWriter(QStringLiteral("Arquivo nao encontrado"));
        return ecNotFound;
    }
    try {
        FDataModule.OpenLabelFile(FFileName);
        FDataModule.Scripting().Constants().ImportText(FConstStr);
        TSqlConnection& conn = FDataModule.MainConnection();
        if (!FUseFileConnection || conn.DriverName.isEmpty())
            ApplyConnectionString(FConnParts, conn, FDataModule.MainDataSet());
        if (const std::optional<QString> connectFailure = FDataModule.TryConnect()) {
            const int answer = plat::messageBoxHandler().show(
                QStringLiteral("Deseja tentar imprimir mesmo assim?"), QString(),
                plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2);
            // Printing nothing is not a success the caller may take for
            // a printed label.
            if (answer != plat::IDYES) {
                FWriter(*connectFailure);
                return ecFailed;
            }
        }
        // The print's own box has shown the failure; the caller still
        // has to learn that nothing was printed.
        if (const std::optional<QString> printFailure = FDataModule.PrintLabel(printKind(FMode))) {
            FWriter(*printFailure);
            return ecFailed;
        }
        // Left at a settings or page-range window, or stopped by the
        // abort button: not the whole print the caller asked for.
        switch (FDataModule.LastPrintOutcome()) {
        case TPrintOutcome::Cancelled:
            FWriter(QStringLiteral("Impressão cancelada pelo usuário."));
            return ecFailed;
        case TPrintOutcome::Aborted:
            FWriter(QStringLiteral("Impressão interrompida pelo usuário."));
            return ecFailed;
        default:
            break;
        }
    } catch (...) {
        FWriter(FailureMessage(std::current_exception()));
        return ecFailed;
    }
    FWriter(QStringLiteral("OK"));
    return ecDone;
}

int TFrmCAMain::WriteConstants()
{
    if (!QFileInfo(FFileName).isFile())
        return ecNotFound;
    try {
        FDataModule.OpenLabelFile(FFileName);
        FWriter(FDataModule.Scripting().Constants().ExportText());
    } catch (...) {
        FWriter(FailureMessage(std::current_exception()));
        return ecFailed;
    }
    return ecDone;
}

int TFrmCAMain::ListLabelInfos()
{
    QStringList files;
    ListFilesByExt(FFileName, QStringLiteral(".lfx"), files);
    QString text;
    try {
        for (const QString& file : files) {
            FDataModule.OpenLabelFile(file);
            const TEtiquetaInformations& info = FDataModule.Label()->Information();
            text += QString::fromUtf16(kCrLf) + u'[' + file + u']' + QString::fromUtf16(kCrLf);
            const auto line = [&text](const char* key, const QString& value) {
                text += QString::fromLatin1(key) + value + QString::fromUtf16(kCrLf);
            };
            line("nome=", info.Name);
            line("autor=", info.Author);
            // Fixed digits whatever the user's locale.
            line("datamod=", info.Data.date().toString(QStringLiteral("yyyy-MM-dd")));
            line("menupai=", info.ParentMenu);
            line("modulo=", info.Module);
            line("descr=", info.Description);
            line("revisor=", info.Revisor);
            line("comentario=", info.Comment);
        }
    } catch (...) {
        FWriter(FailureLine(std::current_exception()));
        return ecNotFound;
    }
    FWriter(text);
    return ecDone;
}

int TFrmCAMain::WriteUsage()
{
    FWriter(UsageText());
    return ecDone;
}

QString TFrmCAMain::UsageText()
{
    return QStringLiteral("<FILE> [-help] [-m P|V] [-gc] [-sc <CONST_STR>] [-c A|U <CONN_STR>]\r\n\r\n")
        + joinLines({
            u"  FILE   Caminho do arquivo",
            u"  -help  Exibe esta ajuda",
            u"  -m     Modo de impressao:",
            u"           Use P para imprimir (padrao),",
            u"           Use V para visualizar na tela",
            u"           Use Z para impressão em modo ZPL-II (impressoras Zebra)",
            u"           Use A para impressão em modo PPLA (impressoras Argox)",
            u"           Use E para impressão em modo EPL2 (impressoras Eltron)",
            u"  -gc    Retorna as definicoes de constantes do arquivo",
            u"  -li    Lista os arquivos do diretório especificado em FILE",
            u"  -sc    Define as constantes com base em CONST_STR",
            u"  -c     Define as informacoes de conexao de bd:",
            u"           Use A para conectar a partir das definicoes do arquivo se existirem, ou de CONN_STR caso "
            u"contrario (padrao),",
            u"           Use U para conectar a partir das definicoes em CONN_STR somente",
        });
}

void TFrmCAMain::ListFilesByExt(const QString& folder, const QString& extension, QStringList& list)
{
    QString base = folder;
    if (!base.endsWith(u'/'))
        base += u'/';
    const QDir dir(base);
    if (folder.isEmpty() || !dir.exists())
        return;
    QStringList names;
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort)) {
        const QString name = fi.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0 && QStringView(name).mid(dot) == extension)
            names << name;
    }
    // The directory's own order is arbitrary; callers get a stable one.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    for (const QString& name : names)
        list << base + name;
}

QString ExceptionMessage(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const plat::Error*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QString TFrmCAMain::FailureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

QString TFrmCAMain::FailureLine(const std::exception_ptr& failure)
{
    QString cls;
    try {
        std::rethrow_exception(failure);
    } catch (const plat::Error& e) {
        cls = e.className();
    } catch (const std::bad_alloc&) {
        cls = QStringLiteral("EOutOfMemory");
    } catch (...) {
        cls = QStringLiteral("Exception");
    }
    return cls + QStringLiteral(": ") + FailureMessage(failure);
}

} // namespace tessik
