#pragma once

// The label document, the body of objects it holds, the base every label
// object derives from and the registry that recreates objects by class name.

#include "UDesignSurfaceLink.h"
#include "UContextMenu.h"
#include "UEtiquetaInfo.h"
#include "UPage.h"
#include "UTypes.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class TBasicObject;
class TGLabel;
class TLabelBody;
class TResultSetManager;
class TScripting;

// Where objects put their log entries while a label is prepared or drawn:
// the print engine binds it to its log chain and the objects' parent entry.
class TObjectLog {
public:
    virtual ~TObjectLog() = default;
    // A child entry under the parent entry the log was bound to.
    virtual void LogChild(const QString& msg, const QString& submsg) = 0;
};

// Runs a function when the scope ends, also when it ends by an exception;
// used to put an object's state back after a temporary change.
template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F f) : FFn(std::move(f)) {}
    ~TScopeExit() { FFn(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F FFn;
};

// ---- object class registry ------------------------------------------------

using TObjectFactory = std::unique_ptr<TBasicObject> (*)(TLabelBody& body);

struct TObjectClass {
    QString Name; // the class name stored in files ("TShapeObject", ...)
    TObjectFactory Create = nullptr;
};

void CreateObjectRegistry();
void RegisterObjectClass(const QString& name, TObjectFactory factory);
// The first registered class of that name, ignoring letter case; nullptr
// when none matches or the registry does not exist.
const TObjectClass* FindObjectClass(const QString& name);
void FreeObjectRegistry();
// Number of classes registered (0 without a registry).
int ObjectClassCount();

// ---- object base ------------------------------------------------------------

// Resize handle codes of HitHandle.
enum THandleCode : int {
    hcNone = 0,
    hcTop = 1,
    hcTopLeft = 2,
    hcTopRight = 3,
    hcBottom = 4,
    hcBottomLeft = 5,
    hcBottomRight = 6,
    hcLeft = 7,
    hcRight = 8,
    hcInside = 9,
};

class TBasicObject : public TXmlStreamObject {
public:
    // Position (0, 0) and a square of a fifth of the label's smaller side.
    explicit TBasicObject(TLabelBody& body);
    ~TBasicObject() override = default;
    TBasicObject(const TBasicObject&) = delete;
    TBasicObject& operator=(const TBasicObject&) = delete;

    // The class name stored in files and looked up in the registry.
    virtual QString ClassName() const = 0;

    // Appends the "object" element with the attribute "type" = class name;
    // subclasses append their children to the element returned.
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    // Objects are handed their own "object" element (not its parent).
    void ReadXml(pugi::xml_node element) override = 0;

    virtual void SetAnchors(TAnchors anchors);
    virtual QString GetDisplayName() const = 0;
    virtual void SetBounds(const TFloatRect& bounds);
    virtual double GetHeight() const;
    virtual double GetWidth() const;
    virtual double GetX() const;
    virtual double GetY() const;
    virtual void SetHeight(double value);
    virtual void SetWidth(double value);
    virtual void SetX(double value);
    virtual void SetY(double value);

    // Finer test after the rectangle test; dx, dy relative to (X, Y) in mm.
    virtual bool HitTest(double dx, double dy) = 0;
    // false stops the creation of the object in `target`.
    virtual bool CanCreate(TLabelBody& target, bool loading) = 0;
    // Draws on the design surface's bitmap; nothing without one.
    virtual void PaintDesign() = 0;
    // Draws for printing or preview at `resolution` dots per inch.
    virtual void Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log) = 0;
    virtual void EditFormat(bool show) = 0;
    virtual void ApplyFormat(bool repaint) = 0;
    // Copies the other object's properties; with StyleOnly set only the look.
    virtual void AssignFrom(TBasicObject& source) = 0;
    virtual void MouseDown(TMouseButton button, TShiftState shift, TFloatPoint point) = 0;
    virtual void MouseUp(TMouseButton button, TShiftState shift, TFloatPoint point) = 0;
    virtual void BeforeMove(double& dLeft, double& dTop, double& dRight, double& dBottom) = 0;
    virtual void BeforeResize(double& dLeft, double& dTop, double& dRight, double& dBottom) = 0;
    // Resolves the object's data before each label is drawn.
    virtual void PrepareForPrint(TScripting& scripting, TObjectLog* log) = 0;
    virtual void AddContextMenuItems(TContextMenu& menu) = 0;
    // Native printer commands; empty when the object has none in that
    // language. EPL2 and PPLA texts come with their control bytes already
    // in place and are written unconverted.
    virtual QString GetEPL2Commands(const TPrintContext& context);
    virtual QString GetZPL2Commands(const TPrintContext& context);
    virtual QString GetPPLACommands(const TPrintContext& context, const QString& graphicName);

    // Draws the object on the design bitmap; when drawing fails the object
    // shows an error mark instead, so one broken object does not stop the
    // repaint of the others.
    void PaintDesignGuarded();

    TLabelBody& Body() const { return *FBody; }
    const TFloatRect& Bounds() const { return FBounds; }
    TAnchors Anchors() const { return FAnchors; }
    bool StyleOnly = false;

    TFloatPoint GetOffsetTo(TFloatPoint p) const;
    void Repaint();
    // Returns the handle code under (x, y) in mm within `tolerance`; hcNone
    // when the point is outside the grown rectangle.
    int HitHandle(double x, double y, double tolerance) const;
    void ApplyAnchors();
    // The bounds on the design surface: minus the scroll offset, times the
    // zoom (still millimetres).
    TFloatRect ToScreenRect() const;

protected:
    // Direct store of the bounds, for readers and copies.
    TFloatRect FBounds;
    TAnchors FAnchors = 0;

private:
    TLabelBody* FBody;
};

