#include "ULabel.h"

#include "FixedFormat.h"
#include "UConst.h"
#include "UDesignerCallbacks.h"
#include "UFuncs.h"
#include "UScript.h"
#include "UXmlUtils.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- object class registry ------------------------------------------------

namespace {
std::unique_ptr<std::vector<TObjectClass>> gRegistry;

std::function<TResultSetManager*()> gAcquireManager;
std::function<void(TResultSetManager*)> gReleaseManager;
std::unique_ptr<TGLabel> gLabel;
} // namespace

void CreateObjectRegistry() { gRegistry = std::make_unique<std::vector<TObjectClass>>(); }

void RegisterObjectClass(const QString& name, TObjectFactory factory)
{
    if (!gRegistry)
        CreateObjectRegistry();
    gRegistry->push_back({name, factory});
}

const TObjectClass* FindObjectClass(const QString& name)
{
    if (!gRegistry)
        return nullptr;
    for (const TObjectClass& c : *gRegistry)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void FreeObjectRegistry() { gRegistry.reset(); }

int ObjectClassCount() { return gRegistry ? int(gRegistry->size()) : 0; }

// ---- object base ------------------------------------------------------------

TBasicObject::TBasicObject(TLabelBody& body) : FBody(&body)
{
    StyleOnly = false;
    TBasicObject::SetX(0);
    TBasicObject::SetY(0);
    FAnchors = 0;
    ApplyAnchors();
    const double side = 20.0 * std::min(body.GetLabelWidth(), body.GetLabelHeight()) / 100.0;
    TBasicObject::SetWidth(side);
    TBasicObject::SetHeight(side);
}

pugi::xml_node TBasicObject::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.append_child("object");
    xmlu::setAttr(e, "type", ClassName());
    return e;
}

void TBasicObject::SetAnchors(TAnchors anchors)
{
    FAnchors = anchors;
    ApplyAnchors();
}

void TBasicObject::SetBounds(const TFloatRect& bounds) { FBounds = bounds; }
double TBasicObject::GetHeight() const { return FBounds.Bottom - FBounds.Top; }
double TBasicObject::GetWidth() const { return FBounds.Right - FBounds.Left; }
double TBasicObject::GetX() const { return FBounds.Left; }
double TBasicObject::GetY() const { return FBounds.Top; }
void TBasicObject::SetHeight(double value) { FBounds.Bottom = FBounds.Top + value; }
void TBasicObject::SetWidth(double value) { FBounds.Right = FBounds.Left + value; }

void TBasicObject::SetX(double value)
{
    const double w = FBounds.Right - FBounds.Left;
    FBounds.Left = value;
    FBounds.Right = value + w;
}

void TBasicObject::SetY(double value)
{
    const double h = FBounds.Bottom - FBounds.Top;
    FBounds.Top = value;
    FBounds.Bottom = value + h;
}

QString TBasicObject::GetEPL2Commands(const TPrintContext&) { return {}; }
QString TBasicObject::GetZPL2Commands(const TPrintContext&) { return {}; }
QString TBasicObject::GetPPLACommands(const TPrintContext&, const QString&) { return {}; }

