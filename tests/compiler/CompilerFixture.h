#pragma once

// Label files for the compiler tests, written by the engine's own writer,
// and a run of the compiler program as a process.

#include "TestSupport.h"
#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFileStreamer.h"
#include "ULabel.h"
#include "ULabelFile.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USqlConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace comptest {

struct ConstSample {
    QString name;
    QString value;
    std::vector<std::pair<QString, QString>> meta;
};

struct LabelSample {
    std::vector<ConstSample> consts;
    QString name = QStringLiteral("Etiqueta");
    QString author, parentMenu, module, description, revisor, comment;
    QDate date = QDate(2024, 3, 5);
    // One text object over the whole label; may refer to constants and
    // fields.
    QString text = QStringLiteral("Texto");
    bool fieldObject = false; // a field object on `text` instead
    // A Code 128 barcode of this field under the text, when not empty.
    QString barcodeField;
    QString sql;
    // Stored as the label's own connection when open.
    TSqlConnection* connection = nullptr;
    int repeat = 1;
};

// Writes the label as the designer saves it. Call while no compiler data
// module exists: a document created meanwhile would take its result set.
inline void writeLabel(const QString& path, const LabelSample& sample)
{
    RegisterObjectClasses();
    TGLabel doc;
    doc.Page().Width = 60;
    doc.Page().Height = 30;
    doc.Page().Margins = {};
    doc.RepeatPrintTimes = sample.repeat;
    TEtiquetaInformations& info = doc.Information();
    info.Name = sample.name;
    info.Author = sample.author;
    info.ParentMenu = sample.parentMenu;
    info.Module = sample.module;
    info.Description = sample.description;
    info.Revisor = sample.revisor;
    info.Comment = sample.comment;
    info.Data = QDateTime(sample.date, QTime(10, 30));
    TBasicObject* obj = doc.Body().CreateObject(
        sample.fieldObject ? QStringLiteral("TFieldObject") : QStringLiteral("TTextObject"), false, 0, 0, true);
    if (obj) {
        obj->SetBounds({2, 2, 58, 20});
        if (auto* field = dynamic_cast<TFieldObject*>(obj))
            field->SetFieldName(sample.text);
        else if (auto* text = dynamic_cast<TTextObject*>(obj))
            text->Text = sample.text;
    }
    if (!sample.barcodeField.isEmpty()) {
        auto* bc = static_cast<TBarcodeObject2*>(doc.Body().Add(std::make_unique<TBarcodeObject2>(doc.Body())));
        bc->SetKind(bkCode128B);
        bc->SetModule(0.4f);
        bc->InputKind = TBarcodeInputKind::ikDB;
        bc->Input = sample.barcodeField;
        bc->SetBounds({4, 12, 56, 28});
    }

    TScripting scripting;
    for (const ConstSample& c : sample.consts) {
        TConst* k = scripting.Constants().AddNew();
        k->SetName(c.name);
        k->SetValue(c.value);
        for (const auto& [key, value] : c.meta)
            k->Metadata().Add(key, value);
    }
    TSqlDataSet ds;
    ds.Connection = sample.connection;
    TResultSetManager rs(&ds, &scripting);
    rs.SQLText = sample.sql;

    TFileStreamer fs;
    TLabelFileParts parts;
    parts.Database = &rs;
    parts.Scripting = &scripting;
    SaveLabelFile(fs, path, doc, parts);
}

struct ProcessResult {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
    bool finished = false;
};

inline QString tessikPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tessik");
}

// Runs the program with its own per-user folder and no display, unless
// `env` names one; `stdoutFile`, when set, takes its standard output.
inline ProcessResult runTessik(const QStringList& args, const QString& home,
                               const std::vector<std::pair<QString, QString>>& env = {},
                               const QString& stdoutFile = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_DATA_HOME"), home);
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    e.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const auto& [name, value] : env)
        e.insert(name, value);
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(tessikPath(), args);
    ProcessResult r;
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(60000);
    if (!r.finished)
        p.kill(), p.waitForFinished(5000);
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace comptest
