#include "UPageLayout.h"

#include "UFuncs.h"
#include "UPage.h"
#include "UPrintManQuorvel.h"

#include <algorithm>

TCellGeometry TCellGeometry::FromPage(const TPage& page, int dpi, bool topBottom)
{
    TCellGeometry g;
    g.LabelWidth = MmToDevice(dpi, 1.0, page.GetLabelWidth());
    g.LabelHeight = MmToDevice(dpi, 1.0, page.GetLabelHeight());
    g.SpacingHorz = MmToDevice(dpi, 1.0, page.GetSpacingHorz());
    g.SpacingVert = MmToDevice(dpi, 1.0, page.GetSpacingVert());
    g.Across = std::max(1, page.GetLabelsAcross());
    g.Down = std::max(1, page.GetLabelsDown());
    g.TopBottom = topBottom;
    return g;
}

TPrintOrigin MarginsOrigin(const TPage& page, int dpi)
{
    const TMargins m = page.GetMargins();
    TPrintOrigin o;
    o.Left = MmToDevice(dpi, 1.0, m.Left);
    o.Top = MmToDevice(dpi, 1.0, m.Top);
    o.Right = MmToDevice(dpi, 1.0, m.Right);
    o.Bottom = MmToDevice(dpi, 1.0, m.Bottom);
    return o;
}

int32_t PagesForLabels(std::int64_t labels, int32_t perPage)
{
    perPage = std::max(1, perPage);
    if (labels <= 0)
        return 1;
    const std::int64_t pages = (labels + perPage - 1) / perPage;
    return int32_t(std::min<std::int64_t>(pages, INT32_MAX));
}

int32_t ClampedJumpLabels(int32_t jumpLabels, int32_t perPage)
{
    return std::clamp(jumpLabels, 0, std::max(0, perPage - 1));
}

int32_t JobJumpLabels(TPrintManager& manager, int32_t perPage)
{
    return ClampedJumpLabels(manager.Label()->GetJumpLabels(manager.Scripting()), perPage);
}

TLogChainItem RenderCellObject(TPrintManager& manager, TBasicObject& object, QPainter& painter, int dpi,
                               const TPrintOrigin& origin)
{
    TLogChainSender& logger = manager.Logger();
    const bool logging = logger.Enabled();
    const TLogChainItem item =
        logging ? logger.LogChild(manager.ObjectsLogItem(), QStringLiteral("Imprimindo ") + object.ClassName(),
                                  manager.ObjectId(&object))
                : logger.LogChild(manager.ObjectsLogItem(), QString(), QString());
    TChainObjectLog log(logger, item);
    object.Render(painter, dpi, origin, logging ? &log : nullptr);
    return item;
}

TPrintOrigin TCellWalker::CellOrigin(const TPrintOrigin& margins) const
{
    TPrintOrigin o = margins;
    o.X = cell_.x();
    o.Y = cell_.y();
    return o;
}

void TCellWalker::Reset(const TCellGeometry& geometry, QPoint start)
{
    geometry_ = geometry;
    geometry_.Across = std::max(1, geometry_.Across);
    geometry_.Down = std::max(1, geometry_.Down);
    start_ = start;
    ResetPosition();
}

void TCellWalker::ResetPosition()
{
    row_ = column_ = cellsOnPage_ = 0;
    cell_ = start_;
}

bool TCellWalker::Next()
{
    const TCellGeometry& g = geometry_;
    if (g.TopBottom) {
        ++row_;
        cell_.ry() += g.LabelHeight + g.SpacingVert;
        if (row_ >= g.Down) {
            row_ = 0;
            cell_.ry() = start_.y();
            ++column_;
            cell_.rx() += g.LabelWidth + g.SpacingHorz;
        }
    } else {
        ++column_;
        cell_.rx() += g.LabelWidth + g.SpacingHorz;
        if (column_ >= g.Across) {
            column_ = 0;
            cell_.rx() = start_.x();
            ++row_;
            cell_.ry() += g.LabelHeight + g.SpacingVert;
        }
    }
    if (++cellsOnPage_ >= g.PerPage()) {
        ResetPosition();
        return true;
    }
    return false;
}
