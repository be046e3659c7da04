#pragma once

// The template engine. Label texts, picture paths, barcode values, copy
// counts and the SQL text may hold constant references ("{$" name "}") and
// script blocks ("[[" statements separated by ";" "]]"). `Evaluate` expands
// both and never throws: a failing statement turns the whole result into
// "Erro no script: " followed by the error's message.
//
// Evaluation is re-entrant: all scan and run state lives on the stack of
// the call. Parsed templates are cached, keyed by the text after constant
// replacement, so the print loop parses each distinct text once.

#include "Error.h"
#include "UScriptConsts.h"
#include "UScriptRegional.h"
#include "UTypes.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TScripting;

// Error raised by a template function or by the statement parser; its
// message becomes the text after "Erro no script: ".
class EScriptError : public plat::Error {
public:
    using plat::Error::Error;
};

// What the data functions (FieldValue, ResultSet, Count, Sum, Max, Min) read.
// The result-set manager implements it; tests use an in-memory one.
struct TScriptFieldTotals {
    int64_t Count = 0;
    double Sum = 0;
    double Max = 0;
    double Min = 0;
};

class IScriptDataSource {
public:
    virtual ~IScriptDataSource() = default;
    // The named field (ignoring A-Z case) of the current record as text,
    // numbers and dates written with the regional settings, "" for null.
    // nullopt when there is no such field or no open query.
    virtual std::optional<QString> FieldText(const QString& fieldName) = 0;
    // The totals accumulated for the named field since the last reset;
    // nullopt when the query has no such field.
    virtual std::optional<TScriptFieldTotals> FieldTotals(const QString& fieldName) = 0;
};

// The arguments a handler receives: literal texts already stripped of their
// double quotes, nested calls already replaced by their results. Never
// empty: a call always passes at least one argument.
using TFnArgs = std::span<const QString>;
using TFnHandler = QString (*)(TScripting& owner, TFnArgs args);

class TFunctionRegister {
public:
    TFunctionRegister(const QString& name, TFnHandler handler, TScripting* owner);
    // Stored folded to lower case; lookups fold their argument the same way.
    const QString& Name() const { return FName; }
    void SetName(const QString& name);
    TFnHandler Handler() const { return FHandler; }
    TScripting* Owner() const { return FOwner; }

private:
    QString FName;
    TFnHandler FHandler;
    TScripting* FOwner;
};