void TBasicObject::PaintDesignGuarded()
{
    try {
        PaintDesign();
    } catch (const std::exception&) {
        TDesignSurfaceLink* s = FBody->DesignSurface();
        QPainter* p = s ? s->DesignCanvas() : nullptr;
        if (!p)
            return;
        const TRect r = MmRectToDevice(ToScreenRect(), ScreenResolution(), 1.0);
        p->save();
        p->setPen(QPen(Qt::red, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRect(r.Left, r.Top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1)));
        p->drawLine(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
        p->drawLine(r.Left, r.Bottom - 1, r.Right - 1, r.Top);
        p->restore();
    }
}

TFloatPoint TBasicObject::GetOffsetTo(TFloatPoint p) const { return {p.X - GetX(), p.Y - GetY()}; }

void TBasicObject::Repaint()
{
    if (TDesignSurfaceLink* s = FBody->DesignSurface())
        s->Repaint();
}

int TBasicObject::HitHandle(double x, double y, double tol) const
{
    const TFloatRect& b = FBounds;
    if (!(b.Left - tol <= x && x <= b.Right + tol && b.Top - tol <= y && y <= b.Bottom + tol))
        return hcNone;
    const auto within = [tol](double v, double edge) { return edge - tol <= v && v <= edge + tol; };
    const bool nearL = within(x, b.Left);
    const bool nearR = !nearL && within(x, b.Right);
    const bool nearT = within(y, b.Top);
    const bool nearB = !nearT && within(y, b.Bottom);
    if (nearT)
        return nearL ? hcTopLeft : nearR ? hcTopRight : hcTop;
    if (nearB)
        return nearL ? hcBottomLeft : nearR ? hcBottomRight : hcBottom;
    return nearL ? hcLeft : nearR ? hcRight : hcInside;
}

void TBasicObject::ApplyAnchors()
{
    TFloatRect r = FBounds;
    if (FAnchors & akLeft)
        r.Left = 0;
    if (FAnchors & akTop)
        r.Top = 0;
    if (FAnchors & akRight)
        r.Right = FBody->GetLabelWidth();
    if (FAnchors & akBottom)
        r.Bottom = FBody->GetLabelHeight();
    SetBounds(r);
}

TFloatRect TBasicObject::ToScreenRect() const
{
    const TFloatPoint off = FBody->GetScrollOffsetMm();
    const double z = FBody->Zoom();
    return {(FBounds.Left - off.X) * z, (FBounds.Top - off.Y) * z, (FBounds.Right - off.X) * z,
            (FBounds.Bottom - off.Y) * z};
}

// ---- body -----------------------------------------------------------------------

TLabelBody::TLabelBody(TGLabel& document) : FDocument(&document) {}

TLabelBody::~TLabelBody() = default;

namespace {

struct TReorderScope {
    explicit TReorderScope(bool& flag) : FFlag(flag), FOuter(flag) { flag = true; }
    ~TReorderScope() { FFlag = FOuter; }
    bool& FFlag;
    bool FOuter;
};

} // namespace

int TLabelBody::AddObserver(TObserver observer)
{
    const int id = FNextObserverId++;
    FObservers.emplace_back(id, std::move(observer));
    return id;
}

void TLabelBody::RemoveObserver(int id)
{
    std::erase_if(FObservers, [id](const auto& o) { return o.first == id; });
}

void TLabelBody::fire(TBasicObject* object, TBodyChange kind)
{
    // By id, as the list may change while an observer runs.
    std::vector<int> ids;
    ids.reserve(FObservers.size());
    for (const auto& o : FObservers)
        ids.push_back(o.first);
    for (int id : ids) {
        auto it = std::find_if(FObservers.begin(), FObservers.end(), [id](const auto& o) { return o.first == id; });
        if (it != FObservers.end()) {
            const TObserver observer = it->second; // the observer may remove itself
            observer(*this, object, kind);
        }
    }
}

TBasicObject* TLabelBody::GetObject(int index) const
{
    return index >= 0 && index < Count() ? FObjects[size_t(index)].get() : nullptr;
}

int TLabelBody::IndexOf(const TBasicObject* object) const
{
    for (size_t i = 0; i < FObjects.size(); ++i)
        if (FObjects[i].get() == object)
            return int(i);
    return -1;
}

TBasicObject* TLabelBody::Add(std::unique_ptr<TBasicObject> object)
{
    TBasicObject* p = object.get();
    FObjects.push_back(std::move(object));
    fire(p, bcAdded);
    return p;
}

TBasicObject* TLabelBody::Insert(int index, std::unique_ptr<TBasicObject> object)
{
    TBasicObject* p = object.get();
    index = std::clamp(index, 0, Count());
    FObjects.insert(FObjects.begin() + index, std::move(object));
    fire(p, bcAdded);
    return p;
}

std::unique_ptr<TBasicObject> TLabelBody::Extract(TBasicObject* object)
{
    const int i = IndexOf(object);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TBasicObject> out = std::move(FObjects[size_t(i)]);
    FObjects.erase(FObjects.begin() + i);
    fire(object, bcRemoved);
    return out;
}

void TLabelBody::RemoveObject(TBasicObject* object)
{
    const int i = IndexOf(object);
    if (i < 0)
        return;
    fire(object, bcRemoved);
    FObjects.erase(FObjects.begin() + IndexOf(object));
}

void TLabelBody::Clear()
{
    FObjects.clear();
    fire(nullptr, bcCleared);
}

void TLabelBody::Exchange(int a, int b)
{
    if (a < 0 || b < 0 || a >= Count() || b >= Count())
        return;
    std::swap(FObjects[size_t(a)], FObjects[size_t(b)]);
}

void TLabelBody::BringForward(TBasicObject* object)
{
    const int i = IndexOf(object);
    if (i >= 0 && i < Count() - 1)
        Exchange(i, i + 1);
}

void TLabelBody::SendBackward(TBasicObject* object)
{
    const int i = IndexOf(object);
    if (i > 0)
        Exchange(i, i - 1);
}

void TLabelBody::BringToFront(TBasicObject* object)
{
    if (Count() < 2 || IndexOf(object) < 0)
        return;
    const TReorderScope scope(FReordering);
    Add(Extract(object));
}

void TLabelBody::SendToBack(TBasicObject* object)
{
    if (Count() < 2 || IndexOf(object) < 0)
        return;
    const TReorderScope scope(FReordering);
    Insert(0, Extract(object));
}

TBasicObject* TLabelBody::CreateObject(const QString& className, bool fromView, double x, double y, bool loading)
{
    if (className.isEmpty())
        return nullptr;
    const TObjectClass* cls = FindObjectClass(className);
    if (!cls || !cls->Create)
        return nullptr;
    std::unique_ptr<TBasicObject> obj = cls->Create(*this);
    if (!obj || !obj->CanCreate(*this, loading))
        return nullptr;
    const TFloatPoint p = fromView ? ViewToLabelMm(x, y) : TFloatPoint{x, y};
    obj->SetX(p.X);
    obj->SetY(p.Y);
    if (FDesignSurface && FDesignSurface->GridEnabled()) {
        const double gx = FDesignSurface->GridX(), gy = FDesignSurface->GridY();
        // A step of zero cannot snap anything.
        if (gx > 0 && gy > 0) {
            TFloatRect r = obj->Bounds();
            const auto snap = [](double v, double step) { return step * std::trunc(v / step); };
            r.Left = snap(r.Left, gx);
            r.Right = snap(r.Right, gx);
            r.Top = snap(r.Top, gy);
            r.Bottom = snap(r.Bottom, gy);
            if (r.Right - r.Left < gx)
                r.Right = r.Left + gx;
            if (r.Bottom - r.Top < gy)
                r.Bottom = r.Top + gy;
            obj->SetBounds(r);
        }
    }
    TBasicObject* added = Add(std::move(obj));
    DesignerCallbacks().SetModified(true);
    return added;
}

TBasicObject* TLabelBody::AddCopyOf(TBasicObject& source)
{
    const TObjectClass* cls = FindObjectClass(source.ClassName());
    if (!cls || !cls->Create || !source.CanCreate(*this, false))
        return nullptr;
    std::unique_ptr<TBasicObject> copy = cls->Create(*this);
    if (!copy || !copy->CanCreate(*this, false))
        return nullptr;
    copy->StyleOnly = false;
    copy->AssignFrom(source);
    // Observers (the object list) read the name and kind as they are now.
    TBasicObject* added = Add(std::move(copy));
    DesignerCallbacks().SetModified(true);
    return added;
}

void TLabelBody::Assign(TLabelBody* source)
{
    if (!source)
        return;
    Clear();
    for (int i = 0; i < source->Count(); ++i)
        AddCopyOf(*source->GetObject(i));
}

double TLabelBody::GetLabelWidth() const { return FDocument->Page().GetLabelWidth(); }
double TLabelBody::GetLabelHeight() const { return FDocument->Page().GetLabelHeight(); }
double TLabelBody::Zoom() const { return FDesignSurface ? FDesignSurface->Zoom() : 1.0; }

TFloatPoint TLabelBody::GetScrollOffsetMm() const
{
    if (!FDesignSurface)
        return {};
    // Without scroll bars (range 0) there is no offset.
    const int rx = FDesignSurface->ScrollRangeX(), ry = FDesignSurface->ScrollRangeY();
    return {rx ? GetLabelWidth() * FDesignSurface->ScrollPosX() / rx : 0.0,
            ry ? GetLabelHeight() * FDesignSurface->ScrollPosY() / ry : 0.0};
}

TFloatPoint TLabelBody::ScreenToMm(int x, int y) const
{
    const TFloatPoint off = GetScrollOffsetMm();
    const double z = Zoom();
    const int dpi = ScreenResolution();
    return {DeviceToMm(x, dpi) / z + off.X, DeviceToMm(y, dpi) / z + off.Y};
}

TFloatPoint TLabelBody::ViewToLabelMm(double x, double y) const
{
    const TFloatPoint off = GetScrollOffsetMm();
    const double z = Zoom();
    return {off.X + x / z, off.Y + y / z};
}

QPoint TLabelBody::MmToScreen(double x, double y) const
{
    const TFloatPoint off = GetScrollOffsetMm();
    const double z = Zoom();
    const int dpi = ScreenResolution();
    return {MmToDevice(dpi, 1.0, (x - off.X) * z), MmToDevice(dpi, 1.0, (y - off.Y) * z)};
}

bool TLabelBody::IsInsideLabel(double x, double y) const
{
    return x >= 0 && x <= GetLabelWidth() && y >= 0 && y <= GetLabelHeight();
}

bool TLabelBody::IsOnScreen(const TBasicObject& object) const
{
    if (!FDesignSurface)
        return false;
    const QPoint a = MmToScreen(object.Bounds().Left, object.Bounds().Top);
    const QPoint b = MmToScreen(object.Bounds().Right, object.Bounds().Bottom);
    const QSize s = FDesignSurface->DesignBitmapSize();
    // Overlapping or touching rectangles meet.
    return a.x() <= s.width() && b.x() >= 0 && a.y() <= s.height() && b.y() >= 0;
}

TBodyHit TLabelBody::HitTest(TBasicObject* focused, double x, double y) const
{
    const double tol = DeviceToMm(4, ScreenResolution());
    const bool ctrl = (DesignerCallbacks().ShiftState() & ssCtrl) != 0;
    const auto accepts = [&](TBasicObject* o) {
        const TFloatPoint d = o->GetOffsetTo({x, y});
        return ctrl || o->HitTest(d.X, d.Y);
    };
    if (focused && IndexOf(focused) >= 0) {
        const int code = focused->HitHandle(x, y, tol);
        if (code != hcNone && code != hcInside && accepts(focused))
            return {focused, code};
    }
    for (int i = Count() - 1; i >= 0; --i) {
        TBasicObject* o = FObjects[size_t(i)].get();
        const int code = o->HitHandle(x, y, tol);
        if (code != hcNone && accepts(o))
            return {o, code};
    }
    return {};
}

void TLabelBody::ApplyAnchors()
{
    for (auto& o : FObjects)
        o->ApplyAnchors();
}

pugi::xml_node TLabelBody::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.append_child("body");
    pugi::xml_node list = e.append_child("objects");
    for (auto& o : FObjects)
        o->WriteXml(list);
    return e;
}

