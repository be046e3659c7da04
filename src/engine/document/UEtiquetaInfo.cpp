#include "UEtiquetaInfo.h"

#include "FixedFormat.h"
#include "UXmlUtils.h"

#include <QRegularExpression>

QDateTime TEtiquetaInformations::ZeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

TEtiquetaInformations::TEtiquetaInformations() : Data(ZeroDate()) {}

QString TEtiquetaInformations::DateTimeToText(const QDateTime& value)
{
    QString s = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QTime t = value.time();
    // A 24-hour time reads back under every locale.
    if (t.isValid() && t != QTime(0, 0))
        s += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    return s;
}

QDateTime TEtiquetaInformations::TextToDateTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.(\d{1,3}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = re.match(text);
    bool ok = m.hasMatch();
    QDateTime result;
    if (ok) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        int hh = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        const int mm = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
        const int ss = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
        const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
        const QString ap = m.captured(8).toUpper();
        if (!ap.isEmpty()) {
            ok = hh >= 1 && hh <= 12;
            hh = hh % 12 + (ap == QLatin1String("PM") ? 12 : 0);
        }
        const QTime t(hh, mm, ss, ms);
        ok = ok && d.isValid() && t.isValid();
        result = QDateTime(d, t);
    }
    if (!ok)
        throw plat::ConversionError("'" + text.toStdString() + "' is not a valid date and time");
    return result;
}

pugi::xml_node TEtiquetaInformations::WriteXml(pugi::xml_node parent) const
{
    pugi::xml_node e = parent.append_child("information");
    xmlu::appendCData(e, "name", Name);
    xmlu::appendCData(e, "author", Author);
    xmlu::appendCData(e, "description", Description);
    xmlu::appendCData(e, "parentMenu", ParentMenu);
    xmlu::appendCData(e, "module", Module);
    xmlu::appendCData(e, "data", DateTimeToText(Data));
    xmlu::appendCData(e, "revisor", Revisor);
    xmlu::appendCData(e, "comment", Comment);
    return e;
}

void TEtiquetaInformations::ReadXml(pugi::xml_node info)
{
    if (!info)
        return;
    const auto get = [&](const char* n) { return xmlu::childText(info, n).value_or(QString()); };
    // The date is converted first: a bad one ends the load with the block
    // unchanged.
    const auto dataText = xmlu::childText(info, "data");
    const QDateTime data = dataText ? TextToDateTime(*dataText)
                                    : TextToDateTime(DateTimeToText(QDateTime::currentDateTime()));
    Name = get("name");
    Author = get("author");
    Description = get("description");
    ParentMenu = get("parentMenu");
    Module = get("module");
    Revisor = get("revisor");
    Comment = get("comment");
    Data = data;
}
