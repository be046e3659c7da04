#pragma once

// Shared set-up for the label document and object tests: a private
// per-user folder, the object classes, a document with a known page and a
// design surface drawing into an image.

#include "EngineStart.h"
#include "TestSupport.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "ULabel.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class TTestDesignSurface : public TDesignSurfaceLink {
public:
    explicit TTestDesignSurface(QSize size = QSize(800, 600)) : image(size, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
    }

    double Zoom() const override { return zoom; }
    int ScrollPosX() const override { return posX; }
    int ScrollPosY() const override { return posY; }
    int ScrollRangeX() const override { return rangeX; }
    int ScrollRangeY() const override { return rangeY; }
    bool GridEnabled() const override { return grid; }
    double GridX() const override { return gridX; }
    double GridY() const override { return gridY; }
    QPainter* DesignCanvas() override { return painter.get(); }
    QSize DesignBitmapSize() const override { return image.size(); }
    bool DesignPrintRes() const override { return printRes; }
    void Repaint() override { ++repaints; }
    void DocumentClosing() override
    {
        if (closed)
            ++*closed;
    }

    void begin() { painter = std::make_unique<QPainter>(&image); }
    void end() { painter.reset(); }

    QImage image;
    std::unique_ptr<QPainter> painter;
    double zoom = 1.0;
    int posX = 0, posY = 0, rangeX = 0, rangeY = 0;
    bool grid = false;
    double gridX = 3.0, gridY = 3.0;
    bool printRes = false;
    int repaints = 0;
    int* closed = nullptr;
};

class LabelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::startEngine();
    }

    void SetUp() override
    {
        doc = std::make_unique<TGLabel>();
        doc->Page().Width = 100;
        doc->Page().Height = 50;
    }

    TLabelBody& body() { return doc->Body(); }

    template <class T>
    T* add(const TFloatRect& r)
    {
        auto* o = static_cast<T*>(body().Add(std::make_unique<T>(body())));
        o->SetBounds(r);
        return o;
    }

    std::unique_ptr<TGLabel> doc;
};
