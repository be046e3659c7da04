#include "USmallDialogModels.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UEtiquetaInfo.h"
#include "ULineObjs.h"
#include "UPictureObj.h"

#include <QSet>

#include <algorithm>

// ---------------------------------------------------------------- constants

TConstsModel::TConstsModel(const TConstList& engine) { FWorkList.Assign(engine); }

QStringList TConstsModel::Names() const
{
    QStringList names;
    for (int i = 0; i < FWorkList.Count(); ++i)
        names << FWorkList.GetItem(i)->Name();
    return names;
}

TConst* TConstsModel::SelectedConst() const
{
    return FSelected >= 0 && FSelected < FWorkList.Count() ? FWorkList.GetItem(FSelected) : nullptr;
}

void TConstsModel::Select(int index) { FSelected = index >= 0 && index < FWorkList.Count() ? index : -1; }

void TConstsModel::SetName(const QString& name)
{
    if (TConst* c = SelectedConst())
        c->SetName(name);
}

void TConstsModel::SetValue(const QString& value)
{
    if (TConst* c = SelectedConst())
        c->SetValue(value);
}

void TConstsModel::SetMetadata(const TPairs& pairs)
{
    TConst* c = SelectedConst();
    if (!c)
        return;
    c->Metadata().Clear();
    for (const auto& [k, v] : pairs)
        c->Metadata().Add(k, v);
}

TConstsModel::TPairs TConstsModel::Metadata() const
{
    TPairs pairs;
    if (TConst* c = SelectedConst())
        for (int i = 0; i < c->Metadata().Count(); ++i)
            pairs.emplace_back(c->Metadata().GetKey(i), c->Metadata().GetValue(i));
    return pairs;
}

int TConstsModel::New()
{
    ++FNewCount;
    TConst* c = FWorkList.AddNew();
    c->SetName(QStringLiteral("const") + QString::number(FNewCount));
    FSelected = FWorkList.Count() - 1;
    return FSelected;
}

void TConstsModel::DeleteChecked(const std::vector<int>& checked)
{
    std::vector<TConst*> doomed;
    for (int i : checked)
        if (i >= 0 && i < FWorkList.Count())
            doomed.push_back(FWorkList.GetItem(i));
    for (TConst* c : doomed)
        FWorkList.Remove(c);
    FSelected = -1;
}

void TConstsModel::Apply(TConstList& engine) const { engine.Assign(FWorkList); }

QString RepeatedMetadataKey(const TConstsModel::TPairs& pairs)
{
    QSet<QString> seen;
    for (const auto& [k, v] : pairs) {
        const QString folded = k.toCaseFolded();
        if (seen.contains(folded))
            return k;
        seen.insert(folded);
    }
    return {};
}

// ---------------------------------------------------------------- information

namespace {
// Each field of the window and its place in the block; the date is not
// among them.
constexpr std::pair<QString TEtiqInfoFields::*, QString TEtiquetaInformations::*> kInfoFields[] = {
    {&TEtiqInfoFields::Name, &TEtiquetaInformations::Name},
    {&TEtiqInfoFields::Description, &TEtiquetaInformations::Description},
    {&TEtiqInfoFields::Module, &TEtiquetaInformations::Module},
    {&TEtiqInfoFields::ParentMenu, &TEtiquetaInformations::ParentMenu},
    {&TEtiqInfoFields::Author, &TEtiquetaInformations::Author},
    {&TEtiqInfoFields::Revisor, &TEtiquetaInformations::Revisor},
    {&TEtiqInfoFields::Comment, &TEtiquetaInformations::Comment},
};
} // namespace

TEtiqInfoFields LoadInfo(const TEtiquetaInformations& info)
{
    TEtiqInfoFields f;
    for (const auto& [field, stored] : kInfoFields)
        f.*field = info.*stored;
    return f;
}

bool StoreInfo(const TEtiqInfoFields& f, TEtiquetaInformations& info)
{
    bool changed = false;
    for (const auto& [field, stored] : kInfoFields) {
        changed = changed || info.*stored != f.*field;
        info.*stored = f.*field;
    }
    return changed;
}

// ---------------------------------------------------------------- object list

TObjectImage LabelObjectImage(const TBasicObject& o)
{
    // Tested in this order: the older barcode and the lines derive from the
    // shape like the others do.
    if (dynamic_cast<const TBarcodeObject*>(&o))
        return imgBarcode;
    if (dynamic_cast<const TFreeHandObject*>(&o))
        return imgFreeHand;
    if (dynamic_cast<const TLineObject*>(&o))
        return imgLine;
    if (dynamic_cast<const TPictureObject*>(&o))
        return imgPicture;
    if (dynamic_cast<const TTextObject*>(&o))
        return imgText;
    return imgOther;
}

QString LabelObjectCaption(const TBasicObject& o)
{
    QString caption = o.GetDisplayName();
    if (LabelObjectImage(o) == imgText) {
        QString text = static_cast<const TTextObject&>(o).Text;
        if (text.size() > 30)
            text = text.left(27) + QStringLiteral("...");
        caption += QStringLiteral(" - ") + text;
    }
    return caption;
}

// ---------------------------------------------------------------- tables

QStringList FilterTables(const QStringList& tables, const QString& filter)
{
    QStringList shown;
    for (const QString& t : tables)
        if (filter.isEmpty() || t.contains(filter, Qt::CaseInsensitive))
            shown << t;
    shown.sort(Qt::CaseInsensitive);
    return shown;
}
