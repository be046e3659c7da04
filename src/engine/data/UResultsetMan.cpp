#include "UResultsetMan.h"

#include "DataProtection.h"
#include "FixedFormat.h"
#include "UFuncs.h"
#include "UDelimitedList.h"
#include "UXmlUtils.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<TResultSetManager> g_manager;

QString fold(const QString& s) { return foldAsciiCase(s); }

// A value placed outside quotes must not be able to change the statement:
// only numbers, comma lists of numbers and plain names pass.
bool safeBareValue(const QString& v)
{
    static const QRegularExpression numbers(
        QStringLiteral("^\\s*[+-]?\\d+(\\.\\d+)?(\\s*,\\s*[+-]?\\d+(\\.\\d+)?)*\\s*$"));
    static const QRegularExpression name(QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_$]*\\s*$"));
    return v.isEmpty() || numbers.match(v).hasMatch() || name.match(v).hasMatch();
}

} // namespace

namespace {

bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Reads one SQL text the way the database's own lexer does, as far as
// placing a value goes: which region each character is in (code, a string
// and its kind, a quoted name, a comment), and how a value must be written
// to stay inside the region it is put in. Getting a region wrong in the
// direction "quoted here, code for the database" would let a value
// through unchecked, so every quoting and comment form of the dialect is
// known:
//   all      '...' ('' inside), "..." ("" inside), -- line and /* block */
//   Firebird q'<d>...<d>' with (), {}, [], <> or any other delimiter
//   SQLite   [...] (no escape) and `...` (`` inside)
//   PostgreSQL E'...' with backslash escapes, $tag$...$tag$, nested
//            block comments
//   others   [...] (]] inside) and nested block comments (the ODBC
//            servers' family)
class SqlRegions {
public:
    enum Region { Code, String, EscapeString, Name, Bracket, Backtick, Dollar, AltString, LineComment, BlockComment };

    explicit SqlRegions(TSqlDialect d) : d_(d) {}

    Region region() const { return region_; }

    // Copies the source character at `i` (and those that belong to it, as
    // a two-character opener or closer) to `out`; returns how many it took.
    qsizetype step(const QString& s, qsizetype i, QString& out)
    {
        const QChar c = s[i];
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        auto take = [&](qsizetype n) {
            out += QStringView(s).mid(i, n);
            return n;
        };
        switch (region_) {
        case Code:
            return code(s, i, out);
        case String:
            if (c == u'\'')
                region_ = next == u'\'' ? String : Code;
            return take(c == u'\'' && next == u'\'' ? 2 : 1);
        case EscapeString:
            if (c == u'\\' && i + 1 < s.size())
                return take(2);
            if (c == u'\'')
                region_ = next == u'\'' ? EscapeString : Code;
            return take(c == u'\'' && next == u'\'' ? 2 : 1);
        case Name:
        case Backtick:
        case Bracket: {
            const QChar close = region_ == Name ? u'"' : region_ == Backtick ? u'`' : u']';
            const bool doubles = region_ != Bracket || d_ != TSqlDialect::SQLite;
            if (c != close)
                return take(1);
            if (doubles && next == close)
                return take(2);
            region_ = Code;
            return take(1);
        }
        case Dollar:
            if (QStringView(s).mid(i).startsWith(closer_)) {
                region_ = Code;
                return take(closer_.size());
            }
            return take(1);
        case AltString:
            if (c == closer_[0] && next == u'\'') {
                region_ = Code;
                return take(2);
            }
            return take(1);
        case LineComment:
            if (c == u'\n' || c == u'\r')
                region_ = Code;
            return take(1);
        case BlockComment:
            if (c == u'*' && next == u'/') {
                if (--depth_ == 0)
                    region_ = Code;
                return take(2);
            }
            if (c == u'/' && next == u'*' && nests()) {
                ++depth_;
                return take(2);
            }
            return take(1);
        }
        return take(1);
    }

