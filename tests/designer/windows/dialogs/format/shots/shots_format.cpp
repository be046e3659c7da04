// The format dialog with each object class's tab set, one picture per set
// (and one per page not shown before), into the folder given.

#include "ProgramStart.h"
#include "FormatFixture.h"
#include "UFrmFormatDialog.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QImage>
#include <QTabWidget>

#include <cstdio>
#include <set>

using namespace fmtdlg;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    fmttest::Label l;

    auto& text = l.add<TTextObject>();
    text.SetBounds({5, 5, 40, 10});
    text.Text = QStringLiteral("Lote: [[FieldValue(\"LOTE\")]]");
    auto& field = l.add<TFieldObject>();
    field.SetFieldName(QStringLiteral("DESCRICAO"));
    auto& shape = l.add<TShapeObject>();
    shape.SetBounds({2, 2, 30, 20});
    auto& pic = l.add<TPictureObject>();
    pic.SetBounds({50, 5, 30, 30});
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(QColor(40, 110, 180));
    const QString png = QDir(out).filePath(QStringLiteral(".format_sample.png"));
    img.save(png);
    TPicture p;
    p.LoadFromFile(png);
    QFile::remove(png);
    pic.SetPicture(p);
    auto& line = l.add<TLineObject>();
    auto& old = l.add<TBarcodeObject>();
    old.Text = QStringLiteral("123456");
    auto& bc2 = l.add<TBarcodeObject2>();
    bc2.Input = QStringLiteral("7891234567895");

    const QStringList fields = {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("LOTE")};
    const QStringList constants = {QStringLiteral("EMPRESA")};
    TFrmFormatDialog dlg;
    std::set<int> shown;
    int failures = 0;
    const std::pair<const char*, TBasicObject*> sets[] = {
        {"text", &text}, {"field", &field}, {"shape", &shape}, {"picture", &pic},
        {"line", &line}, {"barcode", &old}, {"barcode2", &bc2},
    };
    for (const auto& [name, object] : sets) {
        object->EditFormat(false);
        dlg.Prepare(l.data(), fields, constants);
        dlg.show();
        const int opening = dlg.pgcStyles->currentIndex();
        for (int page = 0; page < PageCount; ++page) {
            if (!dlg.pgcStyles->isTabVisible(page) || (page != opening && shown.count(page)))
                continue;
            if (page != opening && page != pgBarcode && page != pgBC2 && object != &text && object != &shape)
                continue;
            dlg.pgcStyles->setCurrentIndex(page);
            app.processEvents();
            QString file = QStringLiteral("format_%1").arg(QLatin1String(name));
            if (page != opening)
                file += QLatin1Char('_') + QString::number(page);
            if (!dlg.grab().save(QDir(out).filePath(file + QStringLiteral(".png"))))
                ++failures;
            if (page == pgFont && object == &text) {
                // The font tab with the PPLA hints open.
                QPushButton* hints = nullptr;
                for (QPushButton* b : dlg.pgcStyles->widget(pgFont)->findChildren<QPushButton*>())
                    if (b->text() == QString::fromUtf8("Dicas PPLA (Argox)"))
                        hints = b;
                if (hints) {
                    hints->click();
                    app.processEvents();
                    if (!dlg.grab().save(QDir(out).filePath(file + QStringLiteral("_hints.png"))))
                        ++failures;
                    hints->click();
                }
            }
            shown.insert(page);
        }
        dlg.hide();
    }
    std::printf("format dialog pictures in %s\n", qPrintable(out));
    return failures == 0 ? 0 : 1;
}
