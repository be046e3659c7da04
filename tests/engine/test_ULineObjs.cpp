#include "SurfaceFixture.h"

#include "FixedFormat.h"
#include "UFuncs.h"

#include <QBuffer>

#include <sstream>

namespace {

std::string xmlOf(pugi::xml_node n)
{
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

// Rows (or columns) of the image that hold any pixel of `colour`.
std::vector<int> inkRows(const QImage& img, QColor colour)
{
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) == colour) {
                rows.push_back(y);
                break;
            }
    return rows;
}

int countColour(const QImage& img, QColor colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += QColor(img.pixel(x, y)) == colour;
    return n;
}

} // namespace

// ---- line printer commands ---------------------------------------------------------

class LineTest : public LabelTest {};

// Every object on a label takes its PPLA row by one rule, so a vertical
// line drawn along a box's edge stays on the box's row whatever the origin.
TEST_F(LineTest, PplaRowsAgreeWithShapesForAnyOrigin)
{
    auto* line = add<TLineObject>({10, 10, 12, 30});
    line->LineType = TLineType::ltVertical;
    auto* box = add<TShapeObject>({10, 10, 12, 30});
    for (int oy : {0, 3, 7}) {
        TPrintOrigin origin;
        origin.Y = oy;
        const QString l = line->GetPPLACommands({203, origin, 1}, {});
        const QString b = box->GetPPLACommands({203, origin, 1}, {});
        ASSERT_GE(l.size(), 11);
        EXPECT_EQ(l.mid(7, 4), b.mid(7, 4)) << "origin y " << oy;
    }
}

TEST_F(LineTest, Epl2AndPplaCommandsByLineType)
{
    auto* line = add<TLineObject>({10, 10, 50, 14});
    line->Borderwidth = 3;
    const TPrintOrigin origin{};
    // 40 x 4 mm at 203 dpi: width 320 dots, 3 dots thick, at the middle.
    const QString expected = QStringLiteral("LO%1,%2,320,3\n")
                                 .arg(PenWidthPixels(203, 10))
                                 .arg(PenWidthPixels(203, 12 - DeviceToMm(3, 203) / 2));
    EXPECT_EQ(line->GetEPL2Commands({203, origin, 0}), expected);
    TPrintOrigin shifted;
    shifted.X = 5;
    shifted.Y = 7;
    EXPECT_EQ(line->GetEPL2Commands({203, shifted, 0}),
              QStringLiteral("LO%1,%2,320,3\n")
                  .arg(PenWidthPixels(203, 10) + 5)
                  .arg(PenWidthPixels(203, 12 - DeviceToMm(3, 203) / 2) + 7));

    const double t = DeviceToMm(3, ScreenResolution());
    // Rows are measured from the label's lower edge (50 mm label).
    EXPECT_EQ(line->GetPPLACommands({203, origin, 1}, {}),
              QStringLiteral("1X11000") + PrinterNumber(50 - t - 12) + "0100l0400" + PrinterNumber(t) + "\r");
    EXPECT_TRUE(line->GetPPLACommands({203, origin, 0}, {}).isEmpty());

    line->LineType = TLineType::ltVertical;
    EXPECT_EQ(line->GetEPL2Commands({203, origin, 0}),
              QStringLiteral("LO%1,%2,%3,%4\n")
                  .arg(PenWidthPixels(203, 30 - DeviceToMm(3, 203) / 2))
                  .arg(PenWidthPixels(203, 10))
                  .arg(PenWidthPixels(203, DeviceToMm(3, 203)))
                  .arg(PenWidthPixels(203, 4)));
    EXPECT_EQ(line->GetPPLACommands({203, origin, 1}, {}),
              QStringLiteral("1X11000") + PrinterNumber(50 - 4 - 10) + "0300l" + PrinterNumber(t) + "0040\r");
    doc->Page().Orientation = 1;
    EXPECT_TRUE(line->GetPPLACommands({203, origin, 1}, {}).startsWith(QLatin1Char('4')));

    for (TLineType d : {TLineType::ltDiagonalLeft, TLineType::ltDiagonalRight}) {
        line->LineType = d;
        EXPECT_TRUE(line->GetEPL2Commands({203, origin, 0}).isEmpty());
        EXPECT_TRUE(line->GetPPLACommands({203, origin, 1}, {}).isEmpty());
    }
}

