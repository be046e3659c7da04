#include "UQueryBuilderModel.h"

#include "UDBClasses2.h"
#include "ULabel.h"
#include "UQueryResultSet.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USQLBuilder.h"
#include "UXmlUtils.h"

#include <QMetaType>
#include <QSqlField>

#include <algorithm>

namespace {

constexpr char kXmlBuilder[] = "sql-builder-wizard";

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString childCData(pugi::xml_node parent, const char* name) { return xmlu::childText(parent, name).value_or(QString()); }

// The alias edit takes only 0-9, A-Z and "_".
QString aliasCharacters(const QString& alias)
{
    QString r = alias.isEmpty() ? QStringLiteral("1") : alias;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (!(u >= u'0' && u <= u'9') && !(u >= u'A' && u <= u'Z') && u != u'_')
            c = QLatin1Char('_');
    }
    return r;
}

} // namespace

TQueryBuilderModel::TQueryBuilderModel(TResultSetManager* manager, QObject* parent)
    : QObject(parent)
    , FManager(manager)
{
}

TQueryBuilderModel::~TQueryBuilderModel() = default;

TDBStructure* TQueryBuilderModel::Structure() const { return FManager ? &FManager->Structure() : nullptr; }

void TQueryBuilderModel::message(const QString& text, TMessageIcon icon) const
{
    if (FUi)
        FUi->Message(text, {}, icon);
}

void TQueryBuilderModel::SetWindowState(int width, int height, bool maximized)
{
    FWidth = width;
    FHeight = height;
    FMaximized = maximized;
}

// ------------------------------------------------------------------ palette

QStringList TQueryBuilderModel::PaletteTables() const
{
    QStringList out;
    const TDBStructure* s = Structure();
    if (!s)
        return out;
    const QString filter = FFilter.toLower();
    for (int i = 0; i < s->Tables.Count(); ++i) {
        const QString name = s->Tables.GetItem(i)->Name;
        if (FindTableWindow(name) >= 0)
            continue;
        if (!filter.isEmpty() && !name.toLower().contains(filter))
            continue;
        out << name;
    }
    return out;
}

void TQueryBuilderModel::SetFilter(const QString& filter)
{
    FFilter = filter;
    emit PaletteChanged();
}

void TQueryBuilderModel::LoadTableList() { emit PaletteChanged(); }

// ------------------------------------------------------------ table windows

TCacheTable* TQueryBuilderModel::chosenTable(int window) const
{
    const TDBStructure* s = Structure();
    if (!s || window < 0 || window >= WindowCount())
        return nullptr;
    return s->CacheTables.FindByName(FWindows[size_t(window)].TableName);
}

int TQueryBuilderModel::FindTableWindow(const QString& table) const
{
    for (size_t i = 0; i < FWindows.size(); ++i)
        if (same(FWindows[i].TableName, table))
            return int(i);
    return -1;
}

int TQueryBuilderModel::AddTableWindow(const QString& table, int x, int y)
{
    TDBStructure* s = Structure();
    const TDBTable* source = s ? s->Tables.FindByName(table) : nullptr;
    if (!source)
        return -1;
    TCacheTable* chosen = s->CacheTables.FindByName(source->Name);
    if (!chosen)
        chosen = s->CacheTables.AddTable(source->Name);
    TQueryTableWindow w;
    w.TableName = chosen->Name;
    source->Columns.GetNames(w.Columns);
    w.Ticked.assign(size_t(w.Columns.size()), false);
    const int height = std::clamp(int(w.Columns.size()) * kEntryHeight, 1, std::max(1, FAreaHeight));
    w.Bounds = QRect(x, y, kDefaultTableWidth, std::max(height, kMinTableHeight));
    FWindows.push_back(std::move(w));
    const int index = WindowCount() - 1;
    emit WindowAdded(index);
    emit PaletteChanged();
    return index;
}

void TQueryBuilderModel::CloseTableWindow(int window)
{
    if (window < 0 || window >= WindowCount())
        return;
    emit WindowAboutToClose(window);
    const QString table = FWindows[size_t(window)].TableName;
    FRows.erase(std::remove_if(FRows.begin(), FRows.end(),
                               [&](const TQueryConditionRow& r) { return same(r.Condition->GetTableName(), table); }),
                FRows.end());
    FWindows.erase(FWindows.begin() + window);
    if (TDBStructure* s = Structure()) {
        s->Relations.RemoveTable(table);
        s->Conditions.RemoveTable(table);
        s->CacheTables.Remove(s->CacheTables.FindByName(table));
    }
    emit RowsChanged();
    emit PaletteChanged();
    emit RelationsChanged();
}

