#include "FormatFixture.h"
#include "UFormatDialogModel.h"

#include "UFuncs.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fmtdlg;
using fmttest::Label;

namespace {

std::vector<int> visiblePages(const TFormatDialogModel& m)
{
    std::vector<int> pages;
    for (int p = 0; p < PageCount; ++p)
        if (m.C.TabVisible[size_t(p)])
            pages.push_back(p);
    return pages;
}

} // namespace

TEST(FormatConverters, ClampsAndSizeTexts)
{
    struct Case {
        const char* text;
        int size;
    };
    for (const Case& c : {Case{"abc", 3}, Case{"250", 200}, Case{"0", 3}, Case{"", 3}, Case{"12", 12}, Case{"3", 3}})
        EXPECT_EQ(ClampFontSize(FontSizeFromText(QString::fromLatin1(c.text))), c.size) << c.text;
    for (auto [in, out] : {std::pair{0, 1}, {12, 9}, {5, 5}, {-3, 1}})
        EXPECT_EQ(ClampBorderWidth(in), out) << in;
    EXPECT_EQ(ClampSize(-5), 0);
    EXPECT_EQ(ClampSize(4.25), 4.25);
}

TEST(FormatConverters, GridSnapKeepsValuesOnTheGridAndSizesAboveOneStep)
{
    struct Case {
        double value, step, position, size;
    };
    for (const Case& c : {Case{10, 3, 9, 9}, Case{11.9, 3, 9, 9}, Case{3.3, 1.1, 3.3, 3.3}, Case{9, 3, 9, 9},
                          Case{0.5, 3, 0, 3}, Case{2.9, 3, 0, 3}, Case{7.7, 0, 7.7, 7.7}}) {
        EXPECT_NEAR(SnapPosition(c.value, c.step), c.position, 1e-9) << c.value << " / " << c.step;
        EXPECT_NEAR(SnapSize(c.value, c.step), c.size, 1e-9) << c.value << " / " << c.step;
    }
}

TEST(FormatConverters, UnitsAtNinetySixDots)
{
    EXPECT_EQ(MmToPixels(10, 96), 38);
    EXPECT_NEAR(PixelsToMm(38, 96), 10.053, 0.001);
    // Pixels go to the nearest whole number, halves to even, first.
    EXPECT_EQ(PixelsToMm(38.5, 96), PixelsToMm(38, 96));
    EXPECT_EQ(PixelsToMm(37.6, 96), PixelsToMm(38, 96));
}

