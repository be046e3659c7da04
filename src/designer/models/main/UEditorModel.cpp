#include "UEditorModel.h"

#include <algorithm>

namespace {
int numberOrZero(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

std::vector<QPoint> ParseToolbarPositions(const QString& stored)
{
    std::vector<QPoint> out;
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return out;
    for (const QString& item : text.split(QLatin1Char(';'))) {
        const int blank = item.indexOf(QLatin1Char(' '));
        const QString left = blank < 0 ? QString() : item.left(blank);
        const QString top = blank < 0 ? item : item.mid(blank + 1);
        out.emplace_back(numberOrZero(left), numberOrZero(top));
    }
    return out;
}

QString FormatToolbarPositions(const std::vector<QPoint>& positions)
{
    QStringList parts;
    for (const QPoint& p : positions)
        parts << QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(';'));
}

std::vector<QPoint> ApplyToolbarPositions(const std::vector<QPoint>& current, const QString& stored)
{
    std::vector<QPoint> out = current;
    const std::vector<QPoint> parsed = ParseToolbarPositions(stored);
    const size_t n = std::min(out.size(), parsed.size());
    std::copy_n(parsed.begin(), n, out.begin());
    return out;
}

void TPaletteModel::AddPaletteItem(const QString& category, const QString& caption, int image, const QString& className)
{
    auto it = std::find_if(FCategories.begin(), FCategories.end(),
                           [&](const TPaletteCategory& c) { return c.Caption == category; });
    if (it == FCategories.end()) {
        FCategories.push_back({category, true, {}});
        it = FCategories.end() - 1;
    }
    it->Items.push_back({caption, image, className});
}

void TPaletteModel::FillFixed()
{
    const QString basic = QStringLiteral("Objetos Básicos");
    const QString barcodes = QStringLiteral("Código de Barras");
    AddPaletteItem(basic, QStringLiteral("Forma"), 10, QStringLiteral("TShapeObject"));
    AddPaletteItem(basic, QStringLiteral("Texto"), 67, QStringLiteral("TTextObject"));
    AddPaletteItem(basic, QStringLiteral("Imagem"), 6, QStringLiteral("TPictureObject"));
    AddPaletteItem(basic, QStringLiteral("Linha"), 68, QStringLiteral("TLineObject"));
    AddPaletteItem(basic, QStringLiteral("Desenho Livre"), 8, QStringLiteral("TFreeHandObject"));
    AddPaletteItem(barcodes, QStringLiteral("Código de Barras (Antigo)"), 63, QStringLiteral("TBarcodeObject"));
    AddPaletteItem(barcodes, QStringLiteral("Código de Barras"), 63, QStringLiteral("TBarcodeObject2"));
}

void TPaletteModel::RefreshFields(const QStringList& fieldNames)
{
    const QString category = QString::fromUtf8(kFieldCategory);
    for (TPaletteCategory& c : FCategories)
        if (c.Caption == category)
            c.Items.clear();
    for (const QString& f : fieldNames)
        AddPaletteItem(category, f, kFieldImage, QStringLiteral("TFieldObject"));
}

const TPaletteCategory* TPaletteModel::Find(const QString& caption) const
{
    for (const TPaletteCategory& c : FCategories)
        if (c.Caption == caption)
            return &c;
    return nullptr;
}