void TQueryBuilderModel::SetWindowBounds(int window, const QRect& bounds)
{
    if (window < 0 || window >= WindowCount() || FWindows[size_t(window)].Bounds == bounds)
        return;
    FWindows[size_t(window)].Bounds = bounds;
    emit WindowMoved(window);
}

QStringList TQueryBuilderModel::ListEntries(int window) const
{
    QStringList entries = Window(window).Columns;
    if (FSorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return entries;
}

bool TQueryBuilderModel::IsTicked(int window, const QString& field) const
{
    const TQueryTableWindow& w = Window(window);
    const qsizetype i = w.Columns.indexOf(field);
    return i >= 0 && w.Ticked[size_t(i)];
}

bool TQueryBuilderModel::fieldRelated(const QString& table, const QString& field) const
{
    const TDBStructure* s = Structure();
    return s
        && (s->Relations.Find(table, field, QString(), QString(), false)
            || s->Relations.Find(QString(), QString(), table, field, false));
}

void TQueryBuilderModel::tickField(int window, int column)
{
    TQueryTableWindow& w = FWindows[size_t(window)];
    w.Ticked[size_t(column)] = true;
    TCacheTable* t = chosenTable(window);
    if (!t)
        return;
    const QString& name = w.Columns[column];
    TCacheField* f = t->Fields.FindByName(name);
    if (!f) {
        f = t->AddField(name);
        f->UpdateAlias();
    }
    TDBStructure* s = Structure();
    TCondition* c = s->Conditions.FindByField(f);
    if (!c)
        c = s->Conditions.Add(QString(), f);
    AddConditionFrame(c);
}

bool TQueryBuilderModel::SetTicked(int window, const QString& field, bool ticked)
{
    if (window < 0 || window >= WindowCount())
        return false;
    TQueryTableWindow& w = FWindows[size_t(window)];
    const qsizetype column = w.Columns.indexOf(field);
    if (column < 0)
        return false;
    if (fieldRelated(w.TableName, field)) {
        // A related field cannot be unchosen.
        w.Ticked[size_t(column)] = true;
        emit TicksChanged(window);
        return true;
    }
    if (ticked) {
        tickField(window, int(column));
    } else {
        w.Ticked[size_t(column)] = false;
        const int row = FindConditionFrame(w.TableName, field);
        if (row >= 0) {
            TCondition* c = FRows[size_t(row)].Condition;
            removeRow(row);
            TDBStructure* s = Structure();
            TCacheField* f = c->Field;
            s->Conditions.Remove(c);
            if (TCacheTable* t = chosenTable(window); t && f)
                t->Fields.Remove(f);
        }
    }
    emit TicksChanged(window);
    return w.Ticked[size_t(column)];
}

void TQueryBuilderModel::MarkAll(int window)
{
    if (window < 0 || window >= WindowCount())
        return;
    const QStringList entries = ListEntries(window);
    for (const QString& e : entries) {
        const int column = int(FWindows[size_t(window)].Columns.indexOf(e));
        if (!FWindows[size_t(window)].Ticked[size_t(column)])
            tickField(window, column);
    }
    emit TicksChanged(window);
}

bool TQueryBuilderModel::CanDrop(int sourceWindow, int targetWindow) const
{
    return sourceWindow >= 0 && targetWindow >= 0 && sourceWindow != targetWindow && sourceWindow < WindowCount()
        && targetWindow < WindowCount();
}

bool TQueryBuilderModel::DropColumn(int sourceWindow, const QString& draggedField, int targetWindow,
                                    const QString& dropField)
{
    if (!CanDrop(sourceWindow, targetWindow) || dropField.isEmpty() || draggedField.isEmpty())
        return false;
    const qsizetype dropColumn = Window(targetWindow).Columns.indexOf(dropField);
    const qsizetype dragColumn = Window(sourceWindow).Columns.indexOf(draggedField);
    TCacheTable* dropTable = chosenTable(targetWindow);
    TCacheTable* dragTable = chosenTable(sourceWindow);
    if (dropColumn < 0 || dragColumn < 0 || !dropTable || !dragTable)
        return false;
    auto fieldOf = [](TCacheTable* t, const QString& name) {
        TCacheField* f = t->Fields.FindByName(name);
        if (!f) {
            f = t->AddField(name);
            f->UpdateAlias();
        }
        return f;
    };
    TCacheField* source = fieldOf(dropTable, dropField);
    TCacheField* target = fieldOf(dragTable, draggedField);
    TDBStructure* s = Structure();
    s->Relations.Add(source, target);
    FWindows[size_t(targetWindow)].Ticked[size_t(dropColumn)] = true;
    FWindows[size_t(sourceWindow)].Ticked[size_t(dragColumn)] = true;
    for (TCacheField* f : {source, target})
        if (!s->Conditions.FindByField(f))
            AddConditionFrame(s->Conditions.Add(QString(), f));
    emit TicksChanged(targetWindow);
    emit TicksChanged(sourceWindow);
    emit RelationsChanged();
    return true;
}

bool TQueryBuilderModel::RemoveRelation(int window, const QString& field)
{
    TDBStructure* s = Structure();
    if (!s || window < 0 || window >= WindowCount() || field.isEmpty())
        return false;
    const QString& table = Window(window).TableName;
    TRelation* r = s->Relations.Find(table, field, QString(), QString(), false);
    if (!r)
        r = s->Relations.Find(QString(), QString(), table, field, false);
    if (!r)
        return false;
    s->Relations.Remove(r);
    emit RelationsChanged();
    return true;
}

bool TQueryBuilderModel::AllTablesRelated() const
{
    if (WindowCount() < 2)
        return true;
    const TDBStructure* s = Structure();
    for (const TQueryTableWindow& w : FWindows) {
        bool found = false;
        for (int i = 0; s && i < s->Relations.Count() && !found; ++i) {
            const TRelation* r = s->Relations.GetItem(i);
            found = same(r->GetTableName(), w.TableName) || same(r->GetTargetTableName(), w.TableName);
        }
        if (!found)
            return false;
    }
    return true;
}

// ----------------------------------------------------------- condition rows

int TQueryBuilderModel::FindConditionFrame(const QString& table, const QString& field) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (same(FRows[i].Condition->GetTableName(), table) && same(FRows[i].Condition->GetFieldName(), field))
            return int(i);
    return -1;
}

