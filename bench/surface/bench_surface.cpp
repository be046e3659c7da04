// Frame times of the design surface: a full repaint of a label holding 500
// mixed objects (shapes, texts, fields, lines, free-hand drawings) at 100 %
// and 400 % zoom into a 1280 x 800 design bitmap, and one move step of a
// drag of 50 selected objects (which repaints too). The time column is
// milliseconds per frame.

#include "UBasicObjs.h"
#include "UConst.h"
#include "ULineObjs.h"
#include "UUIHandler.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

class Image : public TPageImageLink {
public:
    QSize ClientSize() const override { return {1280, 800}; }
    void ShowPicture(const QImage& p) override { benchmark::DoNotOptimize(p.constBits()); }
    void SetCursor(Qt::CursorShape) override {}
    void ShowBand(const QRect&, bool) override {}
    void PopupMenu(QMenu&) override {}
};

struct Scene {
    std::unique_ptr<TGLabel> doc = std::make_unique<TGLabel>();
    TUIHandler* ui = nullptr;
    Image image;

    Scene()
    {
        doc->Page().Width = 300;
        doc->Page().Height = 200;
        auto h = std::make_unique<TUIHandler>(*doc);
        ui = h.get();
        doc->SetDesignSurface(std::move(h));
        ui->Attach(&image, nullptr, nullptr, nullptr);
        ui->ResizeView();
        ui->SetGrid({true, 3.0, 3.0, false});
        TLabelBody& body = doc->Body();
        static const char* const kinds[] = {"TShapeObject", "TTextObject", "TFieldObject", "TLineObject",
                                            "TFreeHandObject"};
        for (int i = 0; i < 500; ++i) {
            const double x = (i % 25) * 12.0, y = (i / 25) * 10.0;
            TBasicObject* o = body.CreateObject(QString::fromLatin1(kinds[i % 5]), false, x, y, false);
            o->SetBounds({x, y, x + 10, y + 8});
            if (auto* f = dynamic_cast<TFreeHandObject*>(o))
                f->ResizeBitmap();
        }
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_Repaint(benchmark::State& state)
{
    Scene& s = scene();
    s.ui->Selection().Clear();
    s.ui->SetZoom(state.range(0) / 100.0);
    for (auto _ : state)
        s.ui->Repaint();
}
BENCHMARK(BM_Repaint)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_Drag50(benchmark::State& state)
{
    Scene& s = scene();
    s.ui->SetZoom(1.0);
    s.ui->SetGrid({false, 3.0, 3.0, false});
    TLabelBody& body = s.doc->Body();
    TObjectPool& sel = s.ui->Selection();
    sel.Clear();
    for (int i = 0; i < 50; ++i)
        sel.Add(body.GetObject(i * 10 % body.Count()));
    const QPoint start = body.MmToScreen(sel.Focused()->GetX() + 5, sel.Focused()->GetY() + 4);
    s.ui->ImageMouseDown(TMouseButton::mbLeft, 0, start.x(), start.y());
    int dx = 0;
    for (auto _ : state) {
        dx = dx == 0 ? 1 : 0; // one pixel right, then back
        s.ui->ImageMouseMove(ssLeft, start.x() + dx, start.y());
    }
    s.ui->ImageMouseUp(TMouseButton::mbLeft, 0, start.x() + dx, start.y());
}
BENCHMARK(BM_Drag50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    InitializeProgramValues();
    RegisterObjectClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The document goes before the application.
    scene().doc.reset();
    return 0;
}
