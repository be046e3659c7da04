// The constants text handed over on the compiler's command line: any text
// must import without a crash or a hang, every imported constant has a
// name and names are unique, and a list that exports reads back exactly
// (names, values and metadata pairs in order).
//
// Input: the text in UTF-8.

#include "UScriptConsts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool same(const TConstList& a, const TConstList& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TConst& x = *a.GetItem(i);
        const TConst& y = *b.GetItem(i);
        if (x.Name() != y.Name() || x.Value() != y.Value() || x.Metadata().Count() != y.Metadata().Count())
            return false;
        for (int k = 0; k < x.Metadata().Count(); ++k)
            if (x.Metadata().GetKey(k) != y.Metadata().GetKey(k)
                || x.Metadata().GetValue(k) != y.Metadata().GetValue(k))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    TConstList list;
    list.ImportText(text);
    for (int i = 0; i < list.Count(); ++i) {
        const TConst* c = list.GetItem(i);
        if (c->Name().isEmpty() || list.FindByName(c->Name()) != c)
            std::abort();
        for (int k = 0; k < c->Metadata().Count(); ++k)
            if (c->Metadata().GetKey(k).isEmpty())
                std::abort();
    }

    // Importing the same text again replaces every constant by itself.
    TConstList twice;
    twice.ImportText(text);
    twice.ImportText(text);
    if (!same(list, twice))
        std::abort();

    QString exported;
    try {
        exported = list.ExportText();
    } catch (const EConstTextError&) {
        return 0; // a quote inside a name, value or pair: not writable
    }
    TConstList back;
    back.ImportText(exported);
    if (!same(list, back))
        std::abort();
    return 0;
}
