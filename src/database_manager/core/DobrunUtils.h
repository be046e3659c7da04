#pragma once

// Program-wide helpers of the database manager: the per-user folder and the
// identifier rules shared by the table designer and the CSV import.

#include "Error.h"

#include <QString>

#include <functional>
#include <stdexcept>

class QSqlDatabase;
class QSqlQuery;

namespace dobrun {

// The per-user data folder, ending in the native separator; created with
// its parents on first use and kept for the rest of the run.
const QString& UserFolder();

// Failures of the database or of a file, with the text the boxes show
// (what() holds it in UTF-8).
class EDbError : public plat::Error {
public:
    using plat::Error::Error;
};

// A table or column name that failed CheckIdentifier; the message is one
// of the rule texts.
class EInvalidIdentifier : public EDbError {
public:
    using EDbError::EDbError;
};

bool IsIdentifierChar(QChar c);

// Every character that is not an ASCII letter, digit or '_' becomes '_'.
void NormalizeIdentifier(QString& text);
QString NormalizedIdentifier(QString text);

// Raises EInvalidIdentifier with the first rule the text breaks.
void CheckIdentifier(const QString& text);
bool IsValidIdentifier(const QString& text);

// An identifier for SQL text: double-quoted, any '"' doubled. Stored names
// go through this so that whatever the catalogue holds reaches the right
// object.
QString QuoteIdentifier(const QString& name);

// A name Firebird keeps as written without quotes: an upper-case letter
// followed by upper-case letters, digits, '_' or '$'.
bool IsPlainStoredName(const QString& name);
// The stored name as SQL text: plain names as they are, others quoted.
QString StoredNameSql(const QString& name);

// True for a word Firebird reserves (compared ignoring case); such a name
// cannot be a column or table without quotes.
bool IsFirebirdReservedWord(const QString& word);

// Runs `work` in a transaction of its own and commits it explicitly: the
// engine refuses some statements (DDL on a table a view uses) only at
// commit, and that refusal must reach the caller. `work` returns the
// failure text, empty on success; a failure rolls back and raises EDbError.
void RunInTransaction(QSqlDatabase db, const std::function<QString(QSqlQuery&)>& work);

// Message boxes with the captions every box of the program uses.
void ShowInfo(const QString& text);
void ShowError(const QString& text);
// Yes/No, No as the default button; true on Yes.
bool AskYesNo(const QString& text);

// The texts of the error boxes that show a failure.
QString ErrorBoxText(const QString& failure);

} // namespace dobrun
