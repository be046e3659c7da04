#pragma once

// The label's named constants: short texts defined once per document and
// referred to by name from label texts, the SQL text and print settings.

#include "Error.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

// Template notation shared by the evaluator, the dialogs that insert
// references and the SQL text.
inline constexpr char16_t kConstOpenTag[] = u"{$";
inline constexpr char16_t kConstCloseTag[] = u"}";
inline constexpr char16_t kScriptOpenTag[] = u"[[";
inline constexpr char16_t kScriptCloseTag[] = u"]]";

// Names of constants, variables and functions compare ignoring the case of
// A-Z only; accented letters are distinct. Returns the folded form.
QString foldAsciiCase(const QString& s);
bool equalsIgnoringAsciiCase(QStringView a, QStringView b);
// Hash of the folded form, without building it.
size_t foldedHash(QStringView s);

// Free key/value pairs the user attaches to a constant. The system stores
// and copies them but never interprets them; keys may repeat and pairs are
// read only by position. Kept as pairs (not "key=value" lines) so a key
// holding "=" reads back intact.
class TConstMetadata {
public:
    int Add(const QString& key, const QString& value);
    void Assign(const TConstMetadata& source);
    void Clear();
    int Count() const { return static_cast<int>(FPairs.size()); }
    QString GetKey(int index) const;
    QString GetValue(int index) const;

private:
    std::vector<std::pair<QString, QString>> FPairs;
};

class TConstList;

// A list of constants that the constants text cannot carry.
class EConstTextError : public plat::Error {
public:
    using plat::Error::Error;
};

class TConst {
public:
    TConst() = default;
    TConst(const TConst&) = delete;
    TConst& operator=(const TConst&) = delete;

    // Copies name and value and replaces the metadata with a copy.
    void Assign(const TConst& source);

    const QString& Name() const { return FName; }
    void SetName(const QString& name);
    const QString& Value() const { return FValue; }
    void SetValue(const QString& value) { FValue = value; }
    TConstMetadata& Metadata() { return FMetadata; }
    const TConstMetadata& Metadata() const { return FMetadata; }

private:
    friend class TConstList;
    QString FName;
    QString FValue;
    TConstMetadata FMetadata;
    TConstList* FOwner = nullptr; // told when the name changes, to refresh its index
};

// Ordered list of constants that owns its items. Names need not be unique;
// lookup by name returns the first match in list order.
class TConstList {
public:
    TConstList() = default;
    ~TConstList();
    TConstList(const TConstList&) = delete;
    TConstList& operator=(const TConstList&) = delete;

    // Appends and takes ownership.
    TConst* Add(std::unique_ptr<TConst> item);
    TConst* AddNew();
    // Deep copy: clears, then appends a copy of every source constant.
    void Assign(const TConstList& source);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TConst* GetItem(int index) const;
    // First constant whose whole name equals `name` ignoring A-Z case, no
    // trimming; nullptr when there is none.
    TConst* FindByName(const QString& name) const { return FindByName(QStringView(name)); }
    TConst* FindByName(QStringView name) const;
    // Removes the constant from the list and frees it; unknown pointers
    // are ignored.
    void Remove(TConst* item);

    // The constants text callers exchange with the command-line compiler:
    //     'NAME'='VALUE' {<CRLF>'KEY'='V',<CRLF>'KEY2'='V2'<CRLF>};<CRLF>...
    // every name, value, key and metadata value in single quotes, without
    // any escape. Raises EConstTextError when one of them holds a single
    // quote, because it would read back as different constants.
    QString ExportText() const;
    // Adds the constants of such a text, each replacing the first constant
    // of the same name (A-Z case ignored), which moves it to the end.
    // Nothing is validated: outside quotes only "=", "{", "}", "," and ";"
    // count, an item without a quoted name adds nothing, a pair without a
    // key is dropped, and a text ending inside braces or quotes leaves its
    // last constant out.
    void ImportText(const QString& text);

private:
    friend class TConst;
    void InvalidateIndex() { FIndexValid = false; }
    void BuildIndex() const;

    std::vector<std::unique_ptr<TConst>> FItems;
    // Hash of the folded name -> positions in list order. Rebuilt lazily
    // after any change of names or order; a lookup in the print loop then
    // costs one probe and no allocation.
    mutable std::unordered_map<size_t, std::vector<int>> FIndex;
    mutable bool FIndexValid = false;
};
