#pragma once

// A print target that prints nothing: it visits every record as a print
// job would and lists the picture files, named by a query field or a
// template, that are missing or cannot be loaded.

#include "UPrintManQuorvel.h"

#include <QSet>
#include <QString>
#include <QStringList>

class TPictureObject;

class TPictureCheckPrint : public TBaseDedicatePrint {
public:
    QString ClassName() const override { return QStringLiteral("TPictureCheckPrint"); }
    int GetProgress() override { return progress_; }
    void Prepare() override {}
    void PrintLabel(TLabelBody& body) override;
    void StartJob() override;
    void EndJob() override {}
    int LabelDone() override;
    bool NewCopy() override { return false; }
    bool Setup() override { return true; }
    bool MustStop(bool abort) override { return abort; }

    // The result lines, each once, in the order found.
    const QStringList& Messages() const { return messages_; }
    // False: only whether the files exist is checked.
    bool CheckLoading = true;

    // The file name a picture object names for the current record.
    static QString PictureFileName(TPictureObject& picture, TScripting& scripting);

private:
    void addLine(const QString& line);

    QStringList messages_;
    QSet<QString> seen_;
    int progressCount_ = 0;
    int progress_ = -1;
};
