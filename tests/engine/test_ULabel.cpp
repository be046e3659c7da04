#include "LabelFixture.h"

#include "FixedFormat.h"
#include "UScript.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string xmlOf(pugi::xml_node n)
{
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

pugi::xml_document parse(const char* text)
{
    pugi::xml_document d;
    EXPECT_TRUE(d.load_string(text));
    return d;
}

} // namespace

// ---- page -----------------------------------------------------------------------

TEST(Page, LabelSizePortraitAndLandscape)
{
    TPage p;
    p.Margins = {10, 10, 15, 15};
    p.LabelsAcross = 3;
    p.LabelsDown = 8;
    p.SpacingHorz = 2.5;
    EXPECT_DOUBLE_EQ(p.GetUsableWidth(), 190);
    EXPECT_NEAR(p.GetLabelWidth(), 61.6667, 1e-4);
    EXPECT_DOUBLE_EQ(p.GetUsableHeight(), 267);
    EXPECT_DOUBLE_EQ(p.GetLabelHeight(), 33.375);
    EXPECT_EQ(p.GetLabelCount(), 24);

    p.Orientation = 1;
    EXPECT_DOUBLE_EQ(p.GetPageWidth(), 297);
    EXPECT_DOUBLE_EQ(p.GetPageHeight(), 210);
    EXPECT_EQ(p.GetLabelsAcross(), 8);
    EXPECT_EQ(p.GetLabelsDown(), 3);
    EXPECT_DOUBLE_EQ(p.GetSpacingHorz(), 0);
    EXPECT_DOUBLE_EQ(p.GetSpacingVert(), 2.5);
    EXPECT_DOUBLE_EQ(p.GetUsableWidth(), 267);
    EXPECT_DOUBLE_EQ(p.GetLabelWidth(), 33.375);
    EXPECT_DOUBLE_EQ(p.GetUsableHeight(), 190);
    EXPECT_NEAR(p.GetLabelHeight(), 61.6667, 1e-4);
    // Stored values stay portrait; margins turn with the sheet.
    EXPECT_EQ(p.LabelsAcross, 3);
    p.Margins = {1, 2, 3, 4};
    const TMargins m = p.GetMargins();
    EXPECT_EQ(m.Left, 3);
    EXPECT_EQ(m.Top, 1);
    EXPECT_EQ(m.Right, 4);
    EXPECT_EQ(m.Bottom, 2);
}

TEST(Page, CountsBelowOneKeepSizesFinite)
{
    TPage p;
    p.LabelsAcross = 0;
    p.LabelsDown = -2;
    EXPECT_DOUBLE_EQ(p.GetLabelWidth(), 210);
    EXPECT_DOUBLE_EQ(p.GetLabelHeight(), 297);
}

TEST(Page, XmlRoundTripAndReadDefaults)
{
    TPage p;
    p.Width = 101.5;
    p.Height = 40.25;
    p.Orientation = 1;
    p.Margins = {1, 2, 3, 4.5};
    p.LabelsAcross = 2;
    p.LabelsDown = 3;
    p.SpacingHorz = 1.5;
    p.SpacingVert = 0.5;
    pugi::xml_document d;
    pugi::xml_node root = d.append_child("root");
    p.WriteXml(root);
    EXPECT_EQ(xmlOf(root.child("page")),
              "<page width=\"101.5000000\" height=\"40.2500000\" spacing-horz=\"1.5000000\" spacing-vert=\"0.5000000\" "
              "orientation=\"1\" vert-labels=\"3\" horz-labels=\"2\"><margins margin-left=\"1.0000000\" "
              "margin-right=\"2.0000000\" margin-top=\"3.0000000\" margin-bottom=\"4.5000000\"/></page>");
    TPage q;
    q.ReadXml(root);
    EXPECT_EQ(q.Width, 101.5);
    EXPECT_EQ(q.Margins.Bottom, 4.5);
    EXPECT_EQ(q.LabelsDown, 3);
    EXPECT_EQ(q.SpacingVert, 0.5);

    // Missing attributes: floats 0, orientation 0, counts 1; no margins
    // element keeps the margins. A page without a size reads as 0 mm wide,
    // which no page can be.
    auto sparse = parse("<root><page width=\"50\" height=\"20\"/></root>");
    q.ReadXml(sparse.child("root"));
    EXPECT_EQ(q.Width, 50);
    EXPECT_EQ(q.SpacingHorz, 0);
    EXPECT_EQ(q.Orientation, 0);
    EXPECT_EQ(q.LabelsAcross, 1);
    EXPECT_EQ(q.Margins.Bottom, 4.5);
    EXPECT_THROW(q.ReadXml(parse("<root><page/></root>").child("root")), EPageError);
    EXPECT_EQ(q.Width, 50);

    // No page element: nothing changes. Letters in a float: the load fails
    // and the page keeps its values.
    TPage r;
    r.ReadXml(parse("<root/>").child("root"));
    EXPECT_EQ(r.Width, 210);
    EXPECT_THROW(r.ReadXml(parse("<root><page width=\"abc\" height=\"5\"/></root>").child("root")),
                 plat::ConversionError);
    EXPECT_EQ(r.Height, 297);
}

