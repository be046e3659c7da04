#include "UFraEditor.h"

#include "UActionCatalog.h"
#include "UPageView.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSeparator = -1;
constexpr int kZoomBoxSlot = -2;

// The grip at the start of each bar: the part a user drags the bar by.
class TBandGrip : public QWidget {
public:
    explicit TBandGrip(QWidget* parent) : QWidget(parent)
    {
        setFixedWidth(9);
        setCursor(Qt::SizeAllCursor);
        setToolTip(QStringLiteral("Arraste para mover a barra"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor dark = palette().color(QPalette::Mid);
        const QColor light = palette().color(QPalette::Light);
        for (int y = 4; y + 2 < height() - 3; y += 4) {
            p.fillRect(3, y + 1, 2, 2, light);
            p.fillRect(2, y, 2, 2, dark);
        }
    }
};

QIcon paletteIcon(const QString& className)
{
    static const std::pair<const char*, const char*> icons[] = {
        {"TShapeObject", "draw-rectangle"},  {"TTextObject", "draw-text"},         {"TPictureObject", "insert-image"},
        {"TLineObject", "draw-line"},        {"TFreeHandObject", "draw-freehand"}, {"TBarcodeObject", "view-barcode"},
        {"TBarcodeObject2", "view-barcode"}, {"TFieldObject", "insert-text"},
    };
    for (const auto& [cls, icon] : icons)
        if (className == QLatin1String(cls))
            return QIcon::fromTheme(QString::fromLatin1(icon), QIcon::fromTheme(QStringLiteral("draw-rectangle")));
    return {};
}

// A full-width palette button; a drag from it carries its class.
class TPaletteButton : public QToolButton {
public:
    TPaletteButton(const TPaletteItem& item, QWidget* parent) : QToolButton(parent), FItem(item)
    {
        setText(item.Caption);
        setIcon(paletteIcon(item.ClassName));
        setIconSize(QSize(22, 22));
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setAutoRaise(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Objetos de etiqueta"));
        setStatusTip(QStringLiteral("Arraste os objetos para à página"));
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        FPress = e->position().toPoint();
        QToolButton::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton)
            || (e->position().toPoint() - FPress).manhattanLength() < QApplication::startDragDistance()) {
            QToolButton::mouseMoveEvent(e);
            return;
        }
        setDown(false);
        auto* drag = new QDrag(this);
        drag->setMimeData(PaletteMimeData({FItem.ClassName, FItem.Caption}).release());
        drag->setPixmap(icon().pixmap(22, 22));
        drag->exec(Qt::CopyAction);
    }

private:
    TPaletteItem FItem;
    QPoint FPress;
};

} // namespace

// ------------------------------------------------------------ control bar

TControlBar::TControlBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctbToolbars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TControlBar::AddBar(QToolBar* bar)
{
    bar->setParent(this);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    auto* grip = new TBandGrip(bar);
    bar->insertWidget(bar->actions().value(0), grip);
    grip->installEventFilter(this);
    grip->setProperty("bar", QVariant::fromValue<QObject*>(bar));
    bar->adjustSize();
    bar->resize(bar->sizeHint());
    FBars.push_back(bar);
    fitHeight();
}

int TControlBar::RowHeight() const
{
    int h = 0;
    for (QToolBar* b : FBars)
        h = std::max(h, b->sizeHint().height());
    return h + 2;
}

std::vector<QPoint> TControlBar::Positions() const
{
    std::vector<QPoint> out;
    for (QToolBar* b : FBars)
        out.push_back(b->pos());
    return out;
}

void TControlBar::SetPositions(const std::vector<QPoint>& positions)
{
    for (size_t i = 0; i < FBars.size() && i < positions.size(); ++i)
        FBars[i]->move(positions[i]);
    fitHeight();
}

void TControlBar::DesignLayout(const std::vector<int>& rowStarts)
{
    const int rowH = RowHeight();
    int row = -1, x = 0;
    for (size_t i = 0; i < FBars.size(); ++i) {
        if (std::find(rowStarts.begin(), rowStarts.end(), int(i)) != rowStarts.end()) {
            ++row;
            x = 2;
        }
        FBars[i]->move(x, 2 + std::max(0, row) * rowH);
        x += FBars[i]->width() + 4;
    }
    fitHeight();
}

