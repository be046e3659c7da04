#pragma once

// Real components for the updater's tests: a throwaway certificate
// authority with a certificate for localhost and 127.0.0.1 (and a second,
// untrusted one), a loopback HTTPS server that records every request, and
// an Ed25519 signing key for installers, all made with the openssl and
// python3 programs in a private temporary folder.

#include "TestSupport.h"
#include "zutCheckUpdates.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>

namespace updtest {

inline bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForFinished(60000))
        return false;
    const QByteArray text = p.readAll();
    if (out)
        *out = text;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString() << ":\n"
                      << text.toStdString();
        return false;
    }
    return true;
}

// The reason a fixture cannot start, empty when it can.
inline QString missingTools()
{
    for (const char* tool : {"openssl", "python3"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 not found").arg(QLatin1String(tool));
    return {};
}

// A certificate authority and one server certificate it signed.
struct Pki {
    QString caCert, serverCert, serverKey;

    bool make(const QString& dir, const QString& name)
    {
        const QString p = dir + u'/' + name;
        caCert = p + QStringLiteral("-ca.pem");
        serverCert = p + QStringLiteral("-server.pem");
        serverKey = p + QStringLiteral("-server.key");
        const QString caKey = p + QStringLiteral("-ca.key");
        const QString csr = p + QStringLiteral("-server.csr");
        const QString ext = p + QStringLiteral("-ext.cnf");
        testsupport::writeAll(ext, "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                   "basicConstraints=CA:FALSE\n"
                                   "keyUsage=digitalSignature,keyEncipherment\n"
                                   "extendedKeyUsage=serverAuth\n");
        return run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                               "-keyout", caKey, "-out", caCert, "-days", "2", "-subj",
                               "/CN=Ravuna test CA " + name})
               && run("openssl", {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                  "-keyout", serverKey, "-out", csr, "-subj", "/CN=localhost"})
               && run("openssl", {"x509", "-req", "-in", csr, "-CA", caCert, "-CAkey", caKey, "-CAcreateserial",
                                  "-out", serverCert, "-days", "2", "-extfile", ext});
    }
};

// An Ed25519 key pair that signs installers the way the maker does.
struct SigningKey {
    QString privateKey;
    QString publicKeyBase64;

    bool make(const QString& dir, const QString& name)
    {
        privateKey = dir + u'/' + name + QStringLiteral(".key");
        const QString der = dir + u'/' + name + QStringLiteral(".pub.der");
        if (!run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", privateKey})
            || !run("openssl", {"pkey", "-in", privateKey, "-pubout", "-outform", "DER", "-out", der}))
            return false;
        // The raw key is the last 32 bytes of its DER form.
        publicKeyBase64 = QString::fromLatin1(testsupport::readAll(der).right(32).toBase64());
        return true;
    }

    // Writes file + ".sig".
    bool sign(const QString& file) const
    {
        return run("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", privateKey, "-in", file, "-out",
                               file + QStringLiteral(".sig")});
    }
};

struct Request {
    QString method;
    QString path;
    QList<QPair<QString, QString>> headers;
    QString body;

    // Every value of a header, by name ignoring case.
    QStringList header(const QString& name) const
    {
        QStringList values;
        for (const auto& [k, v] : headers)
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                values << v;
        return values;
    }
};

class UpdateServer {
public:
    UpdateServer() = default;
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;
    ~UpdateServer() { stop(); }

