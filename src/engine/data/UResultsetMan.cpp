#include "UResultsetMan.h"

#include "DataProtection.h"
#include "FixedFormat.h"
#include "UDelimitedList.h"
#include "UXmlUtils.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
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

QString ReplaceSqlConstants(const QString& sql, const TScripting& scripting)
{
    enum { Outside, InString, InName } state = Outside;
    const qsizetype n = sql.size();
    QString out;
    out.reserve(n);
    auto put = [&](QChar c) {
        out += c;
        if (state == Outside && c == u'\'')
            state = InString;
        else if (state == Outside && c == u'"')
            state = InName;
        else if ((state == InString && c == u'\'') || (state == InName && c == u'"'))
            state = Outside; // a doubled quote leaves and enters again
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c != u'{') {
            put(c);
            ++i;
            continue;
        }
        // The reference notation follows the template engine's exactly.
        if (i + 1 >= n)
            break;
        if (sql[i + 1] != u'$') {
            put(c);
            put(sql[i + 1]);
            i += 2;
            continue;
        }
        const qsizetype close = sql.indexOf(u'}', i + 2);
        if (close < 0)
            break;
        if (close > i + 2) {
            const QString name = sql.mid(i + 2, close - i - 2);
            QString value = scripting.GetConstantValue(name);
            if (state == InString) {
                value.replace(QLatin1Char('\''), QStringLiteral("''"));
            } else if (state == InName) {
                value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            } else if (!safeBareValue(value)) {
                throw EDatabaseError(QStringLiteral("O valor da constante \"%1\" não pode ser usado fora de aspas "
                                                    "na consulta SQL: use um número, uma lista de números ou um nome.")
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
    return ReplaceSqlConstants(SQLText, scripting());
}

bool TResultSetManager::Open()
{
    const QString sql = ReplacedSql();
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A consulta SQL está vazia. Impossível proseguir."));
    Close();
    if (!query_ || !query_->Connection || !query_->Connection->Connected())
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));

    QSqlQuery q(query_->Connection->Database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text());
    LoadFieldNames(q.record());

    // All rows of this query, so that any record is reachable at once.
    values_.clear();
    rows_ = 0;
    while (q.next()) {
        for (int c = 0; c < cols_; ++c)
            values_.push_back(q.value(c));
        ++rows_;
    }
    if (q.lastError().isValid())
        throw EDatabaseError(q.lastError().text());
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
    cols_ = record.count();
    for (int i = 0; i < cols_; ++i) {
        fieldNames_ << record.fieldName(i);
        // A repeated name (two "ID" columns of a join) finds the first.
        const QString key = fold(record.fieldName(i));
        if (!fieldIndex_.contains(key))
            fieldIndex_.insert(key, i);
    }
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
    return fieldIndex_.value(fold(name), -1);
}

QVariant TResultSetManager::Value(int column) const
{
    if (column < 0 || column >= cols_ || Eof())
        return {};
    return values_[static_cast<size_t>(cur_) * static_cast<size_t>(cols_) + static_cast<size_t>(column)];
}

QString TResultSetManager::FieldEditText(int column) const
{
    const QVariant v = Value(column);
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
            if (line.startsWith(u"Password="))
                params << QStringLiteral("Password=") + plat::protect(line.mid(9));
            else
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
        for (QString& line : params)
            if (line.startsWith(u"Password="))
                line = QStringLiteral("Password=") + plat::unprotect(line.mid(9));
        conn->Params = params;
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
