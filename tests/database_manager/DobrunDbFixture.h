#pragma once

// A data module on a private copy of the empty database template, opened
// through the embedded engine, with message boxes answered by script.

#include "DobrunUtils.h"
#include "UMainDataModule.h"

#include "FirebirdEmbedded.h"
#include "FirebirdServerFixture.h"
#include "MessageBox.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <memory>

namespace dobruntest {

inline QString programFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

class ScriptedBoxes {
public:
    ScriptedBoxes()
        : handler_(std::make_shared<plat::ScriptedMessageBoxHandler>())
    {
        previous_ = plat::setMessageBoxHandler(handler_);
    }
    ~ScriptedBoxes() { plat::setMessageBoxHandler(previous_); }
    plat::ScriptedMessageBoxHandler& operator*() { return *handler_; }
    plat::ScriptedMessageBoxHandler* operator->() { return handler_.get(); }
    QString lastText() const { return handler_->shown.empty() ? QString() : handler_->shown.back().text; }

private:
    std::shared_ptr<plat::ScriptedMessageBoxHandler> handler_;
    std::shared_ptr<plat::MessageBoxHandler> previous_;
};

class DobrunDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbPath = dir.file(QStringLiteral("test.fdb"));
        ASSERT_TRUE(QFile::copy(programFolder() + QStringLiteral("local.bakempty"), dbPath))
            << "the build's empty template is missing";
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        dm = std::make_unique<dobrun::TMainDataModule>(dir.file(QStringLiteral("user")), programFolder());
        dm->SetConnectionParams(dbPath, QStringLiteral("SYSDBA"), true, QString());
        dm->Open();
        ASSERT_TRUE(dm->Connected());
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(dm->Database());
        if (!q.exec(sql))
            FAIL() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // Rows of a query, each as its values joined by "|".
    QStringList rows(const QString& sql)
    {
        QSqlQuery q(dm->Database());
        QStringList out;
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        while (q.next()) {
            QStringList vals;
            for (int i = 0; i < q.record().count(); ++i)
                vals << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << vals.join(u'|');
        }
        return out;
    }

    testsupport::TempDir dir;
    QString dbPath;
    ScriptedBoxes boxes;
    std::unique_ptr<dobrun::TMainDataModule> dm;
};

// A data module in client mode beside a database file the loopback server
// will hold, made from the template through the server. Use it after
// checking that the server is up; the file goes away with the object.
struct ServerDatabase {
    ServerDatabase(testsupport::FirebirdServer& fb, const QString& file)
        : dm(dir.file("user"), programFolder())
        , path(fb.folder() + u'/' + file)
    {
        dm.SetServerHost(QStringLiteral("%1/%2").arg(fb.host()).arg(fb.port()));
        QFile::remove(path);
        created = dm.CreateDatabaseFile(path);
    }
    ~ServerDatabase()
    {
        dm.Close();
        QFile::remove(path);
    }

    ScriptedBoxes boxes;
    testsupport::TempDir dir;
    dobrun::TMainDataModule dm;
    QString path;
    bool created = false;
};

} // namespace dobruntest