    // The value written so that it stays inside the current region; false
    // when the region cannot hold it.
    bool quote(QString& value) const
    {
        switch (region_) {
        case String:
            value.replace(QLatin1Char('\''), QStringLiteral("''"));
            return true;
        case EscapeString:
            value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            value.replace(QLatin1Char('\''), QStringLiteral("''"));
            return true;
        case Name:
            value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return true;
        case Backtick:
            value.replace(QLatin1Char('`'), QStringLiteral("``"));
            return true;
        case Bracket:
            if (d_ == TSqlDialect::SQLite)
                return !value.contains(u']');
            value.replace(QLatin1Char(']'), QStringLiteral("]]"));
            return true;
        case Dollar:
            // No escape here; with no "$" a value can neither hold the
            // closing tag nor complete one with the text around it.
            return !value.contains(u'$');
        case AltString:
            return !value.contains(closer_[0]) && !value.contains(u'\'');
        default:
            return true;
        }
    }

private:
    bool nests() const { return d_ == TSqlDialect::PostgreSQL || d_ == TSqlDialect::Other; }

    qsizetype code(const QString& s, qsizetype i, QString& out)
    {
        const QChar c = s[i];
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        const bool joined = i > 0 && identChar(s[i - 1]);
        auto enter = [&](Region r, qsizetype n) {
            region_ = r;
            out += QStringView(s).mid(i, n);
            return n;
        };
        if (c == u'\'')
            return enter(String, 1);
        if (c == u'"')
            return enter(Name, 1);
        if (c == u'-' && next == u'-')
            return enter(LineComment, 2);
        if (c == u'/' && next == u'*') {
            depth_ = 1;
            return enter(BlockComment, 2);
        }
        const bool lite = d_ == TSqlDialect::SQLite;
        if (c == u'[' && (lite || d_ == TSqlDialect::Other))
            return enter(Bracket, 1);
        if (c == u'`' && lite)
            return enter(Backtick, 1);
        if (d_ == TSqlDialect::PostgreSQL && !joined) {
            if ((c == u'e' || c == u'E') && next == u'\'')
                return enter(EscapeString, 2);
            if (c == u'$') {
                // $$ or $tag$; $1 is a parameter.
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isLetter() || s[j] == u'_' || (j > i + 1 && s[j].isDigit())))
                    ++j;
                if (j < s.size() && s[j] == u'$') {
                    closer_ = s.mid(i, j - i + 1);
                    return enter(Dollar, closer_.size());
                }
            }
        }
        if (d_ == TSqlDialect::Firebird && !joined && (c == u'q' || c == u'Q') && next == u'\'' && i + 2 < s.size()) {
            const QChar open = s[i + 2];
            const QChar pairs[][2] = {{u'(', u')'}, {u'{', u'}'}, {u'[', u']'}, {u'<', u'>'}};
            QChar close = open;
            for (const auto& p : pairs)
                if (open == p[0])
                    close = p[1];
            closer_ = QString(close);
            return enter(AltString, 3);
        }
        out += c;
        return 1;
    }

    TSqlDialect d_;
    Region region_ = Code;
    int depth_ = 0;
    QString closer_;
};

} // namespace

