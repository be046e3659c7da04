#pragma once

// The picture object: a picture stored in the label, or loaded for each
// label from a file named by a query field or a template.

#include "UBasicObjs.h"
#include "UPicture.h"
#include "pelmZebraUtils.h"

#include <QImage>

#include <array>

class TPictureObject : public TShapeObject {
public:
    explicit TPictureObject(TLabelBody& body);

    QString ClassName() const override { return QStringLiteral("TPictureObject"); }
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node element) override;
    QString GetDisplayName() const override;
    void PaintDesign() override;
    void Render(QPainter& canvas, int resolution, const TPrintOrigin& origin, TObjectLog* log) override;
    void EditFormat(bool show) override;
    void ApplyFormat(bool repaint) override;
    void AssignFrom(TBasicObject& source) override;
    void PrepareForPrint(TScripting& scripting, TObjectLog* log) override;
    void AddContextMenuItems(TContextMenu& menu) override;
    QString GetEPL2Commands(const TPrintContext& context) override;
    // GetEPL2Commands in parts, for a job that converts a picture that
    // cannot change once and places it on every label: the picture at its
    // size as EPL2 graphic rows (none when there is nothing to print), and
    // the "GW" command's head that puts such rows at the object's place
    // (empty for no rows); the rows and a line feed follow it.
    TMonoRows EplMonoRows(int resolution);
    QString EplGraphicHeader(const TMonoRows& rows, const TPrintContext& context) const;
    // True when every label shows the same picture: it comes from neither
    // a query field nor a template.
    bool PictureIsFixed() const { return !PictureFromDB && !PictureFromScript; }
    QString GetPPLACommands(const TPrintContext& context, const QString& graphicName) override;

    const TPicture& Picture() const { return FPicture; }
    void SetPicture(const TPicture& picture);
    void ClearPicture();

    bool Proportional = false;
    bool RealSize = false;
    bool Center = false;
    bool PictureFromDB = false;
    QString PictureDBField;
    bool PictureFromScript = false;
    QString PictureScript;

    // Where the picture goes inside r: the fitted rectangle for an unturned
    // picture, or the three corners (upper-left, upper-right, lower-left of
    // the picture) for a turned one. false when r leaves no room.
    struct TFit {
        TRect Rect;
        std::array<QPoint, 3> Points;
    };
    bool FitPicture(const TRect& r, TFit& fit) const;

    // The path a field or template value names: trimmed, and a relative
    // path taken from the folder of this object's label file. Empty when a
    // relative path has no folder to resolve against (a label never saved).
    QString ResolvePicturePath(const QString& value) const;

private:
    bool HasDrawable() const { return FPicture.Width() > 0 && FPicture.Height() > 0; }
    void DrawPicture(QPainter& canvas, const TRect& r, TObjectLog* log);

    TPicture FPicture;
    QImage FWorkBitmap; // the picture on white, for turned drawing
};
