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
    if (FIndexValid) {
        const QString key = foldAsciiCase(FItems.back()->FName);
        if (!FIndex.contains(key))
            FIndex.insert(key, Count() - 1);
    }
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
    FIndex.reserve(Count());
    for (int i = Count() - 1; i >= 0; --i) // last write wins: the first occurrence stays
        FIndex.insert(foldAsciiCase(FItems[static_cast<size_t>(i)]->FName), i);
    FIndexValid = true;
}

TConst* TConstList::FindByName(const QString& name) const
{
    if (FItems.empty())
        return nullptr;
    if (!FIndexValid)
        BuildIndex();
    const auto it = FIndex.constFind(foldAsciiCase(name));
    return it == FIndex.constEnd() ? nullptr : FItems[static_cast<size_t>(*it)].get();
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
