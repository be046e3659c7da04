#pragma once

// A label document with the object classes registered, a design surface
// that paints into an image, and a log that keeps its entries.

#include "UBasicObjs.h"
#include "ULabel.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace objtest {

class FakeSurface : public TDesignSurfaceLink {
public:
    explicit FakeSurface(QSize size = QSize(800, 600)) : image(size, QImage::Format_RGB32) { image.fill(Qt::white); }
    double Zoom() const override { return zoom; }
    int ScrollPosX() const override { return 0; }
    int ScrollPosY() const override { return 0; }
    int ScrollRangeX() const override { return 0; }
    int ScrollRangeY() const override { return 0; }
    bool GridEnabled() const override { return false; }
    double GridX() const override { return 1; }
    double GridY() const override { return 1; }
    QPainter* DesignCanvas() override { return painter.get(); }
    QSize DesignBitmapSize() const override { return image.size(); }
    bool DesignPrintRes() const override { return printRes; }
    void Repaint() override { ++repaints; }
    void DocumentClosing() override {}

    void begin()
    {
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
    }
    void end() { painter.reset(); }

    QImage image;
    std::unique_ptr<QPainter> painter;
    double zoom = 1.0;
    bool printRes = false;
    int repaints = 0;
};

struct Log : TObjectLog {
    void LogChild(const QString& msg, const QString& submsg) override { entries.emplace_back(msg, submsg); }
    bool has(const QString& msg) const
    {
        for (const auto& e : entries)
            if (e.first == msg)
                return true;
        return false;
    }
    std::vector<std::pair<QString, QString>> entries;
};

// A 100 x 50 mm label (one cell, no margins) with its own design surface.
struct Label {
    Label()
    {
        RegisterObjectClasses();
        doc.Page().Width = 100;
        doc.Page().Height = 50;
        doc.Page().Margins = {};
        auto s = std::make_unique<FakeSurface>();
        surface = s.get();
        doc.SetDesignSurface(std::move(s));
    }
    template <class T>
    T& add()
    {
        auto* o = dynamic_cast<T*>(doc.Body().Add(std::make_unique<T>(doc.Body())));
        return *o;
    }
    TGLabel doc;
    FakeSurface* surface = nullptr;
};

// The label body as the XML text a label file holds.
inline QString writeBody(TGLabel& doc)
{
    pugi::xml_document x;
    doc.Body().WriteXml(x.append_child("root"));
    std::ostringstream os;
    x.save(os);
    return QString::fromStdString(os.str());
}

// A white page at `dpi` the size of the label.
inline QImage Page(int dpi, double wMm = 100, double hMm = 50)
{
    QImage img(MmToDevice(dpi, 1, wMm), MmToDevice(dpi, 1, hMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Bounding box of the pixels darker than mid grey; empty when none.
inline QRect InkBox(const QImage& img)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

} // namespace objtest