QString ReplaceSqlConstants(const QString& sql, const TScripting& scripting, TSqlDialect dialect)
{
    SqlRegions lexer(dialect);
    const qsizetype n = sql.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const SqlRegions::Region region = lexer.region();
        const bool comment = region == SqlRegions::LineComment || region == SqlRegions::BlockComment;
        if (sql[i] != u'{' || comment) {
            // In a comment a reference stays as written: nothing in a value
            // could then end the comment early.
            i += lexer.step(sql, i, out);
            continue;
        }
        // The reference notation follows the template engine's exactly.
        if (i + 1 >= n)
            break;
        if (sql[i + 1] != u'$') {
            i += lexer.step(sql, i, out);
            continue;
        }
        const qsizetype close = sql.indexOf(u'}', i + 2);
        if (close < 0)
            break;
        if (close > i + 2) {
            const QString name = sql.mid(i + 2, close - i - 2);
            QString value = scripting.GetConstantValue(name);
            if (region == SqlRegions::Code) {
                if (!safeBareValue(value))
                    throw EDatabaseError(QStringLiteral("O valor da constante \"%1\" não pode ser usado fora de aspas "
                                                        "na consulta SQL: use um número, uma lista de números ou um nome.")
                                             .arg(name));
                // "-" and "-1" would make a comment.
                if (value.trimmed().startsWith(u'-') && out.endsWith(u'-'))
                    out += u' ';
            } else if (!lexer.quote(value)) {
                throw EDatabaseError(QStringLiteral("O valor da constante \"%1\" não pode ser usado neste ponto "
                                                    "da consulta SQL: ele encerraria o texto entre aspas.")
                                         .arg(name));
            }
            // The template engine's limit holds here too: a short query
            // naming a large constant many times must not grow without bound.
            if (out.size() + value.size() > TScripting::kMaxEvaluationChars)
                throw EDatabaseError(QStringLiteral("A consulta SQL com as constantes excede o limite de %1 caracteres.")
                                         .arg(TScripting::kMaxEvaluationChars));
            out += value;
        }
        i = close + 1;
        // A bare value (even an empty one) must not join the quote after it
        // into a different string form (E'...', q'...', U&'...', N'...').
        if (region == SqlRegions::Code && !out.isEmpty() && identChar(out.back()) && i < n &&
            (sql[i] == u'\'' || sql[i] == u'"' || sql[i] == u'&' || sql[i] == u'`'))
            out += u' ';
    }
    return out;
}

// ------------------------------------------------------------------ totals

TSingleTotalizer::TSingleTotalizer(const QString& fieldName)
    : FieldName(fold(fieldName))
{
}

void TSingleTotalizer::Reset()
{
    Max = Min = Sum = 0;
    Count = 0;
    FirstValue = true;
}

void TSingleTotalizer::AddValue(long double value)
{
    if (value < Min || FirstValue)
        Min = value;
    if (value > Max || FirstValue)
        Max = value;
    Sum += value;
    ++Count;
    FirstValue = false;
}

void TSingleTotalizer::AddText(const QString& text, const TRegionalSettings& rs)
{
    QString t = text;
    std::optional<double> v;
    // The other separator is no decimal point in the user's settings.
    if (rs.DecimalSeparator == u'.' || !t.contains(QLatin1Char('.'))) {
        t.replace(rs.DecimalSeparator, QLatin1Char('.'));
        v = plat::parseDouble(t);
    }
    AddValue(v ? *v : 0.0);
}

TSingleTotalizer* TFieldsTotalizers::Add(const QString& name)
{
    items_.push_back(std::make_unique<TSingleTotalizer>(name));
    armed_ = true;
    return items_.back().get();
}

void TFieldsTotalizers::Clear()
{
    items_.clear();
    armed_ = true;
}

TSingleTotalizer* TFieldsTotalizers::FindByName(const QString& name) const
{
    const QString key = fold(name);
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if ((*it)->FieldName == key)
            return it->get();
    return nullptr;
}

void TFieldsTotalizers::ResetAll()
{
    for (const auto& t : items_)
        t->Reset();
    armed_ = true;
}

bool TFieldsTotalizers::TakeArmed()
{
    const bool a = armed_;
    armed_ = false;
    return a;
}

// ------------------------------------------------------------------ manager

TResultSetManager::TResultSetManager(TSqlDataSet* query, TScripting* scripting)
    : query_(query)
    , scripting_(scripting)
    , structure_(std::make_unique<TDBStructure>(query))
{
    this->scripting().SetDataSource(this);
}

TResultSetManager::~TResultSetManager()
{
    if (scripting().DataSource() == this)
        scripting().SetDataSource(nullptr);
    structure_->SetBuilder(nullptr);
}

