#include "UFrmPrintPreview.h"

#include "UActionCatalog.h"
#include "UConst.h"
#include "UPreviewDedicatePrint.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QCloseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kGap = 16; // around and between pages
}

// The row of pages, each with a 1-pixel shadow.
class TPreviewCanvas : public QWidget {
public:
    explicit TPreviewCanvas(TFrmPrintPreview& form, QWidget* parent) : QWidget(parent), FForm(form)
    {
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize s = FForm.pageOnScreen();
        int x = kGap;
        const int y = std::max(kGap, (height() - s.height()) / 2);
        for (const QImage& page : FForm.FModel.Pages()) {
            const QRect r(x, y, s.width(), s.height());
            p.fillRect(r.translated(1, 1), Qt::black);
            p.drawImage(r, page);
            p.setPen(QColor(120, 120, 120));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            x += s.width() + kGap;
        }
    }

private:
    TFrmPrintPreview& FForm;
};

TFrmPrintPreview::TFrmPrintPreview(TActionCatalog* actions, QWidget* parent)
    : QWidget(parent, Qt::Window), FSink(std::make_unique<TPreviewPageList>())
{
    setObjectName(QStringLiteral("FrmPrintPreview"));
    setWindowTitle(QStringLiteral("Previsualizar Impressão"));
    resize(900, 640);

    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(22, 22));
    const auto button = [&](const char* icon, const QString& hint) {
        QAction* a = bar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), hint);
        a->setToolTip(hint);
        return a;
    };
    auto* modes = FModes = new QActionGroup(this);
    const std::pair<const char*, const char*> modeDefs[] = {
        {"view-split-left-right", "Exibir lado a lado"},
        {"zoom-fit-best", "Exibir página completa"},
        {"zoom-fit-width", "Exibir ajustado à largura"},
        {"zoom-select", "Exibir sob zoom livre"}};
    const TPreviewScaleMode modeIds[] = {smAutomatic, smFullPage, smPageWidth, smFreeScale};
    for (int i = 0; i < 4; ++i) {
        QAction* a = button(modeDefs[i].first, QString::fromUtf8(modeDefs[i].second));
        a->setCheckable(true);
        a->setChecked(modeIds[i] == smFreeScale);
        modes->addAction(a);
        a->setData(int(modeIds[i]));
        const TPreviewScaleMode m = modeIds[i];
        connect(a, &QAction::triggered, this, [this, m] { SetScaleMode(m); });
    }
    bar->addSeparator();
    connect(button("go-first", QStringLiteral("Primeira página")), &QAction::triggered, this, [this] { GoTo(0); });
    connect(button("go-previous", QStringLiteral("Página anterior")), &QAction::triggered, this,
            [this] { GoTo(FModel.TopRow() - 1); });
    connect(button("go-next", QStringLiteral("Próxima página")), &QAction::triggered, this,
            [this] { GoTo(FModel.TopRow() + 1); });
    connect(button("go-last", QStringLiteral("Última página")), &QAction::triggered, this,
            [this] { GoTo(FModel.PageCount() - 1); });
    bar->addWidget(new QLabel(QStringLiteral(" Páginas: "), bar));
    edtCurrentPage = new QLineEdit(bar);
    edtCurrentPage->setToolTip(QStringLiteral("Número da página atual"));
    edtCurrentPage->setMaxLength(4);
    edtCurrentPage->setValidator(new QIntValidator(0, 9999, edtCurrentPage));
    edtCurrentPage->setAlignment(Qt::AlignCenter);
    const auto fitting = [](QLineEdit* e, const QString& widest) {
        // Text, the frame and the edit's own margins.
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(widest) + 2 * frame + 12);
    };
    fitting(edtCurrentPage, QStringLiteral("00000"));
    bar->addWidget(edtCurrentPage);
    edtPageCount = new QLineEdit(bar);
    edtPageCount->setToolTip(QStringLiteral("Número total de páginas"));
    edtPageCount->setMaxLength(8);
    edtPageCount->setReadOnly(true);
    edtPageCount->setAlignment(Qt::AlignCenter);
    fitting(edtPageCount, QStringLiteral("/ 00000"));
    edtPageCount->setFrame(false);
    bar->addWidget(edtPageCount);
    bar->addSeparator();
    connect(button("zoom-in", QStringLiteral("Mais zoom")), &QAction::triggered, this, [this] { btnZoomInClick(); });
    connect(button("zoom-out", QStringLiteral("Menos zoom")), &QAction::triggered, this, [this] { btnZoomOutClick(); });
    cboZoom = new QComboBox(bar);
    cboZoom->setEditable(true);
    cboZoom->setInsertPolicy(QComboBox::NoInsert);
    for (int z : {25, 50, 75, 100, 150, 200, 300, 400, 600, 800})
        cboZoom->addItem(QString::number(z));
    cboZoom->lineEdit()->setMaxLength(3);
    cboZoom->setEditText(QStringLiteral("100"));
    cboZoom->setToolTip(QStringLiteral("Nível de zoom"));
    cboZoom->setMinimumContentsLength(4);
    bar->addWidget(cboZoom);
    // A typed zoom is taken on Enter or when the box loses the focus, so
    // each keystroke is not applied and written back on its own.
    connect(cboZoom, &QComboBox::activated, this, [this] { cboZoomChange(); });
    connect(cboZoom->lineEdit(), &QLineEdit::editingFinished, this, [this] { cboZoomChange(); });
    bar->addSeparator();
    if (actions) {
        for (TActionId id : {TActionId::ActionPrintEPL, TActionId::actionPrintZpl2, TActionId::ActionPrintPPLA})
            bar->addAction(actions->Action(id));
        auto* print = new QToolButton(bar);
        print->setDefaultAction(actions->Action(TActionId::ActionPrint));
        print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(print);
        bar->addSeparator();
    }
    auto* close = new QToolButton(bar);
    close->setText(QStringLiteral("&Fechar"));
    close->setToolTip(QStringLiteral("Fechar esta janela"));
    close->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(close);

    FScroll = new QScrollArea(this);
    FCanvas = new TPreviewCanvas(*this, FScroll);
    FScroll->setWidget(FCanvas);
    FScroll->setBackgroundRole(QPalette::Dark);
    connect(FScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) {
        if (FSettingPage)
            return;
        const int step = pageOnScreen().width() + kGap;
        FModel.SetTopRow(step > 0 ? (x + step / 2) / step : 0);
        UpdatePageInfo();
    });
    connect(edtCurrentPage, &QLineEdit::textEdited, this, [this] {
        FModel.SetCurrentPageText(edtCurrentPage->text());
        GoTo(FModel.TopRow());
    });

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(bar);
    l->addWidget(FScroll, 1);
}

