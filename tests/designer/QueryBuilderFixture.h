#pragma once

// The designer's data module whose query builder is the headless builder
// model, connected to a real database holding customers, orders and
// products: the sample database copied from the build (Firebird) or the
// same tables made by the test (SQLite).

#include "DesignerFixture.h"

#include "DbFixture.h"

#include "UDBClasses2.h"
#include "UQueryBuilderModel.h"
#include "UResultsetMan.h"
#include "UScript.h"

#include <QFile>

namespace designertest {

using testsupport::TempDatabase;

class TBuilderUi : public TFakeUi {
public:
    using TFakeUi::TFakeUi;
    std::unique_ptr<TQueryBuilderLink> CreateQueryBuilder(TResultSetManager* manager) override
    {
        auto m = std::make_unique<TQueryBuilderModel>(manager);
        m->SetUi(this);
        if (module) {
            m->SetResult(&module->QueryResult());
            m->SetScripting(&module->Scripting());
            m->SetLabel(module->Label());
        }
        model = m.get();
        return m;
    }
    TMainDataModule* module = nullptr;
    TQueryBuilderModel* model = nullptr;
};

class QueryBuilderTest : public DesignerTest, public ::testing::WithParamInterface<TempDatabase::Kind> {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        dm.reset();
        ui = std::make_unique<TBuilderUi>(dir.path());
        bui()->module = nullptr;
        dm = std::make_unique<TMainDataModule>(settings.get(), ui.get());
        bui()->module = dm.get();
        try {
            makeDatabase();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "database not available: " << e.what();
        }
    }

    TBuilderUi* bui() const { return static_cast<TBuilderUi*>(ui.get()); }
    TQueryBuilderModel& model() const { return *bui()->model; }

    void makeDatabase()
    {
        if (GetParam() == TempDatabase::Firebird) {
            // The sample database the programs start with, plus two tables.
            const QString path = dir.file(QStringLiteral("amostra.fdb"));
            if (!QFile::copy(testsupport::programFile(QStringLiteral("fti/local.gdb")), path))
                throw std::runtime_error("the sample database was not built");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            driver = QStringLiteral("Firebird");
            params = QStringList{QStringLiteral("Database=") + path};
            TSqlConnection c;
            c.DriverName = driver;
            c.Params = params;
            c.Open();
            exec(c, "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(30), CIDADE VARCHAR(30))");
            exec(c, "CREATE TABLE PEDIDOS (CODIGO INTEGER, CLIENTE INTEGER, PRODUTO INTEGER, VALOR DOUBLE PRECISION)");
            fill(c);
            c.Close();
        } else {
            db = std::make_unique<TempDatabase>(GetParam());
            exec(db->conn, "CREATE TABLE PRODUTOS (ID INTEGER, CODIGO VARCHAR(20), DESCRICAO VARCHAR(60), "
                           "PRECO NUMERIC(10,2), EAN13 VARCHAR(13), QUANTIDADE INTEGER)");
            exec(db->conn, "INSERT INTO PRODUTOS VALUES (1, 'P0001', 'Café torrado 500 g', 18.90, '7891234567895', 2)");
            exec(db->conn, "INSERT INTO PRODUTOS VALUES (2, 'P0002', 'Açúcar cristal 1 kg', 5.49, '7890000000017', 1)");
            exec(db->conn, "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(30), CIDADE VARCHAR(30))");
            exec(db->conn, "CREATE TABLE PEDIDOS (CODIGO INTEGER, CLIENTE INTEGER, PRODUTO INTEGER, VALOR DOUBLE)");
            fill(db->conn);
            driver = db->conn.DriverName;
            params = db->conn.Params;
            db->conn.Close();
        }
    }
    static void exec(TSqlConnection& c, const char* sql)
    {
        QSqlQuery q(c.Database());
        if (!q.exec(QString::fromUtf8(sql)))
            throw std::runtime_error((QString::fromUtf8(sql) + QStringLiteral(": ") + q.lastError().text()).toStdString());
    }
    static void fill(TSqlConnection& c)
    {
        exec(c, "INSERT INTO CLIENTES VALUES (1, 'Ana', 'Porto')");
        exec(c, "INSERT INTO CLIENTES VALUES (2, 'O''Brien', 'Lisboa')");
        exec(c, "INSERT INTO CLIENTES VALUES (3, 'Rui', 'Porto')");
        exec(c, "INSERT INTO PEDIDOS VALUES (10, 1, 1, 2.5)");
        exec(c, "INSERT INTO PEDIDOS VALUES (11, 2, 2, 7.25)");
        exec(c, "INSERT INTO PEDIDOS VALUES (12, 2, 1, 1)");
    }

    // A new label connected to the database.
    void connectedLabel()
    {
        newLabel();
        dm->MainConnection().DriverName = driver;
        dm->MainConnection().Params = params;
        bui()->model->SetLabel(dm->Label());
        dm->TryConnect(true);
        ASSERT_TRUE(dm->MainConnection().Connected());
        ui->messages.clear();
    }

    int window(const char* table) const { return model().FindTableWindow(QString::fromLatin1(table)); }
    int open(const char* table, int x = 0, int y = 0) { return model().AddTableWindow(QString::fromLatin1(table), x, y); }
    bool tick(const char* table, const char* field, bool on = true)
    {
        return model().SetTicked(window(table), QString::fromLatin1(field), on);
    }
    bool relate(const char* dragTable, const char* dragField, const char* dropTable, const char* dropField)
    {
        return model().DropColumn(window(dragTable), QString::fromLatin1(dragField), window(dropTable),
                                  QString::fromLatin1(dropField));
    }
    // The rows from top to bottom as "TABLE.FIELD".
    QStringList rowsTopDown() const
    {
        QStringList out;
        for (int i = model().RowCount() - 1; i >= 0; --i)
            out << model().Row(i).Condition->GetTableName() + QLatin1Char('.') + model().Row(i).Condition->GetFieldName();
        return out;
    }
    TDBStructure& structure() const { return dm->Label()->Manager()->Structure(); }

    std::unique_ptr<TempDatabase> db;
    QString driver;
    QStringList params;
};

inline auto builderDatabases() { return ::testing::Values(TempDatabase::Firebird, TempDatabase::SQLite); }

} // namespace designertest