void TLabelBody::ReadXml(pugi::xml_node parent)
{
    pugi::xml_node list = parent.child("body").child("objects");
    if (!list)
        return;
    for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const QString cls = xmlu::attr(c, "type");
        if (TBasicObject* o = CreateObject(cls, false, 0, 0, true))
            o->ReadXml(c);
    }
}

// ---- document ---------------------------------------------------------------

void TGLabel::SetResultSetManagerHooks(std::function<TResultSetManager*()> acquire,
                                       std::function<void(TResultSetManager*)> release)
{
    gAcquireManager = std::move(acquire);
    gReleaseManager = std::move(release);
}

TGLabel::TGLabel()
{
    FPage = std::make_unique<TPage>();
    FBody = std::make_unique<TLabelBody>(*this);
    if (gAcquireManager)
        FManager = gAcquireManager();
    FInformation = std::make_unique<TEtiquetaInformations>();
}

TGLabel::~TGLabel()
{
    if (FDesignSurface) {
        FDesignSurface->DocumentClosing();
        FBody->SetDesignSurface(nullptr);
        FDesignSurface.reset();
    }
    FBody.reset();
    FPage.reset();
    if (FManager && gReleaseManager)
        gReleaseManager(FManager);
    FManager = nullptr;
    FInformation.reset();
    if (gLabel.get() == this)
        (void)gLabel.release();
}