TScripting& TResultSetManager::scripting() const
{
    return scripting_ ? *scripting_ : GetScripting();
}

void TResultSetManager::SetBuilder(std::unique_ptr<TSqlBuilder> builder)
{
    builder_ = std::move(builder);
    structure_->SetBuilder(builder_.get());
}

QString TResultSetManager::ReplacedSql() const
{
    const TSqlDialect dialect =
        query_ && query_->Connection ? query_->Connection->Dialect() : TSqlDialect::Other;
    return ReplaceSqlConstants(SQLText, scripting(), dialect);
}

bool TResultSetManager::Open()
{
    const QString sql = ReplacedSql();
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A consulta SQL está vazia. Impossível proseguir."));
    Close();
    if (!query_ || !query_->Connection || !query_->Connection->Connected())
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));

    // All rows of this query, so that any record is reachable at once.
    TSqlConnection::TQueryRows result = query_->Connection->RunLabelQuery(sql);
    LoadFieldNames(result.Record);
    values_ = std::move(result.Values);
    rows_ = result.Rows;
    RefreshClientData();
    open_ = true;
    return true;
}

void TResultSetManager::Close()
{
    values_.clear();
    values_.shrink_to_fit();
    rows_ = 0;
    cur_ = 0;
    open_ = false;
    feeding_ = false;
}

void TResultSetManager::LoadFieldNames(const QSqlRecord& record)
{
    fieldNames_.clear();
    fieldIndex_.clear();
    exactIndex_.clear();
    cols_ = record.count();
    for (int i = 0; i < cols_; ++i) {
        fieldNames_ << record.fieldName(i);
        // A repeated name (two "ID" columns of a join) finds the first.
        const QString key = fold(record.fieldName(i));
        if (!fieldIndex_.contains(key))
            fieldIndex_.insert(key, i);
    }
    // Exact spellings of first columns only: a later column whose name
    // differs from an earlier one in case alone must not win.
    for (int i = 0; i < cols_; ++i)
        if (fieldIndex_.value(fold(fieldNames_[i])) == i)
            exactIndex_.insert(fieldNames_[i], i);
    totalColumns_.clear();
    for (int t = 0; t < totals_.Count(); ++t)
        totalColumns_.push_back(fieldIndex_.value(totals_.GetItem(t)->FieldName, -1));
}

void TResultSetManager::TakeFieldNames(const QSqlRecord& record)
{
    Close();
    LoadFieldNames(record);
}

void TResultSetManager::ClearFieldNames()
{
    TakeFieldNames(QSqlRecord());
}

void TResultSetManager::RefreshClientData()
{
    cur_ = 0;
}

int TResultSetManager::FindField(const QString& name) const
{
    if (const auto it = exactIndex_.constFind(name); it != exactIndex_.cend())
        return it.value();
    return fieldIndex_.value(fold(name), -1);
}

const QVariant& TResultSetManager::valueRef(int column) const
{
    static const QVariant none;
    if (column < 0 || column >= cols_ || Eof())
        return none;
    return values_[static_cast<size_t>(cur_) * static_cast<size_t>(cols_) + static_cast<size_t>(column)];
}

QVariant TResultSetManager::Value(int column) const
{
    return valueRef(column);
}