void TControlBar::MoveBar(QToolBar* bar, QPoint to)
{
    const int rowH = RowHeight();
    const int right = std::max(0, width() - bar->width());
    const int x = std::clamp(to.x(), 0, right);
    // A bar never lands on another one: it takes the free place of its row
    // nearest to where it was let go, else the nearest row with room (a
    // new row below the others always has room, and is the lowest a bar
    // can go).
    int rows = 0;
    for (QToolBar* b : FBars)
        if (b != bar)
            rows = std::max(rows, (b->y() - 2) / rowH + 1);
    const int wanted = std::clamp((to.y() - 2 + rowH / 2) / rowH, 0, rows);
    for (int distance = 0; distance <= rows + 1; ++distance) {
        for (int row : {wanted + distance, wanted - distance}) {
            if (row < 0 || (distance == 0 && row != wanted))
                continue;
            const QRect band(0, 2 + row * rowH, 0, bar->height());
            std::vector<int> candidates{x, 0, right};
            for (QToolBar* b : FBars)
                if (b != bar) {
                    candidates.push_back(b->x() + b->width() + 2);
                    candidates.push_back(b->x() - bar->width() - 2);
                }
            std::sort(candidates.begin(), candidates.end(),
                      [x](int a, int b) { return std::abs(a - x) < std::abs(b - x); });
            for (int c : candidates) {
                if (c < 0 || c > right)
                    continue;
                const QRect place(c, band.top(), bar->width(), bar->height());
                const bool free = std::none_of(FBars.begin(), FBars.end(), [&](QToolBar* b) {
                    return b != bar && b->geometry().adjusted(-1, 0, 1, 0).intersects(place);
                });
                if (free) {
                    bar->move(place.topLeft());
                    fitHeight();
                    return;
                }
            }
        }
    }
    bar->move(0, 2 + (rows + 1) * rowH);
    fitHeight();
}

void TControlBar::fitHeight()
{
    int bottom = 0;
    for (QToolBar* b : FBars)
        bottom = std::max(bottom, b->y() + b->height());
    setFixedHeight(bottom + 3);
}

void TControlBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, palette().color(QPalette::Light));
    g.setColorAt(1, palette().color(QPalette::Button));
    p.fillRect(rect(), g);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

