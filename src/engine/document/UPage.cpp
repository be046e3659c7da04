#include "UPage.h"

#include "UXmlUtils.h"

#include <algorithm>

void TPage::Assign(const TPage* source)
{
    if (!source)
        return;
    Width = source->Width;
    Height = source->Height;
    Orientation = source->Orientation;
    Margins = source->Margins;
    LabelsDown = source->LabelsDown;
    LabelsAcross = source->LabelsAcross;
    SpacingVert = source->SpacingVert;
    SpacingHorz = source->SpacingHorz;
}

int32_t TPage::GetLabelCount() const { return LabelsAcross * LabelsDown; }
double TPage::GetUsableWidthRaw() const { return Width - Margins.Left - Margins.Right; }
double TPage::GetUsableHeightRaw() const { return Height - Margins.Top - Margins.Bottom; }

double TPage::GetPlainLabelWidth() const
{
    // A count below one cannot be laid out; it is taken as one cell so the
    // size stays finite.
    const int32_t across = std::max(1, LabelsAcross);
    return (GetUsableWidthRaw() - (across - 1) * SpacingHorz) / across;
}

double TPage::GetPageWidth() const { return IsLandscape() ? Height : Width; }
double TPage::GetPageHeight() const { return IsLandscape() ? Width : Height; }
int32_t TPage::GetLabelsAcross() const { return IsLandscape() ? LabelsDown : LabelsAcross; }
int32_t TPage::GetLabelsDown() const { return IsLandscape() ? LabelsAcross : LabelsDown; }
double TPage::GetSpacingHorz() const { return IsLandscape() ? SpacingVert : SpacingHorz; }
double TPage::GetSpacingVert() const { return IsLandscape() ? SpacingHorz : SpacingVert; }
double TPage::GetUsableWidth() const { return IsLandscape() ? GetUsableHeightRaw() : GetUsableWidthRaw(); }
double TPage::GetUsableHeight() const { return IsLandscape() ? GetUsableWidthRaw() : GetUsableHeightRaw(); }

TMargins TPage::GetMargins() const
{
    if (!IsLandscape())
        return Margins;
    TMargins m;
    m.Left = Margins.Top;
    m.Top = Margins.Left;
    m.Right = Margins.Bottom;
    m.Bottom = Margins.Right;
    return m;
}

double TPage::GetLabelWidth() const
{
    const int32_t across = std::max(1, GetLabelsAcross());
    return (GetUsableWidth() - (across - 1) * GetSpacingHorz()) / across;
}

double TPage::GetLabelHeight() const
{
    const int32_t down = std::max(1, GetLabelsDown());
    return (GetUsableHeight() - (down - 1) * GetSpacingVert()) / down;
}

void TPage::CheckBounds() const
{
    const auto length = [](double v, const char* what, double min) {
        // Written so that a value that is no number fails too.
        if (!(v >= min && v <= kMaxPageSize))
            throw EPageError(QStringLiteral("%1 (%2 mm) está fora dos limites aceitos: de %3 a %4 mm.")
                                 .arg(QString::fromUtf8(what), QString::number(v, 'g', 10), QString::number(min),
                                      QString::number(kMaxPageSize))
                                 .toStdString());
    };
    const auto count = [](int32_t v, const char* what) {
        if (v < kMinLabelCount || v > kMaxLabelCount)
            throw EPageError(QStringLiteral("%1 (%2) está fora dos limites aceitos: de %3 a %4.")
                                 .arg(QString::fromUtf8(what))
                                 .arg(v)
                                 .arg(kMinLabelCount)
                                 .arg(kMaxLabelCount)
                                 .toStdString());
    };
    length(Width, "A largura da página", kMinPageSize);
    length(Height, "A altura da página", kMinPageSize);
    length(Margins.Left, "A margem esquerda", kMinPageGap);
    length(Margins.Right, "A margem direita", kMinPageGap);
    length(Margins.Top, "A margem do topo", kMinPageGap);
    length(Margins.Bottom, "A margem da base", kMinPageGap);
    length(SpacingHorz, "O espaçamento horizontal", kMinPageGap);
    length(SpacingVert, "O espaçamento vertical", kMinPageGap);
    count(LabelsAcross, "O número de etiquetas na horizontal");
    count(LabelsDown, "O número de etiquetas na vertical");
}

pugi::xml_node TPage::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.append_child("page");
    xmlu::setAttrFloat(e, "width", Width);
    xmlu::setAttrFloat(e, "height", Height);
    xmlu::setAttrFloat(e, "spacing-horz", SpacingHorz);
    xmlu::setAttrFloat(e, "spacing-vert", SpacingVert);
    xmlu::setAttrInt(e, "orientation", Orientation);
    xmlu::setAttrInt(e, "vert-labels", LabelsDown);
    xmlu::setAttrInt(e, "horz-labels", LabelsAcross);
    pugi::xml_node m = e.append_child("margins");
    xmlu::setAttrFloat(m, "margin-left", Margins.Left);
    xmlu::setAttrFloat(m, "margin-right", Margins.Right);
    xmlu::setAttrFloat(m, "margin-top", Margins.Top);
    xmlu::setAttrFloat(m, "margin-bottom", Margins.Bottom);
    return e;
}

void TPage::ReadXml(pugi::xml_node parent)
{
    pugi::xml_node e = parent.child("page");
    if (!e)
        return;
    // Read everything before assigning, so a malformed value leaves the
    // page as it was.
    TPage p;
    p.Width = xmlu::attrFloat(e, "width", 0.0);
    p.Height = xmlu::attrFloat(e, "height", 0.0);
    p.SpacingHorz = xmlu::attrFloat(e, "spacing-horz", 0.0);
    p.SpacingVert = xmlu::attrFloat(e, "spacing-vert", 0.0);
    p.Orientation = xmlu::attrInt(e, "orientation", 0);
    p.LabelsDown = xmlu::attrInt(e, "vert-labels", 1);
    p.LabelsAcross = xmlu::attrInt(e, "horz-labels", 1);
    p.Margins = Margins;
    if (pugi::xml_node m = e.child("margins")) {
        p.Margins.Left = xmlu::attrFloat(m, "margin-left", 0.0);
        p.Margins.Right = xmlu::attrFloat(m, "margin-right", 0.0);
        p.Margins.Top = xmlu::attrFloat(m, "margin-top", 0.0);
        p.Margins.Bottom = xmlu::attrFloat(m, "margin-bottom", 0.0);
    }
    // A page no dialog could have made is refused as a whole: its sizes
    // decide every bitmap and loop of a print.
    p.CheckBounds();
    Assign(&p);
}
