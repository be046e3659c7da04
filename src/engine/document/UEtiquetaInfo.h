#pragma once

// Descriptive information about a label, written inside the "glabel"
// element.

#include <QDateTime>
#include <QString>

#include <pugixml.hpp>

class TEtiquetaInformations {
public:
    TEtiquetaInformations();

    QString Author;
    QString Description;
    QDateTime Data; // date and time; the zero date until set
    QString Name;
    QString ParentMenu;
    QString Module;
    QString Revisor;
    QString Comment;

    // Appends the "information" element to `parent` and returns it.
    pugi::xml_node WriteXml(pugi::xml_node parent) const;
    // Reads the "information" element itself; a null node changes nothing.
    void ReadXml(pugi::xml_node info);

    // The date-time text form of label files: "yyyy-mm-dd", then a blank and
    // "hh:nn:ss" unless the time is exactly midnight.
    static QString DateTimeToText(const QDateTime& value);
    // Reads that form (a 12-hour time with AM/PM too); anything else raises
    // plat::ConversionError.
    static QDateTime TextToDateTime(const QString& text);
    static QDateTime ZeroDate();
};
