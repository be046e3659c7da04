// Load and save of a label file holding 1,000 text-like objects, built
// with the container alone. Throughput is reported in bytes of inflated
// XML per second.

#include "UFileStreamer.h"
#include "UXmlUtils.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class Body : public TXmlStreamObject {
public:
    pugi::xml_node WriteXml(pugi::xml_node parent) override
    {
        pugi::xml_node body = parent.append_child("body");
        pugi::xml_node objects = body.append_child("objects");
        for (int i = 0; i < 1000; ++i) {
            pugi::xml_node o = objects.append_child("object");
            xmlu::setAttr(o, "class", QStringLiteral("TTextObject"));
            xmlu::appendText(o, "Left", QString::number(10.5 + i % 50, 'f', 7));
            xmlu::appendText(o, "Top", QString::number(3.25 + i / 50, 'f', 7));
            xmlu::appendText(o, "Width", QStringLiteral("40.0000000"));
            xmlu::appendText(o, "Height", QStringLiteral("8.0000000"));
            xmlu::appendText(o, "FontName", QStringLiteral("Arial"));
            xmlu::appendText(o, "FontSize", QStringLiteral("12"));
            xmlu::appendText(o, "Bold", QStringLiteral("True"));
            xmlu::appendText(o, "Alignment", QStringLiteral("taLeftJustify"));
            xmlu::appendText(o, "Rotation", QStringLiteral("raZero"));
            xmlu::appendCData(o, "Text", QString::fromUtf8("Código do produto %1: [[UPPER({$DESCRICAO})]] Atenção").arg(i));
        }
        return body;
    }
    void ReadXml(pugi::xml_node) override {}
};

struct Fixture {
    QTemporaryDir dir;
    QString path;
    qint64 xmlBytes = 0;
    Fixture()
    {
        path = dir.filePath("bench.lfx");
        TFileStreamer fs;
        fs.NewDocument();
        Body b;
        fs.AppendObject(b);
        fs.FileName = path;
        fs.SaveToFile();
        xmlBytes = fs.XmlText().size();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_LoadLabelFile(benchmark::State& state)
{
    Fixture& f = fixture();
    TFileStreamer fs;
    fs.FileName = f.path;
    for (auto _ : state) {
        fs.LoadFromFile();
        benchmark::DoNotOptimize(fs.Root());
    }
    state.SetBytesProcessed(state.iterations() * f.xmlBytes);
    state.counters["xml_bytes"] = double(f.xmlBytes);
}
BENCHMARK(BM_LoadLabelFile)->Unit(benchmark::kMillisecond);

void BM_SaveLabelFile(benchmark::State& state)
{
    Fixture& f = fixture();
    TFileStreamer fs;
    fs.FileName = f.path;
    fs.LoadFromFile();
    fs.FileName = f.dir.filePath("out.lfx");
    for (auto _ : state)
        fs.SaveToFile();
    state.SetBytesProcessed(state.iterations() * f.xmlBytes);
}
BENCHMARK(BM_SaveLabelFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