bool TControlBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* grip = qobject_cast<QWidget*>(watched);
    auto* bar = grip ? qobject_cast<QToolBar*>(grip->property("bar").value<QObject*>()) : nullptr;
    if (!bar)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);
    switch (t) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton) {
            FDragging = bar;
            FGrabOffset = mapFromGlobal(me->globalPosition().toPoint()) - bar->pos();
            bar->raise();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (FDragging == bar) {
            MoveBar(bar, mapFromGlobal(me->globalPosition().toPoint()) - FGrabOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FDragging == bar && me->button() == Qt::LeftButton) {
            FDragging = nullptr;
            emit EndBandMove();
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ palette

TObjectPalette::TObjectPalette(QWidget* parent) : QWidget(parent), FLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("catLabelObjects"));
    FLayout->setContentsMargins(2, 2, 2, 2);
    FLayout->setSpacing(1);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TObjectPalette::Show(const TPaletteModel& model)
{
    while (QLayoutItem* item = FLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    FButtons.clear();
    for (const TPaletteCategory& c : model.Categories()) {
        auto* header = new QToolButton(this);
        header->setText(c.Caption);
        header->setCheckable(true);
        header->setChecked(c.Expanded);
        header->setArrowType(c.Expanded ? Qt::DownArrow : Qt::RightArrow);
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = header->font();
        f.setBold(true);
        header->setFont(f);
        header->setAutoRaise(true);
        header->setStyleSheet(QStringLiteral("QToolButton { background: palette(button); border: none; padding: 3px; }"));
        FLayout->addWidget(header);
        auto* body = new QWidget(this);
        auto* bl = new QVBoxLayout(body);
        bl->setContentsMargins(6, 0, 0, 4);
        bl->setSpacing(0);
        for (const TPaletteItem& item : c.Items) {
            auto* b = new TPaletteButton(item, body);
            b->setObjectName(item.Caption);
            bl->addWidget(b);
            FButtons.push_back(b);
        }
        body->setVisible(c.Expanded);
        FLayout->addWidget(body);
        connect(header, &QToolButton::toggled, body, [header, body](bool on) {
            body->setVisible(on);
            header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        });
    }
    FLayout->addStretch(1);
}

QWidget* TObjectPalette::Button(const QString& caption) const
{
    for (QWidget* b : FButtons)
        if (b->objectName() == caption)
            return b;
    return nullptr;
}

// ------------------------------------------------------------ editor frame

TFraEditor::TFraEditor(TActionCatalog& actions, TSettings* settings, QWidget* parent)
    : QWidget(parent), FActions(actions), FSettings(settings)
{
    setObjectName(QStringLiteral("FraEditor"));
    using A = TActionId;
    const auto id = [](A a) { return int(a); };

    ctbToolbars = new TControlBar(this);
    cboZoom = new TZoomBox(this);
    ctbToolbars->AddBar(makeBar("tbZoom", {id(A::ActionZoomIn), id(A::ActionZoomOut), kSeparator, kZoomBoxSlot}));
    ctbToolbars->AddBar(makeBar("tbFile", {id(A::ActionPageSettings), id(A::ActionCloseFile), kSeparator,
                                           id(A::ActionSaveFile), id(A::ActionSaveFileAs)}));
    ctbToolbars->AddBar(makeBar("tbRedoUndo", {id(A::ActionUndo), id(A::ActionRedo)}));
    ctbToolbars->AddBar(makeBar("tbEdit", {id(A::ActionFormatObject), kSeparator, id(A::ActionObjCut),
                                           id(A::ActionObjCopy), id(A::ActionObjPaste), id(A::ActionObjPasteStyle),
                                           kSeparator, id(A::ActionAlignToGrid), id(A::ActionSelAllObj),
                                           id(A::ActionCancelSel), kSeparator, id(A::ActionDelSelObjects)}));
    ctbToolbars->AddBar(makeBar("tbSettings", {id(A::ActionLabelSettings), id(A::ActionGeneralSettings)}));
    ctbToolbars->AddBar(makeBar("tbLabel", {id(A::ActionPreview), id(A::ActionCheckPictures), id(A::ActionLabelObjects),
                                            kSeparator, id(A::ActionPrint), id(A::ActionPrintEPL),
                                            id(A::actionPrintZpl2), id(A::ActionPrintPPLA), kSeparator,
                                            id(A::ActionDesignPreview), id(A::actionDPPrevRecord),
                                            id(A::actionDPNextRecord)}));
    ctbToolbars->AddBar(makeBar("tbDB", {id(A::ActionSetupConnection), id(A::ActionTryConnect),
                                         id(A::ActionDisconnect), kSeparator, id(A::ActionGlobalConsts), kSeparator,
                                         id(A::ActionSqlBuilder)}));
    ctbToolbars->DesignLayout({0, 4});
    connect(ctbToolbars, &TControlBar::EndBandMove, this, [this] {
        UpdateScrollMargins();
        SaveToolbarPositions();
    });

    // Tools on the left.
    auto* pnlTools = new QWidget(this);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    auto* tl = new QVBoxLayout(pnlTools);
    tl->setContentsMargins(4, 4, 4, 4);
    const auto group = [&](const QString& title, int columns, std::initializer_list<A> ids) {
        auto* box = new QGroupBox(title, pnlTools);
        auto* gl = new QGridLayout(box);
        gl->setSpacing(1);
        gl->setContentsMargins(4, 4, 4, 4);
        int i = 0;
        for (A a : ids) {
            auto* b = new QToolButton(box);
            b->setDefaultAction(FActions.Action(a));
            b->setAutoRaise(true);
            b->setIconSize(QSize(16, 16));
            gl->addWidget(b, i / columns, i % columns);
            ++i;
        }
        tl->addWidget(box);
    };
    group(QStringLiteral("Alinhar"), 3,
          {A::ActionAlignLeft, A::ActionAlignCenterHorz, A::ActionAlignRight, A::ActionAlignTop,
           A::ActionAlignCenterVert, A::ActionAlignBottom, A::ActionAlignWidths, A::ActionAlignSizes,
           A::ActionAlignHeights});
    group(QStringLiteral("Ordem"), 2, {A::ActionBringToFront, A::ActionBringUp, A::ActionSendDown, A::ActionSendToBack});
    group(QStringLiteral("Girar"), 2, {A::ActionRotateZero, A::ActionRotate90, A::ActionRotate180, A::ActionRotate270});
    tl->addStretch(1);

    // The page with its scroll bars.
    auto* pnlPage = new QWidget(this);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    auto* pl = new QGridLayout(pnlPage);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    imgPage = new TPageView(pnlPage);
    scbX = new TPageScrollBar(Qt::Horizontal, pnlPage);
    scbY = new TPageScrollBar(Qt::Vertical, pnlPage);
    scbX->View = imgPage;
    scbY->View = imgPage;
    pl->addWidget(imgPage, 0, 0);
    pl->addWidget(scbY, 0, 1);
    pl->addWidget(scbX, 1, 0);

    // The palette on the right.
    auto* pnlObjects = new QWidget(this);
    pnlObjects->setObjectName(QStringLiteral("pnlObjects"));
    auto* ol = new QVBoxLayout(pnlObjects);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Objetos de Etiqueta"), pnlObjects);
    title->setAlignment(Qt::AlignCenter);
    title->setMargin(4);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Mid);
    auto* scroll = new QScrollArea(pnlObjects);
    catLabelObjects = new TObjectPalette(scroll);
    scroll->setWidget(catLabelObjects);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlObjects->setMinimumWidth(catLabelObjects->sizeHint().width());
    ol->addWidget(title);
    ol->addWidget(scroll, 1);

    splObjectsPanel = new QSplitter(Qt::Horizontal, this);
    splObjectsPanel->addWidget(pnlPage);
    splObjectsPanel->addWidget(pnlObjects);
    splObjectsPanel->setStretchFactor(0, 1);
    splObjectsPanel->setStretchFactor(1, 0);
    splObjectsPanel->setCollapsible(0, false);
    splObjectsPanel->setSizes({600, 240});
    connect(splObjectsPanel, &QSplitter::splitterMoved, this, [this] { UpdateScrollMargins(); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(pnlTools);
    body->addWidget(splObjectsPanel, 1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(ctbToolbars);
    l->addLayout(body, 1);

    LoadToolbarPositions();
}

TFraEditor::~TFraEditor() = default;

QToolBar* TFraEditor::makeBar(const char* name, std::initializer_list<int> actions)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(name));
    for (int a : actions) {
        if (a == kSeparator)
            bar->addSeparator();
        else if (a == kZoomBoxSlot)
            bar->addWidget(cboZoom);
        else
            bar->addAction(FActions.Action(TActionId(a)));
    }
    return bar;
}

void TFraEditor::AttachUIHandler(TUIHandler* surface)
{
    FUIHandler = surface;
    if (!surface)
        return;
    imgPage->Bind(surface);
    scbX->Bind(surface);
    scbY->Bind(surface);
    cboZoom->Bind(surface);
    surface->Attach(imgPage, scbX, scbY, cboZoom);
    FPalette = TPaletteModel();
    FPalette.FillFixed();
    catLabelObjects->Show(FPalette);
    splObjectsPanel->widget(1)->setMinimumWidth(catLabelObjects->sizeHint().width() + 4);
}

void TFraEditor::DetachUIHandler()
{
    FUIHandler = nullptr;
    imgPage->Unbind();
    scbX->Bind(nullptr);
    scbY->Bind(nullptr);
    cboZoom->Bind(nullptr);
}

void TFraEditor::RefreshFieldPalette(const QStringList& fieldNames)
{
    FPalette.RefreshFields(fieldNames);
    catLabelObjects->Show(FPalette);
    splObjectsPanel->widget(1)->setMinimumWidth(catLabelObjects->sizeHint().width() + 4);
}

void TFraEditor::UpdateScrollMargins()
{
    // The grid layout keeps the bars apart; the surface lays out again.
    if (FUIHandler)
        FUIHandler->ResizeView();
}

void TFraEditor::LoadToolbarPositions()
{
    if (!FSettings)
        return;
    FSettings->SelectSection();
    const QString stored = FSettings->ReadString(QString::fromLatin1(kKeyToolbarPos));
    ctbToolbars->SetPositions(ApplyToolbarPositions(ctbToolbars->Positions(), stored));
}

void TFraEditor::SaveToolbarPositions()
{
    if (!FSettings)
        return;
    FSettings->SelectSection();
    FSettings->WriteString(QString::fromLatin1(kKeyToolbarPos), FormatToolbarPositions(ctbToolbars->Positions()));
}