TEST_F(LineTest, LineEndsFollowTheTable)
{
    TLineObject line(body());
    const TRect r{10, 20, 51, 61};
    const auto ends = [&](TLineType t, int pen) {
        line.LineType = t;
        return line.LineEnds(r, pen);
    };
    using P = std::pair<QPoint, QPoint>;
    EXPECT_EQ(ends(TLineType::ltHorizontal, 5), P(QPoint(10, 38), QPoint(51, 38))); // 20 + 20 - 2
    EXPECT_EQ(ends(TLineType::ltVertical, 5), P(QPoint(30, 20), QPoint(30, 61)));
    EXPECT_EQ(ends(TLineType::ltDiagonalLeft, 1), P(QPoint(10, 20), QPoint(51, 61)));
    EXPECT_EQ(ends(TLineType::ltDiagonalRight, 1), P(QPoint(51, 20), QPoint(10, 61)));
}

TEST_F(LineTest, PaintsOnlyTheLineWithTheBorderPen)
{
    TTestDesignSurface surface;
    body().SetDesignSurface(&surface);
    auto* line = add<TLineObject>({10, 10, 50, 20});
    line->BorderColor = 0x0000FF;
    line->Borderwidth = 3;
    line->PaintDesign(); // no canvas: nothing
    EXPECT_EQ(countColour(surface.image, Qt::red), 0);
    surface.begin();
    line->PaintDesign();
    surface.end();
    const TRect r = MmRectToDevice({10, 10, 50, 20}, ScreenResolution(), 1.0);
    const int y = r.Top + r.Height() / 2 - 1;
    EXPECT_EQ(inkRows(surface.image, Qt::red), (std::vector<int>{y - 1, y, y + 1}));
    body().SetDesignSurface(nullptr);
}

TEST_F(LineTest, XmlRoundTripAndReadErrors)
{
    auto* line = add<TLineObject>({1, 2, 3, 4});
    line->LineType = TLineType::ltDiagonalRight;
    pugi::xml_document d;
    pugi::xml_node list = d.append_child("objects");
    line->WriteXml(list);
    const std::string xml = xmlOf(list);
    EXPECT_NE(xml.find("<curvature>0</curvature><linetype>ltDiagonalRight</linetype></object>"), std::string::npos);

    TLineObject back(body());
    back.ReadXml(list.first_child());
    EXPECT_EQ(back.LineType, TLineType::ltDiagonalRight);
    EXPECT_DOUBLE_EQ(back.GetY(), 2.0);

    for (const char* bad : {"", "ltSideways"}) {
        pugi::xml_document b;
        b.load_string(xml.c_str());
        pugi::xml_node obj = b.first_child().first_child();
        if (!*bad)
            obj.remove_child("linetype");
        else
            obj.child("linetype").text().set(bad);
        try {
            back.ReadXml(obj);
            ADD_FAILURE() << bad;
        } catch (const plat::ConversionError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Invalid property element")) << e.what();
        }
    }
}

TEST_F(LineTest, CopyAndFormatForceTheLineLook)
{
    TTestDesignSurface surface;
    auto* src = add<TLineObject>({1, 2, 3, 4});
    src->LineType = TLineType::ltVertical;
    auto* shape = add<TShapeObject>({5, 5, 9, 9});
    shape->FillStyle = TBrushStyle::bsSolid;
    shape->FillColor = 0x123456;
    shape->Shape = TShapeType::stEllipse;
    shape->BorderColor = 0x00FF00;

    TLineObject a(body());
    a.AssignFrom(*shape);
    EXPECT_EQ(a.FillStyle, TBrushStyle::bsClear);
    EXPECT_EQ(a.FillColor, clWhite);
    EXPECT_EQ(a.Shape, TShapeType::stRectangle);
    EXPECT_EQ(a.BorderColor, 0x00FF00);
    a.StyleOnly = true;
    a.AssignFrom(*src);
    EXPECT_EQ(a.LineType, TLineType::ltHorizontal);
    a.StyleOnly = false;
    a.AssignFrom(*src);
    EXPECT_EQ(a.LineType, TLineType::ltVertical);

    a.EditFormat(false);
    TFormatDialogData& f = DesignerCallbacks().FormatDialog();
    EXPECT_EQ(f.VisibleTabs & (ftBorders | ftShape | ftFill), uint32_t(ftBorders));
    f.FillStyle = int(TBrushStyle::bsSolid);
    f.Shape = int(TShapeType::stCircle);
    a.ApplyFormat(false);
    EXPECT_EQ(a.FillStyle, TBrushStyle::bsClear);
    EXPECT_EQ(a.Shape, TShapeType::stRectangle);
}

