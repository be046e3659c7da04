#include "UFraSplash.h"

#include "UConst.h"
#include "UFuncs.h"
#include "USettings.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QColor kLinkBlue(0, 51, 163);

// The recent rows' arrow.
QPixmap arrowPicture()
{
    return QIcon::fromTheme(QStringLiteral("go-next")).pixmap(16, 16);
}

// The product mark drawn at the bottom right: a label with bars.
QPixmap logoPicture()
{
    QPixmap pm(210, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 51, 163), 2));
    p.setBrush(QColor(235, 241, 252));
    p.drawRoundedRect(QRectF(2, 6, 58, 52), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    const int widths[] = {2, 1, 3, 1, 2, 2, 1, 3, 1, 2, 1, 2};
    double x = 10;
    for (int i = 0; i < 12; ++i) {
        if (i % 2 == 0)
            p.drawRect(QRectF(x, 16, widths[i] * 1.6, 30));
        x += widths[i] * 1.6 + 1;
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 51, 163));
    p.drawText(QRect(70, 4, 140, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ravuna"));
    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(71, 34, 140, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Etiquetas"));
    return pm;
}
} // namespace

TRecentRowGeometry RecentRowGeometry(int frameWidth, int row, QSize imageSize)
{
    const int top = row * 22 + 215;
    return {QRect(frameWidth - imageSize.width() - 233, top, imageSize.width(), imageSize.height()),
            QRect(frameWidth - 230, top, 210, imageSize.height())};
}

TFraSplash::TFraSplash(const std::vector<QAction*>& buttons, TSettings* settings, QWidget* parent)
    : QWidget(parent), FSettings(settings)
{
    setObjectName(QStringLiteral("FraSplash"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* title = new QLabel(QStringLiteral("O que você gostaria de fazer?"), this);
    QFont tf(QStringLiteral("Segoe UI"));
    tf.setPointSize(16);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: rgb(0, 51, 163);"));
    auto* subtitle = new QLabel(QStringLiteral("Escolha uma ação abaixo..."), this);
    QFont sf(QStringLiteral("Segoe UI"));
    sf.setItalic(true);
    subtitle->setFont(sf);
    subtitle->setStyleSheet(QStringLiteral("color: rgb(96, 96, 96);"));

    auto* left = new QVBoxLayout;
    left->setContentsMargins(40, 36, 0, 0);
    left->setSpacing(6);
    left->addWidget(title);
    left->addWidget(subtitle);
    left->addSpacing(28);
    // Shown top to bottom as a user reads them: new, open, settings,
    // database manager, exit.
    const int order[] = {3, 1, 2, 4, 0};
    QFont bf(QStringLiteral("Segoe UI"));
    bf.setPixelSize(15);
    for (int i : order) {
        if (size_t(i) >= buttons.size())
            continue;
        QAction* a = buttons[size_t(i)];
        auto* b = new QPushButton(a->icon(), QString(a->text()).remove(QLatin1Char('&')), this);
        b->setIconSize(QSize(32, 32));
        b->setFlat(true);
        b->setFont(bf);
        b->setFixedWidth(340);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 5px 10px; color: rgb(30,30,30); border: 1px solid transparent; }"
                                        "QPushButton:hover { background: rgb(229, 239, 252); border: 1px solid rgb(160, 190, 235); border-radius: 3px; }"));
        b->setEnabled(a->isEnabled());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        left->addWidget(b, 0, Qt::AlignLeft);
    }
    left->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(left);
    outer->addStretch(1);

    QFont rf(QStringLiteral("Segoe UI"));
    rf.setPixelSize(17);
    FRecentTitle = new QLabel(QStringLiteral("Arquivos recentes"), this);
    FRecentTitle->setFont(rf);
    FRecentTitle->setStyleSheet(QStringLiteral("color: rgb(0, 51, 163);"));
    FRecentHint = new QLabel(QStringLiteral("Clique para abrir o arquivo"), this);
    FRecentHint->setStyleSheet(QStringLiteral("color: rgb(110, 110, 110);"));

    FLogo = new QLabel(this);
    FLogo->setPixmap(logoPicture());
    FLogo->resize(FLogo->pixmap().size());
    FLogo->setCursor(Qt::PointingHandCursor);
    FLogo->setToolTip(QStringLiteral("Visite o site"));
    FLogo->installEventFilter(this);
}

