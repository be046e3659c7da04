#include "UFrmCompilerPreview.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

TFrmCompilerPreview::TFrmCompilerPreview(const std::vector<QImage>& pages, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Previsualizar Impressão"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    lblPages = new QLabel(QStringLiteral("Páginas: %1").arg(pages.size()), this);
    layout->addWidget(lblPages);

    PageView = new QScrollArea(this);
    PageView->setBackgroundRole(QPalette::Dark);
    PageView->setAlignment(Qt::AlignHCenter);
    auto* sheet = new QWidget(PageView);
    auto* column = new QVBoxLayout(sheet);
    column->setSpacing(12);
    for (const QImage& page : pages) {
        auto* view = new QLabel(sheet);
        view->setPixmap(QPixmap::fromImage(page));
        view->setFrameShape(QFrame::Box);
        column->addWidget(view, 0, Qt::AlignHCenter);
    }
    PageView->setWidget(sheet);
    layout->addWidget(PageView, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    close->setToolTip(QStringLiteral("Fechar esta janela"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    int width = 480;
    for (const QImage& page : pages)
        width = std::max(width, page.width() + 60);
    QSize size(width, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size);
}

void ShowCompilerPreview(const std::vector<QImage>& pages)
{
    if (pages.empty())
        return;
    TFrmCompilerPreview window(pages);
    window.exec();
}