// ---- body -----------------------------------------------------------------------

enum TBodyChange : int { bcAdded = 0, bcRemoved = 1, bcCleared = 2 };

struct TBodyHit {
    TBasicObject* Object = nullptr;
    int Handle = hcNone;
};

class TLabelBody : public TXmlStreamObject {
public:
    explicit TLabelBody(TGLabel& document);
    ~TLabelBody() override;
    TLabelBody(const TLabelBody&) = delete;
    TLabelBody& operator=(const TLabelBody&) = delete;

    TGLabel& Document() const { return *FDocument; }
    TDesignSurfaceLink* DesignSurface() const { return FDesignSurface; }
    void SetDesignSurface(TDesignSurfaceLink* surface) { FDesignSurface = surface; }

    // Observers of the body (the design surface, the object list, the
    // format dialog) hear every change in the order they were added: after
    // adding and before removing (object) and after clearing (no object).
    // An observer may add or remove observers while it is told; one removed
    // meanwhile is not told any more.
    using TObserver = std::function<void(TLabelBody& body, TBasicObject* object, TBodyChange kind)>;
    int AddObserver(TObserver observer);
    void RemoveObserver(int id);
    // True while BringToFront or SendToBack moves an object: its removed
    // and added events are one move, the object stays in the body.
    bool Reordering() const { return FReordering; }

    int Count() const { return int(FObjects.size()); }
    TBasicObject* GetObject(int index) const;
    int IndexOf(const TBasicObject* object) const;
    TBasicObject* Add(std::unique_ptr<TBasicObject> object);
    TBasicObject* Insert(int index, std::unique_ptr<TBasicObject> object);
    std::unique_ptr<TBasicObject> Extract(TBasicObject* object);
    void RemoveObject(TBasicObject* object);
    void Clear();
    void Exchange(int a, int b);
    void BringForward(TBasicObject* object);
    void SendBackward(TBasicObject* object);
    void BringToFront(TBasicObject* object);
    void SendToBack(TBasicObject* object);

