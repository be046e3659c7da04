#include "UCsvToFdbConverter.h"

#include "DobrunUtils.h"
#include "FbBulkInsert.h"
#include "dbfFdbConverter.h"

#include "Cp1252.h"
#include "zutUtils.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace dobrun {

namespace {

constexpr qint64 kBufferSize = 256 * 1024;

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimmed(s[b]))
        ++b;
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool startsWithLetter(const QString& s)
{
    return !s.isEmpty() && ((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z'));
}

QString invalidName(const QString& what, const QString& message)
{
    return what + QStringLiteral(" inválido: ") + QStringLiteral("\r\n") + u' ' + message;
}

} // namespace

// ---- Wizard checks ------------------------------------------------------------------------

bool CleanWidthsText(QString& text)
{
    while (text.contains(QStringLiteral(",,")))
        text.replace(QStringLiteral(",,"), QStringLiteral(","));
    if (text.startsWith(u','))
        text.remove(0, 1);
    if (text.endsWith(u','))
        text.chop(1);
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != u',')
            return false;
    return true;
}

TCSVFileColumnsWidth ParseColumnWidths(const QString& text)
{
    QString t = text;
    TCSVFileColumnsWidth widths;
    if (!CleanWidthsText(t) || t.isEmpty())
        return widths;
    for (const QString& item : t.split(u',')) {
        bool ok = false;
        const int w = item.toInt(&ok);
        widths << (ok ? qMax(1, w) : 1);
    }
    return widths;
}

TCSVFieldNames ParseManualFieldNames(const QString& text)
{
    zut::TParsedString parsed;
    TCSVFieldNames names;
    for (const QString& piece : zut::SplitAtChar(text, u',', parsed)) {
        const QString n = piece.trimmed();
        if (!n.isEmpty())
            names << n;
    }
    return names;
}

QString ValidateCsvSettings(TCsvWizardInput& in)
{
    if (in.tableName.trimmed().isEmpty())
        return QStringLiteral("Não foi especificado um nome para a nova tabela.");
    if (!in.fixedWidth && in.otherSeparator && in.separatorText.isEmpty())
        return QStringLiteral("Não foi especificado um separador de campo.");
    if (in.fixedWidth && in.widthsText.trimmed().isEmpty())
        return QStringLiteral("As larguras de campos são inválidas.");
    if (!CleanWidthsText(in.widthsText))
        return QStringLiteral("As larguras de campos são inválidas.");
    return {};
}

// ---- Converter ----------------------------------------------------------------------------

TCSVToFDBConverter::TCSVToFDBConverter(QSqlDatabase db)
    : db_(std::move(db))
{
}

TCSVToFDBConverter::~TCSVToFDBConverter()
{
    CloseFile();
}

void TCSVToFDBConverter::SetTableName(const QString& name)
{
    TableName = NormalizedIdentifier(name);
}

void TCSVToFDBConverter::SetFileName(const QString& path)
{
    FileName = path;
    SetTableName(QFileInfo(path).completeBaseName());
    if (!startsWithLetter(TableName))
        SetTableName(u'T' + TableName);
}

void TCSVToFDBConverter::OpenFile()
{
    CloseFile();
    file_.setFileName(FileName);
    if (!file_.open(QIODevice::ReadOnly)) {
        const QString e = file_.errorString();
        throw EDbError(QStringLiteral("%1: %2").arg(FileName, e));
    }
    LineNumber = 0;
}

void TCSVToFDBConverter::CloseFile()
{
    if (file_.isOpen())
        file_.close();
    buffer_.clear();
    pos_ = 0;
}

void TCSVToFDBConverter::Rewind()
{
    if (!file_.isOpen())
        return;
    file_.seek(0);
    buffer_.clear();
    pos_ = 0;
}

bool TCSVToFDBConverter::fillBuffer()
{
    if (pos_ < buffer_.size())
        return true;
    buffer_ = file_.read(kBufferSize);
    pos_ = 0;
    if (buffer_.isEmpty() && file_.error() != QFileDevice::NoError)
        throw EDbError(file_.errorString());
    return !buffer_.isEmpty();
}

bool TCSVToFDBConverter::AtEnd() const
{
    return !file_.isOpen() || (pos_ >= buffer_.size() && file_.atEnd());
}

