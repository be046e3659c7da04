// Random templates and constants through the evaluator: it must never
// crash, hang or grow without bound, and cached and uncached runs must
// agree.
//
// Input: up to three constants, each "name\0value\0", then the text. The
// first byte tells how many constants there are (low two bits).

#include "UScript.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Record : public IScriptDataSource {
public:
    std::optional<QString> FieldText(const QString& name) override
    {
        if (equalsIgnoringAsciiCase(name, u"nome"))
            return QStringLiteral("Maria");
        if (equalsIgnoringAsciiCase(name, u"preco"))
            return QStringLiteral("1,50");
        return std::nullopt;
    }
    std::optional<TScriptFieldTotals> FieldTotals(const QString& name) override
    {
        if (equalsIgnoringAsciiCase(name, u"preco"))
            return TScriptFieldTotals{3, 4.5, 2.25, 0.75};
        return std::nullopt;
    }
};

QDateTime fixedNow() { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }

QString take(const uint8_t*& p, const uint8_t* end)
{
    const uint8_t* z = static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    const uint8_t* stop = z ? z : end;
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), stop - p);
    p = z ? z + 1 : end;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    const int constants = data[0] & 3;

    Record rec;
    TScripting cached(TRegionalSettings::PtBR(), fixedNow);
    TScripting uncached(TRegionalSettings::PtBR(), fixedNow);
    uncached.SetCacheEnabled(false);
    for (TScripting* s : {&cached, &uncached})
        s->SetDataSource(&rec);
    for (int i = 0; i < constants && p < end; ++i) {
        const QString name = take(p, end);
        const QString value = take(p, end);
        for (TScripting* s : {&cached, &uncached}) {
            TConst* c = s->Constants().AddNew();
            c->SetName(name);
            c->SetValue(value);
        }
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), end - p);

    try {
        (void)cached.ReplaceConstants(text);
    } catch (const EScriptError&) {
        // Too long once replaced; Evaluate reports the same as its text.
    }
    const QString a1 = cached.Evaluate(text);
    const QString a2 = cached.Evaluate(text); // from the cache, variables now set
    const QString b1 = uncached.Evaluate(text);
    const QString b2 = uncached.Evaluate(text);
    if (a1 != b1 || a2 != b2)
        std::abort();
    return 0;
}
