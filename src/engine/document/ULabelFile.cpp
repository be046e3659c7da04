#include "ULabelFile.h"

#include "ULabel.h"

namespace {

void append(TFileStreamer& fs, TXmlStreamObject* part)
{
    if (part)
        fs.AppendObject(*part);
}

void read(TFileStreamer& fs, TXmlStreamObject* part)
{
    if (part)
        fs.ReadObject(*part);
}

} // namespace

void WriteLabel(TFileStreamer& fs, TGLabel& doc, const TLabelFileParts& parts)
{
    if (!fs.HasDocument())
        fs.NewDocument();
    fs.ClearRoot();
    fs.AppendObject(doc);
    fs.AppendObject(doc.Page());
    fs.AppendObject(doc.Body());
    append(fs, parts.Surface);
    append(fs, parts.Database);
    append(fs, parts.BuilderLayout);
    append(fs, parts.Scripting);
}

void ReadLabel(TFileStreamer& fs, TGLabel& doc, const TLabelFileParts& parts)
{
    fs.ReadObject(doc);
    fs.ReadObject(doc.Page());
    fs.ReadObject(doc.Body());
    read(fs, parts.Surface);
    read(fs, parts.Scripting);
    read(fs, parts.Database);
    read(fs, parts.BuilderLayout);
}

void LoadLabelFile(TFileStreamer& fs, const QString& path, TGLabel& doc, const TLabelFileParts& parts)
{
    fs.FileName = path;
    fs.LoadFromFile();
    ReadLabel(fs, doc, parts);
    doc.FileName = path;
}

void SaveLabelFile(TFileStreamer& fs, const QString& path, TGLabel& doc, const TLabelFileParts& parts)
{
    WriteLabel(fs, doc, parts);
    const QString previous = fs.FileName;
    fs.FileName = path;
    try {
        fs.SaveToFile();
    } catch (...) {
        fs.FileName = previous;
        throw;
    }
    doc.FileName = path;
}