QString TResultSetManager::FieldEditText(int column) const
{
    const QVariant& v = valueRef(column);
    if (v.isNull())
        return {};
    const TRegionalSettings& rs = scripting().Regional();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatRegionalNumber(v.toDouble(), rs);
    case QMetaType::QDateTime:
        return formatDateTimeCodes(QString(), v.toDateTime(), rs);
    case QMetaType::QDate:
        return formatDateTimeCodes(QString(), QDateTime(v.toDate(), QTime(0, 0)), rs);
    case QMetaType::QTime:
        return formatDateTimeCodes(rs.LongTimeFormat, QDateTime(QDate(1899, 12, 30), v.toTime()), rs);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

int TResultSetManager::First()
{
    cur_ = 0;
    feeding_ = totals_.TakeArmed();
    const int skipped = SkipUnselected();
    Feed();
    return skipped;
}

int TResultSetManager::Next(bool skip)
{
    if (Eof())
        return 0;
    ++cur_;
    int n = 1;
    if (skip)
        n += SkipUnselected();
    Feed();
    return n;
}

void TResultSetManager::MoveTo(int recNo)
{
    if (recNo >= 1 && recNo <= rows_)
        cur_ = recNo - 1;
}

void TResultSetManager::Feed()
{
    if (!feeding_)
        return;
    if (Eof()) {
        feeding_ = false;
        return;
    }
    UpdateTotalizers();
}

void TResultSetManager::UpdateTotalizers()
{
    if (Eof())
        return;
    const TRegionalSettings& rs = scripting().Regional();
    for (int t = 0; t < totals_.Count(); ++t) {
        const int col = t < static_cast<int>(totalColumns_.size()) ? totalColumns_[static_cast<size_t>(t)] : -1;
        if (col < 0)
            continue;
        const QVariant v = Value(col);
        TSingleTotalizer* tot = totals_.GetItem(t);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            // The same number its editing text would read back as.
            tot->AddValue(static_cast<long double>(v.toDouble()));
            break;
        default:
            tot->AddText(FieldEditText(col), rs);
        }
    }
}

void TResultSetManager::InitTotalizers()
{
    totals_.Clear();
    for (const QString& name : fieldNames_)
        totals_.Add(name);
    totalColumns_.clear();
    for (int t = 0; t < totals_.Count(); ++t)
        totalColumns_.push_back(fieldIndex_.value(totals_.GetItem(t)->FieldName, -1));
}

int TResultSetManager::CopiesOfCurrent(int copies, bool byField, int column) const
{
    if (!byField)
        return copies;
    if (column < 0)
        return 1;
    const auto n = plat::parseInt32(FieldEditText(column));
    // A negative count cannot be printed; it counts no label.
    return n ? std::max(*n, 0) : 1;
}

void TResultSetManager::CountRecords(int copies, bool byField, const QString& fieldName)
{
    recordCount_ = 0;
    labelTotal_ = 0;
    if (!Open())
        return;
    const int column = FindField(fieldName);
    for (cur_ = 0; !Eof(); ++cur_) {
        ++recordCount_;
        labelTotal_ += CopiesOfCurrent(copies, byField, column);
    }
    InitTotalizers();
    Close();
}

int64_t TResultSetManager::SumCopies(int copies, bool byField, const QString& fieldName)
{
    if (!Open())
        return 0;
    // The count the user sees follows the stored selection afresh, not
    // what the last print left of it, and leaves the totals alone.
    ResetSelection();
    const int column = FindField(fieldName);
    int64_t sum = 0;
    cur_ = 0;
    SkipUnselected();
    while (!Eof()) {
        sum += CopiesOfCurrent(copies, byField, column);
        ++cur_;
        SkipUnselected();
    }
    Close();
    ResetSelection();
    return sum;
}

void TResultSetManager::ResetSelection()
{
    working_.clear();
    for (int r : storedSelection_)
        ++working_[r];
    workingEmpty_ = storedSelection_.empty();
}

bool TResultSetManager::IsSelected(int recNo, bool consume)
{
    if (workingEmpty_)
        return true;
    auto it = working_.find(recNo);
    if (it == working_.end() || it.value() == 0)
        return false;
    if (consume)
        --it.value();
    return true;
}

int TResultSetManager::SkipUnselected()
{
    if (Eof() || storedSelection_.empty())
        return 0;
    int passed = 0;
    while (!Eof() && !IsSelected(cur_ + 1, true)) {
        ++cur_;
        ++passed;
    }
    return passed;
}

