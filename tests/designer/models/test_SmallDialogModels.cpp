#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UEtiquetaInfo.h"
#include "ULabel.h"
#include "ULineObjs.h"
#include "UPictureObj.h"
#include "USmallDialogModels.h"

#include <gtest/gtest.h>

namespace {

void addConst(TConstList& list, const QString& name, const QString& value, const QString& key = {})
{
    TConst* c = list.AddNew();
    c->SetName(name);
    c->SetValue(value);
    if (!key.isEmpty())
        c->Metadata().Add(key, value + "!");
}

QStringList names(const TConstList& l)
{
    QStringList n;
    for (int i = 0; i < l.Count(); ++i)
        n << l.GetItem(i)->Name();
    return n;
}

} // namespace

TEST(ConstsModel, WorkCopyReachesTheEngineOnlyOnApply)
{
    TConstList engine;
    addConst(engine, "LOTE", "12", "origem");
    addConst(engine, "DATA", "hoje");
    TConstsModel m(engine);
    EXPECT_EQ(m.Names(), (QStringList{"LOTE", "DATA"}));
    m.Select(0);
    EXPECT_EQ(m.Metadata(), (TConstsModel::TPairs{{"origem", "12!"}}));
    m.SetName("LOTE2");
    m.SetValue("13");
    m.SetMetadata({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(m.Names(), (QStringList{"LOTE2", "DATA"}));
    // Untouched until applied.
    EXPECT_EQ(names(engine), (QStringList{"LOTE", "DATA"}));
    EXPECT_EQ(engine.GetItem(0)->Value(), QStringLiteral("12"));

    m.Apply(engine);
    EXPECT_EQ(names(engine), (QStringList{"LOTE2", "DATA"}));
    EXPECT_EQ(engine.GetItem(0)->Value(), QStringLiteral("13"));
    ASSERT_EQ(engine.GetItem(0)->Metadata().Count(), 2);
    EXPECT_EQ(engine.GetItem(0)->Metadata().GetKey(1), QStringLiteral("b"));
    // Copies, not shared items.
    m.SetValue("99");
    EXPECT_EQ(engine.GetItem(0)->Value(), QStringLiteral("13"));
}

TEST(ConstsModel, NewNamesCountPerOpeningAndDeleteRemovesEveryTicked)
{
    TConstList engine;
    addConst(engine, "const1", "x");
    {
        TConstsModel m(engine);
        EXPECT_EQ(m.New(), 1);
        EXPECT_EQ(m.New(), 2);
        EXPECT_EQ(m.Selected(), 2);
        EXPECT_EQ(m.Names(), (QStringList{"const1", "const1", "const2"}));
        m.SetValue("v");
        EXPECT_EQ(m.WorkList().GetItem(2)->Value(), QStringLiteral("v"));
    }
    TConstsModel m(engine);
    m.New();
    m.New();
    m.New();
    EXPECT_EQ(m.Names(), (QStringList{"const1", "const1", "const2", "const3"}));
    m.DeleteChecked({0, 2, 3});
    EXPECT_EQ(m.Names(), QStringList{"const1"});
    EXPECT_EQ(m.Selected(), -1);
    m.SetName("ignored"); // nothing selected: nothing changes
    EXPECT_EQ(m.Names(), QStringList{"const1"});
}

TEST(ConstsModel, RepeatedMetadataKeys)
{
    EXPECT_EQ(RepeatedMetadataKey({{"a", "1"}, {"b", "2"}}), QString());
    EXPECT_EQ(RepeatedMetadataKey({{"a", "1"}, {"B", "2"}, {"b", "3"}}), QStringLiteral("b"));
    EXPECT_EQ(RepeatedMetadataKey({}), QString());
}

TEST(EtiqInfo, StoreReportsChangesAndLeavesTheDate)
{
    TEtiquetaInformations info;
    info.Name = "Caixa";
    info.Author = "Ana";
    const QDateTime date = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    info.Data = date;
    TEtiqInfoFields f = LoadInfo(info);
    EXPECT_EQ(f.Name, QStringLiteral("Caixa"));
    EXPECT_FALSE(StoreInfo(f, info));
    f.Comment = "novo";
    f.ParentMenu = "Estoque";
    EXPECT_TRUE(StoreInfo(f, info));
    EXPECT_EQ(info.Comment, QStringLiteral("novo"));
    EXPECT_EQ(info.ParentMenu, QStringLiteral("Estoque"));
    EXPECT_EQ(info.Author, QStringLiteral("Ana"));
    EXPECT_EQ(info.Data, date);
}

TEST(LabelObjectsModel, CaptionAndImageByClass)
{
    RegisterObjectClasses();
    TGLabel label;
    TLabelBody& body = label.Body();
    auto text = std::make_unique<TTextObject>(body);
    text->Text = QString(40, QLatin1Char('x'));
    auto exact = std::make_unique<TTextObject>(body);
    exact->Text = QString(30, QLatin1Char('y'));
    auto field = std::make_unique<TFieldObject>(body);
    field->Text = "{$PESO}";
    auto shape = std::make_unique<TShapeObject>(body);
    auto line = std::make_unique<TLineObject>(body);
    auto free = std::make_unique<TFreeHandObject>(body);
    auto picture = std::make_unique<TPictureObject>(body);

    EXPECT_EQ(LabelObjectCaption(*text), QStringLiteral("Texto - ") + QString(27, QLatin1Char('x')) + "...");
    EXPECT_EQ(LabelObjectCaption(*exact), QStringLiteral("Texto - ") + QString(30, QLatin1Char('y')));
    EXPECT_EQ(LabelObjectCaption(*field), field->GetDisplayName() + " - {$PESO}");
    EXPECT_EQ(LabelObjectCaption(*shape), QStringLiteral("Forma"));
    EXPECT_EQ(LabelObjectCaption(*line), QStringLiteral("Linha"));

    EXPECT_EQ(LabelObjectImage(*text), imgText);
    EXPECT_EQ(LabelObjectImage(*field), imgText);
    EXPECT_EQ(LabelObjectImage(*shape), imgOther);
    EXPECT_EQ(LabelObjectImage(*line), imgLine);
    EXPECT_EQ(LabelObjectImage(*free), imgFreeHand);
    EXPECT_EQ(LabelObjectImage(*picture), imgPicture);
}

TEST(TableFilter, ContainsIgnoringCaseAndSorted)
{
    const QStringList tables{"PRODUTOS", "cliente_end", "CLIENTES", "Pedidos"};
    EXPECT_EQ(FilterTables(tables, "cli"), (QStringList{"cliente_end", "CLIENTES"}));
    EXPECT_EQ(FilterTables(tables, ""), (QStringList{"cliente_end", "CLIENTES", "Pedidos", "PRODUTOS"}));
    EXPECT_TRUE(FilterTables(tables, "xyz").isEmpty());
}
