#include "UCsvToFdbConverter.h"

#include "DobrunUtils.h"
#include "ImportTable.h"
#include "RegularFile.h"
#include "dbfFdbConverter.h"

#include "Cp1252.h"
#include "zutUtils.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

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

TCsvEncoding DetectCsvEncoding(const QByteArray& head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return TCsvEncoding::Utf8;
    bool ascii = true;
    qsizetype i = 0;
    const qsizetype n = head.size();
    while (i < n) {
        const auto c = quint8(head[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        ascii = false;
        const int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (more < 0)
            return TCsvEncoding::Cp1252;
        if (i + more >= n)
            break; // a sequence cut by the end of the sample
        for (int k = 1; k <= more; ++k)
            if ((quint8(head[i + k]) & 0xC0) != 0x80)
                return TCsvEncoding::Cp1252;
        i += 1 + more;
    }
    return ascii ? TCsvEncoding::Cp1252 : TCsvEncoding::Utf8;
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
    Encoding = TCsvEncoding::Cp1252;
    try {
        QFile f;
        OpenRegularFile(f, path);
        Encoding = DetectCsvEncoding(f.read(256 * 1024));
    } catch (const EDbError&) {
        // Opening it for the import reports the problem.
    }
    SetTableName(QFileInfo(path).completeBaseName());
    if (!startsWithLetter(TableName))
        SetTableName(u'T' + TableName);
}

void TCSVToFDBConverter::OpenFile()
{
    CloseFile();
    OpenRegularFile(file_, FileName);
    LineNumber = 0;
    skipByteOrderMark();
}

void TCSVToFDBConverter::skipByteOrderMark()
{
    physicalLine_ = 1;
    if (Encoding == TCsvEncoding::Utf8 && file_.peek(3) == "\xEF\xBB\xBF")
        file_.read(3);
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
    skipByteOrderMark();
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
    qint64 quoteLine = 0;
    const qint64 startLine = physicalLine_;
    const int quote = QuoteChar ? plat::unicodeToCp1252(QuoteChar->unicode()) : -1;
    const auto decode = [&] {
        if (Encoding == TCsvEncoding::Cp1252) {
            line = plat::fromCp1252(bytes);
            return;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        line = utf8(bytes);
        if (utf8.hasError())
            throw EDbError(QStringLiteral("A linha %1 não é texto UTF-8 válido (experimente a codificação "
                                          "Windows-1252)")
                               .arg(startLine));
    };
    const auto append = [&](const char* from, qsizetype n) {
        if (bytes.size() + n > kMaxCsvRecordBytes) {
            if (inQuotes)
                throw EDbError(QStringLiteral("O texto entre aspas aberto na linha %1 não se fecha: passa do "
                                              "limite de %2 bytes por linha")
                                   .arg(quoteLine)
                                   .arg(kMaxCsvRecordBytes));
            throw EDbError(QStringLiteral("A linha %1 passa do limite de %2 bytes por linha")
                               .arg(startLine)
                               .arg(kMaxCsvRecordBytes));
        }
        bytes.append(from, n);
    };
    while (fillBuffer()) {
        const char* data = buffer_.constData();
        const qsizetype n = buffer_.size();
        qsizetype start = pos_;
        while (pos_ < n) {
            const char c = data[pos_];
            if (int((unsigned char)c) == quote) {
                inQuotes = !inQuotes;
                quoteLine = physicalLine_;
            } else if (c == '\n') {
                ++physicalLine_;
            }
            if (!inQuotes && (c == '\r' || c == '\n')) {
                append(data + start, pos_ - start);
                ++pos_;
                if (c == '\n') {
                    decode();
                    return true;
                }
                start = pos_;
                continue;
            }
            ++pos_;
        }
        append(data + start, pos_ - start);
    }
    decode();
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
    QFile f;
    try {
        OpenRegularFile(f, FileName);
    } catch (const EDbError&) {
        return 0;
    }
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
        // The same columns under the work table's name.
        const QString columns = create.mid(QStringLiteral("CREATE TABLE ").size() + TableName.size());
        std::unique_ptr<TImportTable> table;
        try {
            table = std::make_unique<TImportTable>(
                db_, TableName, exists, [&](const QString& name) { return QStringLiteral("CREATE TABLE ") + name + columns; },
                ColumnCount);
        } catch (const EDbError&) {
            throw EDbError(createFailureText(names));
        }
        InsertRows(*table);
        table->Commit();
    } catch (...) {
        CloseFile();
        throw;
    }
    CloseFile();
    return true;
}

void TCSVToFDBConverter::InsertRows(TImportTable& table)
{
    const qint64 size = qMax<qint64>(1, file_.size());
    QString line;
    for (int n = 0; !AtEnd(); ++n) {
        if (n % 4096 == 0) {
            if (OnProgress)
                OnProgress(int((file_.pos() - buffer_.size() + pos_) * 1000 / size), 1000);
            if (Aborted && Aborted())
                throw EDbError(QStringLiteral("Importação abortada"));
        }
        ReadLine(line);
        const QStringList fields = SplitLine(line);
        bool allEmpty = true;
        for (int i = 0; i < ColumnCount && i < fields.size() && allEmpty; ++i)
            allEmpty = fields[i].isEmpty();
        if (allEmpty)
            continue;
        table.Insert(fields);
    }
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