// ---- free-hand objects on the design surface ---------------------------------------------

class FreeHandTest : public SurfaceTest {
protected:
    TFreeHandObject* addFreeHand(const TFloatRect& r)
    {
        auto* f = add<TFreeHandObject>(r);
        f->ResizeBitmap();
        f->BorderColor = 0x0000FF; // red strokes
        return f;
    }
    // Inside the object, clear of the tool buttons.
    QPoint drawingPoint(const TFreeHandObject& f) const { return px(f.GetX() + 15, f.GetY() + 15); }
};

TEST_F(FreeHandTest, DraggingDrawsInsteadOfMoving)
{
    auto* f = addFreeHand({10, 5, 50, 45});
    const QPoint start = drawingPoint(*f);
    pressPx(start);
    EXPECT_EQ(image.cursor, Qt::CrossCursor);
    movePx(start + QPoint(20, 0));
    releasePx(start + QPoint(20, 0));
    EXPECT_DOUBLE_EQ(f->GetX(), 10.0);
    EXPECT_GT(countColour(f->Drawing(), Qt::red), 15);
    // The stroke starts at the press point in drawing pixels.
    const int y = MmToDevice(ScreenResolution(), 1.0, doc->Body().ScreenToMm(start.x(), start.y()).Y - 5);
    EXPECT_EQ(inkRows(f->Drawing(), Qt::red), std::vector<int>{y});
    // A drawing is a change like any other.
    EXPECT_TRUE(callbacks().Modified());
    EXPECT_EQ(GetRedoUndoSteps().Count(), 1);
}

TEST_F(FreeHandTest, TwoSelectedMoveTogether)
{
    auto* f = addFreeHand({10, 5, 50, 45});
    auto* s = add<TShapeObject>({60, 5, 70, 15});
    ui->Selection().Add(s);
    ui->Selection().Add(f);
    const QPoint start = drawingPoint(*f);
    pressPx(start);
    movePx(start + QPoint(8, 0));
    releasePx(start + QPoint(8, 0));
    EXPECT_GT(f->GetX(), 10.0);
    EXPECT_GT(s->GetX(), 60.0);
    EXPECT_EQ(countColour(f->Drawing(), Qt::red), 0);
}

TEST_F(FreeHandTest, ToolButtonsToggleEraserAndMoveTheObject)
{
    auto* f = addFreeHand({10, 5, 50, 45});
    const QPoint topLeft = px(10, 5);
    pressPx(topLeft + QPoint(9, 9)); // pencil button
    releasePx(topLeft + QPoint(9, 9));
    EXPECT_FALSE(f->Eraser);
    pressPx(topLeft + QPoint(9, 26)); // eraser button
    EXPECT_TRUE(f->Eraser);
    EXPECT_NE(image.cursor, Qt::CrossCursor);
    movePx(topLeft + QPoint(9 + 12, 26));
    releasePx(topLeft + QPoint(9 + 12, 26));
    EXPECT_GT(f->GetX(), 10.0);
    EXPECT_FALSE(f->OnTools());
}

TEST_F(FreeHandTest, EraserStrokesAreTwiceAsWideInFillColour)
{
    auto* f = addFreeHand({10, 5, 50, 45});
    f->Borderwidth = 2;
    f->FillColor = 0x00FF00;
    f->ClearDrawing(); // all green
    f->Eraser = true;
    f->FillColor = 0xFF0000; // erase in blue so the stroke can be seen
    const QPoint start = drawingPoint(*f);
    pressPx(start);
    EXPECT_TRUE(f->Eraser);
    movePx(start + QPoint(30, 0));
    releasePx(start + QPoint(30, 0));
    EXPECT_EQ(inkRows(f->Drawing(), Qt::blue).size(), 4u);
}

