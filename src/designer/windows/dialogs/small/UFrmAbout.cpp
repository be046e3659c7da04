#include "UFrmAbout.h"

#include "UDialogParts.h"
#include "UConst.h"
#include "UFuncs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The header band: the program's colours, drawn so that no picture file
// has to ship with the program.
QPixmap headerPicture(int width)
{
    QPixmap pm(width, 56);
    QPainter p(&pm);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(32, 74, 135));
    g.setColorAt(1, QColor(114, 159, 207));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    for (int x = -56; x < width; x += 14)
        p.drawLine(x, 56, x + 56, 0);
    return pm;
}
} // namespace

QString TFrmAbout::VersionText()
{
    return QStringLiteral("Versão do produto: ") + QString::fromLatin1(kAppVersion) + QLatin1Char('.')
        + QString::number(kBuildNumber);
}

TFrmAbout::TFrmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sobre..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    WhiteBackground(this);

    constexpr int kWidth = 400;
    auto* header = new QLabel(this);
    header->setPixmap(headerPicture(kWidth));
    auto* icon = new QLabel(this);
    QIcon programIcon = QApplication::windowIcon();
    if (programIcon.isNull())
        programIcon = QIcon::fromTheme(QStringLiteral("document-print"));
    icon->setPixmap(programIcon.pixmap(48, 48));
    lblTitle = new QLabel(QString::fromUtf8(kProgramTitle), this);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblSubtitle = new QLabel(QString::fromUtf8(kProgramSubtitle), this);
    lblVersion = new QLabel(VersionText(), this);
    // The caption is the address without its scheme, as users type it.
    const QString site = QUrl(QString::fromLatin1(kMakerWebSite)).host();
    lblWebSite = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(site), this);
    lblWebSite->setCursor(Qt::PointingHandCursor);
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblSubtitle);
    texts->addSpacing(8);
    texts->addWidget(lblVersion);
    texts->addWidget(lblWebSite);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(16, 12, 16, 0);
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addSpacing(12);
    body->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 12);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(header);
    main->addLayout(body);
    main->addStretch();
    main->addLayout(buttons);
    setFixedSize(kWidth, 230);

    connect(lblWebSite, &QLabel::linkActivated, this, [site] { OpenWithShell(QStringLiteral("https://") + site); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}
