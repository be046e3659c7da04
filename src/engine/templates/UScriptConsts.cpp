#include "UScriptConsts.h"

#include <algorithm>

QString foldAsciiCase(const QString& s)
{
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && !(p[i].unicode() >= 'A' && p[i].unicode() <= 'Z'))
        ++i;
    if (i == n)
        return s; // already folded: share the data, no allocation
    QString r = s;
    QChar* q = r.data();
    for (; i < n; ++i) {
        const char16_t c = q[i].unicode();
        if (c >= 'A' && c <= 'Z')
            q[i] = QChar(char16_t(c + 32));
    }
    return r;
}

static inline char16_t foldChar(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

bool equalsIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldChar(a[i].unicode()) != foldChar(b[i].unicode()))
            return false;
    return true;
}

size_t foldedHash(QStringView s)
{
    uint64_t h = 1469598103934665603ull;
    for (QChar c : s) {
        h ^= foldChar(c.unicode());
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

// ---- TConstMetadata ------------------------------------------------------

int TConstMetadata::Add(const QString& key, const QString& value)
{
    FPairs.emplace_back(key, value);
    return Count() - 1;
}

void TConstMetadata::Assign(const TConstMetadata& source)
{
    if (&source == this)
        return;
    FPairs = source.FPairs;
}

void TConstMetadata::Clear() { FPairs.clear(); }

QString TConstMetadata::GetKey(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FPairs[static_cast<size_t>(index)].first;
}

QString TConstMetadata::GetValue(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FPairs[static_cast<size_t>(index)].second;
}

// ---- TConst --------------------------------------------------------------

void TConst::Assign(const TConst& source)
{
    if (&source == this)
        return;
    SetName(source.FName);
    FValue = source.FValue;
    FMetadata.Assign(source.FMetadata);
}

void TConst::SetName(const QString& name)
{
    FName = name;
    if (FOwner)
        FOwner->InvalidateIndex();
}

// ---- TConstList ----------------------------------------------------------

TConstList::~TConstList()
{
    for (auto& c : FItems)
        c->FOwner = nullptr;
}

TConst* TConstList::Add(std::unique_ptr<TConst> item)
{
    if (!item)
        return nullptr;
    item->FOwner = this;
    FItems.push_back(std::move(item));
    // Appending never changes which constant comes first for an existing
    // name, so a valid index only needs the new name added when absent.
    if (FIndexValid)
        FIndex[foldedHash(FItems.back()->FName)].push_back(Count() - 1);
    return FItems.back().get();
}

TConst* TConstList::AddNew() { return Add(std::make_unique<TConst>()); }

void TConstList::Assign(const TConstList& source)
{
    if (&source == this)
        return;
    Clear();
    for (const auto& c : source.FItems)
        AddNew()->Assign(*c);
}

void TConstList::Clear()
{
    for (auto& c : FItems)
        c->FOwner = nullptr;
    FItems.clear();
    FIndex.clear();
    FIndexValid = true;
}

TConst* TConstList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

void TConstList::BuildIndex() const
{
    FIndex.clear();
    FIndex.reserve(FItems.size());
    for (int i = 0; i < Count(); ++i)
        FIndex[foldedHash(FItems[static_cast<size_t>(i)]->FName)].push_back(i);
    FIndexValid = true;
}

TConst* TConstList::FindByName(QStringView name) const
{
    if (FItems.empty())
        return nullptr;
    if (!FIndexValid)
        BuildIndex();
    const auto it = FIndex.find(foldedHash(name));
    if (it == FIndex.end())
        return nullptr;
    for (int i : it->second) { // ascending, so the first match is the first in the list
        TConst* c = FItems[static_cast<size_t>(i)].get();
        if (equalsIgnoringAsciiCase(c->FName, name))
            return c;
    }
    return nullptr;
}

void TConstList::Remove(TConst* item)
{
    const auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it == FItems.end())
        return;
    (*it)->FOwner = nullptr;
    FItems.erase(it);
    FIndexValid = false;
}

// ---- constants text ------------------------------------------------------

namespace {

QString quoteSingle(const QString& text, const TConst& owner)
{
    if (text.contains(u'\''))
        throw EConstTextError(
            QStringLiteral("A constante \"%1\" contém aspas simples (') e não pode ser escrita como texto de constantes.")
                .arg(owner.Name()));
    return u'\'' + text + u'\'';
}

} // namespace

QString TConstList::ExportText() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        const TConst& c = *FItems[static_cast<size_t>(i)];
        if (i > 0)
            text += u"\r\n";
        text += quoteSingle(c.Name(), c) + u'=' + quoteSingle(c.Value(), c) + QStringLiteral(" {\r\n");
        const TConstMetadata& meta = c.Metadata();
        for (int k = 0; k < meta.Count(); ++k) {
            text += quoteSingle(meta.GetKey(k), c) + u'=' + quoteSingle(meta.GetValue(k), c);
            if (k < meta.Count() - 1)
                text += u',';
            text += u"\r\n";
        }
        text += u'}';
        if (i < Count() - 1)
            text += u';';
    }
    return text;
}

void TConstList::ImportText(const QString& text)
{
    bool inQuote = false, inBraces = false, afterEquals = false;
    std::unique_ptr<TConst> pending;
    QString key, value;

    const auto commit = [this, &pending] {
        if (!pending)
            return;
        if (TConst* old = FindByName(pending->Name()))
            Remove(old);
        Add(std::move(pending));
    };
    const auto addPair = [&pending, &key, &value] {
        if (pending && !key.isEmpty())
            pending->Metadata().Add(key, value);
        key.clear();
        value.clear();
    };

    for (const QChar c : text) {
        if (c == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote && !inBraces && !afterEquals) {
            if (!pending)
                pending = std::make_unique<TConst>();
            pending->FName += c;
        }
        if (inQuote && !inBraces && afterEquals && pending)
            pending->FValue += c;
        if (!inQuote && c == u'=')
            afterEquals = true;
        if (!inQuote && !inBraces && c == u'{') {
            afterEquals = false;
            inBraces = true;
            key.clear();
            value.clear();
        }
        if (inQuote && inBraces && !afterEquals)
            key += c;
        if (inQuote && inBraces && afterEquals)
            value += c;
        if (!inQuote && inBraces && afterEquals && c == u',') {
            afterEquals = false;
            addPair();
        }
        if (!inQuote && inBraces && c == u'}') {
            afterEquals = false;
            inBraces = false;
            addPair();
        }
        if (!inQuote && !inBraces && c == u';') {
            afterEquals = false;
            commit();
        }
    }
    if (!inQuote && !inBraces)
        commit();
}