void TGLabel::SetDesignSurface(std::unique_ptr<TDesignSurfaceLink> surface)
{
    FDesignSurface = std::move(surface);
    FBody->SetDesignSurface(FDesignSurface.get());
}

void TGLabel::ClampJumpLabels()
{
    JumpLabels = std::clamp(JumpLabels, 0, MaxJumpLabels);
}

namespace {
std::optional<int32_t> evaluatedInt(TScripting& scripting, const QString& text)
{
    return plat::parseInt32(scripting.Evaluate(text));
}
} // namespace

int32_t TGLabel::GetRepeatCount(TScripting& scripting) const
{
    if (RepeatPrintByConstant)
        return evaluatedInt(scripting, RepeatPrintConstant).value_or(1);
    return RepeatPrintTimes;
}

int32_t TGLabel::GetJumpLabels(TScripting& scripting) const
{
    if (JumpLabelsByConstant)
        return evaluatedInt(scripting, JumpLabelsConstant).value_or(0);
    return JumpLabels;
}

bool TGLabel::GetPrintTopBottom(TScripting& scripting) const
{
    if (PrintDirByConstant)
        return scripting.Evaluate(PrintDirConstant).toLower() == QLatin1String("vertical");
    return PrintTopBottom;
}

pugi::xml_node TGLabel::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.append_child("glabel");
    xmlu::setAttrBool(e, "repeatprint-byfield", RepeatPrintByField);
    xmlu::setAttrBool(e, "repeatprint-byconstant", RepeatPrintByConstant);
    xmlu::setAttrInt(e, "repeatprint-times", RepeatPrintTimes);
    xmlu::appendCData(e, "repeatprint-fieldname", RepeatPrintFieldName);
    xmlu::appendCData(e, "repeatprint-constant", RepeatPrintConstant);
    xmlu::setAttrInt(e, "jump-labels", JumpLabels);
    xmlu::setAttrBool(e, "jump-labels-byconstant", JumpLabelsByConstant);
    xmlu::appendCData(e, "jump-labels-constant", JumpLabelsConstant);
    xmlu::setAttrBool(e, "use-maxprint", UseMaxPrint);
    xmlu::setAttrInt(e, "maxprint", MaxPrint);
    xmlu::setAttrBool(e, "group-labels", GroupLabels);
    xmlu::setAttrBool(e, "print-topbottom", PrintTopBottom);
    xmlu::setAttrBool(e, "printdir-byconstant", PrintDirByConstant);
    xmlu::appendCData(e, "printdir-constant", PrintDirConstant);
    FInformation->WriteXml(e);
    return e;
}