TEST(FormatConverters, ItemMapsStandForTheListedValues)
{
    struct Case {
        const std::vector<TItem>* items;
        const char* caption;
        int value;
    };
    const Case cases[] = {
        {&FillStyleItems(), "Transparente", int(TBrushStyle::bsClear)},
        {&FillStyleItems(), "Sólido", int(TBrushStyle::bsSolid)},
        {&FillStyleItems(), "Linhas Cruzadas Diagonais", int(TBrushStyle::bsDiagCross)},
        {&BorderStyleItems(), "Sem Borda", int(TPenStyle::psClear)},
        {&BorderStyleItems(), "Pontos", int(TPenStyle::psDot)},
        {&BorderStyleItems(), "Sólida", int(TPenStyle::psSolid)},
        {&ShapeItems(), "Círculo", int(TShapeType::stCircle)},
        {&ShapeItems(), "Retângulo", int(TShapeType::stRectangle)},
        {&ShapeItems(), "Quadrado Arredondado", int(TShapeType::stRoundSquare)},
        {&FontFormatItems(), "Esquerda", tfLeft},
        {&FontFormatItems(), "Base", tfBottom},
        {&FontFormatItems(), "Cortar Meio da Linha", tfPathEllipsis},
        {&FontStyleItems(), "Riscado", fsStrikeOut},
        {&AnchorItems(), "Base", akBottom},
        {&TextPositionItems(), "à Base, ao Centro", stpBottomCenter},
    };
    for (const Case& c : cases) {
        const int i = ItemOf(*c.items, c.value);
        ASSERT_GE(i, 0) << c.caption;
        EXPECT_EQ(QString::fromUtf8((*c.items)[size_t(i)].Caption), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(FillStyleItems().size(), 8u);
    EXPECT_EQ(BorderStyleItems().size(), 7u);
    EXPECT_EQ(FontFormatItems().size(), 10u);
    // A pen style no item shows.
    EXPECT_EQ(ItemOf(BorderStyleItems(), int(TPenStyle::psUserStyle)), -1);
}

TEST(FormatConverters, FunctionMenuAndPictureFormats)
{
    const auto& menu = FunctionMenu();
    ASSERT_EQ(menu.size(), 34u);
    EXPECT_EQ(menu.front().Path, (QStringList{"Banco de dados", "Totalizadores", "Soma"}));
    EXPECT_EQ(menu.front().Insert, QStringLiteral("Sum(\"apelido\")"));
    EXPECT_EQ(menu[22].Insert, QString::fromUtf8("Cut(\"texto\", índice , tamanho)"));
    EXPECT_EQ(menu.back().Path, QStringList{"Bloco"});
    EXPECT_EQ(menu.back().Insert, QStringLiteral("[[]]"));
    EXPECT_EQ(ConstantInsertText(QStringLiteral("LOTE")), QStringLiteral("{$LOTE}"));

    EXPECT_EQ(ExportFormatFor(TGraphicType::gtPNG).Extension, QStringLiteral("png"));
    EXPECT_EQ(ExportFormatFor(TGraphicType::gtIcon).Filter, QString::fromUtf8("Ícone (*.ico)|*.ico"));
    EXPECT_EQ(ExportFormatFor(TGraphicType::gtNone).Filter, QStringLiteral("Todos (*.*)|*.*"));
    EXPECT_TRUE(ExportFormatFor(TGraphicType::gtNone).Extension.isEmpty());
    const QStringList filters = DialogFilter(QString::fromUtf8(kPictureOpenFilter)).split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 7);
    EXPECT_EQ(filters[0], QStringLiteral("Todos (*.gif *.jpg *.jpeg *.bmp *.ico *.png *.wmf)"));
    EXPECT_EQ(filters[2], QStringLiteral("Arquivo de Imagem JPEG (*.jpg *.jpeg)"));
}

// ---- on real objects ------------------------------------------------------------------

TEST(FormatDialogModel, EachObjectClassShowsItsTabsAndOpensOnTheRightOne)
{
    Label l;
    struct Case {
        TBasicObject* object;
        std::vector<int> pages;
        int opens;
    };
    const Case cases[] = {
        {&l.add<TShapeObject>(), {pgFill, pgBorders, pgPosition, pgShape}, pgFill},
        {&l.add<TTextObject>(), {pgText, pgFont, pgFill, pgBorders, pgPosition, pgShape}, pgText},
        {&l.add<TFieldObject>(), {pgText, pgFont, pgFill, pgBorders, pgPosition, pgShape}, pgText},
        {&l.add<TPictureObject>(), {pgPicture, pgFill, pgBorders, pgPosition}, pgPicture},
        {&l.add<TLineObject>(), {pgBorders, pgPosition}, pgBorders},
        {&l.add<TFreeHandObject>(), {pgFill, pgBorders, pgPosition}, pgFill},
        {&l.add<TBarcodeObject>(), {pgFill, pgPosition, pgBarcode}, pgBarcode},
        {&l.add<TBarcodeObject2>(), {pgPosition, pgBC2}, pgPosition},
    };
    TFormatDialogModel m(l.data());
    for (const Case& c : cases) {
        c.object->EditFormat(false);
        m.Open({}, {});
        EXPECT_EQ(visiblePages(m), c.pages) << c.object->ClassName().toStdString();
        EXPECT_EQ(m.C.CurrentPage, c.opens) << c.object->ClassName().toStdString();
        EXPECT_EQ(l.data().PreferredPage, -1);
    }
}

TEST(FormatDialogModel, EveryObjectClassRoundTripsUnchanged)
{
    Label l;
    auto& text = l.add<TTextObject>();
    text.SetBounds({10.0535, 4.2, 31.7, 9.99});
    text.Text = QStringLiteral("linha 1\r\nlinha 2");
    text.FontStyle = fsBold | fsUnderline;
    text.FillStyle = TBrushStyle::bsCross;
    text.BorderStyle = TPenStyle::psDashDot;
    text.Borderwidth = 3;
    text.Shape = TShapeType::stRoundRect;
    text.Curvature = 7;
    text.Rotation = TRotationAngle::ra270;
    text.SetAnchors(akRight | akBottom);
    auto& field = l.add<TFieldObject>();
    field.SetFieldName(QStringLiteral("NOME"));
    auto& shape = l.add<TShapeObject>();
    shape.Shape = TShapeType::stCircle;
    auto& line = l.add<TLineObject>();
    auto& hand = l.add<TFreeHandObject>();
    auto& pic = l.add<TPictureObject>();
    pic.PictureFromDB = true;
    pic.PictureDBField = QStringLiteral("FOTO");
    auto& old = l.add<TBarcodeObject>();
    old.SetBarcodeType(bcCode128B);
    old.Text = QStringLiteral("ABC-1");
    auto& script = l.add<TBarcodeObject>();
    script.TextFromScript = true;
    script.Text = QStringLiteral("[[Date()]]");
    auto& bc2 = l.add<TBarcodeObject2>();
    bc2.SetKind(bkCode128B);
    bc2.Input = QStringLiteral("AB12");
    bc2.SetAngle(45); // between the quarter turns: loading must keep it
    bc2.SetBarColor(0x112233);

    TFormatDialogModel m(l.data());
    for (TBasicObject* o : std::initializer_list<TBasicObject*>{&text, &field, &shape, &line, &hand, &pic, &old,
                                                                 &script, &bc2}) {
        const std::string before = fmttest::xmlOf(*o);
        o->EditFormat(false);
        m.Open({QStringLiteral("FOTO"), QStringLiteral("NOME")}, {});
        m.StoreControls();
        o->ApplyFormat(false);
        EXPECT_EQ(fmttest::xmlOf(*o), before) << o->ClassName().toStdString();
    }
    EXPECT_FLOAT_EQ(bc2.Angle(), 45);
}

TEST(FormatDialogModel, StoreClampsSizesAndAlwaysKeepsNoPrefix)
{
    Label l;
    auto& t = l.add<TTextObject>();
    t.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Open({}, {});
    m.C.FontFormat.fill(false);
    struct Case {
        const char* size;
        int font;
        double border;
        int width;
    };
    for (const Case& c : {Case{"abc", 3, 0, 1}, Case{"250", 200, 12, 9}, Case{"14", 14, 4.9, 4}}) {
        m.C.FontSizeText = QString::fromLatin1(c.size);
        m.C.BorderWidth = c.border;
        m.C.Width = -5;
        m.StoreControls();
        EXPECT_EQ(l.data().FontSize, c.font);
        EXPECT_EQ(l.data().BorderWidth, c.width);
        EXPECT_EQ(l.data().ObjWidth, 0);
        EXPECT_EQ(l.data().FontFormat, tf(tfNoPrefix));
    }
    m.C.FontFormat[1] = true; // "Centro Horizontal"
    m.StoreControls();
    EXPECT_EQ(l.data().FontFormat, tf(tfNoPrefix) | tf(tfCenter));

    // A font that is not installed here stays as stored.
    l.data().FontName = QStringLiteral("Sem Fonte");
    m.LoadControls();
    EXPECT_EQ(m.C.FontName, QStringLiteral("Sem Fonte"));
    m.StoreControls();
    EXPECT_EQ(l.data().FontName, QStringLiteral("Sem Fonte"));
}

TEST(FormatDialogModel, UnitsSwitchOnceAndEveryOpeningShowsMillimetres)
{
    Label l;
    auto& s = l.add<TShapeObject>();
    s.SetBounds({10, 20, 40, 25});
    s.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Dpi = 96;
    m.Open({}, {});
    m.SetInPixels(true);
    EXPECT_EQ(m.C.Left, 38);
    m.SetInPixels(true);
    EXPECT_EQ(m.C.Left, 38);
    // Stored in pixels: each value back to millimetres.
    m.StoreControls();
    EXPECT_NEAR(l.data().ObjX, 10.053, 0.001);
    m.SetInPixels(false);
    EXPECT_NEAR(m.C.Left, 10, 25.4 / 96);
    EXPECT_NEAR(m.C.Top, 20, 25.4 / 96);
    // Pixels chosen, then cancelled: the next opening shows millimetres.
    m.SetInPixels(true);
    s.EditFormat(false);
    m.Open({}, {});
    EXPECT_FALSE(m.C.InPixels);
    EXPECT_EQ(m.C.Left, 10);
}

TEST(FormatDialogModel, GridSnapsOnStoreOnlyWhileSwitchedOn)
{
    Label l;
    auto& s = l.add<TShapeObject>();
    s.SetBounds({11.9, 6.6, 12.9, 16.6}); // left, top, right, bottom
    s.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Open({}, {});
    m.StoreControls();
    EXPECT_EQ(l.data().ObjX, 11.9);
    TGridInfo g;
    g.Enabled = true;
    g.X = 3;
    g.Y = 2.2;
    l.surface->SetGrid(g);
    m.StoreControls();
    EXPECT_EQ(l.data().ObjX, 9);
    EXPECT_EQ(l.data().ObjWidth, 3);
    EXPECT_NEAR(l.data().ObjY, 6.6, 1e-9);
    EXPECT_NEAR(l.data().ObjHeight, 8.8, 1e-9);
}

TEST(FormatDialogModel, EachApplyTakesOneUndoStepAndAFailureIsShown)
{
    Label l;
    auto& s = l.add<TShapeObject>();
    s.EditFormat(false);
    TFormatDialogModel m(l.data());
    QStringList errors;
    m.Ui.ShowError = [&](const QString& e) { errors << e; };
    m.Open({}, {});
    m.C.FillItem = 6;
    EXPECT_TRUE(m.Apply());
    EXPECT_EQ(s.FillStyle, TBrushStyle::bsCross);
    m.C.Left = 4;
    EXPECT_TRUE(m.Apply());
    EXPECT_TRUE(m.Apply()); // "&OK"
    EXPECT_EQ(GetRedoUndoSteps().Count(), 3);
    EXPECT_EQ(s.GetX(), 4);
    EXPECT_TRUE(errors.isEmpty());

    struct Failing : TShapeObject {
        using TShapeObject::TShapeObject;
        void ApplyFormat(bool) override { throw std::runtime_error("sem espaço"); }
    };
    auto& f = *dynamic_cast<Failing*>(l.doc.Body().Add(std::make_unique<Failing>(l.doc.Body())));
    f.EditFormat(false);
    m.Open({}, {});
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(errors, QStringList{"sem espaço"});
    EXPECT_EQ(GetRedoUndoSteps().Count(), 3);
    // Still the edited object: the user can put it right and try again.
    EXPECT_EQ(l.data().EditedObject, &f);
}

TEST(FormatDialogModel, FieldListsRunLastToFirstAndSourcesFollowThem)
{
    Label l;
    auto& p = l.add<TPictureObject>();
    p.PictureFromDB = true;
    p.PictureDBField = QStringLiteral("GONE");
    p.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Open({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("K1"), QStringLiteral("K2")});
    EXPECT_EQ(m.C.Fields, (QStringList{"C", "B", "A"}));
    EXPECT_EQ(m.C.Constants, (QStringList{"{$K1}", "{$K2}"}));
    // A field the query no longer has stays, as an extra entry.
    EXPECT_EQ(m.C.PictureFields, (QStringList{"C", "B", "A", "GONE"}));
    EXPECT_EQ(m.C.PictureField, 3);
    EXPECT_TRUE(m.C.PictureFieldEnabled);
    EXPECT_FALSE(m.C.PictureBrowseEnabled);

    m.SetPictureSource(psFromScript);
    EXPECT_TRUE(m.C.TabVisible[pgText]);
    m.C.Text = QStringLiteral("[[FieldValue(\"C\")]]");
    m.StoreControls();
    EXPECT_TRUE(l.data().PictureFromScript);
    EXPECT_EQ(l.data().PictureScript, m.C.Text);
    EXPECT_TRUE(l.data().PictureDBField.isEmpty());
    m.SetPictureSource(psFromFile);
    EXPECT_FALSE(m.C.TabVisible[pgText]);

    // No fields and no binding: the database option cannot be chosen.
    p.PictureFromDB = false;
    p.EditFormat(false);
    m.Open({}, {});
    EXPECT_FALSE(m.C.PictureDBOptionEnabled);
}

TEST(FormatDialogModel, AnOkKeepsEveryFieldBindingTheQueryLacks)
{
    Label l;
    auto& p = l.add<TPictureObject>();
    p.PictureFromDB = true;
    p.PictureDBField = QStringLiteral("FOTO");
    auto& old = l.add<TBarcodeObject>();
    old.TextFromDB = true;
    old.Text = QStringLiteral("EAN");
    auto& bc2 = l.add<TBarcodeObject2>();
    bc2.InputKind = TBarcodeInputKind::ikDB;
    bc2.Input = QStringLiteral("SKU");
    // No query, a query without the fields, and one with them.
    for (const QStringList& fields : {QStringList{}, QStringList{"CODIGO", "NOME"}, QStringList{"FOTO", "EAN", "SKU"}}) {
        for (TBasicObject* o : std::initializer_list<TBasicObject*>{&p, &old, &bc2}) {
            o->EditFormat(false);
            TFormatDialogModel m(l.data());
            m.Open(fields, {});
            EXPECT_TRUE(m.Apply());
        }
        const std::string at = fields.join(u',').toStdString();
        EXPECT_TRUE(p.PictureFromDB) << at;
        EXPECT_EQ(p.PictureDBField, QStringLiteral("FOTO")) << at;
        EXPECT_TRUE(old.TextFromDB) << at;
        EXPECT_EQ(old.Text, QStringLiteral("EAN")) << at;
        EXPECT_EQ(bc2.InputKind, TBarcodeInputKind::ikDB) << at;
        EXPECT_EQ(bc2.Input, QStringLiteral("SKU")) << at;
    }
    // The extra entry is listed after the query's fields, selected; the
    // user can still pick another.
    old.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Open({QStringLiteral("CODIGO"), QStringLiteral("NOME")}, {});
    EXPECT_EQ(m.C.BcFields, (QStringList{"NOME", "CODIGO", "EAN"}));
    EXPECT_EQ(m.C.BcField, 2);
    EXPECT_TRUE(m.C.BcDBOptionEnabled);
    m.C.BcField = 1;
    m.StoreControls();
    EXPECT_EQ(l.data().BarcodeText, QStringLiteral("CODIGO"));
}

TEST(FormatDialogModel, PictureBrowseAndExportWorkOnRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("a.png"));
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png));
    const QString broken = dir.filePath(QStringLiteral("b.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    Label l;
    auto& p = l.add<TPictureObject>();
    p.EditFormat(false);
    TFormatDialogModel m(l.data());
    QStringList errors;
    QString pick;
    QString filter, ext, proposed;
    m.Ui.ShowError = [&](const QString& e) { errors << e; };
    m.Ui.PickOpenPicture = [&](const QString&) { return pick; };
    m.Ui.PickSavePicture = [&](const QString& f, const QString& e, const QString& n) {
        filter = f;
        ext = e;
        proposed = n;
        return dir.filePath(QStringLiteral("out.png"));
    };
    m.Open({}, {});
    pick = png;
    m.BrowsePicture();
    ASSERT_EQ(l.data().Picture.Type(), TGraphicType::gtPNG);
    pick = broken;
    m.BrowsePicture();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(l.data().Picture.Width(), 4); // the former picture stays

    m.ExportPicture();
    EXPECT_EQ(ext, QStringLiteral("png"));
    EXPECT_EQ(filter, QStringLiteral("Imagem PNG (*.png)|*.png"));
    EXPECT_EQ(proposed, QString::fromUtf8("Sem título.png"));
    QFile out(dir.filePath(QStringLiteral("out.png")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QFile in(png);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), in.readAll());

    m.StoreControls();
    p.ApplyFormat(false);
    EXPECT_EQ(p.Picture().Type(), TGraphicType::gtPNG);
}

// ---- the barcode tabs --------------------------------------------------------------------

TEST(FormatBarcodeTabs, NewerTabChecksTheValueLive)
{
    Label l;
    auto& b = l.add<TBarcodeObject2>();
    b.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Open({}, {});
    m.SetBC2Kind(bkEAN13);
    EXPECT_EQ(m.C.Bc2Plain, QStringLiteral("0"));
    EXPECT_EQ(m.C.Bc2PlainMaxLength, 13);
    EXPECT_TRUE(m.C.Bc2PlainDigitsOnly);
    struct Case {
        TBarcodeKind kind;
        const char* value;
        bool invalid;
    };
    for (const Case& c : {Case{bkEAN13, "590123412345", false}, Case{bkEAN13, "12a", true},
                          Case{bkEAN13, "12345678901234", true}, Case{bkEAN13, "5901234123457", false},
                          Case{bkCode39, "abc", true}, Case{bkCode39, "ABC-1", false}}) {
        if (m.GetBC2Kind() != c.kind)
            m.SetBC2Kind(c.kind);
        m.Bc2PlainChanged(QString::fromLatin1(c.value));
        EXPECT_EQ(m.C.Bc2PlainInvalid, c.invalid) << c.value;
    }
    // The check-digit flag reaches the renderer; the colour waits for the next edit.
    m.SetBC2Kind(bkCode128B);
    EXPECT_FALSE(m.C.Bc2PlainDigitsOnly);
    EXPECT_EQ(m.C.Bc2PlainMaxLength, m.PreviewBarcode().MaxInputLength());
    m.Bc2PlainChanged(QStringLiteral("Abc"));
    EXPECT_FALSE(m.C.Bc2PlainInvalid);
    // Not checked while the value comes from elsewhere.
    m.SetBC2Kind(bkEAN13);
    m.SetBC2InputKind(int(TBarcodeInputKind::ikDB));
    m.Bc2PlainChanged(QStringLiteral("x"));
    EXPECT_FALSE(m.C.Bc2PlainInvalid);
}

TEST(FormatBarcodeTabs, NewerTabSourcesRotationAndStore)
{
    Label l;
    auto& b = l.add<TBarcodeObject2>();
    b.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Open({QStringLiteral("COD"), QStringLiteral("DESC")}, {});
    m.SetBC2InputKind(int(TBarcodeInputKind::ikScript));
    EXPECT_TRUE(m.C.TabVisible[pgText]);
    m.Bc2EditScript();
    EXPECT_EQ(m.C.CurrentPage, pgText);
    m.SetBC2InputKind(int(TBarcodeInputKind::ikPlain));
    EXPECT_FALSE(m.C.TabVisible[pgText]);

    m.RotationClicked(1);
    EXPECT_EQ(m.C.Bc2Angle, 90);
    m.SetBC2Angle(400);
    EXPECT_EQ(m.C.Bc2Angle, 360);

    m.SetBC2InputKind(int(TBarcodeInputKind::ikDB));
    m.SetBC2Input(QStringLiteral("COD"));
    EXPECT_EQ(m.C.Bc2Field, 1); // fields last to first
    m.StoreControls();
    EXPECT_EQ(l.data().BC2Input, QStringLiteral("COD"));
    EXPECT_EQ(l.data().BC2InputKind, int(TBarcodeInputKind::ikDB));
    b.ApplyFormat(false);
    EXPECT_EQ(b.InputKind, TBarcodeInputKind::ikDB);
    EXPECT_EQ(b.Input, QStringLiteral("COD"));

    // The same choice on a shape leaves the angle alone.
    auto& s = l.add<TShapeObject>();
    s.EditFormat(false);
    m.Open({}, {});
    m.SetBC2Angle(12);
    m.RotationClicked(1);
    EXPECT_EQ(m.C.Bc2Angle, 12);
    EXPECT_EQ(m.C.RotationItem, 1);
}

TEST(FormatBarcodeTabs, OlderTabInputRulesAndExclusions)
{
    Label l;
    auto& b = l.add<TBarcodeObject>();
    b.EditFormat(false);
    TFormatDialogModel m(l.data());
    m.Open({}, {});
    // No query fields: "Banco de Dados:" cannot be chosen.
    EXPECT_FALSE(m.C.BcDBOptionEnabled);
    for (int t = 0; t < PixelBarcodeTypeCount; ++t) {
        m.BcTypeSelected(t);
        const bool digits = BCdata[t].Num;
        EXPECT_EQ(m.C.BcStaticDigitsOnly, digits) << t;
        EXPECT_EQ(m.C.BcSymbolImage, digits ? kDigitsOnlyImage : kAnyTextImage);
        EXPECT_EQ(m.C.BcSymbolHint, digits ? QStringLiteral("Este tipo suporta apenas números")
                                           : QStringLiteral("Este tipo suporta caracteres alfanuméricos"));
    }
    m.C.BcAutoWidth = true;
    m.BcAutoModulClicked(true);
    EXPECT_FALSE(m.C.BcModulEnabled);
    EXPECT_FALSE(m.C.BcAutoWidth);
    EXPECT_FALSE(m.C.BcAutoWidthEnabled);
    m.BcAutoWidthClicked(true);
    EXPECT_TRUE(m.C.BcModulEnabled);
    EXPECT_FALSE(m.C.BcAutoModul);
    EXPECT_FALSE(m.C.BcAutoModulEnabled);
    m.BcAutoModulClicked(false);
    EXPECT_TRUE(m.C.BcModulEnabled && m.C.BcAutoWidthEnabled && m.C.BcAutoModulEnabled);

    m.SetBcSource(vsScript);
    EXPECT_TRUE(m.C.TabVisible[pgText]);
    EXPECT_FALSE(m.C.BcStaticEnabled);
    m.C.Text = QStringLiteral("[[Date()]]");
    m.C.BcFontSizeText = QStringLiteral("0");
    m.StoreControls();
    EXPECT_EQ(l.data().BarcodeFont.Size(), 3);
    EXPECT_TRUE(l.data().BarcodeTextFromScript);
    EXPECT_EQ(l.data().BarcodeText, QStringLiteral("[[Date()]]"));
    m.SetBcSource(vsStatic);
    EXPECT_FALSE(m.C.TabVisible[pgText]);
    EXPECT_TRUE(m.C.BcStaticEnabled);
}
