#include "ULabelFile.h"

#include "ULabel.h"

#include <array>

void WriteLabel(TFileStreamer& fs, TGLabel& doc, const TLabelFileParts& parts)
{
    if (!fs.HasDocument())
        fs.NewDocument();
    fs.ClearRoot();
    const std::array<TXmlStreamObject*, 7> order{&doc, &doc.Page(), &doc.Body(), parts.Surface,
                                                 parts.Database, parts.BuilderLayout, parts.Scripting};
    for (TXmlStreamObject* part : order)
        if (part)
            fs.AppendObject(*part);
}

void ReadLabel(TFileStreamer& fs, TGLabel& doc, const TLabelFileParts& parts)
{
    // The result-set manager may run the stored connection, so the
    // constants it uses are read first; the builder layout waits for it.
    const std::array<TXmlStreamObject*, 7> order{&doc, &doc.Page(), &doc.Body(), parts.Surface,
                                                 parts.Scripting, parts.Database, parts.BuilderLayout};
    for (TXmlStreamObject* part : order)
        if (part)
            fs.ReadObject(*part);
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
