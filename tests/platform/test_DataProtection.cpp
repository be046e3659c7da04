#include "DataProtection.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using plat::DataProtector;

TEST(DataProtection, RoundTripMakesAPrivateKeyOnce)
{
    testsupport::TempDir dir;
    const QString folder = dir.file("user/Pelmoric Ravuna");
    DataProtector p(folder);
    const QString secret = QString::fromUtf8("s3nha çom acentos € e 😀");
    const QString a = p.protect(secret);
    const QString b = p.protect(secret);
    EXPECT_TRUE(plat::isProtected(a));
    EXPECT_FALSE(a.contains(QStringLiteral("s3nha")));
    EXPECT_NE(a, b) << "each value gets its own nonce";

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p.keyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(QFileInfo(p.keyFile()).size(), 32);

    // A second protector (another program start) uses the same key.
    bool ok = false;
    EXPECT_EQ(DataProtector(folder).unprotect(a, &ok), secret);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DataProtector(folder).unprotect(b, &ok), secret);
}

TEST(DataProtection, ClearTextIsAcceptedAndEmptyStaysEmpty)
{
    testsupport::TempDir dir;
    DataProtector p(dir.path());
    bool ok = false;
    EXPECT_EQ(p.unprotect("masterkey", &ok), "masterkey");
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.unprotect("", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.protect(""), "");
    EXPECT_FALSE(QFile::exists(p.keyFile())) << "reading clear text makes no key";
}

TEST(DataProtection, ValuesThatCannotBeOpenedReadAsEmpty)
{
    testsupport::TempDir dir;
    DataProtector mine(dir.file("a")), other(dir.file("b"));
    const QString sealed = mine.protect("secret");
    QString damaged = sealed;
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == u'A' ? u'B' : u'A';
    const QString cases[] = {
        other.protect("secret"),  // another user's key
        damaged,                  // tag no longer matches
        "prot1:",                 // nothing inside
        "prot1:not base64!",      // not base64
        "prot1:AAAA",             // shorter than nonce and tag
    };
    for (const QString& c : cases) {
        bool ok = true;
        EXPECT_EQ(mine.unprotect(c, &ok), "") << c.toStdString();
        EXPECT_FALSE(ok) << c.toStdString();
    }
    // No key at all: nothing can open, and reading does not make one.
    DataProtector none(dir.file("c"));
    bool ok = true;
    EXPECT_EQ(none.unprotect(sealed, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFile::exists(none.keyFile()));
}

TEST(DataProtection, ADamagedKeyFileIsNeverReplaced)
{
    testsupport::TempDir dir;
    DataProtector p(dir.path());
    testsupport::writeAll(p.keyFile(), "short");
    EXPECT_THROW(p.protect("x"), plat::ProtectionError);
    EXPECT_EQ(testsupport::readAll(p.keyFile()), QByteArray("short"));
}

TEST(DataProtection, DefaultKeyLivesInThePerUserFolder)
{
    testsupport::TempDir dir;
    const bool had = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const QString sealed = plat::protect("pw");
    EXPECT_TRUE(QFile::exists(dir.file("Pelmoric Ravuna/protection.key")));
    EXPECT_EQ(plat::unprotect(sealed), "pw");
    if (had)
        qputenv("XDG_DATA_HOME", old);
    else
        qunsetenv("XDG_DATA_HOME");
}