    // Empty on success, else why the server could not start.
    QString start(const QString& dir, const Pki& pki)
    {
        dir_ = dir;
        root_ = dir + QStringLiteral("/www");
        QDir().mkpath(root_);
        routesFile_ = dir + QStringLiteral("/routes.json");
        logFile_ = dir + QStringLiteral("/requests.jsonl");
        const QString portFile = dir + QStringLiteral("/port");
        setRoutes({});
        QFile::remove(logFile_);
        process_.setProgram(QStringLiteral("python3"));
        process_.setArguments({QStringLiteral(RAVUNA_UPDATER_TEST_DIR "/update_server.py"), "--cert",
                               pki.serverCert, "--key", pki.serverKey, "--routes", routesFile_, "--log", logFile_,
                               "--root", root_, "--port-file", portFile});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000))
            return QStringLiteral("python3 did not start");
        for (int i = 0; i < 200 && !QFile::exists(portFile); ++i) {
            if (process_.state() != QProcess::Running)
                return QStringLiteral("the HTTPS server ended at start");
            QThread::msleep(25);
        }
        if (!QFile::exists(portFile))
            return QStringLiteral("the HTTPS server gave no port");
        port_ = testsupport::readAll(portFile).trimmed().toInt();
        return port_ > 0 ? QString() : QStringLiteral("the HTTPS server gave no port");
    }

    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    int port() const { return port_; }
    QString base(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("https://%1:%2/").arg(host).arg(port_);
    }
    QString root() const { return root_; }

    void setRoutes(const QJsonObject& routes)
    {
        const QString tmp = routesFile_ + QStringLiteral(".tmp");
        testsupport::writeAll(tmp, QJsonDocument(routes).toJson());
        QFile::remove(routesFile_);
        QFile::rename(tmp, routesFile_);
    }

    static QJsonObject reply(int status, const QString& body)
    {
        return QJsonObject{{"status", status}, {"body", body}};
    }

    QList<Request> requests() const
    {
        QList<Request> out;
        QFile f(logFile_);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            Request r;
            r.method = o["method"].toString();
            r.path = o["path"].toString();
            r.body = o["body"].toString();
            for (const QJsonValue& h : o["headers"].toArray())
                r.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
            out << r;
        }
        return out;
    }

    QString logText() const { return QString::fromUtf8(testsupport::readAll(logFile_)); }

private:
    QProcess process_;
    QString dir_, root_, routesFile_, logFile_;
    int port_ = 0;
};

// One server with trusted and untrusted certificates and a signing key,
// shared by the tests of one program (making keys takes a moment).
class ServiceEnvironment {
public:
    QString setUp()
    {
        if (QString why = missingTools(); !why.isEmpty())
            return why;
        if (!trusted.make(dir.path(), "trusted") || !untrusted.make(dir.path(), "untrusted")
            || !key.make(dir.path(), "maker") || !otherKey.make(dir.path(), "other"))
            return QStringLiteral("openssl could not make the test keys");
        return server.start(dir.path(), trusted);
    }

    testsupport::TempDir dir;
    Pki trusted, untrusted;
    SigningKey key, otherKey;
    UpdateServer server;
};

// Base of the tests that talk to the server: one environment per suite.
class ServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        env_ = std::make_unique<ServiceEnvironment>();
        skip_ = env_->setUp();
    }
    static void TearDownTestSuite() { env_.reset(); }

    // Subclasses call this first and return when IsSkipped().
    void SetUp() override
    {
        if (!skip_.isEmpty())
            GTEST_SKIP() << skip_.toStdString();
    }

    UpdateServer& server() { return env_->server; }

    static inline std::unique_ptr<ServiceEnvironment> env_;
    static inline QString skip_;
};

// A checker on its own program folder that talks to the server.
class CheckerServiceTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        if (IsSkipped())
            return;
        folder_ = std::make_unique<testsupport::TempDir>();
        checker_ = std::make_unique<zut::TZutUpdateChecker>(nullptr, folder_->path());
        checker_->UrlApi = server().base();
        checker_->UrlPackages = server().base() + QStringLiteral("pkgs/");
        checker_->CaFile = env_->trusted.caCert;
        server().setRoutes({});
    }

    std::unique_ptr<testsupport::TempDir> folder_;
    std::unique_ptr<zut::TZutUpdateChecker> checker_;
};

} // namespace updtest
