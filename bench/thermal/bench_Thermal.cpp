// Labels per second of the three thermal targets into memory: a 100 x 50 mm
// label at 203 dpi with a static frame, logo and texts, two texts and one
// Code 128 symbol that change with every record. Target for EPL2 as
// commands: at least 50,000 labels/s, in the range of the other two
// languages (the label's fixed picture is converted once per job).

#include "../BenchSupport.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UEPLDedicatePrint.h"
#include "UPPLADedicatePrint.h"
#include "UPictureObj.h"
#include "UPrintManQuorvel.h"
#include "UScript.h"
#include "UZPL2DedicatePrint.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

struct Label {
    Label()
    {
        RegisterObjectClasses();
        doc.Page().Width = 100;
        doc.Page().Height = 50;
        doc.Page().Margins = {};
        TLabelBody& b = doc.Body();
        auto& frame = add<TShapeObject>();
        frame.SetBounds({1, 1, 99, 49});
        auto& logo = add<TPictureObject>();
        logo.SetBounds({75, 3, 95, 18});
        QImage img(60, 40, QImage::Format_RGB888);
        img.fill(Qt::white);
        for (int y = 5; y < 35; ++y)
            for (int x = 10; x < 50; ++x)
                if ((x + y) % 3)
                    img.setPixel(x, y, 0);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "BMP");
        TPicture pic;
        pic.LoadFromBytes(bytes, TGraphicType::gtBitmap);
        logo.SetPicture(pic);
        auto& title = add<TTextObject>();
        title.SetBounds({3, 3, 70, 9});
        title.Text = QStringLiteral("Produto");
        auto& f1 = add<TTextObject>();
        f1.SetBounds({3, 10, 70, 16});
        f1.Text = QStringLiteral("[[++(\"n\")]]Item [[Var(\"n\")]]");
        auto& f2 = add<TTextObject>();
        f2.SetBounds({3, 17, 70, 23});
        f2.Text = QStringLiteral("Lote [[Var(\"n\")]]");
        auto& code = add<TBarcodeObject2>();
        code.SetKind(bkCode128B);
        code.SetBounds({3, 26, 70, 46});
        code.InputKind = TBarcodeInputKind::ikScript;
        code.Input = QStringLiteral("789[[Var(\"n\")]]");
        (void)b;
    }
    template <class T>
    T& add()
    {
        return *dynamic_cast<T*>(doc.Body().Add(std::make_unique<T>(doc.Body())));
    }
    TGLabel doc;
};

TThermalPrintServices memoryServices(std::function<void(QDialog&)> set)
{
    TThermalPrintServices s;
    s.Printers = [] { return TRawPrinterList{{QStringLiteral("mem")}, 0}; };
    s.NewTransport = []() -> std::unique_ptr<IRawTransport> { return std::make_unique<TMemoryRawTransport>(); };
    s.RunDialog = [set](QDialog& d) {
        set(d);
        return true;
    };
    return s;
}

template <class MakeTarget>
void run(benchmark::State& state, MakeTarget make)
{
    Label label;
    TPrintManager pm(GetScripting());
    pm.SetSettingsReader([](const QString&, bool) { return false; });
    const int records = int(state.range(0));
    label.doc.RepeatPrintTimes = records;
    for (auto _ : state) {
        pm.PrintStatic(label.doc, make());
        pm.Finish();
    }
    state.counters["labels/s"] = benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Zpl2Native(benchmark::State& state)
{
    run(state, [] {
        return std::make_unique<TZPL2DedicatePrint>(memoryServices([](QDialog& d) {
            auto& dlg = static_cast<TFrmZPL2PrintDialog&>(d);
            TZPL2PrintSettings v = dlg.Values();
            v.PrintAsImages = false;
            dlg.SetValues(v);
        }));
    });
}
void BM_Zpl2Images(benchmark::State& state)
{
    run(state, [] { return std::make_unique<TZPL2DedicatePrint>(memoryServices([](QDialog&) {})); });
}
void BM_Epl2(benchmark::State& state)
{
    run(state, [] { return std::make_unique<TEPLDedicatePrint>(memoryServices([](QDialog&) {})); });
}
void BM_Ppla(benchmark::State& state)
{
    run(state, [] { return std::make_unique<TPPLADedicatePrint>(memoryServices([](QDialog&) {})); });
}

} // namespace

BENCHMARK(BM_Zpl2Native)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Zpl2Images)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Epl2)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ppla)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return bench::RunWithApplication(argc, argv); }