TEST(Page, ValuesOutsideTheirBoundsRefuseThePageAndKeepTheOldOne)
{
    struct Case { const char* attrs; const char* margins; const char* message; } cases[] = {
        {"width=\"-5\" height=\"1e300\"", nullptr, "A largura da página (-5 mm) está fora dos limites aceitos: de 10 a 5000 mm."},
        {"width=\"100\" height=\"1e300\"", nullptr, "A altura da página (1e+300 mm) está fora dos limites aceitos: de 10 a 5000 mm."},
        {"width=\"100\" height=\"100000\"", nullptr, "A altura da página (100000 mm) está fora dos limites aceitos: de 10 a 5000 mm."},
        {"width=\"9.99\" height=\"50\"", nullptr, "A largura da página (9.99 mm) está fora dos limites aceitos: de 10 a 5000 mm."},
        {"width=\"5000.01\" height=\"50\"", nullptr, nullptr},
        {"width=\"100\" height=\"50\" spacing-horz=\"-1\"", nullptr, nullptr},
        {"width=\"100\" height=\"50\" spacing-vert=\"6000\"", nullptr, nullptr},
        {"width=\"100\" height=\"50\" horz-labels=\"0\"", nullptr,
         "O número de etiquetas na horizontal (0) está fora dos limites aceitos: de 1 a 9999."},
        {"width=\"100\" height=\"50\" vert-labels=\"10000\"", nullptr, nullptr},
        {"width=\"100\" height=\"50\"", "margin-left=\"-0.5\"", "A margem esquerda (-0.5 mm) está fora dos limites aceitos: de 0 a 5000 mm."},
        {"width=\"100\" height=\"50\"", "margin-bottom=\"1e9\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        TPage page;
        std::string xml = std::string("<root><page ") + c.attrs + ">";
        if (c.margins)
            xml += std::string("<margins ") + c.margins + "/>";
        xml += "</page></root>";
        try {
            page.ReadXml(parse(xml.c_str()).child("root"));
            ADD_FAILURE() << "read";
        } catch (const EPageError& e) {
            if (c.message)
                EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(page.Width, 210);
        EXPECT_EQ(page.Height, 297);
    }
    // The bounds themselves are pages, and labels without room stay
    // readable: the page dialog can make them.
    TPage page;
    page.ReadXml(parse("<root><page width=\"10\" height=\"5000\" horz-labels=\"9999\" vert-labels=\"1\">"
                       "<margins margin-left=\"8\" margin-right=\"8\"/></page></root>")
                     .child("root"));
    EXPECT_EQ(page.Width, 10);
    EXPECT_EQ(page.Height, 5000);
    EXPECT_EQ(page.LabelsAcross, 9999);
    EXPECT_LT(page.GetLabelWidth(), 0);
}

// ---- document -----------------------------------------------------------------

class DocumentTest : public LabelTest {};

TEST_F(DocumentTest, NewDocumentDefaults)
{
    TGLabel g;
    EXPECT_EQ(g.RepeatPrintTimes, 1);
    EXPECT_EQ(g.MaxPrint, 1);
    EXPECT_EQ(g.JumpLabels, 0);
    EXPECT_FALSE(g.RepeatPrintByField || g.UseMaxPrint || g.GroupLabels || g.PrintTopBottom ||
                 g.JumpLabelsByConstant || g.RepeatPrintByConstant || g.PrintDirByConstant);
    EXPECT_EQ(g.Page().GetLabelWidth(), 210);
    EXPECT_EQ(g.Page().GetLabelHeight(), 297);
    EXPECT_EQ(g.Body().Count(), 0);
}

TEST_F(DocumentTest, ClampJumpLabelsAcrossRows)
{
    struct Case {
        int across, down, jump, expected;
    };
    // Jumps cross rows and pages (a roll prints its empty rows); only what
    // no job can mean is held back.
    for (const Case c : {Case{2, 3, 10, 10}, Case{2, 1, 3, 3}, Case{1, 1, 10, 10}, Case{0, 3, 2, 2},
                         Case{2, 3, -4, 0}, Case{1, 1, 1000000, TGLabel::MaxJumpLabels}}) {
        doc->Page().LabelsAcross = c.across;
        doc->Page().LabelsDown = c.down;
        doc->JumpLabels = c.jump;
        doc->ClampJumpLabels();
        EXPECT_EQ(doc->JumpLabels, c.expected) << c.across << "x" << c.down << " jump " << c.jump;
    }
}

TEST_F(DocumentTest, SettingsFromTemplates)
{
    TScripting s;
    doc->RepeatPrintTimes = 7;
    doc->JumpLabels = 2;
    doc->PrintTopBottom = true;
    EXPECT_EQ(doc->GetRepeatCount(s), 7);
    EXPECT_EQ(doc->GetJumpLabels(s), 2);
    EXPECT_TRUE(doc->GetPrintTopBottom(s));

    doc->RepeatPrintByConstant = doc->JumpLabelsByConstant = doc->PrintDirByConstant = true;
    struct Case {
        const char* text;
        int copies, jump;
    };
    for (const Case c : {Case{"3", 3, 3}, Case{"abc", 1, 0}, Case{"0", 0, 0}, Case{"[[Bogus()]]", 1, 0},
                         Case{"$1A", 1, 0}}) {
        doc->RepeatPrintConstant = doc->JumpLabelsConstant = QString::fromUtf8(c.text);
        EXPECT_EQ(doc->GetRepeatCount(s), c.copies) << c.text;
        EXPECT_EQ(doc->GetJumpLabels(s), c.jump) << c.text;
    }
    doc->PrintDirConstant = QStringLiteral("VERTICAL");
    EXPECT_TRUE(doc->GetPrintTopBottom(s));
    doc->PrintDirConstant = QStringLiteral("vertical ");
    EXPECT_FALSE(doc->GetPrintTopBottom(s));
}

TEST_F(DocumentTest, GlabelXml)
{
    doc->RepeatPrintByField = true;
    doc->RepeatPrintTimes = 4;
    doc->RepeatPrintFieldName = QStringLiteral("QTD");
    doc->JumpLabels = 3;
    doc->MaxPrint = 9;
    doc->UseMaxPrint = true;
    doc->GroupLabels = true;
    doc->PrintTopBottom = true;
    doc->JumpLabelsByConstant = true;
    doc->PrintDirConstant = QStringLiteral("{$dir}");
    doc->JumpLabelsConstant = QStringLiteral("[[a]]>");
    doc->RepeatPrintByConstant = true;
    doc->RepeatPrintConstant = QStringLiteral("{$n}");
    doc->PrintDirByConstant = true;
    doc->Information().Name = QStringLiteral("Etiqueta ação");
    doc->Information().Data = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));

    pugi::xml_document d;
    pugi::xml_node root = d.append_child("root");
    doc->WriteXml(root);
    const std::string x = xmlOf(root);
    EXPECT_NE(x.find("<glabel repeatprint-byfield=\"1\" repeatprint-byconstant=\"1\" repeatprint-times=\"4\" "
                     "jump-labels=\"3\" jump-labels-byconstant=\"1\" use-maxprint=\"1\" maxprint=\"9\" "
                     "group-labels=\"1\" print-topbottom=\"1\" printdir-byconstant=\"1\">"
                     "<repeatprint-fieldname><![CDATA[QTD]]></repeatprint-fieldname>"
                     "<repeatprint-constant><![CDATA[{$n}]]></repeatprint-constant>"
                     "<jump-labels-constant>"),
              std::string::npos)
        << x;
    EXPECT_EQ(std::string(root.child("glabel").last_child().name()), "information");
    EXPECT_STREQ(root.child("glabel").child("information").child("data").child_value(), "2024-03-05 14:07:09");

    TGLabel back;
    back.ReadXml(root);
    EXPECT_TRUE(back.RepeatPrintByField && back.UseMaxPrint && back.GroupLabels && back.PrintTopBottom &&
                back.JumpLabelsByConstant && back.RepeatPrintByConstant && back.PrintDirByConstant);
    EXPECT_EQ(back.RepeatPrintTimes, 4);
    EXPECT_EQ(back.MaxPrint, 9);
    EXPECT_EQ(back.JumpLabelsConstant, QStringLiteral("[[a]]>"));
    EXPECT_EQ(back.Information().Name, QStringLiteral("Etiqueta ação"));
    EXPECT_EQ(back.Information().Data, doc->Information().Data);

    // No attributes: a new document's settings. No element: nothing changes.
    back.ReadXml(parse("<root><glabel/></root>").child("root"));
    EXPECT_FALSE(back.RepeatPrintByField || back.UseMaxPrint);
    EXPECT_EQ(back.RepeatPrintTimes, 1);
    EXPECT_EQ(back.MaxPrint, 1);
    EXPECT_TRUE(back.RepeatPrintConstant.isEmpty());
    doc->ReadXml(parse("<root/>").child("root"));
    EXPECT_EQ(doc->MaxPrint, 9);
}

