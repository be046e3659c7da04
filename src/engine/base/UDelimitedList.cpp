#include "UDelimitedList.h"

namespace delim {
namespace {

bool blankOrControl(QChar c) { return c.unicode() >= 1 && c.unicode() <= 0x20; }

} // namespace

QString Join(const QStringList& items, QChar delimiter, QChar quote)
{
    if (items.size() == 1 && items.front().isEmpty())
        return QString(2, quote);
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += delimiter;
        const QString& s = items[i];
        bool needs = false;
        for (QChar c : s)
            if (c.unicode() < 0x21 || c == delimiter || c == quote) {
                needs = true;
                break;
            }
        if (!needs) {
            out += s;
            continue;
        }
        out += quote;
        for (QChar c : s) {
            if (c == quote)
                out += quote;
            out += c;
        }
        out += quote;
    }
    return out;
}

QStringList Split(const QString& text, QChar delimiter, QChar quote)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && blankOrControl(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > 0x20 && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        out << item;
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            if (p + 1 == n)
                out << QString();
            ++p;
            skipBlanks();
        }
    }
    return out;
}

} // namespace delim
