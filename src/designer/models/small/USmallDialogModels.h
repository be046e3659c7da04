#pragma once

// The parts of the designer's small dialogs that need no window: the
// constants editor's work copy, the label information fields, the object
// list's captions and images and the table filter.

#include "UScriptConsts.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TBasicObject;
class TEtiquetaInformations;

// ---- constants editor

class TConstsModel {
public:
    using TPairs = std::vector<std::pair<QString, QString>>;

    // The work list starts as a copy of the engine's constants; nothing
    // reaches the engine before Apply.
    explicit TConstsModel(const TConstList& engine);

    const TConstList& WorkList() const { return FWorkList; }
    int Count() const { return FWorkList.Count(); }
    QStringList Names() const;
    int Selected() const { return FSelected; }
    TConst* SelectedConst() const;

    void Select(int index);
    // Edits of the selected constant; nothing without one.
    void SetName(const QString& name);
    void SetValue(const QString& value);
    void SetMetadata(const TPairs& pairs);
    TPairs Metadata() const;
    // Appends "const" + n (n counts the additions of this opening) and
    // selects it; returns its index.
    int New();
    // Removes the constants at the given positions; nothing is selected
    // afterwards.
    void DeleteChecked(const std::vector<int>& checked);
    // The engine's constants become copies of the work list, in order.
    void Apply(TConstList& engine) const;

private:
    TConstList FWorkList;
    int FNewCount = 0;
    int FSelected = -1;
};

// The editing form refuses repeated keys in the metadata grid; returns the
// first key that repeats (ignoring case), empty when none does.
QString RepeatedMetadataKey(const TConstsModel::TPairs& pairs);

// ---- label information

struct TEtiqInfoFields {
    QString Name, Description, Module, ParentMenu, Author, Revisor, Comment;
    bool operator==(const TEtiqInfoFields&) const = default;
};

inline constexpr int kEtiqInfoMaxName = 35;
inline constexpr int kEtiqInfoMaxDescription = 50;
inline constexpr int kEtiqInfoMaxModule = 20;
inline constexpr int kEtiqInfoMaxParentMenu = 60;
inline constexpr int kEtiqInfoMaxAuthor = 20;
inline constexpr int kEtiqInfoMaxRevisor = 60;
inline constexpr int kEtiqInfoMaxComment = 50;

TEtiqInfoFields LoadInfo(const TEtiquetaInformations& info);
// Writes the fields back (the date stays); true when any of them changed.
bool StoreInfo(const TEtiqInfoFields& fields, TEtiquetaInformations& info);

// ---- object list

// Images of the designer's image list, by object class.
enum TObjectImage : int {
    imgBarcode = 63,
    imgFreeHand = 8,
    imgLine = 68,
    imgPicture = 6,
    imgText = 67,
    imgOther = 10,
};

TObjectImage LabelObjectImage(const TBasicObject& object);
// The display name; a text object adds " - " and its text, cut to 27
// characters and "..." when longer than 30.
QString LabelObjectCaption(const TBasicObject& object);

// ---- table choice

// The names that contain `filter` ignoring case (all without a filter),
// sorted.
QStringList FilterTables(const QStringList& tables, const QString& filter);
