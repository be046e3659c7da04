// A data run of the page printer mode into a PDF: every record gets its
// page, and the barcode printed on it reads back as the record's value.

#include "PageFixture.h"

#include "CompilerFixture.h"

#include "App.UI.FrmMain.h"
#include "MessageBox.h"
#include "UCompilerUi.h"

#include <gtest/gtest.h>

using namespace tessik;

TEST(CompilerPdf, EveryRecordPrintsItsBarcode)
{
    testsupport::TempDir home, files;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    InitializeProgramValues();
    RegisterObjectClasses();

    testsupport::TempDatabase db(testsupport::TempDatabase::Firebird);
    db.exec("CREATE TABLE PRODUTOS (NOME VARCHAR(20))");
    for (const char* name : {"'PRD-0001'", "'PRD-0002'", "'PRD-0003'"})
        db.exec(QStringLiteral("INSERT INTO PRODUTOS VALUES (%1)").arg(name));
    db.conn.Close();

    comptest::LabelSample sample;
    sample.text = "Produto";
    sample.barcodeField = "NOME";
    sample.sql = "SELECT NOME FROM PRODUTOS ORDER BY NOME";
    const QString file = files.file("produtos.lfx");
    comptest::writeLabel(file, sample);

    pagetest::PdfDialog dialog(files.file("out.pdf"));
    TCompilerWindows windows;
    windows.PrintDialog = &dialog;
    int code = -1;
    QByteArray out;
    {
        TCompilerModule compiler(windows);
        TFrmCAMain run(compiler.DataModule(), [&out](const QString& text) { out += text.toUtf8() + "\r\n"; });
        code = run.FormShow(
            {file, "-c", "U", "getSQLDriverINTERBASE dbxint.dll fbclient.dll '" + db.path() + "' SYSDBA x"});
    }
    EXPECT_EQ(out, "OK\r\n");
    EXPECT_EQ(code, 0);
    ASSERT_EQ(pagetest::pdfPageCount(dialog.file), 3);
    const std::vector<QImage> pages = pagetest::rasterise(dialog.file, 300);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pagetest::decode(pages[size_t(i)]), QStringLiteral("PRD-000%1").arg(i + 1).toStdString());
}