int TQueryBuilderModel::RowOf(const TCondition* condition) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Condition == condition)
            return int(i);
    return -1;
}

void TQueryBuilderModel::AddConditionFrame(TCondition* condition)
{
    if (!condition || !condition->Field)
        return;
    if (FindConditionFrame(condition->GetTableName(), condition->GetFieldName()) >= 0
        || FindTableWindow(condition->GetTableName()) < 0)
        return;
    ++FFrameCounter;
    TQueryConditionRow row;
    row.Condition = condition;
    row.Name = QStringLiteral("TFraCondition") + QString::number(FFrameCounter);
    FRows.push_back(row);
    AliasExit(RowCount() - 1);
    emit RowsChanged();
}

void TQueryBuilderModel::removeRow(int row)
{
    FRows.erase(FRows.begin() + row);
    emit RowsChanged();
}

void TQueryBuilderModel::SetBoxText(int row, const QString& text) { FRows.at(size_t(row)).BoxText = text; }

bool TQueryBuilderModel::AddConditionText(int row)
{
    TQueryConditionRow& r = FRows.at(size_t(row));
    if (r.BoxText.trimmed().isEmpty())
        return false;
    r.Condition->Texts << r.BoxText;
    r.BoxText.clear();
    emit RowChanged(row);
    return true;
}

bool TQueryBuilderModel::DeleteConditionText(int row, int entry)
{
    TQueryConditionRow& r = FRows.at(size_t(row));
    if (entry < 0 || entry >= r.Condition->Texts.size())
        return false;
    r.Condition->Texts.removeAt(entry);
    emit RowChanged(row);
    return true;
}

void TQueryBuilderModel::SetOrder(int row, int order)
{
    FRows.at(size_t(row)).Condition->Field->Order = uint8_t(order);
    emit RowChanged(row);
}