TFrmPrintPreview::~TFrmPrintPreview() = default;

TPreviewPageSink& TFrmPrintPreview::PageSink() { return *FSink; }

void TFrmPrintPreview::ShowPages()
{
    FModel.SetDeviceInfo(FSink->Resolution(), FSink->PageSizePixels().width(), FSink->PageSizePixels().height());
    FModel.SetPages(FSink->Pages());
    if (FFirstShow)
        showMaximized();
    else
        show();
    raise();
    activateWindow();
    layoutPages();
    GoTo(FModel.TopRow());
}

void TFrmPrintPreview::ClearPages()
{
    // Emptied in place: the list keeps its address for whoever holds it.
    *FSink = TPreviewPageList();
    FModel.Clear();
    layoutPages();
    UpdatePageInfo();
}

void TFrmPrintPreview::SetPageSizeMM(int dpi, double widthMm, double heightMm)
{
    FModel.SetPageSizeMM(dpi, widthMm, heightMm);
    layoutPages();
}

QSize TFrmPrintPreview::pageOnScreen() const
{
    const double screenDpi = ScreenResolution();
    const double f = FModel.Scale() / 100.0 * screenDpi / FModel.Dpi();
    const QSize d = FModel.PageDots().isEmpty() ? QSize(1, 1) : FModel.PageDots();
    return QSize(std::max(1, int(d.width() * f)), std::max(1, int(d.height() * f)));
}