void TGLabel::ReadXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.child("glabel");
    if (!e)
        return;
    const auto text = [&](const char* n) { return xmlu::childText(e, n).value_or(QString()); };
    // Numbers first: a malformed one ends the load before anything changed.
    const int32_t times = xmlu::attrInt(e, "repeatprint-times", 1);
    const int32_t jump = xmlu::attrInt(e, "jump-labels", 0);
    const int32_t maxprint = xmlu::attrInt(e, "maxprint", 1);
    const bool byField = xmlu::attrBool(e, "repeatprint-byfield", false);
    const bool byConst = xmlu::attrBool(e, "repeatprint-byconstant", false);
    const bool jumpByConst = xmlu::attrBool(e, "jump-labels-byconstant", false);
    const bool useMax = xmlu::attrBool(e, "use-maxprint", false);
    const bool group = xmlu::attrBool(e, "group-labels", false);
    const bool topBottom = xmlu::attrBool(e, "print-topbottom", false);
    const bool dirByConst = xmlu::attrBool(e, "printdir-byconstant", false);
    RepeatPrintByField = byField;
    RepeatPrintByConstant = byConst;
    RepeatPrintTimes = times;
    RepeatPrintFieldName = text("repeatprint-fieldname");
    RepeatPrintConstant = text("repeatprint-constant");
    JumpLabels = jump;
    JumpLabelsByConstant = jumpByConst;
    JumpLabelsConstant = text("jump-labels-constant");
    UseMaxPrint = useMax;
    MaxPrint = maxprint;
    GroupLabels = group;
    PrintTopBottom = topBottom;
    PrintDirByConstant = dirByConst;
    PrintDirConstant = text("printdir-constant");
    FInformation->ReadXml(e.child("information"));
}

TGLabel* GetGLabel()
{
    if (!gLabel)
        gLabel = std::make_unique<TGLabel>();
    return gLabel.get();
}

void FreeGLabel() { gLabel.reset(); }