void TQueryBuilderModel::SetGroup(int row, bool group)
{
    FRows.at(size_t(row)).Condition->Field->GroupBy = group;
    emit RowChanged(row);
}

void TQueryBuilderModel::SetAlias(int row, const QString& alias) { FRows.at(size_t(row)).Condition->Field->Alias = alias; }

QString TQueryBuilderModel::AliasExit(int row)
{
    TCacheField* field = FRows.at(size_t(row)).Condition->Field;
    const TConditionList& conditions = Structure()->Conditions;
    QString alias = aliasCharacters(field->Alias);
    field->Alias = alias;
    if (conditions.AliasInUse(alias)) {
        // Numbered in place so the alias keeps its length: NOME, NO_1, NO_2.
        auto inUse = [&](const QString& candidate) {
            for (int i = 0; i < conditions.Count(); ++i) {
                const TCacheField* f = conditions.GetItem(i)->Field;
                if (f && f != field && same(f->Alias, candidate))
                    return true;
            }
            return false;
        };
        QString candidate = alias;
        for (int n = 1; inUse(candidate); ++n) {
            const QString number = QString::number(n);
            candidate = alias.left(std::max<qsizetype>(0, alias.size() - number.size() - 1)) + QLatin1Char('_') + number;
        }
        alias = candidate;
        field->Alias = alias;
    }
    emit RowChanged(row);
    return alias;
}

void TQueryBuilderModel::MoveUp(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    TConditionList& conditions = Structure()->Conditions;
    const int at = conditions.IndexOf(FRows[size_t(row)].Condition);
    if (at >= 0 && at < conditions.Count() - 1)
        conditions.Move(at, at + 1);
    if (row < RowCount() - 1) {
        std::swap(FRows[size_t(row)], FRows[size_t(row) + 1]);
        emit RowsChanged();
    }
}

void TQueryBuilderModel::MoveDown(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    TConditionList& conditions = Structure()->Conditions;
    const int at = conditions.IndexOf(FRows[size_t(row)].Condition);
    if (at > 0)
        conditions.Move(at, at - 1);
    if (row > 0) {
        std::swap(FRows[size_t(row)], FRows[size_t(row) - 1]);
        emit RowsChanged();
    }
}

QStringList TQueryBuilderModel::ConstantsMenu() const
{
    QStringList out;
    const TScripting* s = FScripting ? FScripting : nullptr;
    if (!s)
        return out;
    for (int i = 0; i < s->Constants().Count(); ++i)
        out << QStringLiteral("{$") + s->Constants().GetItem(i)->Name() + QLatin1Char('}');
    return out;
}

void TQueryBuilderModel::InsertConstant(int row, const QString& caption)
{
    FRows.at(size_t(row)).BoxText += caption;
    emit RowChanged(row);
}

// ------------------------------------------------------------------ options

void TQueryBuilderModel::SetSorted(bool sorted)
{
    FSorted = sorted;
    emit OptionsChanged();
    for (int i = 0; i < WindowCount(); ++i)
        emit TicksChanged(i);
    emit RelationsChanged();
}

bool TQueryBuilderModel::TablePrefix() const
{
    return FManager && FManager->Builder() && FManager->Builder()->TableInAlias;
}

void TQueryBuilderModel::SetTablePrefix(bool prefix)
{
    if (FManager && FManager->Builder())
        FManager->Builder()->TableInAlias = prefix;
    emit OptionsChanged();
}

// -------------------------------------------------------------------- query

TQueryBuilderModel::TGenerateResult TQueryBuilderModel::GenerateSql()
{
    if (!AllTablesRelated()) {
        message(QStringLiteral("Existem tabelas sem relacionamento! Relacione todas as tabelas ou remova as não "
                               "relacionadas."),
                TMessageIcon::Error);
        return TGenerateResult::TablesNotRelated;
    }
    TDBStructure* s = Structure();
    if (!s || s->Conditions.Count() == 0) {
        message(QStringLiteral("Selecione pelo menos um campo de uma tabela para gerar a consulta."),
                TMessageIcon::Information);
        return TGenerateResult::NothingChosen;
    }
    TSqlBuilder own;
    TSqlBuilder* builder = FManager->Builder() ? FManager->Builder() : &own;
    SetQueryText(builder->Build(*s).trimmed());
    emit PageRequested(TPage::Query);
    return TGenerateResult::Generated;
}

