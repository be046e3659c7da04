#include "UPageSettingsModel.h"

#include "FixedFormat.h"
#include "UConst.h"
#include "IniFile.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {
constexpr char kKeyWidth[] = "width";
constexpr char kKeyHeight[] = "height";
constexpr char kKeyOrientation[] = "orientation";
constexpr char kKeyMarginLeft[] = "margin-left";
constexpr char kKeyMarginRight[] = "margin-right";
constexpr char kKeyMarginTop[] = "margin-top";
constexpr char kKeyMarginBottom[] = "margin-bottom";
constexpr char kKeyHorzLabels[] = "horz-labels";
constexpr char kKeyVertLabels[] = "vert-labels";
constexpr char kKeySpacingHorz[] = "spacing-horz";
constexpr char kKeySpacingVert[] = "spacing-vert";

QString key(const char* k) { return QString::fromLatin1(k); }

// The colours of the drawing, as the window's palette words give them.
const QColor kShadow(192, 192, 192);
const QColor kSheet(245, 245, 255);
const QColor kGrey(128, 128, 128);
} // namespace

double ClampPageSize(double v) { return std::clamp(v, kMinPageSize, kMaxPageSize); }
int ClampLabelCount(int v) { return std::clamp(v, kMinLabelCount, kMaxLabelCount); }
double ClampMargin(double v) { return std::clamp(v, kMinMargin, kMaxPageSize); }

// ---------------------------------------------------------------- store

TPagePresetStore::TPagePresetStore(QString fileName) : FFileName(std::move(fileName)) {}

TPageDefaults TPagePresetStore::Read(const QString& name) const
{
    const plat::IniFile ini(FFileName);
    TPageDefaults p;
    p.Name = name;
    p.Width = ini.ReadFloat(name, key(kKeyWidth), kDefaultPageWidth);
    p.Height = ini.ReadFloat(name, key(kKeyHeight), kDefaultPageHeight);
    p.Orientation = ini.ReadInteger(name, key(kKeyOrientation), 0);
    p.Margins.Left = ini.ReadFloat(name, key(kKeyMarginLeft), 0);
    p.Margins.Right = ini.ReadFloat(name, key(kKeyMarginRight), 0);
    p.Margins.Top = ini.ReadFloat(name, key(kKeyMarginTop), 0);
    p.Margins.Bottom = ini.ReadFloat(name, key(kKeyMarginBottom), 0);
    p.LabelsAcross = ini.ReadInteger(name, key(kKeyHorzLabels), kDefaultLabelsAcross);
    p.LabelsDown = ini.ReadInteger(name, key(kKeyVertLabels), kDefaultLabelsDown);
    p.SpacingHorz = ini.ReadFloat(name, key(kKeySpacingHorz), 0);
    p.SpacingVert = ini.ReadFloat(name, key(kKeySpacingVert), 0);
    return p;
}

std::vector<TPageDefaults> TPagePresetStore::ReadAll() const
{
    std::vector<TPageDefaults> all;
    for (const QString& section : plat::IniFile(FFileName).ReadSections())
        all.push_back(Read(section));
    return all;
}

void TPagePresetStore::Write(const TPageDefaults& p) const
{
    plat::IniFile ini(FFileName);
    const QString& s = p.Name;
    ini.WriteFloat(s, key(kKeyWidth), p.Width);
    ini.WriteFloat(s, key(kKeyHeight), p.Height);
    ini.WriteInteger(s, key(kKeyOrientation), p.Orientation);
    ini.WriteFloat(s, key(kKeyMarginLeft), p.Margins.Left);
    ini.WriteFloat(s, key(kKeyMarginRight), p.Margins.Right);
    ini.WriteFloat(s, key(kKeyMarginTop), p.Margins.Top);
    ini.WriteFloat(s, key(kKeyMarginBottom), p.Margins.Bottom);
    ini.WriteInteger(s, key(kKeyHorzLabels), p.LabelsAcross);
    ini.WriteInteger(s, key(kKeyVertLabels), p.LabelsDown);
    ini.WriteFloat(s, key(kKeySpacingHorz), p.SpacingHorz);
    ini.WriteFloat(s, key(kKeySpacingVert), p.SpacingVert);
}

void TPagePresetStore::Erase(const QString& name) const { plat::IniFile(FFileName).EraseSection(name); }

QString TPagePresetStore::NameProblem(const QString& name)
{
    // A bracket ends the section header early, a line break splits it and
    // a leading ";" turns it into a comment: the preset could not be read
    // back and might damage the ones after it.
    if (name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('\n'))
        || name.contains(QLatin1Char('\r')) || name.startsWith(QLatin1Char(';')))
        return QStringLiteral("Nome inválido para o padrão.\r\nNão use \"[\", \"]\", quebras de linha "
                              "nem \";\" no início do nome.");
    return {};
}

// ---------------------------------------------------------------- drawing