    // Creates an object by class name; nullptr when the class is unknown or
    // refuses. A from-view position is in view millimetres.
    TBasicObject* CreateObject(const QString& className, bool fromView, double x, double y, bool loading);
    // A copy of `source` (its class and content) added at the end, and
    // announced to the observers only once its content is in; nullptr when
    // the class is unknown or refuses.
    TBasicObject* AddCopyOf(TBasicObject& source);
    // Makes this body an independent copy of `source`.
    void Assign(TLabelBody* source);

    double GetLabelWidth() const;
    double GetLabelHeight() const;
    double Zoom() const;
    TFloatPoint GetScrollOffsetMm() const;
    TFloatPoint ScreenToMm(int x, int y) const;
    TFloatPoint ViewToLabelMm(double x, double y) const;
    QPoint MmToScreen(double x, double y) const;
    bool IsInsideLabel(double x, double y) const;
    bool IsOnScreen(const TBasicObject& object) const;
    TBodyHit HitTest(TBasicObject* focused, double x, double y) const;
    void ApplyAnchors();

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;

private:
    void fire(TBasicObject* object, TBodyChange kind);

    TGLabel* FDocument;
    std::vector<std::unique_ptr<TBasicObject>> FObjects;
    TDesignSurfaceLink* FDesignSurface = nullptr;
    std::vector<std::pair<int, TObserver>> FObservers;
    int FNextObserverId = 1;
    bool FReordering = false;
};

// ---- document ---------------------------------------------------------------

class TGLabel : public TXmlStreamObject {
public:
    TGLabel();
    ~TGLabel() override;
    TGLabel(const TGLabel&) = delete;
    TGLabel& operator=(const TGLabel&) = delete;

    TPage& Page() { return *FPage; }
    const TPage& Page() const { return *FPage; }
    TLabelBody& Body() { return *FBody; }
    const TLabelBody& Body() const { return *FBody; }
    TEtiquetaInformations& Information() { return *FInformation; }
    TResultSetManager* Manager() const { return FManager; }

    // Full path of the document's label file; empty for a label never
    // saved. Relative picture paths of its objects start from its folder.
    QString FileName;

    bool RepeatPrintByField = false;
    int32_t RepeatPrintTimes = 1;
    QString RepeatPrintFieldName;
    int32_t JumpLabels = 0;
    int32_t MaxPrint = 1;
    bool UseMaxPrint = false;
    bool GroupLabels = false;
    bool PrintTopBottom = false;
    bool JumpLabelsByConstant = false;
    QString PrintDirConstant;
    QString JumpLabelsConstant;
    bool RepeatPrintByConstant = false;
    QString RepeatPrintConstant;
    bool PrintDirByConstant = false;

    // The document owns its design surface once linked; the body refers to it.
    void SetDesignSurface(std::unique_ptr<TDesignSurfaceLink> surface);
    TDesignSurfaceLink* DesignSurface() const { return FDesignSurface.get(); }

    // Jumps may cross rows (a roll of labels prints its empty rows); more
    // empty cells than this are no jump anyone means, and would feed metres
    // of blank labels or pages.
    static constexpr int32_t MaxJumpLabels = 9999;
    // Holds jump-labels within 0..MaxJumpLabels.
    void ClampJumpLabels();
    int32_t GetRepeatCount(TScripting& scripting) const;
    int32_t GetJumpLabels(TScripting& scripting) const;
    bool GetPrintTopBottom(TScripting& scripting) const;

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;

    // How a document takes and gives back the program-wide result-set
    // manager; the data module installs them. Without them a document has
    // no manager.
    static void SetResultSetManagerHooks(std::function<TResultSetManager*()> acquire,
                                         std::function<void(TResultSetManager*)> release);

private:
    std::unique_ptr<TPage> FPage;
    std::unique_ptr<TLabelBody> FBody;
    TResultSetManager* FManager = nullptr;
    std::unique_ptr<TEtiquetaInformations> FInformation;
    std::unique_ptr<TDesignSurfaceLink> FDesignSurface;
};

// The program-wide document, created on first use.
TGLabel* GetGLabel();
// Destroys the program-wide document (the next GetGLabel creates a new one).
void FreeGLabel();