TEST_F(FreeHandTest, ClearDrawingUsesTheFillBrush)
{
    auto* f = addFreeHand({10, 5, 30, 25});
    f->FillColor = 0x0000FF;
    f->ClearDrawing();
    const int all = f->Drawing().width() * f->Drawing().height();
    EXPECT_EQ(countColour(f->Drawing(), Qt::red), all);
    f->FillColor = 0x00FF00;
    f->FillStyle = TBrushStyle::bsClear;
    f->ClearDrawing();
    EXPECT_EQ(countColour(f->Drawing(), Qt::red), all);
}

TEST_F(FreeHandTest, ResizeWithHandleResizesTheDrawingAtRelease)
{
    auto* f = addFreeHand({10, 5, 30, 25});
    const QSize before = f->Drawing().size();
    press(30, 25); // bottom-right handle
    movePx(px(30, 25) + QPoint(40, 0));
    EXPECT_EQ(f->Drawing().size(), before);
    releasePx(px(30, 25) + QPoint(40, 0));
    const int dpi = ScreenResolution();
    EXPECT_EQ(f->Drawing().size(), QSize(MmToDevice(dpi, 1, f->GetWidth()), MmToDevice(dpi, 1, f->GetHeight())));
    EXPECT_GT(f->Drawing().width(), before.width());
}

TEST_F(FreeHandTest, DrawingSurvivesTheFileAndCopies)
{
    auto* f = addFreeHand({10, 5, 30, 25});
    const QPoint start = drawingPoint(*f);
    pressPx(start);
    movePx(start + QPoint(0, 20));
    releasePx(start + QPoint(0, 20));
    const int ink = countColour(f->Drawing(), Qt::red);
    ASSERT_GT(ink, 10);

    pugi::xml_document d;
    pugi::xml_node list = d.append_child("objects");
    f->WriteXml(list);
    TFreeHandObject back(doc->Body());
    back.ReadXml(list.first_child());
    EXPECT_EQ(back.Drawing().size(), f->Drawing().size());
    EXPECT_EQ(countColour(back.Drawing(), Qt::red), ink);

    TFreeHandObject copy(doc->Body());
    copy.AssignFrom(*f);
    EXPECT_EQ(countColour(copy.Drawing(), Qt::red), ink);
    TFreeHandObject style(doc->Body());
    style.StyleOnly = true;
    style.AssignFrom(*f);
    EXPECT_EQ(countColour(style.Drawing(), Qt::red), 0);

    // An empty "picture" keeps the drawing.
    list.first_child().child("picture").text().set("");
    back.ReadXml(list.first_child());
    EXPECT_EQ(countColour(back.Drawing(), Qt::red), ink);
}

TEST_F(FreeHandTest, DamagedOrOversizedPictureFailsTheRead)
{
    auto* f = addFreeHand({10, 5, 30, 25});
    pugi::xml_document d;
    pugi::xml_node list = d.append_child("objects");
    f->WriteXml(list);
    pugi::xml_node pic = list.first_child().child("picture");

    // A bitmap header that declares 60000 x 60000 pixels.
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    small.save(&buf, "BMP");
    const auto put32 = [&](int at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(18, 60000);
    put32(22, 60000);

    for (const QString& hex : {QStringLiteral("ZZ00"), QStringLiteral("00112233"), GraphicToHex(bmp)}) {
        pic.text().set(hex.toUtf8().constData());
        TFreeHandObject back(doc->Body());
        EXPECT_THROW(back.ReadXml(list.first_child()), plat::ConversionError) << hex.left(20).toStdString();
    }
}

TEST_F(FreeHandTest, ContextMenuOffersClearing)
{
    auto* f = addFreeHand({10, 5, 30, 25});
    f->FillColor = 0x0000FF;
    image.onPopup = [](QMenu& m) { m.actions().last()->trigger(); };
    press(20, 15, TMouseButton::mbRight);
    EXPECT_EQ(image.menuTitles.last(), QStringLiteral("Limpar imagem"));
    EXPECT_EQ(countColour(f->Drawing(), Qt::red), f->Drawing().width() * f->Drawing().height());
}
