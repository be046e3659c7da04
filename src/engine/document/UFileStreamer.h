#pragma once

// The label file container: one XML document under the element "root",
// stored as a single zlib stream of code page 1252 text (".lfx").
//
// Every stored part of a label is a TXmlStreamObject that appends its own
// element to the root (AppendObject) or finds and reads it (ReadObject).
// Saving adds the "meta" element (versions, program name, save time) as
// the last child.
//
// Calling order of the document commands:
//     TFileStreamer& fs = GetFileStreamer();
//     fs.FileName = path;
//     fs.ClearRoot();  fs.AppendObject(label); ... ; fs.SaveToFile();   // save
//     fs.LoadFromFile();  fs.ReadObject(label); ...                     // open
//
// Errors are thrown as EFileStreamerError with a message for the user
// (UTF-8), shown after the caller's own lead-in.

#include "Error.h"
#include "UTypes.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <stdexcept>
#include <string>

class EFileStreamerError : public plat::Error {
public:
    using plat::Error::Error;
};

class TFileStreamer {
public:
    // A stream that would inflate to more XML than this is refused: a
    // small damaged or hostile file must not take all memory.
    static constexpr qint64 MaxXmlSize = 256LL * 1024 * 1024;
    // Deepest element nesting and most nodes (elements, attributes, texts)
    // a label file may hold. Real labels nest a few levels and hold some
    // thousands of nodes; the bounds keep a small file of empty or nested
    // elements from taking gigabytes or quadratic time.
    static constexpr int MaxXmlDepth = 64;
    static constexpr qint64 MaxXmlNodes = 1000000;

    TFileStreamer();
    ~TFileStreamer();
    TFileStreamer(const TFileStreamer&) = delete;
    TFileStreamer& operator=(const TFileStreamer&) = delete;

    // Full path of the label file; empty for a label not saved yet.
    QString FileName;

    // An empty document with the declaration and the element "root".
    void NewDocument();
    // Empties the root, the file name, and drops the document.
    void Close();
    // Removes every child of the root; nothing without a document.
    void ClearRoot();
    // Lets the object append its element to the root; throws "FileStreamer
    // ainda não foi iniciado." without a document.
    void AppendObject(TXmlStreamObject& object);
    // Hands the root to the object's ReadXml; nothing without a document.
    void ReadObject(TXmlStreamObject& object);
    // Appends "meta" (replacing an earlier one, so there is exactly one);
    // nothing without a document.
    void WriteMeta();

    // Reads FileName. On any failure the previous document stays.
    void LoadFromFile();
    // The same from the bytes of a label file.
    void LoadFromBytes(const QByteArray& fileBytes);
    // Appends "meta" and replaces FileName atomically with the document:
    // the old file stays whole until the new one is complete.
    void SaveToFile();
    // The file's bytes for the current document as it is (no "meta"
    // added); empty without a document.
    QByteArray SaveToBytes() const;

    bool HasDocument() const { return doc_ != nullptr; }
    pugi::xml_document* Document() { return doc_.get(); }
    pugi::xml_node Root() const { return root_; }

    // The document's XML text as stored (code page 1252, before
    // compression).
    QByteArray XmlText() const;

private:
    // The text a loaded document was parsed in place from; it holds the
    // document's names and values and outlives the document.
    std::unique_ptr<std::string> docText_;
    std::unique_ptr<pugi::xml_document> doc_;
    pugi::xml_node root_;
};

// The program-wide container, created on first use.
TFileStreamer& GetFileStreamer();

// zlib stream helpers of the label file (level 6, one stream).
QByteArray DeflateLabelData(const QByteArray& data);
// Throws EFileStreamerError when the data is no complete zlib stream or
// inflates to more than maxSize bytes.
QByteArray InflateLabelData(const QByteArray& data, qint64 maxSize = TFileStreamer::MaxXmlSize);