bool TCSVToFDBConverter::ReadLine(QString& line)
{
    ++LineNumber;
    QByteArray bytes;
    bool inQuotes = false;
    const int quote = QuoteChar ? plat::unicodeToCp1252(QuoteChar->unicode()) : -1;
    while (fillBuffer()) {
        const char* data = buffer_.constData();
        const qsizetype n = buffer_.size();
        qsizetype start = pos_;
        while (pos_ < n) {
            const char c = data[pos_];
            if (int((unsigned char)c) == quote) {
                inQuotes = !inQuotes;
            } else if (!inQuotes && (c == '\r' || c == '\n')) {
                bytes.append(data + start, pos_ - start);
                ++pos_;
                if (c == '\n') {
                    line = plat::fromCp1252(bytes);
                    return true;
                }
                start = pos_;
                continue;
            }
            ++pos_;
        }
        bytes.append(data + start, pos_ - start);
    }
    line = plat::fromCp1252(bytes);
    return !bytes.isEmpty();
}

QStringList TCSVToFDBConverter::SplitLine(const QString& line) const
{
    QStringList fields;
    if (FixedWidth) {
        if (ColumnWidths.isEmpty())
            throw EDbError(QStringLiteral("Não foram especificadas as larguras dos campos."));
        int k = 0;
        QString cur;
        for (qsizetype i = 0; i < line.size() && k < ColumnWidths.size(); ++i) {
            cur += line[i];
            if (cur.size() == ColumnWidths[k]) {
                fields << (TrimFields ? trimBlanks(cur).toString() : cur);
                cur.clear();
                ++k;
            }
        }
        if (k == ColumnWidths.size() - 1)
            fields << (TrimFields ? trimBlanks(cur).toString() : cur);
        return fields;
    }

    auto clean = [this](QStringView f) {
        if (f.size() >= 2 && QuoteChar) {
            if (f.startsWith(*QuoteChar))
                f = f.mid(1);
            if (f.endsWith(*QuoteChar))
                f.chop(1);
        }
        return (TrimFields ? trimBlanks(f) : f).toString();
    };
    bool inQuotes = false;
    const QStringView view(line);
    qsizetype start = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (QuoteChar && c == *QuoteChar)
            inQuotes = !inQuotes;
        else if (!inQuotes && c == Separator) {
            fields << clean(view.mid(start, i - start));
            start = i + 1;
        }
    }
    fields << clean(view.mid(start));
    return fields;
}

int TCSVToFDBConverter::CountLines() const
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    char last = '\n';
    bool pendingCr = false;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(kBufferSize);
        if (chunk.isEmpty())
            break;
        for (char c : chunk) {
            if (c == '\n') {
                if (!pendingCr)
                    ++lines;
                pendingCr = false;
            } else if (c == '\r') {
                ++lines;
                pendingCr = true;
            } else {
                pendingCr = false;
            }
            last = c;
        }
    }
    if (last != '\n' && last != '\r')
        ++lines;
    return lines;
}

QString TCSVToFDBConverter::SampleText(int lines)
{
    QString sample;
    try {
        OpenFile();
        for (int i = 0; i < lines && !AtEnd(); ++i) {
            QString line;
            ReadLine(line);
            sample += line + QStringLiteral("\r\n");
        }
        CloseFile();
    } catch (const EDbError&) {
        CloseFile();
        return {};
    }
    return sample;
}

QString TCSVToFDBConverter::createFailureText(const QStringList& names) const
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << u'"' + n + u'"';
    return QStringLiteral("Erro ao tentar criar tabela \"") + TableName + QStringLiteral("\" com os ")
         + QStringLiteral("campos ") + quoted.join(QStringLiteral(", "));
}