std::vector<QLabel*> TFraSplash::RecentLabels() const
{
    std::vector<QLabel*> out;
    for (QObject* c : children())
        if (auto* l = qobject_cast<QLabel*>(c); l && l->property("tag").toInt() == kRecentRowTag && l->property("path").isValid())
            out.push_back(l);
    return out;
}

void TFraSplash::ShowRecentFiles()
{
    ClearRecentFileLinks();
    FLinkCount = 0;
    if (!FSettings)
        return;
    FSettings->LoadRecentFiles();
    for (const QString& path : FSettings->RecentFiles)
        AddRecentFileLink(path);
}

void TFraSplash::AddRecentFileLink(const QString& path)
{
    const QPixmap arrow = arrowPicture();
    const TRecentRowGeometry g = RecentRowGeometry(width(), FLinkCount, arrow.size());
    auto* img = new QLabel(this);
    img->setPixmap(arrow);
    img->setProperty("tag", kRecentRowTag);
    img->setProperty("row", FLinkCount);
    img->setGeometry(g.Arrow);
    img->show();

    auto* label = new QLabel(this);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(13);
    f.setUnderline(true);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kLinkBlue);
    label->setPalette(pal);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(path);
    label->setProperty("tag", kRecentRowTag);
    label->setProperty("row", FLinkCount);
    label->setProperty("path", path);
    // The row is as high as its picture, or as its text when that is higher.
    label->setGeometry(QRect(g.Label.topLeft(), QSize(g.Label.width(), std::max(g.Label.height(), label->fontMetrics().height() + 2))));
    label->setText(label->fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, g.Label.width()));
    label->installEventFilter(this);
    label->show();
    ++FLinkCount;
}

void TFraSplash::ClearRecentFileLinks()
{
    const QObjectList kids = children();
    for (QObject* c : kids)
        if (c->property("tag").toInt() == kRecentRowTag)
            delete c;
    FLinkCount = 0;
}

void TFraSplash::RecentFileClick(const QString& path)
{
    if (QFileInfo::exists(path)) {
        if (OpenFile)
            OpenFile(path);
        return;
    }
    ShowMessageBox(QStringLiteral("Falha ao abrir arquivo!"), {}, plat::MB_ICONERROR);
}

void TFraSplash::placeRows()
{
    const int w = width();
    FRecentTitle->adjustSize();
    FRecentHint->adjustSize();
    FRecentTitle->move(w - 230, 160);
    FRecentHint->move(w - 230, 188);
    FLogo->move(w - FLogo->width() - 20, height() - FLogo->height() - 16);
    for (QObject* c : children()) {
        auto* wgt = qobject_cast<QWidget*>(c);
        if (!wgt || c->property("tag").toInt() != kRecentRowTag)
            continue;
        const TRecentRowGeometry g = RecentRowGeometry(w, c->property("row").toInt(), arrowPicture().size());
        wgt->move(c->property("path").isValid() ? g.Label.topLeft() : g.Arrow.topLeft());
    }
}

void TFraSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowRecentFiles();
    placeRows();
}

void TFraSplash::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ClearRecentFileLinks();
}

void TFraSplash::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

void TFraSplash::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A thin rule between the actions and the recent files.
    QPainter p(this);
    p.setPen(QColor(220, 226, 236));
    p.drawLine(width() - 250, 150, width() - 250, std::max(150, height() - 100));
}

bool TFraSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == FLogo) {
            QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebSite)));
            return true;
        }
        if (watched->property("tag").toInt() == kRecentRowTag && watched->property("path").isValid()) {
            // Opening hides the page, which removes this row: not while
            // the row is still handling its click.
            const QString path = watched->property("path").toString();
            QMetaObject::invokeMethod(this, [this, path] { RecentFileClick(path); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
