#pragma once

// A whole label in and out of its file: the document (label, page, body)
// and the program's own stored parts, each in the order the label file
// keeps them. Every program that opens or saves a label goes through here,
// so the order lives in one place.

#include "UFileStreamer.h"

class TGLabel;

// The stored parts that belong to a program rather than to the document.
// A part left null is neither written nor read.
struct TLabelFileParts {
    TXmlStreamObject* Surface = nullptr;       // "UI": the design surface
    TXmlStreamObject* Database = nullptr;      // "database": the result-set manager
    TXmlStreamObject* BuilderLayout = nullptr; // "sql-builder-wizard": the query builder's layout
    TXmlStreamObject* Scripting = nullptr;     // "scripting": the template engine
};

// Empties the container's root (starting a document when it has none) and
// appends, in this order: "glabel", "page", "body", "UI", "database",
// "sql-builder-wizard", "scripting".
void WriteLabel(TFileStreamer& fs, TGLabel& doc, const TLabelFileParts& parts = {});
// Reads from the container's root in the order label, page, body, design
// surface, template engine, result-set manager, query-builder layout.
void ReadLabel(TFileStreamer& fs, TGLabel& doc, const TLabelFileParts& parts = {});

// Loads the file at `path` into the container and reads the label from it.
// The document takes the path as its file name only once every part was
// read; the container keeps its previous document when the file fails.
void LoadLabelFile(TFileStreamer& fs, const QString& path, TGLabel& doc, const TLabelFileParts& parts = {});
// Writes the label and saves the container to `path` (replacing the file
// only when the whole new one is written). On success container and
// document take the path as their file name; on failure both keep theirs.
void SaveLabelFile(TFileStreamer& fs, const QString& path, TGLabel& doc, const TLabelFileParts& parts = {});