QString TCSVToFDBConverter::BuildCreateTableSql(QStringList* columnNames)
{
    try {
        CheckIdentifier(TableName);
    } catch (const EInvalidIdentifier& e) {
        throw EInvalidIdentifier(invalidName(QStringLiteral("Nome de tabela (") + TableName + u')', e.message()));
    }
    if (!FirstLineNames) {
        for (int i = 0; i < ManualFieldNames.size(); ++i) {
            const QString& n = ManualFieldNames[i];
            try {
                CheckIdentifier(n);
            } catch (const EInvalidIdentifier& e) {
                throw EInvalidIdentifier(invalidName(QStringLiteral("Nome do campo (") + n + u')', e.message()));
            }
            for (int j = 0; j < i; ++j)
                if (ManualFieldNames[j] == n)
                    throw EInvalidIdentifier(QStringLiteral("Nome do campo (") + n + QStringLiteral(") inválido: ")
                                             + QStringLiteral("\r\n")
                                             + QStringLiteral("Nome do campo duplicado (dois campos com o mesmo nome)!"));
        }
    }

    QString sql = QStringLiteral("CREATE TABLE ") + TableName + QStringLiteral("(\n\n");
    QString first;
    ReadLine(first);
    if (first.isEmpty())
        throw EDbError(QStringLiteral("A primeira linha do arquivo é inválida."));
    const QStringList fields = SplitLine(first);
    QStringList names;
    if (FirstLineNames) {
        for (int i = 0; i < fields.size(); ++i) {
            QString n = NormalizedIdentifier(fields[i]);
            if (n.isEmpty())
                n = QStringLiteral("CAMPO_%1").arg(i + 1);
            else if (!startsWithLetter(n))
                n = QStringLiteral("CAMPO_") + n;
            names << n;
        }
    } else {
        Rewind();
        LineNumber = 0;
        for (int i = 0; i < fields.size(); ++i)
            names << (i < ManualFieldNames.size() && IsValidIdentifier(ManualFieldNames[i])
                          ? ManualFieldNames[i]
                          : QStringLiteral("CAMPO_%1").arg(i + 1));
    }
    for (int i = 0; i < names.size(); ++i) {
        try {
            CheckIdentifier(names[i]);
        } catch (const EInvalidIdentifier& e) {
            throw EInvalidIdentifier(
                invalidName(QStringLiteral("Nome do campo %1 (").arg(i) + names[i] + u')', e.message()));
        }
    }
    for (const QString& n : names)
        sql += n + QStringLiteral(" VARCHAR(200),") + QStringLiteral("\r\n");
    sql.chop(3);
    sql += u')';
    ColumnCount = int(names.size());
    if (columnNames)
        *columnNames = names;
    return sql;
}

bool TCSVToFDBConverter::Execute()
{
    OpenFile();
    try {
        QStringList names;
        const QString create = BuildCreateTableSql(&names);
        const bool exists = DatabaseTableExists(db_, TableName);
        if (exists && !(ConfirmReplace && ConfirmReplace(TableName))) {
            CloseFile();
            return false;
        }
        try {
            ReplaceTable(db_, TableName, exists, create);
        } catch (const EDbError&) {
            throw EDbError(createFailureText(names));
        }
        InsertRows();
    } catch (...) {
        CloseFile();
        throw;
    }
    CloseFile();
    return true;
}

void TCSVToFDBConverter::InsertRows()
{
    QStringList marks;
    for (int i = 0; i < ColumnCount; ++i)
        marks << QStringLiteral("?");
    TFbBulkInsert ins(db_, QStringLiteral("INSERT INTO ") + TableName + QStringLiteral(" VALUES (\r\n")
                               + marks.join(u',') + u')');
    QString line;
    while (!AtEnd()) {
        try {
            ReadLine(line);
            const QStringList fields = SplitLine(line);
            bool allEmpty = true;
            for (int i = 0; i < ColumnCount && i < fields.size() && allEmpty; ++i)
                allEmpty = fields[i].isEmpty();
            if (allEmpty)
                continue;
            ins.Insert(fields);
        } catch (const EDbError&) {
            // Rows before the failing line are kept.
            ins.Commit();
            throw;
        }
    }
    ins.Commit();
}

TCSVToFDBConverter::TPreview TCSVToFDBConverter::FillPreview(int limit)
{
    TPreview p;
    if (FixedWidth && ColumnWidths.isEmpty())
        return p;
    const int total = CountLines();
    OpenFile();
    bool header = FirstLineNames;
    while (!AtEnd() && p.rows.size() < limit + 1) {
        QStringList fields;
        try {
            QString line;
            ReadLine(line);
            fields = SplitLine(line);
        } catch (const EDbError&) {
            continue;
        }
        p.columns = qMax(p.columns, int(fields.size()));
        if (header) {
            p.header = fields;
            header = false;
        } else {
            p.rows << fields;
        }
        if (OnProgress)
            OnProgress(int(p.rows.size()) + (FirstLineNames ? 1 : 0), total);
    }
    while (p.header.size() < p.columns)
        p.header << QString();
    if (!FirstLineNames) {
        for (int i = 0; i < p.columns; ++i) {
            if (i < ManualFieldNames.size() && IsValidIdentifier(ManualFieldNames[i]))
                p.header[i] = ManualFieldNames[i];
            if (p.header[i].isEmpty())
                p.header[i] = QStringLiteral("CAMPO_%1").arg(i + 1);
        }
    }
    CloseFile();
    return p;
}

} // namespace dobrun
