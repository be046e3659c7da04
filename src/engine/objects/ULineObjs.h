#pragma once

// The line object (a straight line across its rectangle) and the
// free-hand object (a small bitmap the user draws on with the mouse).
// Both are shapes: they keep the shape's pen, fill and label-file
// children.

#include "UBasicObjs.h"

#include <QImage>
#include <QPoint>

class TLineObject : public TShapeObject {
public:
    explicit TLineObject(TLabelBody& body);

    QString ClassName() const override { return QStringLiteral("TLineObject"); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node element) override;
    QString GetDisplayName() const override;
    void PaintDesign() override;
    void Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log) override;
    void EditFormat(bool show) override;
    void ApplyFormat(bool repaint) override;
    void AssignFrom(TBasicObject& source) override;
    void AddContextMenuItems(TContextMenu& menu) override;
    QString GetEPL2Commands(const TPrintContext& context) override;
    QString GetPPLACommands(const TPrintContext& context, const QString& graphicName) override;

    TLineType LineType = TLineType::ltHorizontal;

    // The two end points of the line in a rectangle for a pen width.
    std::pair<QPoint, QPoint> LineEnds(const TRect& r, int penWidth) const;

private:
    void forceLook();
    void drawLine(QPainter& canvas, const TRect& r, int penWidth) const;
};

class TFreeHandObject : public TShapeObject {
public:
    explicit TFreeHandObject(TLabelBody& body);

    QString ClassName() const override { return QStringLiteral("TFreeHandObject"); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node element) override;
    QString GetDisplayName() const override;
    bool HitTest(double dx, double dy) override;
    void PaintDesign() override;
    void Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log) override;
    void EditFormat(bool show) override;
    void ApplyFormat(bool repaint) override;
    void AssignFrom(TBasicObject& source) override;
    void MouseDown(TMouseButton button, TShiftState shift, TFloatPoint point) override;
    void MouseUp(TMouseButton button, TShiftState shift, TFloatPoint point) override;
    void BeforeMove(double& dLeft, double& dTop, double& dRight, double& dBottom) override;
    void BeforeResize(double& dLeft, double& dTop, double& dRight, double& dBottom) override;
    void AddContextMenuItems(TContextMenu& menu) override;

    // Sizes the drawing to the object at the screen resolution, keeping
    // what fits of the old drawing.
    void ResizeBitmap();
    // Fills the drawing with the fill brush and repaints.
    void ClearDrawing();
    void SaveSize();
    bool SizeChanged() const;

    const QImage& Drawing() const { return FDrawing; }
    bool Eraser = false;
    bool OnTools() const { return FOnTools; }
    bool DrawingStarted() const { return FDrawingStarted; }

    // Largest side of the drawing in pixels; larger objects get a coarser
    // drawing stretched over them, so a huge rectangle cannot exhaust
    // memory.
    static constexpr int kMaxDrawingSide = 4096;

private:
    QImage FDrawing;
    double FSavedWidth = 0;
    double FSavedHeight = 0;
    bool FOnTools = false;
    bool FDrawingStarted = false;
    QPoint FPen;
};