TEST(Information, DateForms)
{
    using T = TEtiquetaInformations;
    EXPECT_EQ(T::DateTimeToText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("2024-03-05"));
    EXPECT_EQ(T::DateTimeToText(T::ZeroDate()), QStringLiteral("1899-12-30"));
    EXPECT_EQ(T::TextToDateTime(QStringLiteral("2024-03-05 2:07:09 PM")), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(T::TextToDateTime(QStringLiteral("2024-03-05")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    for (const char* bad : {"", "ontem", "2024-13-01", "2024/03/05", "2024-03-05 25:00:00", "2024-03-05 13:00 PM"})
        EXPECT_THROW(T::TextToDateTime(QString::fromUtf8(bad)), plat::ConversionError) << bad;

    T info;
    pugi::xml_document d;
    info.ReadXml(d.append_child("information")); // no "data": now
    EXPECT_LE(std::llabs(info.Data.secsTo(QDateTime::currentDateTime())), 5);
    auto bad = parse("<information><name>x</name><data>nunca</data></information>");
    EXPECT_THROW(info.ReadXml(bad.child("information")), plat::ConversionError);
    EXPECT_TRUE(info.Name.isEmpty());
}

TEST_F(DocumentTest, DestroyLetsTheDesignSurfaceCloseOnce)
{
    int closed = 0;
    {
        TGLabel g;
        auto s = std::make_unique<TTestDesignSurface>();
        s->closed = &closed;
        g.SetDesignSurface(std::move(s));
        EXPECT_NE(g.Body().DesignSurface(), nullptr);
    }
    EXPECT_EQ(closed, 1);
    TGLabel* a = GetGLabel();
    EXPECT_EQ(GetGLabel(), a);
    FreeGLabel();
}

// ---- registry and object base ----------------------------------------------------------

TEST_F(LabelTest, RegistryLooksUpIgnoringCase)
{
    ASSERT_NE(FindObjectClass(QStringLiteral("tshapeobject")), nullptr);
    EXPECT_EQ(FindObjectClass(QStringLiteral("TFIELDOBJECT"))->Name, QStringLiteral("TFieldObject"));
    EXPECT_EQ(FindObjectClass(QStringLiteral("TNoSuchObject")), nullptr);
    EXPECT_EQ(body().CreateObject(QString(), false, 0, 0, true), nullptr);
    EXPECT_EQ(body().CreateObject(QStringLiteral("TNoSuchObject"), false, 0, 0, true), nullptr);
}

TEST_F(LabelTest, NewObjectIsAFifthOfTheSmallerSide)
{
    TBasicObject* a = body().CreateObject(QStringLiteral("TShapeObject"), false, 0, 0, false);
    EXPECT_DOUBLE_EQ(a->GetWidth(), 10);
    EXPECT_DOUBLE_EQ(a->GetHeight(), 10);
    EXPECT_DOUBLE_EQ(a->GetX(), 0);
    doc->Page().Width = 30;
    doc->Page().Height = 200;
    TBasicObject* b = body().CreateObject(QStringLiteral("TShapeObject"), false, 5, 7, false);
    EXPECT_DOUBLE_EQ(b->GetWidth(), 6);
    EXPECT_DOUBLE_EQ(b->Bounds().Right, 11);
    EXPECT_DOUBLE_EQ(b->Bounds().Bottom, 13);
    EXPECT_TRUE(DesignerCallbacks().Modified());
}

TEST_F(LabelTest, HitHandleCodes)
{
    auto* o = add<TShapeObject>({10, 10, 40, 30});
    struct Case {
        double x, y;
        int code;
    };
    for (const Case c : {Case{10.2, 20, hcLeft}, Case{25, 10.4, hcTop}, Case{40.3, 29.8, hcBottomRight}, Case{25, 20, hcInside},
                         Case{9.4, 20, hcNone}, Case{9.6, 9.6, hcTopLeft}, Case{40.5, 10, hcTopRight},
                         Case{10, 30, hcBottomLeft}, Case{25, 30.5, hcBottom}, Case{39.6, 20, hcRight}})
        EXPECT_EQ(o->HitHandle(c.x, c.y, 0.5), c.code) << c.x << "," << c.y;
    // Narrower than two tolerances: the left edge wins; lower: the top edge.
    auto* thin = add<TShapeObject>({50, 10, 50.6, 10.6});
    EXPECT_EQ(thin->HitHandle(50.5, 10.5, 0.5), hcTopLeft);
}

TEST_F(LabelTest, FocusedHandleWinsInsideGoesToTop)
{
    auto* below = add<TShapeObject>({10, 10, 40, 30});
    auto* above = add<TShapeObject>({5, 5, 45, 35});
    TBodyHit h = body().HitTest(below, 10, 20);
    EXPECT_EQ(h.Object, below);
    EXPECT_EQ(h.Handle, hcLeft);
    h = body().HitTest(below, 25, 20);
    EXPECT_EQ(h.Object, above);
    EXPECT_EQ(h.Handle, hcInside);
    EXPECT_EQ(body().HitTest(nullptr, 90, 45).Object, nullptr);
}

TEST_F(LabelTest, ZOrderAndEvents)
{
    auto* a = add<TShapeObject>({0, 0, 1, 1});
    auto* b = add<TShapeObject>({0, 0, 1, 1});
    auto* c = add<TShapeObject>({0, 0, 1, 1});
    std::vector<int> events;
    body().AddObserver([&](TLabelBody&, TBasicObject*, TBodyChange k) { events.push_back(k); });
    const auto order = [&] {
        std::vector<TBasicObject*> v;
        for (int i = 0; i < body().Count(); ++i)
            v.push_back(body().GetObject(i));
        return v;
    };
    body().BringToFront(a);
    EXPECT_EQ(order(), (std::vector<TBasicObject*>{b, c, a}));
    EXPECT_EQ(events, (std::vector<int>{bcRemoved, bcAdded}));
    body().SendToBack(c);
    EXPECT_EQ(order(), (std::vector<TBasicObject*>{c, b, a}));
    events.clear();
    body().BringForward(a);
    body().SendBackward(c);
    EXPECT_EQ(order(), (std::vector<TBasicObject*>{c, b, a}));
    body().BringForward(c);
    EXPECT_EQ(order(), (std::vector<TBasicObject*>{b, c, a}));
    EXPECT_TRUE(events.empty());
    body().RemoveObject(c);
    EXPECT_EQ(body().IndexOf(c), -1);
    std::unique_ptr<TBasicObject> out = body().Extract(b);
    EXPECT_EQ(out.get(), b);
    EXPECT_EQ(events, (std::vector<int>{bcRemoved, bcRemoved}));
}

TEST_F(LabelTest, EveryObserverHearsEveryChangeUntilRemoved)
{
    std::vector<std::string> heard;
    int second = 0;
    const int first = body().AddObserver([&](TLabelBody&, TBasicObject*, TBodyChange k) {
        heard.push_back("1:" + std::to_string(k));
        if (k == bcCleared)
            body().RemoveObserver(second); // not told of this change any more
    });
    second = body().AddObserver([&](TLabelBody&, TBasicObject* o, TBodyChange k) {
        heard.push_back("2:" + std::to_string(k) + (o ? "o" : "-"));
    });
    int selfRemoving = 0;
    selfRemoving = body().AddObserver([&](TLabelBody&, TBasicObject*, TBodyChange) {
        heard.emplace_back("3");
        body().RemoveObserver(selfRemoving);
    });

    auto* a = add<TShapeObject>({0, 0, 1, 1});
    body().RemoveObject(a);
    body().Clear();
    EXPECT_EQ(heard, (std::vector<std::string>{"1:0", "2:0o", "3", "1:1", "2:1o", "1:2"}));

    body().RemoveObserver(first);
    heard.clear();
    add<TShapeObject>({0, 0, 1, 1});
    EXPECT_TRUE(heard.empty());
}

TEST_F(LabelTest, AssignMakesAnIndependentCopy)
{
    TLabelBody copy(*doc);
    std::vector<int> events;
    copy.AddObserver([&](TLabelBody&, TBasicObject*, TBodyChange k) { events.push_back(k); });
    TLabelBody empty(*doc);
    copy.Assign(&empty);
    EXPECT_EQ(events, std::vector<int>{bcCleared});

    auto* s = add<TShapeObject>({1, 2, 3, 4});
    s->FillColor = 0x123456;
    auto* t = add<TTextObject>({5, 6, 7, 8});
    t->Text = QStringLiteral("abc");
    copy.Assign(&body());
    ASSERT_EQ(copy.Count(), 2);
    auto* s2 = dynamic_cast<TShapeObject*>(copy.GetObject(0));
    auto* t2 = dynamic_cast<TTextObject*>(copy.GetObject(1));
    ASSERT_TRUE(s2 && t2);
    EXPECT_NE(s2, s);
    EXPECT_EQ(s2->FillColor, 0x123456);
    EXPECT_EQ(s2->Bounds().Bottom, 4);
    EXPECT_EQ(t2->Text, QStringLiteral("abc"));
    s->FillColor = 0;
    EXPECT_EQ(s2->FillColor, 0x123456);
}

TEST_F(LabelTest, AnchorsFollowTheLabel)
{
    auto* o = add<TShapeObject>({10, 10, 20, 20});
    o->SetAnchors(akRight);
    EXPECT_DOUBLE_EQ(o->Bounds().Right, 100);
    doc->Page().Width = 120;
    body().ApplyAnchors();
    EXPECT_DOUBLE_EQ(o->Bounds().Right, 120);
    EXPECT_DOUBLE_EQ(o->Bounds().Left, 10);
    o->SetAnchors(akLeft | akTop | akRight | akBottom);
    EXPECT_DOUBLE_EQ(o->GetWidth(), 120);
    EXPECT_DOUBLE_EQ(o->GetHeight(), 50);
}

TEST_F(LabelTest, ViewConversionsAndGrid)
{
    auto s = std::make_unique<TTestDesignSurface>();
    TTestDesignSurface* surface = s.get();
    doc->SetDesignSurface(std::move(s));
    // No scroll bars: no offset (and no division by a zero range).
    EXPECT_EQ(body().GetScrollOffsetMm().X, 0);
    surface->zoom = 2;
    surface->rangeX = 100;
    surface->posX = 50;
    surface->rangeY = 100;
    surface->posY = 10;
    const TFloatPoint off = body().GetScrollOffsetMm();
    EXPECT_DOUBLE_EQ(off.X, 50);
    EXPECT_DOUBLE_EQ(off.Y, 5);
    const TFloatPoint v = body().ViewToLabelMm(10, 10);
    EXPECT_DOUBLE_EQ(v.X, 55);
    EXPECT_DOUBLE_EQ(v.Y, 10);
    const QPoint p = body().MmToScreen(55, 10);
    const TFloatPoint back = body().ScreenToMm(p.x(), p.y());
    EXPECT_NEAR(back.X, 55, 0.2);
    EXPECT_NEAR(back.Y, 10, 0.2);

    surface->zoom = 1;
    surface->posX = surface->posY = 0;
    surface->grid = true;
    TBasicObject* o = body().CreateObject(QStringLiteral("TShapeObject"), true, 4.5, 7.9, false);
    EXPECT_DOUBLE_EQ(o->GetX(), 3);
    EXPECT_DOUBLE_EQ(o->GetY(), 6);
    EXPECT_DOUBLE_EQ(o->Bounds().Right, 12);
    surface->gridX = 0; // a damaged grid step snaps nothing
    TBasicObject* q = body().CreateObject(QStringLiteral("TShapeObject"), false, 4.5, 7.9, false);
    EXPECT_DOUBLE_EQ(q->GetX(), 4.5);
}

namespace {
class TBrokenShape : public TShapeObject {
public:
    using TShapeObject::TShapeObject;
    void PaintDesign() override { throw std::runtime_error("broken"); }
};
} // namespace

TEST_F(LabelTest, DesignPaintErrorDrawsAMarkAndKeepsGoing)
{
    auto s = std::make_unique<TTestDesignSurface>(QSize(200, 200));
    TTestDesignSurface* surface = s.get();
    doc->SetDesignSurface(std::move(s));
    auto* broken = add<TBrokenShape>({10, 10, 30, 30});
    surface->begin();
    EXPECT_NO_THROW(broken->PaintDesignGuarded());
    surface->end();
    const QRect r(QPoint(MmToDevice(96, 1, 10), MmToDevice(96, 1, 10)), QPoint(MmToDevice(96, 1, 30) - 1, MmToDevice(96, 1, 30) - 1));
    const QPoint centre = r.center();
    EXPECT_EQ(QColor(surface->image.pixel(centre)), QColor(Qt::red));
    EXPECT_EQ(QColor(surface->image.pixel(r.topLeft())), QColor(Qt::red));
    EXPECT_EQ(broken->Bounds().Left, 10);
}

TEST_F(LabelTest, BodyXmlSkipsUnknownClassesAndAppends)
{
    auto d = parse("<root><body><objects>"
                   "<object type=\"TShapeObject\"><left>1</left><top>2</top><right>3</right><bottom>4</bottom>"
                   "<fillstyle>bsClear</fillstyle><borderstyle>psDot</borderstyle><shape>stCircle</shape></object>"
                   "<object type=\"TGhostObject\"><left>9</left></object>"
                   "<object><left>9</left></object>"
                   "<object type=\"ttextobject\"><fillstyle>bsSolid</fillstyle><borderstyle>psClear</borderstyle>"
                   "<shape>stRectangle</shape><text><![CDATA[oi]]></text></object>"
                   "</objects></body></root>");
    add<TShapeObject>({0, 0, 1, 1});
    body().ReadXml(d.child("root"));
    ASSERT_EQ(body().Count(), 3);
    auto* s = dynamic_cast<TShapeObject*>(body().GetObject(1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Shape, TShapeType::stCircle);
    EXPECT_EQ(s->Bounds().Bottom, 4);
    EXPECT_EQ(dynamic_cast<TTextObject*>(body().GetObject(2))->Text, QStringLiteral("oi"));

    // Missing body or objects: nothing changes.
    body().ReadXml(parse("<root><body/></root>").child("root"));
    EXPECT_EQ(body().Count(), 3);

    // A malformed value ends the load with the objects read so far.
    TGLabel g;
    auto bad = parse("<root><body><objects>"
                     "<object type=\"TShapeObject\"><fillstyle>bsSolid</fillstyle><borderstyle>psSolid</borderstyle><shape>stSquare</shape></object>"
                     "<object type=\"TShapeObject\"><left>x</left></object>"
                     "</objects></body></root>");
    EXPECT_THROW(g.Body().ReadXml(bad.child("root")), plat::ConversionError);
    EXPECT_EQ(g.Body().Count(), 2);
}
