#pragma once

// A document of 100 x 50 mm with a real design surface attached to fake
// page-view controls, and designer callbacks that record what the surface
// tells the designer. Mouse positions are computed from millimetres with
// the surface's own transformation.

#include "LabelFixture.h"
#include "ULineObjs.h"
#include "UObjectPool.h"
#include "UUIHandler.h"

#include <QMenu>

#include <map>
#include <optional>

class TFakePageImage : public TPageImageLink {
public:
    QSize ClientSize() const override { return size; }
    void ShowPicture(const QImage& picture) override
    {
        shown = picture;
        ++pictures;
    }
    void SetCursor(Qt::CursorShape c) override { cursor = c; }
    void ShowBand(const QRect& b, bool visible) override
    {
        band = b;
        bandVisible = visible;
    }
    void PopupMenu(QMenu& menu) override
    {
        ++popups;
        menuTitles.clear();
        for (QAction* a : menu.actions()) {
            menuTitles << a->text();
            if (a->menu())
                for (QAction* s : a->menu()->actions())
                    menuTitles << QStringLiteral("  ") + s->text() + (s->isChecked() ? QStringLiteral(" *") : QString());
        }
        if (onPopup)
            onPopup(menu);
    }

    QSize size{800, 600};
    QImage shown;
    int pictures = 0;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QRect band;
    bool bandVisible = false;
    int popups = 0;
    QStringList menuTitles;
    std::function<void(QMenu&)> onPopup;
};

class TFakeScrollBar : public TScrollBarLink {
public:
    int Maximum() const override { return max; }
    int ClientLength() const override { return length; }
    int PageSize() const override { return page; }
    void SetPageSize(int p) override { page = p; }
    void SetPosition(int p) override { position = p; }
    int max = 100, length = 800, page = 0, position = 0;
};

class TFakeZoomBox : public TZoomBoxLink {
public:
    QString Text() const override { return text; }
    void SetText(const QString& t) override { text = t; }
    QString text;
};

class TRecordingCallbacks : public TDesignerCallbacks {
public:
    void SetStatusText(int panel, const QString& text) override
    {
        status[panel] = text;
        statusOrder.push_back(panel);
    }
    void BuildObjectContextMenu(QMenu& menu, TBasicObject* object) override
    {
        menuObject = object;
        menu.addAction(QStringLiteral("Designer entry"));
    }
    TShiftState ShiftState() const override { return shift; }
    bool ShowFormatDialog() override
    {
        ++formats;
        return false;
    }
    std::map<int, QString> status;
    std::vector<int> statusOrder;
    TShiftState shift = 0;
    int formats = 0;
    std::optional<TBasicObject*> menuObject; // set by each menu build
};

class SurfaceTest : public LabelTest {
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        cb = std::make_unique<TRecordingCallbacks>();
        SetDesignerCallbacks(cb.get());
        auto h = std::make_unique<TUIHandler>(*doc);
        ui = h.get();
        doc->SetDesignSurface(std::move(h));
        ui->Attach(&image, nullptr, nullptr, &zoomBox);
        ui->ResizeView();
        GetRedoUndoSteps().SetMaxSteps(15);
    }
    void TearDown() override
    {
        doc.reset();
        SetDesignerCallbacks(nullptr);
    }

    QPoint px(double xmm, double ymm) const { return doc->Body().MmToScreen(xmm, ymm); }
    void press(double xmm, double ymm, TMouseButton b = TMouseButton::mbLeft, TShiftState s = 0)
    {
        const QPoint p = px(xmm, ymm);
        ui->ImageMouseDown(b, s, p.x(), p.y());
    }
    void pressPx(QPoint p, TMouseButton b = TMouseButton::mbLeft, TShiftState s = 0)
    {
        ui->ImageMouseDown(b, s, p.x(), p.y());
    }
    void movePx(QPoint p, TShiftState s = ssLeft) { ui->ImageMouseMove(s, p.x(), p.y()); }
    void releasePx(QPoint p, TMouseButton b = TMouseButton::mbLeft) { ui->ImageMouseUp(b, 0, p.x(), p.y()); }
    void drag(double x0, double y0, double x1, double y1)
    {
        press(x0, y0);
        movePx(px(x1, y1));
        releasePx(px(x1, y1));
    }

    TRecordingCallbacks& callbacks() { return *cb; }
    TUIHandler* ui = nullptr;
    TFakePageImage image;
    TFakeZoomBox zoomBox;
    std::unique_ptr<TRecordingCallbacks> cb;
};
