// A program built on the document, objects and data layers alone (as the
// database manager and the tools are): it opens and saves whole labels
// without Qt Widgets on its link line.

#include "UBasicObjs.h"
#include "ULabel.h"
#include "ULabelFile.h"
#include "UResultsetMan.h"
#include "UScript.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DocumentHeadless, EveryObjectClassSavesAndOpensWithItsQuery)
{
    RegisterObjectClasses();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("etiqueta.lfx"));
    const QStringList classes{"TShapeObject", "TPictureObject", "TBarcodeObject", "TBarcodeObject2",
                              "TTextObject",  "TLineObject",    "TFieldObject",   "TFreeHandObject"};
    ASSERT_EQ(ObjectClassCount(), classes.size());
    {
        TGLabel doc;
        for (const QString& name : classes)
            ASSERT_NE(doc.Body().CreateObject(name, false, 5.0 * doc.Body().Count(), 5.0, false), nullptr)
                << name.toStdString();
        TSqlDataSet query;
        TScripting scripting;
        TResultSetManager rs(&query, &scripting);
        rs.SQLText = QStringLiteral("SELECT NOME FROM ITENS");
        TFileStreamer fs;
        SaveLabelFile(fs, path, doc, {.Database = &rs, .Scripting = &scripting});
    }
    TGLabel back;
    TSqlDataSet query;
    TScripting scripting;
    TResultSetManager rs(&query, &scripting);
    TFileStreamer fs;
    LoadLabelFile(fs, path, back, {.Database = &rs, .Scripting = &scripting});
    QStringList read;
    for (int i = 0; i < back.Body().Count(); ++i)
        read << back.Body().GetObject(i)->ClassName();
    EXPECT_EQ(read, classes);
    EXPECT_EQ(rs.SQLText, QStringLiteral("SELECT NOME FROM ITENS"));
    EXPECT_EQ(back.FileName, path);
}
