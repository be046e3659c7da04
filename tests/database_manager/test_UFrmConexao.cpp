#include "UFrmConexao.h"

#include "DobrunDbFixture.h"

#include "DataProtection.h"
#include "IniFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace dobrun;

TEST(ConnectionWindow, OffersTheDefaultsAndKeepsTheUserNameUpperCase)
{
    dobruntest::ScriptedBoxes boxes;
    testsupport::TempDir dir;
    TMainDataModule dm(dir.file("user"), dobruntest::programFolder());
    TfrmConexao w(dm);
    EXPECT_EQ(w.edtBanco->text(), dm.DefaultDatabase());
    EXPECT_EQ(w.edtUser->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(w.edtSenha->text(), QStringLiteral("quillbark"));
    EXPECT_EQ(w.edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.chbEmbeddedDriver->isChecked());
    EXPECT_TRUE(w.btnTestarCon->isEnabled());

    w.edtUser->clear();
    QTest::keyClicks(w.edtUser, QStringLiteral("jo"));
    QTest::sendKeyEvent(QTest::Click, w.edtUser, Qt::Key_unknown, QStringLiteral("ã"), Qt::NoModifier);
    QTest::keyClicks(w.edtUser, QStringLiteral("o"));
    EXPECT_EQ(w.edtUser->text(), QStringLiteral("JOÃO"));

    w.edtBanco->setText(QStringLiteral("   "));
    EXPECT_FALSE(w.btnTestarCon->isEnabled());
    EXPECT_FALSE(w.btnNovoBanco->isEnabled());

    // OK with no path still saves all four keys, then refuses to close.
    w.show();
    w.btnOKClick();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("O banco de dados não foi especificado."));
    EXPECT_TRUE(w.isVisible());
    plat::IniFile ini(dir.file("user/dobrun.ini"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("CONNDEFS")).size(), 4);
    EXPECT_EQ(TfrmConexao(dm).edtBanco->text(), QString()) << "the next start offers the empty path";
}

class ConnectionWindowDb : public dobruntest::DobrunDb {};

TEST_F(ConnectionWindowDb, TestsTheConnectionAndCreatesDatabases)
{
    dm->Close();
    TfrmConexao w(*dm);
    w.edtBanco->setText(dbPath);
    w.btnTestarConClick();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Conexão estabelicida com sucesso!"));
    EXPECT_FALSE(dm->Connected()) << "the test closes the connection again";

    w.edtBanco->setText(dir.file("missing.fdb"));
    w.btnTestarConClick();
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Erro:\r\n "))) << boxes.lastText().toStdString();

    w.edtBanco->setText(dir.file("novo.gdb"));
    w.btnNovoBancoClick();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Banco de Dados criado com sucesso!"));
    w.btnNovoBancoClick();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Banco de Dados já existe!"));

    w.btnLocalDBClick();
    EXPECT_EQ(w.edtBanco->text(), dm->DefaultDatabase());
}

TEST(ConnectionWindow, KeepsAPasswordItCannotOpenAndSaysSoOnce)
{
    dobruntest::ScriptedBoxes boxes;
    testsupport::TempDir dir;
    const QString user = dir.file("user");
    TMainDataModule dm(user, dobruntest::programFolder());
    // Sealed under another key: as after the key file was lost.
    const QString sealed = plat::DataProtector(dir.file("elsewhere")).protect(QStringLiteral("s3gredo"));
    plat::IniFile ini(user + QStringLiteral("/dobrun.ini"));
    ini.WriteString(QStringLiteral("CONNDEFS"), QStringLiteral("password"), sealed);
    const auto stored = [&] { return ini.ReadString(QStringLiteral("CONNDEFS"), QStringLiteral("password")); };

    TfrmConexao w(dm);
    EXPECT_EQ(w.edtSenha->text(), QString());
    for (int i = 0; i < 2; ++i) {
        w.show();
        QTest::qWait(20);
        w.hide();
    }
    ASSERT_EQ(boxes->shown.size(), 1u) << "told once, not at every opening";
    EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("senha protegida")));
    EXPECT_EQ(boxes->shown[0].flags & 0xF0, plat::MB_ICONWARNING);

    w.btnOKClick();
    EXPECT_EQ(stored(), sealed) << "an OK without a new password keeps the stored one";
    EXPECT_EQ(TfrmConexao(dm).edtSenha->text(), QString());

    w.edtSenha->setText(QStringLiteral("nova"));
    w.btnOKClick();
    EXPECT_NE(stored(), sealed);
    EXPECT_EQ(dm.ReadSettings().password, QStringLiteral("nova"));
    EXPECT_TRUE(dm.ReadSettings().unopenedPassword.isEmpty());
}