class TFunctionRegistry {
public:
    void Register(const QString& name, TFnHandler handler, TScripting* owner);
    // First entry whose name equals `name` ignoring A-Z case, or nullptr.
    const TFunctionRegister* Find(const QString& name) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFunctionRegister& GetItem(int index) const { return *FItems[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<TFunctionRegister>> FItems;
    QHash<QString, int> FIndex; // folded name -> first entry
};

struct TParsedTemplate; // the cached form of one text, defined in UScript.cpp

class TScripting : public TXmlStreamObject {
public:
    // Deepest nesting of calls a statement may hold; deeper input gives the
    // nesting message instead of exhausting the stack.
    static constexpr int kMaxCallDepth = 128;
    // Longest text PadLeft and PadRight will build.
    static constexpr int kMaxPadLength = 65535;
    // Longest text one call may return, and the most characters the calls
    // of one evaluation may take in and give back together. Script can
    // arrive in constants from outside; these keep a hostile text from
    // exhausting memory or time.
    static constexpr int kMaxResultLength = 1 << 20;
    static constexpr qsizetype kMaxEvaluationChars = qsizetype(16) << 20;
    // Variables live from one evaluation to the next until the job clears
    // them; a loop of texts creating new names must not grow them without
    // end. Names and values count together.
    static constexpr int kMaxVariables = 4096;
    static constexpr qsizetype kMaxVariableChars = qsizetype(16) << 20;

    using TClock = std::function<QDateTime()>;

    // Regional settings default to Brazilian Portuguese; the clock to the
    // local wall clock.
    explicit TScripting(TRegionalSettings regional = TRegionalSettings::PtBR(), TClock clock = {});
    ~TScripting() override;
    TScripting(const TScripting&) = delete;
    TScripting& operator=(const TScripting&) = delete;

    // ---- expansion --------------------------------------------------------
    // Constants are replaced over the whole text first, so a constant whose
    // value holds a script block is evaluated as script. What the constants
    // add counts toward the evaluation's character limit.
    QString Evaluate(const QString& text);
    // Only the constant references; script blocks stay as they are. Raises
    // EScriptError when the result would exceed kMaxEvaluationChars.
    QString ReplaceConstants(const QString& text) const;
    // One statement (a call with nested calls); raises EScriptError.
    QString EvaluateStatement(const QString& statement);

    // ---- constants --------------------------------------------------------
    TConstList& Constants() { return FConstants; }
    const TConstList& Constants() const { return FConstants; }
    void ClearConstants();
    // The value of the first constant of that name, "" when there is none.
    QString GetConstantValue(const QString& name) const;

    // The "scripting" element with the constants.
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;

    // ---- variables --------------------------------------------------------
    // Names compare ignoring A-Z case; kept as (name, value) pairs. Raises
    // EScriptError when the variables would exceed kMaxVariables or
    // kMaxVariableChars.
    void SetVariable(const QString& name, const QString& value);
    // Creates the variable empty when it does not exist (and there is room
    // for it).
    QString GetVariable(const QString& name);
    void ClearVariables();
    int VariableCount() const { return static_cast<int>(FVariables.size()); }

    // ---- functions --------------------------------------------------------
    TFunctionRegistry& Registry() { return FRegistry; }
    // Registers a function and drops parsed templates, which hold resolved
    // handlers.
    void RegisterFunction(const QString& name, TFnHandler handler);

    // ---- environment ------------------------------------------------------
    // Not owned; nullptr means no open query (data functions then fail).
    void SetDataSource(IScriptDataSource* source) { FDataSource = source; }
    IScriptDataSource* DataSource() const { return FDataSource; }
    const TRegionalSettings& Regional() const { return FRegional; }
    void SetRegional(const TRegionalSettings& rs) { FRegional = rs; }
    void SetClock(TClock clock);
    QDateTime CurrentDateTime() const;

    // ---- parse cache ------------------------------------------------------
    void SetCacheEnabled(bool on);
    bool CacheEnabled() const { return FCacheEnabled; }
    void ClearCache();
    int CacheSize() const { return static_cast<int>(FCache.size()); }

    // ---- helpers shared with the functions --------------------------------
    // Chooses "." or "," as decimal separator by counting both in the text,
    // then reads a plain decimal number; NaN when the text is not one.
    static double ParseNumber(const QString& text);
    // Fixed notation, 15 significant digits, at most 7 decimals, "." as
    // separator, trailing zeros removed: 2.5, 0.3333333, 5. Beyond 15 integer
    // digits the digits past the 15th are written as zeros. Raises
    // "Floating point overflow" for infinities and "Invalid floating point
    // operation" for NaN instead of writing them.
    static QString FormatNumber(double value);
    static QString DefaultIfEmpty(const QString& value, const QString& def);
    // "true"/"false" in any letter case; anything else gives `def`.
    static bool StrToBoolDef(const QString& text, bool def);
    // Removes every double quote.
    static QString StripQuotes(const QString& text);
    // Splits a block at ";" outside double quotes; at least one statement.
    static std::vector<QString> SplitStatements(const QString& block);
    // Splits an argument list at "," outside quotes and parentheses; each
    // argument trimmed; at least one argument.
    static std::vector<QString> SplitArguments(const QString& text);
    // True when the argument is a call rather than a literal.
    static bool IsNestedCall(const QString& argument);

private:
    void RegisterFunctions();
    std::shared_ptr<const TParsedTemplate> Parse(const QString& replaced);
    // Evaluate's work on the text after constant replacement; may throw.
    QString EvaluateReplaced(const QString& text, const QString& replaced);

    TFunctionRegistry FRegistry;
    TConstList FConstants;
    std::vector<std::pair<QString, QString>> FVariables; // in creation order
    QHash<QString, int> FVariableIndex;                   // folded name -> position
    qsizetype FVariableChars = 0;                         // names and values
    IScriptDataSource* FDataSource = nullptr;
    TRegionalSettings FRegional;
    TClock FClock;
    bool FCacheEnabled = true;
    QHash<QString, std::shared_ptr<const TParsedTemplate>> FCache;
    qsizetype FCacheChars = 0;
};

// The program-wide engine, created on first use and freed at exit.
TScripting& GetScripting();