int TFrmPrintPreview::fittedScale(TPreviewScaleMode mode) const
{
    const QSize view = FScroll->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    const QSize d = FModel.PageDots().isEmpty() ? QSize(1, 1) : FModel.PageDots();
    const double perScale = double(ScreenResolution()) / FModel.Dpi(); // screen pixels per dot at 100 %
    const double byWidth = view.width() * 100.0 / (d.width() * perScale);
    const double byHeight = view.height() * 100.0 / (d.height() * perScale);
    switch (mode) {
    case smFullPage: return int(std::min(byWidth, byHeight));
    case smPageWidth: return int(byWidth);
    case smAutomatic: {
        // All pages side by side in the view's width, or the full page.
        const int n = std::max(1, FModel.PageCount());
        const double allWide = (view.width() - (n - 1) * kGap) * 100.0 / (n * d.width() * perScale);
        return int(std::min(std::max(allWide, std::min(byWidth, byHeight) / 2), byHeight));
    }
    case smFreeScale: break;
    }
    return FModel.Scale();
}

void TFrmPrintPreview::SetScaleMode(TPreviewScaleMode mode)
{
    FModel.SetScaleMode(mode, TPreviewModel::ScaleFromText(cboZoom->currentText(), 100), fittedScale(mode));
    for (QAction* a : FModes->actions())
        a->setChecked(a->data().toInt() == int(mode));
    const QSignalBlocker block(cboZoom);
    cboZoom->setEditText(QString::number(FModel.Scale()));
    layoutPages();
    UpdatePageInfo();
}

void TFrmPrintPreview::zoomBy(int delta)
{
    FModel.ZoomBy(delta);
    cboZoom->setEditText(QString::number(FModel.Scale()));
    cboZoomChange();
}

void TFrmPrintPreview::cboZoomChange()
{
    FModel.SetScale(TPreviewModel::ScaleFromText(cboZoom->currentText(), FModel.Scale()));
    // The box shows the zoom in use (a typed 5 is 25, 999 is 800).
    const QString used = QString::number(FModel.Scale());
    if (cboZoom->currentText() != used) {
        const QSignalBlocker block(cboZoom);
        cboZoom->setEditText(used);
    }
    layoutPages();
    UpdatePageInfo();
}

void TFrmPrintPreview::layoutPages()
{
    const QSize s = pageOnScreen();
    const int n = FModel.PageCount();
    // A new size moves the scroll bar's range under the shown page; the
    // page stays what the model says, not what the old offset now hits.
    FSettingPage = true;
    FCanvas->resize(std::max(FScroll->viewport()->width(), kGap + n * (s.width() + kGap)),
                    std::max(FScroll->viewport()->height(), s.height() + 2 * kGap));
    FScroll->horizontalScrollBar()->setValue(FModel.TopRow() * (s.width() + kGap));
    FSettingPage = false;
    FCanvas->update();
}

void TFrmPrintPreview::GoTo(int row)
{
    FModel.SetTopRow(row);
    layoutPages();
    UpdatePageInfo();
}

void TFrmPrintPreview::UpdatePageInfo()
{
    edtPageCount->setText(FModel.PageCountText());
    if (!edtCurrentPage->hasFocus() || edtCurrentPage->text() != FModel.CurrentPageText())
        edtCurrentPage->setText(FModel.CurrentPageText());
}

void TFrmPrintPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FFirstShow) {
        FFirstShow = false;
        SetScaleMode(smFreeScale);
    }
    UpdatePageInfo();
}

void TFrmPrintPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FModel.ScaleMode() != smFreeScale)
        SetScaleMode(FModel.ScaleMode());
    else
        layoutPages();
}

void TFrmPrintPreview::closeEvent(QCloseEvent* event)
{
    if (Printing && Printing()) {
        // The running target paints into the page list: the print's own
        // window offers the abort.
        event->ignore();
        return;
    }
    // The next preview starts empty.
    ClearPages();
    QWidget::closeEvent(event);
}
