#pragma once

// A data label for whole-job tests of the thermal targets: three records in
// an SQLite table, a static frame and caption, the record's name as a field
// text, its code as a Code 128 symbol and its article number as an EAN-13
// symbol, printed through the print manager's data job.

#include "DbFixture.h"
#include "ObjectTestFixture.h"
#include "UBarCodeObjs.h"
#include "UPrintManQuorvel.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "UThermalPrint.h"

#include <array>
#include <memory>

namespace thermaltest {

struct Record {
    const char* name;
    const char* code; // Code 128
    const char* ean;  // 12 digits; the symbol adds the check digit
};

inline constexpr std::array<Record, 3> kRecords = {{
    {"Parafuso M4", "PX-1001", "789100000001"},
    {"Arruela 6mm", "AR-2002", "789100000002"},
    {"Porca sext.", "PS-3003", "789100000003"},
}};

// The full EAN-13 of 12 digits.
inline std::string Ean13(const char* digits12)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits12[i] - '0') * (i % 2 ? 3 : 1);
    return std::string(digits12) + char('0' + (10 - sum % 10) % 10);
}

struct DataLabel {
    explicit DataLabel(bool withEan = true)
        : db(testsupport::TempDatabase::SQLite)
    {
        RegisterObjectClasses();
        db.exec(QStringLiteral(
            "CREATE TABLE ITENS (ID INTEGER, NOME VARCHAR(40), CODIGO VARCHAR(40), EAN VARCHAR(13))"));
        int id = 0;
        for (const Record& r : kRecords)
            db.exec(QStringLiteral("INSERT INTO ITENS VALUES (%1, '%2', '%3', '%4')")
                        .arg(++id)
                        .arg(QString::fromUtf8(r.name), QString::fromLatin1(r.code), QString::fromLatin1(r.ean)));
        ds.Connection = &db.conn;
        rs = std::make_unique<TResultSetManager>(&ds, &GetScripting());
        rs->SQLText = QStringLiteral("SELECT ID, NOME, CODIGO, EAN FROM ITENS ORDER BY ID");
        TGLabel::SetResultSetManagerHooks([this] { return rs.get(); }, [](TResultSetManager*) {});
        doc = std::make_unique<TGLabel>();
        TGLabel::SetResultSetManagerHooks({}, {});
        doc->Page().Width = 100;
        doc->Page().Height = 50;
        doc->Page().Margins = {};
        doc->SetDesignSurface(std::make_unique<objtest::FakeSurface>());

        add<TShapeObject>().SetBounds({1, 1, 99, 49});
        auto& caption = add<TTextObject>();
        caption.SetBounds({3, 2, 60, 8});
        caption.Text = QStringLiteral("Estoque");
        auto& name = add<TFieldObject>();
        name.SetBounds({3, 9, 60, 15});
        name.SetFieldName(QStringLiteral("NOME"));
        auto& code = add<TBarcodeObject2>();
        code.SetKind(bkCode128B);
        code.SetBounds({3, 17, 60, 31});
        code.InputKind = TBarcodeInputKind::ikDB;
        code.Input = QStringLiteral("CODIGO");
        if (withEan) {
            auto& ean = add<TBarcodeObject2>();
            ean.SetKind(bkEAN13);
            ean.SetCheckSum(true);
            ean.SetBounds({3, 33, 60, 47});
            ean.InputKind = TBarcodeInputKind::ikDB;
            ean.Input = QStringLiteral("EAN");
        }
    }

    template <class T>
    T& add()
    {
        return *dynamic_cast<T*>(doc->Body().Add(std::make_unique<T>(doc->Body())));
    }

    // Runs the data job through the target; the manager's result.
    int print(std::unique_ptr<TBaseDedicatePrint> target)
    {
        TPrintManager pm(GetScripting());
        pm.SetSettingsReader([](const QString&, bool) { return false; });
        struct Finish {
            TPrintManager& pm;
            ~Finish() { pm.Finish(); }
        } finish{pm};
        return pm.Print(*doc, std::move(target));
    }

    testsupport::TempDatabase db;
    TSqlDataSet ds;
    std::unique_ptr<TResultSetManager> rs;
    std::unique_ptr<TGLabel> doc;
};

// Services that list one printer, open jobs with `transport` and accept the
// dialog after `set` adjusted it.
inline TThermalPrintServices Services(const QString& printer,
                                      std::function<std::unique_ptr<IRawTransport>()> transport,
                                      std::function<void(QDialog&)> set = {})
{
    TThermalPrintServices s;
    s.Printers = [printer] { return TRawPrinterList{{printer}, 0}; };
    s.NewTransport = std::move(transport);
    s.RunDialog = [set](QDialog& d) {
        if (set)
            set(d);
        return true;
    };
    return s;
}

} // namespace thermaltest