// ------------------------------------------------------------ data source

std::optional<QString> TResultSetManager::FieldText(const QString& fieldName)
{
    const int col = FindField(fieldName);
    if (col < 0)
        return std::nullopt;
    return FieldEditText(col);
}

std::optional<TScriptFieldTotals> TResultSetManager::FieldTotals(const QString& fieldName)
{
    const TSingleTotalizer* t = totals_.FindByName(fieldName);
    if (!t)
        return std::nullopt;
    TScriptFieldTotals r;
    r.Count = t->Count;
    r.Sum = static_cast<double>(t->Sum);
    r.Max = static_cast<double>(t->Max);
    r.Min = static_cast<double>(t->Min);
    return r;
}

// -------------------------------------------------------------------- XML

pugi::xml_node TResultSetManager::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node db = parent.append_child("database");
    xmlu::appendCData(db, "sql-query", SQLText);
    const TSqlConnection* conn = query_ ? query_->Connection : nullptr;
    if (conn && conn->Connected()) {
        pugi::xml_node c = db.append_child("connection");
        xmlu::appendCData(c, "driver-name", conn->DriverName);
        xmlu::appendCData(c, "get-driver-func", conn->GetDriverFunc);
        xmlu::appendCData(c, "library-name", conn->LibraryName);
        xmlu::appendCData(c, "vendor-lib", conn->VendorLib);
        QStringList params;
        for (const QString& line : conn->Params) {
            if (line.startsWith(u"Password=")) {
                const QString clear = line.mid(9);
                params << QStringLiteral("Password=") +
                              (clear.isEmpty() && !unopenedPassword_.isEmpty() ? unopenedPassword_
                                                                                : plat::protect(clear));
            } else
                params << line;
        }
        xmlu::appendCData(c, "params", delim::Join(params, QLatin1Char(','), QLatin1Char('"')));
        xmlu::appendCData(c, "schema-name", query_->SchemaName);
    }
    structure_->WriteXml(db);
    return db;
}

void TResultSetManager::ReadXml(pugi::xml_node root)
{
    pugi::xml_node db = root.child("database");
    if (!db)
        return;
    SQLText = xmlu::text(db.child("sql-query"));
    TSqlConnection* conn = query_ ? query_->Connection : nullptr;
    if (pugi::xml_node c = db.child("connection"); c && conn) {
        conn->DriverName = xmlu::text(c.child("driver-name"));
        conn->GetDriverFunc = xmlu::text(c.child("get-driver-func"));
        conn->LibraryName = xmlu::text(c.child("library-name"));
        conn->VendorLib = xmlu::text(c.child("vendor-lib"));
        QStringList params = delim::Split(xmlu::text(c.child("params")), QLatin1Char(','), QLatin1Char('"'));
        unopenedPassword_.clear();
        for (QString& line : params) {
            if (!line.startsWith(u"Password="))
                continue;
            bool opened = true;
            const QString stored = line.mid(9);
            line = QStringLiteral("Password=") + plat::unprotect(stored, &opened);
            if (!opened)
                unopenedPassword_ = stored;
        }
        if (!unopenedPassword_.isEmpty())
            ShowMessageBox(QStringLiteral("Não foi possível ler a senha protegida da conexão da etiqueta: a chave de "
                                          "proteção está ausente ou danificada. A senha gravada será mantida; "
                                          "informe-a novamente para substituí-la."),
                           QString(), plat::MB_ICONWARNING);
        conn->Params = params;
        conn->ResolveLocalDatabase = true;
        query_->SchemaName = xmlu::text(c.child("schema-name"));
    }
    structure_->ReadXml(db);
}

// --------------------------------------------------------------- singleton

TResultSetManager* GetResultSetManager(TSqlDataSet* query)
{
    if (!g_manager)
        g_manager = std::make_unique<TResultSetManager>(query);
    return g_manager.get();
}

void FreeResultSetManager()
{
    g_manager.reset();
}