TPagePreviewGeometry PagePreviewGeometry(const TPageDefaults& v, QSize size)
{
    TPagePreviewGeometry g;
    const bool landscape = v.Orientation != 0;
    const double W = landscape ? v.Height : v.Width;
    const double H = landscape ? v.Width : v.Height;
    double left = v.Margins.Left, top = v.Margins.Top, right = v.Margins.Right, bottom = v.Margins.Bottom;
    int nx = v.LabelsAcross, ny = v.LabelsDown;
    double sx = v.SpacingHorz, sy = v.SpacingVert;
    if (landscape) {
        left = v.Margins.Top;
        top = v.Margins.Right;
        right = v.Margins.Bottom;
        bottom = v.Margins.Left;
        nx = v.LabelsDown;
        ny = v.LabelsAcross;
        sx = v.SpacingVert;
        sy = v.SpacingHorz;
    }
    // A count read from a hand-edited file may be 0; the fields never are.
    nx = std::max(nx, 1);
    ny = std::max(ny, 1);
    g.PageWidth = W;
    g.PageHeight = H;
    g.Across = nx;
    g.Down = ny;
    const int w = size.width(), h = size.height();
    if (W == 0 || H == 0 || w <= 10 || h <= 10)
        return g;
    g.Empty = false;

    const double s = H / h >= W / w ? H / (h - 10) : W / (w - 10);
    g.Scale = s;
    const auto px = [s](double mm) { return plat::roundHalfEvenInt(mm / s); };

    const double x0 = (w / 2 - px(W / 2)) * s + 1;
    const double y0 = (h / 2 - px(H / 2)) * s + 1;
    const double x1 = x0 + W, y1 = y0 + H;
    g.Shadow = CornerRect(px(x0), px(y0), px(x1) + 2, px(y1) + 2);
    g.Sheet = CornerRect(px(x0), px(y0), px(x1), px(y1));

    const double lw = ((x1 - right) - (x0 + left)) / nx - (nx - 1) * sx / nx;
    const double lh = ((y1 - bottom) - (y0 + top)) / ny - (ny - 1) * sy / ny;
    g.LabelWidth = lw;
    g.LabelHeight = lh;
    g.CellLeft = x0 + left;
    g.CellTop = y0 + top;
    g.PitchX = lw + sx;
    g.PitchY = lh + sy;
    g.MarginFrame = CornerRect(px(x0 + left), px(y0 + top), px(x1 - right), px(y1 - bottom));
    return g;
}

TPagePreviewCell TPagePreviewGeometry::Cell(int col, int row) const
{
    const double s = Scale;
    const auto px = [s](double mm) { return plat::roundHalfEvenInt(mm / s); };
    const double cx = CellLeft + col * PitchX;
    const double cy = CellTop + row * PitchY;
    TPagePreviewCell c;
    c.Back = CornerRect(px(cx) - 1, px(cy) - 1, px(cx + LabelWidth) + 1, px(cy + LabelHeight) + 1);
    c.Frame = CornerRect(px(cx), px(cy), px(cx + LabelWidth), px(cy + LabelHeight));
    return c;
}

bool TPagePreviewGeometry::CellsBelowAPixel() const
{
    return (Across > 1 && std::abs(PitchX) < Scale) || (Down > 1 && std::abs(PitchY) < Scale);
}

QRect TPagePreviewGeometry::CellBlock() const
{
    const QRect first = Cell(0, 0).Back.normalized();
    const QRect last = Cell(Across - 1, Down - 1).Back.normalized();
    return first.united(last);
}

QString PageSizeCaption(const TPagePreviewGeometry& g, const QLocale& locale)
{
    // Plain "%.2f" with the user's separator: no digit grouping.
    const auto num = [&locale](double v) {
        QString t = QString::asprintf("%.2f", v);
        t.replace(QLatin1Char('.'), locale.decimalPoint());
        return t;
    };
    return QStringLiteral("L: %1 mm / A: %2 mm (x%3)").arg(num(g.LabelWidth), num(g.LabelHeight)).arg(g.Count());
}

