#pragma once

// Geometry of label cells on a sheet, shared by the page printer and the
// print preview: the cell sizes in device pixels, the walk from cell to
// cell in the label's print direction, the page count of a job, and the
// drawing of a label's objects into a cell.

#include "Logger.Types.LogSender.h"
#include "UTypes.h"

#include <QPoint>

#include <cstdint>

class QPainter;
class TBasicObject;
class TPage;
class TPrintManager;

// Cell sizes and counts of a page as laid out (landscape exchanges the
// directions), in pixels of one device resolution.
struct TCellGeometry {
    int32_t LabelWidth = 0;
    int32_t LabelHeight = 0;
    int32_t SpacingHorz = 0;
    int32_t SpacingVert = 0;
    int32_t Across = 1;
    int32_t Down = 1;
    // True: down the column first; false: across the row first.
    bool TopBottom = false;

    int32_t PerPage() const { return Across * Down; }
    static TCellGeometry FromPage(const TPage& page, int dpi, bool topBottom);
};

// The page margins as laid out, in pixels at `dpi`, as the render origin's
// Left/Top/Right/Bottom group.
TPrintOrigin MarginsOrigin(const TPage& page, int dpi);

// Pages needed for `labels` cells (jump labels included): at least 1.
int32_t PagesForLabels(std::int64_t labels, int32_t perPage);

// Jump labels as the cell walk may use them: a page's worth of blank cells
// or more would only push every label onto later pages.
int32_t ClampedJumpLabels(int32_t jumpLabels, int32_t perPage);

// The jump labels of the manager's label for its script state, clamped to
// `perPage` cells.
int32_t JobJumpLabels(TPrintManager& manager, int32_t perPage);

// Draws one object of a label at `origin`, logged as "Imprimindo " + class
// name under the job's objects entry when logging is on; the log entry it
// was drawn under.
TLogChainItem RenderCellObject(TPrintManager& manager, TBasicObject& object, QPainter& painter, int dpi,
                               const TPrintOrigin& origin);

// The walk over the cells of one page. Positions are device pixels, the
// first cell at the start position.
class TCellWalker {
public:
    void Reset(const TCellGeometry& geometry, QPoint start);
    // Back to the first cell of a page.
    void ResetPosition();
    // Moves to the next cell; true when the page just became full (the
    // position is then the first cell again).
    bool Next();

    QPoint Cell() const { return cell_; }
    // The render origin of the current cell: `margins` with the cell's
    // position.
    TPrintOrigin CellOrigin(const TPrintOrigin& margins) const;
    int32_t Row() const { return row_; }
    int32_t Column() const { return column_; }
    int32_t CellsOnPage() const { return cellsOnPage_; }
    const TCellGeometry& Geometry() const { return geometry_; }

private:
    TCellGeometry geometry_;
    QPoint start_;
    QPoint cell_;
    int32_t row_ = 0;
    int32_t column_ = 0;
    int32_t cellsOnPage_ = 0;
};
