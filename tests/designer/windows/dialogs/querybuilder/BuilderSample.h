#pragma once

// A designer data module with a new label connected to an SQLite file of
// customers, orders and products, whose query builder is the builder
// window. Messages are recorded, never shown.

#include "UBasicObjs.h"
#include "UConst.h"
#include "UDesignerUi.h"
#include "UFrmSqlBuilder.h"
#include "UMainDataModule.h"
#include "UPage.h"
#include "UResultsetMan.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace qbsample {

class TSampleUi : public THeadlessDesignerUi {
public:
    void Message(const QString& text, const QString&, TMessageIcon) override { messages << text; }
    TAskAnswer AskYesNoCancel(const QString&, const QString&, TAskAnswer) override { return TAskAnswer::No; }
    bool RunPageSettings(TPage&) override { return true; }
    std::unique_ptr<TQueryBuilderLink> CreateQueryBuilder(TResultSetManager* manager) override
    {
        auto b = CreateSqlBuilderWindow(manager, module, nullptr);
        builder = static_cast<TSqlBuilderDocument*>(b.get());
        return b;
    }
    void RunQueryBuilder(TQueryBuilderLink& b) override { RunSqlBuilderWindow(b); }

    TMainDataModule* module = nullptr;
    TSqlBuilderDocument* builder = nullptr;
    QStringList messages;
};

class TBuilderSample {
public:
    TBuilderSample()
    {
        setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
        InitializeProgramValues();
        RegisterObjectClasses();
        module = std::make_unique<TMainDataModule>(nullptr, &ui);
        ui.module = module.get();
        module->NewFile();
        TSqlConnection& c = module->MainConnection();
        c.DriverName = QStringLiteral("SQLite");
        c.Params = QStringList{QStringLiteral("Database=") + home.filePath(QStringLiteral("loja.sqlite"))};
        c.Open();
        for (const char* sql : {
                 "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(30), CIDADE VARCHAR(30), UF CHAR(2))",
                 "CREATE TABLE PEDIDOS (CODIGO INTEGER, CLIENTE INTEGER, PRODUTO INTEGER, QUANTIDADE INTEGER, "
                 "DATA DATE)",
                 "CREATE TABLE PRODUTOS (ID INTEGER, DESCRICAO VARCHAR(60), PRECO NUMERIC(10,2), EAN13 VARCHAR(13))",
                 "CREATE TABLE FORNECEDORES (CODIGO INTEGER, RAZAO VARCHAR(60))",
                 "INSERT INTO CLIENTES VALUES (1, 'Ana Souza', 'Porto Alegre', 'RS')",
                 "INSERT INTO CLIENTES VALUES (2, 'Bruno Lima', 'Curitiba', 'PR')",
                 "INSERT INTO CLIENTES VALUES (3, 'Carla Dias', 'Recife', 'PE')",
                 "INSERT INTO PRODUTOS VALUES (1, 'Café torrado 500 g', 18.90, '7891234567895')",
                 "INSERT INTO PRODUTOS VALUES (2, 'Açúcar cristal 1 kg', 5.49, '7890000000017')",
                 "INSERT INTO PEDIDOS VALUES (10, 1, 1, 2, '2024-03-01')",
                 "INSERT INTO PEDIDOS VALUES (11, 2, 2, 1, '2024-03-02')",
                 "INSERT INTO PEDIDOS VALUES (12, 2, 1, 5, '2024-03-05')",
                 "INSERT INTO PEDIDOS VALUES (13, 3, 2, 3, '2024-03-09')",
             }) {
            QSqlQuery q(c.Database());
            if (!q.exec(QString::fromUtf8(sql)))
                throw std::runtime_error(q.lastError().text().toStdString());
        }
        c.Close();
        module->TryConnect(true);
        if (!c.Connected())
            throw std::runtime_error("no connection to the sample database");
        ui.messages.clear();
    }

    TQueryBuilderModel& model() const { return *ui.builder; }
    TFrmSqlBuilder& window() const { return ui.builder->Window(); }

    // Three related tables with conditions.
    void buildSample()
    {
        TQueryBuilderModel& m = model();
        m.AddTableWindow(QStringLiteral("CLIENTES"), 12, 10);
        m.AddTableWindow(QStringLiteral("PEDIDOS"), 250, 40);
        m.AddTableWindow(QStringLiteral("PRODUTOS"), 490, 10);
        m.DropColumn(m.FindTableWindow(QStringLiteral("PEDIDOS")), QStringLiteral("CLIENTE"),
                     m.FindTableWindow(QStringLiteral("CLIENTES")), QStringLiteral("CODIGO"));
        m.DropColumn(m.FindTableWindow(QStringLiteral("PEDIDOS")), QStringLiteral("PRODUTO"),
                     m.FindTableWindow(QStringLiteral("PRODUTOS")), QStringLiteral("ID"));
        m.SetTicked(m.FindTableWindow(QStringLiteral("CLIENTES")), QStringLiteral("NOME"), true);
        m.SetTicked(m.FindTableWindow(QStringLiteral("PRODUTOS")), QStringLiteral("DESCRICAO"), true);
        m.SetTicked(m.FindTableWindow(QStringLiteral("PEDIDOS")), QStringLiteral("QUANTIDADE"), true);
        const int q = m.FindConditionFrame(QStringLiteral("PEDIDOS"), QStringLiteral("QUANTIDADE"));
        m.SetBoxText(q, QStringLiteral(">= 2"));
        m.AddConditionText(q);
        m.SetOrder(m.FindConditionFrame(QStringLiteral("CLIENTES"), QStringLiteral("NOME")), 1);
        // Tall enough to show every column.
        m.SetWindowBounds(m.FindTableWindow(QStringLiteral("PEDIDOS")), QRect(250, 40, 170, 125));
    }

    QTemporaryDir home;
    TSampleUi ui;
    std::unique_ptr<TMainDataModule> module;
};

} // namespace qbsample
