#include "DataProtection.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Flip a character well inside the base64 body: near the end the
    // low bits of a character may be padding and decode to the same bytes.
    const qsizetype at = QStringLiteral("prot1:").size() + 8;
    damaged[at] = damaged[at] == u'A' ? u'B' : u'A';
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

namespace {

// Runs `f` and reports whether it came back within a few seconds; a call
// stuck opening a FIFO is released by opening its other end.
template <typename F>
bool returnsSoon(F f, const QString& fifo)
{
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread t([&] {
        f();
        done.set_value();
    });
    const bool soon = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!soon) {
        const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (w >= 0)
            ::close(w);
    }
    t.join();
    return soon;
}

} // namespace

// Only a regular file of this user, readable by nobody else, is taken as
// the key. Our own file with a wider mode is narrowed; anything else
// refuses both protecting and opening, and never hangs.
TEST(DataProtection, KeyFileMustBeAPrivateRegularFileOfThisUser)
{
    testsupport::TempDir dir;
    const QString sealed = DataProtector(dir.path()).protect("pw");
    const QByteArray key = testsupport::readAll(DataProtector(dir.path()).keyFile());

    {
        // Our own key readable by others: narrowed to 0600 and used.
        DataProtector p(dir.path());
        const QByteArray path = QFile::encodeName(p.keyFile());
        ASSERT_EQ(::chmod(path.constData(), 0644), 0);
        bool ok = false;
        EXPECT_EQ(p.unprotect(sealed, &ok), "pw");
        EXPECT_TRUE(ok);
        struct stat st {};
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::chmod(path.constData(), 0640), 0);
        EXPECT_TRUE(plat::isProtected(p.protect("x")));
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    {
        // A FIFO in its place.
        testsupport::TempDir other;
        DataProtector p(other.path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(p.keyFile()).constData(), 0600), 0);
        bool threw = false;
        EXPECT_TRUE(returnsSoon([&] {
            try {
                p.protect("x");
            } catch (const plat::ProtectionError&) {
                threw = true;
            }
        }, p.keyFile()));
        EXPECT_TRUE(threw);
        bool ok = true;
        QString opened = "?";
        EXPECT_TRUE(returnsSoon([&] { opened = p.unprotect(sealed, &ok); }, p.keyFile()));
        EXPECT_EQ(opened, "");
        EXPECT_FALSE(ok);
    }
    if (::geteuid() == 0) {
        // The right bytes, but another user's file.
        testsupport::TempDir other;
        DataProtector p(other.path());
        testsupport::writeAll(p.keyFile(), key);
        const QByteArray path = QFile::encodeName(p.keyFile());
        ASSERT_EQ(::chmod(path.constData(), 0600), 0);
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        EXPECT_THROW(p.protect("x"), plat::ProtectionError);
        bool ok = true;
        EXPECT_EQ(p.unprotect(sealed, &ok), "");
        EXPECT_FALSE(ok);
        struct stat st {};
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << "another user's file is left alone";
    }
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