namespace {
// Outlines the corner rectangle the way the sheet drawing does: the pen
// runs on the pixels just inside the far edges.
void outline(QPainter& p, const QRect& r, const QPen& pen)
{
    if (r.width() < 1 || r.height() < 1)
        return;
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// A rectangle given with corners in either order, as a negative label
// size gives them.
QRect normalized(const QRect& r) { return r.normalized(); }

// Every other pixel drawn.
QPen dottedPen(const QColor& colour)
{
    QPen pen(colour, 0);
    pen.setDashPattern({1, 1});
    return pen;
}

// The indexes of a row (or column) of cells whose ground lies at least
// partly on an image `extent` pixels long: [first, last], empty when
// first > last. Positions move one way along the row, so the scan ends
// as soon as the cells have left the image.
std::pair<int, int> cellsOnImage(double start, double size, double pitch, int count, double scale, int extent)
{
    int first = count, last = -1;
    for (int i = 0; i < count; ++i) {
        const double a = start + i * pitch;
        const double lo = std::min(a, a + size) / scale - 2, hi = std::max(a, a + size) / scale + 2;
        if (hi >= 0 && lo <= extent) {
            first = std::min(first, i);
            last = i;
        } else if (last >= 0) {
            break;
        }
    }
    return {first, last};
}
} // namespace

void DrawPagePreview(QImage& image, const TPagePreviewGeometry& g, const QColor& window)
{
    image.fill(window);
    if (g.Empty)
        return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(g.Shadow, kShadow);
    p.fillRect(g.Sheet, kSheet);
    outline(p, g.Sheet, QPen(kGrey, 0));
    const QPen dotted = dottedPen(kGrey);
    if (g.CellsBelowAPixel()) {
        // Cells a pixel apart or closer would blur into each other anyway.
        const QRect block = g.CellBlock();
        p.fillRect(block, Qt::white);
        outline(p, block.adjusted(1, 1, -1, -1), dotted);
    } else {
        const auto [col0, col1] = cellsOnImage(g.CellLeft, g.LabelWidth, g.PitchX, g.Across, g.Scale, image.width());
        const auto [row0, row1] = cellsOnImage(g.CellTop, g.LabelHeight, g.PitchY, g.Down, g.Scale, image.height());
        for (int row = row0; row <= row1; ++row)
            for (int col = col0; col <= col1; ++col) {
                const TPagePreviewCell c = g.Cell(col, row);
                // The frame lies inside the ground just made white.
                p.fillRect(normalized(c.Back), Qt::white);
                outline(p, normalized(c.Frame), dotted);
            }
    }
    const QRect m = normalized(g.MarginFrame);
    outline(p, m, QPen(Qt::white, 0));
    outline(p, m, dottedPen(Qt::red));
}

// ---------------------------------------------------------------- model

TPageSettingsModel::TPageSettingsModel(QString presetsFile)
    : FStore(std::move(presetsFile))
    , FPresets(FStore.ReadAll())
{
}

QStringList TPageSettingsModel::BoxItems() const
{
    QStringList items{QString::fromUtf8(kNewPresetEntry)};
    for (const TPageDefaults& p : FPresets)
        items << p.Name;
    return items;
}

namespace {
// The sheet values a page and a preset share (a preset's name is its own).
template <class To, class From>
void copySheet(To& to, const From& from)
{
    to.Width = from.Width;
    to.Height = from.Height;
    to.Orientation = from.Orientation;
    to.Margins = from.Margins;
    to.LabelsAcross = from.LabelsAcross;
    to.LabelsDown = from.LabelsDown;
    to.SpacingHorz = from.SpacingHorz;
    to.SpacingVert = from.SpacingVert;
}
} // namespace

void TPageSettingsModel::LoadFromPage()
{
    copySheet(FWorking, FPage);
    FSelected = 0;
}

void TPageSettingsModel::ApplyToPage() { copySheet(FPage, FWorking); }

void TPageSettingsModel::Select(int index)
{
    if (index < 0 || index > PresetCount())
        return;
    FSelected = index;
    if (index > 0)
        FWorking = FPresets[size_t(index - 1)];
}

bool TPageSettingsModel::SavePreset(const TAskName& askName, const TTell& tell)
{
    int target = FSelected;
    if (target == 0) {
        const std::optional<QString> asked = askName ? askName() : std::nullopt;
        if (!asked)
            return false;
        // The ini file drops blanks around a section name.
        const QString name = asked->trimmed();
        if (name.isEmpty())
            return false;
        if (const QString problem = TPagePresetStore::NameProblem(name); !problem.isEmpty()) {
            tell(problem, true);
            return false;
        }
        // Section names compare ignoring case in the file: a second entry
        // of that name would show values the file no longer has.
        for (int i = 0; i < PresetCount(); ++i)
            if (FPresets[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
                target = i + 1;
        FWorking.Name = target > 0 ? FPresets[size_t(target - 1)].Name : name;
    }
    try {
        FStore.Write(FWorking);
    } catch (const std::exception& e) {
        tell(QString::fromLocal8Bit(e.what()), true);
        return false;
    }
    if (target == 0) {
        FPresets.push_back(FWorking);
        target = PresetCount();
    } else {
        TPageDefaults& p = FPresets[size_t(target - 1)];
        const QString name = p.Name;
        p = FWorking;
        p.Name = name;
        FWorking.Name = name;
    }
    FSelected = target;
    tell(QStringLiteral("Padrão salvo."), false);
    return true;
}

void TPageSettingsModel::RemovePreset(const TTell& tell)
{
    if (FSelected <= 0)
        return;
    try {
        FStore.Erase(FPresets[size_t(FSelected - 1)].Name);
    } catch (const std::exception& e) {
        tell(QString::fromLocal8Bit(e.what()), true);
        return;
    }
    FPresets.erase(FPresets.begin() + (FSelected - 1));
    FSelected = 0;
}