void TQueryBuilderModel::SetQueryText(const QString& sql)
{
    FQueryText = sql;
    emit QueryTextChanged();
}

QString TQueryBuilderModel::BuildSingleTableQuery(const QString& table)
{
    TDBStructure* s = Structure();
    if (!s)
        return {};
    ClearTables();
    LoadTableList();
    s->Relations.Clear();
    s->Conditions.Clear();
    s->CacheTables.Clear();
    const int window = AddTableWindow(table, 0, 0);
    if (window < 0)
        return {};
    CloseResult();
    MarkAll(window);
    if (GenerateSql() != TGenerateResult::Generated)
        return {};
    return GetSqlText();
}

// -------------------------------------------------------------- result page

bool TQueryBuilderModel::ResultOpen() const { return FResult && FResult->IsOpen(); }

bool TQueryBuilderModel::CanExecute() const { return !ResultOpen(); }

void TQueryBuilderModel::UpdateResultButtons() { emit ResultButtonsChanged(); }

void TQueryBuilderModel::CloseResult()
{
    if (FResult)
        FResult->Close();
    UpdateResultButtons();
}

QString TQueryBuilderModel::InCondition(const QVariantList& values, int metaType)
{
    bool number = false;
    switch (metaType) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double:
        number = true;
        break;
    default:
        break;
    }
    QStringList items;
    for (const QVariant& v : values) {
        if (!number) {
            // Date-times in the one form every supported database reads
            // (Qt's own text puts a "T" between date and time).
            QString text = metaType == QMetaType::QDateTime
                               ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                               : v.toString();
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            items << QLatin1Char('\'') + text + QLatin1Char('\'');
        } else if (metaType == QMetaType::Float || metaType == QMetaType::Double) {
            // SQL reads "." whatever the desktop's number format is.
            items << QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        } else if (metaType == QMetaType::Bool) {
            items << (v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else {
            items << v.toString();
        }
    }
    return QStringLiteral("IN (") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TQueryBuilderModel::CreateInCondition(int column, std::vector<int> rows)
{
    if (!ResultOpen() || column < 0 || column >= FResult->FieldNames().size() || rows.empty())
        return {};
    std::sort(rows.begin(), rows.end());
    QVariantList values;
    for (int r : rows)
        values << FResult->Value(r, column);
    const QString text = InCondition(values, FResult->Record().field(column).metaType().id());
    const QString name = FResult->FieldNames().at(column);
    for (int i = 0; i < RowCount(); ++i) {
        if (same(FRows[size_t(i)].Condition->Field->Alias, name)) {
            FRows[size_t(i)].BoxText = text;
            emit RowChanged(i);
            emit PageRequested(TPage::Wizard);
            emit FlashRow(i);
            return text;
        }
    }
    return {};
}

void TQueryBuilderModel::MarkForPrinting(std::vector<int> rows)
{
    if (!FManager)
        return;
    if (rows.empty()) {
        FManager->SetStoredSelection({});
        return;
    }
    std::sort(rows.begin(), rows.end());
    std::vector<int> recNos;
    for (int r : rows)
        recNos.push_back(r + 1);
    FManager->SetStoredSelection(std::move(recNos));
    QString text = QStringLiteral("Selecionados %1 registros.").arg(rows.size());
    if (FLabel && FLabel->GroupLabels)
        text += QStringLiteral("\r\nA opção de empilhar etiquetas na impressão está ativa, porém não é possível "
                               "empilhar com uma seleção de registros.");
    message(text, TMessageIcon::Information);
}

void TQueryBuilderModel::RemovePrintSelection()
{
    if (!FManager || !FManager->HasSelection())
        return;
    FManager->SetStoredSelection({});
    message(QStringLiteral("Seleção de registros removida."), TMessageIcon::Information);
}

qint64 TQueryBuilderModel::LabelCount()
{
    if (!FManager)
        return 0;
    const int copies = FLabel ? FLabel->RepeatPrintTimes : 1;
    const bool byField = FLabel && FLabel->RepeatPrintByField;
    // The count is of the query being built here; the label's stored query
    // becomes this one only when the builder closes.
    struct TRestore {
        QString& text;
        QString kept;
        ~TRestore() { text = kept; }
    } restore{FManager->SQLText, FManager->SQLText};
    FManager->SQLText = GetSqlText();
    return FManager->SumCopies(copies, byField, FLabel ? FLabel->RepeatPrintFieldName : QString());
}

// ----------------------------------------------------------- relation lines

TRelationLine TQueryBuilderModel::LinePoints(const TRelationLineEnd& source, const TRelationLineEnd& target)
{
    // The target left of the source: the line leaves the source's left side.
    const bool sourceLeft = target.Window.left() < source.Window.left();
    auto point = [](const TRelationLineEnd& e, bool left) {
        int y = e.EntryTop;
        if (e.EntryTop > e.ListHeight)
            y = e.Window.height() - 1;
        else if (e.EntryTop < 0)
            y = 1;
        else
            y = e.EntryTop + e.EntryHeight + e.FrameExtra / 2;
        const int x = left ? e.Window.left() - 2 : e.Window.left() + e.Window.width();
        return QPoint(x, e.ListTop + y);
    };
    TRelationLine line;
    line.Source = point(source, sourceLeft);
    line.Target = point(target, !sourceLeft);
    line.SourceStub = line.Source + QPoint(sourceLeft ? -10 : 10, 0);
    line.TargetStub = line.Target + QPoint(sourceLeft ? 10 : -10, 0);
    return line;
}

std::vector<TRelationLine>
TQueryBuilderModel::RelationLines(const std::function<TRelationLineEnd(int, const QString&)>& measure) const
{
    std::vector<TRelationLine> lines;
    const TDBStructure* s = Structure();
    for (int i = 0; s && i < s->Relations.Count(); ++i) {
        const TRelation* r = s->Relations.GetItem(i);
        const int from = FindTableWindow(r->GetTableName());
        const int to = FindTableWindow(r->GetTargetTableName());
        if (from < 0 || to < 0)
            continue;
        lines.push_back(LinePoints(measure(from, r->GetFieldName()), measure(to, r->GetTargetFieldName())));
    }
    return lines;
}

// ------------------------------------------------------------------- layout

pugi::xml_node TQueryBuilderModel::WriteLayout(pugi::xml_node parent) const
{
    const pugi::xml_node pending = FPending.child(kXmlBuilder);
    if (FWindows.empty() && pending && FPendingKept) {
        // Without a connection the label's tables are not shown, yet they
        // are still the label's: the kept layout goes back into the file
        // as it came, with the query the editor holds now (a disconnect
        // empties the editor, the kept query stays then).
        pugi::xml_node e = parent.append_copy(pending);
        if (!GetSqlText().isEmpty()) {
            pugi::xml_node q = e.child("sql-query");
            if (!q)
                q = e.prepend_child("sql-query");
            xmlu::setCData(q, GetSqlText());
        }
        return e;
    }
    pugi::xml_node e = parent.append_child(kXmlBuilder);
    xmlu::setAttrInt(e, "width", FWidth);
    xmlu::setAttrInt(e, "height", FHeight);
    xmlu::setAttrBool(e, "maximized", FMaximized);
    xmlu::setAttrBool(e, "sorted", FSorted);
    xmlu::setAttrBool(e, "tableprefix", TablePrefix());
    xmlu::appendCData(e, "sql-query", GetSqlText());
    pugi::xml_node tables = e.append_child("form-tables");
    for (size_t i = 0; i < FWindows.size(); ++i) {
        const TQueryTableWindow& w = FWindows[i];
        pugi::xml_node t = tables.append_child("formtable");
        xmlu::setAttrInt(t, "left", w.Bounds.left());
        xmlu::setAttrInt(t, "top", w.Bounds.top());
        xmlu::setAttrInt(t, "width", w.Bounds.width());
        xmlu::setAttrInt(t, "height", w.Bounds.height());
        xmlu::appendCData(t, "tablename", w.TableName);
        const QStringList entries = ListEntries(int(i));
        QString checks;
        for (qsizetype k = 0; k < entries.size(); ++k) {
            if (!IsTicked(int(i), entries[k]))
                continue;
            checks += entries[k];
            if (k != entries.size() - 1)
                checks += QLatin1Char(';');
        }
        xmlu::appendCData(t, "checks", checks);
    }
    pugi::xml_node frames = e.append_child("condition-frames");
    for (const TQueryConditionRow& r : FRows) {
        pugi::xml_node f = frames.append_child("condition-frame");
        xmlu::appendCData(f, "table-name", r.Condition->GetTableName());
        xmlu::appendCData(f, "field-name", r.Condition->GetFieldName());
    }
    return e;
}

void TQueryBuilderModel::RestoreLayout(pugi::xml_node e)
{
    if (!e)
        return;
    SetWindowState(xmlu::attrInt(e, "width", 0), xmlu::attrInt(e, "height", 0), xmlu::attrBool(e, "maximized", false));
    emit WindowStateChanged();
    SetSorted(xmlu::attrBool(e, "sorted", false));
    SetTablePrefix(xmlu::attrBool(e, "tableprefix", false));
    if (e.child("sql-query"))
        SetQueryText(childCData(e, "sql-query").trimmed());
    for (pugi::xml_node t : e.child("form-tables").children("formtable")) {
        const QString name = childCData(t, "tablename");
        AddTableWindow(name, 0, 0);
        const int w = FindTableWindow(name);
        if (w < 0)
            continue;
        TQueryTableWindow& win = FWindows[size_t(w)];
        win.Bounds = QRect(xmlu::attrInt(t, "left", 0), xmlu::attrInt(t, "top", 0), xmlu::attrInt(t, "width", 255),
                           xmlu::attrInt(t, "height", 255));
        for (const QString& c : childCData(t, "checks").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype column = win.Columns.indexOf(c);
            if (column >= 0)
                win.Ticked[size_t(column)] = true;
        }
        emit WindowMoved(w);
        emit TicksChanged(w);
    }
    // In file order, so the rows stand as they stood when saved.
    const TDBStructure* s = Structure();
    for (pugi::xml_node f : e.child("condition-frames").children("condition-frame"))
        if (TCondition* c = s ? s->Conditions.Find(childCData(f, "table-name"), childCData(f, "field-name")) : nullptr)
            AddConditionFrame(c);
    emit RelationsChanged();
}

bool TQueryBuilderModel::HasPendingLayout() const { return bool(FPending.child(kXmlBuilder)); }

void TQueryBuilderModel::ApplyPendingLayout()
{
    if (!HasPendingLayout())
        return;
    pugi::xml_document element;
    element.append_copy(FPending.child(kXmlBuilder));
    FPending.reset();
    FPendingKept = false;
    RestoreLayout(element.child(kXmlBuilder));
}

void TQueryBuilderModel::SnapshotLayout()
{
    pugi::xml_document fresh;
    WriteLayout(fresh);
    FPending.reset();
    FPending.append_copy(fresh.child(kXmlBuilder));
    // A snapshot of shown windows is only a copy of what is on screen: the
    // windows themselves stay the truth, so closing them later must not
    // bring this copy back into the file. Without windows, a kept layout
    // stays kept (the snapshot is that same layout).
    FPendingKept = FPendingKept && FWindows.empty();
}

void TQueryBuilderModel::ClearTables()
{
    SetQueryText(QString());
    while (!FWindows.empty()) {
        emit WindowAboutToClose(WindowCount() - 1);
        FWindows.pop_back();
    }
    FRows.clear();
    emit RowsChanged();
    emit PaletteChanged();
    emit RelationsChanged();
    emit PageRequested(TPage::Wizard);
}

void TQueryBuilderModel::KeepLayoutAndClear()
{
    SnapshotLayout();
    // The windows go now, but their tables are still the label's: until
    // the next connect shows them again, the file gets this layout.
    FPendingKept = bool(FPending.child(kXmlBuilder));
    ClearTables();
}

pugi::xml_node TQueryBuilderModel::WriteXml(pugi::xml_node parent) { return WriteLayout(parent); }

void TQueryBuilderModel::ReadXml(pugi::xml_node root)
{
    FPending.reset();
    if (pugi::xml_node e = root.child(kXmlBuilder))
        FPending.append_copy(e);
    FPendingKept = bool(FPending.child(kXmlBuilder));
    // Until the layout is applied the editor holds the label's stored query.
    if (FManager)
        SetQueryText(FManager->SQLText.trimmed());
}
