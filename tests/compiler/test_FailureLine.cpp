#include "App.UI.FrmMain.h"

#include "Error.h"
#include "FixedFormat.h"
#include "UCoClasses.h"
#include "UFileStreamer.h"
#include "UPicture.h"
#include "UPrintManQuorvel.h"
#include "URawPrintJob.h"
#include "UScript.h"
#include "UScriptConsts.h"
#include "USqlConnection.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace tessik;

namespace {

template <typename E>
std::exception_ptr raised(const char* message)
{
    return std::make_exception_ptr(E(QString::fromUtf8(message)));
}

} // namespace

// The kind of failure named before its message, as callers of the
// program read it from standard output.
TEST(FailureLine, NamesTheKindOfFailure)
{
    const struct {
        std::exception_ptr failure;
        const char* line;
    } cases[] = {
        {raised<EFileStreamerError>("O caminho especificado é inacessível."),
         "EFileStreamerError: O caminho especificado é inacessível."},
        {raised<EDatabaseError>("Falha na conexão"), "EDatabaseError: Falha na conexão"},
        {raised<EConnectionsError>("c"), "EConnectionsError: c"},
        {raised<EPrintError>("p"), "EPrintError: p"},
        {raised<ERawPrintError>("fila: recusada"), "ERawPrintError: fila: recusada"},
        {raised<EInvalidGraphic>("g"), "EInvalidGraphic: g"},
        {raised<EConstTextError>("t"), "EConstTextError: t"},
        {raised<plat::ConversionError>("'x' is not a valid integer value"),
         "EConvertError: 'x' is not a valid integer value"},
        {raised<EScriptError>("A função \"Nope\" não é uma função válida."),
         "EScriptError: A função \"Nope\" não é uma função válida."},
        {std::make_exception_ptr(std::bad_alloc()), "EOutOfMemory: std::bad_alloc"},
        {std::make_exception_ptr(std::out_of_range("fora")), "Exception: fora"},
        {std::make_exception_ptr(42), "Exception: Erro desconhecido."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFrmCAMain::FailureLine(c.failure), QString::fromUtf8(c.line));
}
