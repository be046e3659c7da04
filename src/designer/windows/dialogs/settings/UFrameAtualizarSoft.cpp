#include "UFrameAtualizarSoft.h"

#include "UConst.h"
#include "UFrameConfigProxy.h"
#include "USettingsForms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QWidget* messagePanel(QWidget* parent, const QString& text, const char* icon)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    auto* img = new QLabel(w);
    img->setPixmap(QIcon::fromTheme(QString::fromLatin1(icon)).pixmap(32, 32));
    auto* t = new QLabel(text, w);
    t->setWordWrap(true);
    l->addWidget(img, 0, Qt::AlignTop);
    l->addWidget(t, 1);
    return w;
}
} // namespace

TFraUpdateSoftware::TFraUpdateSoftware(TSettings& settings, QWidget* parent)
    : QWidget(parent), FSettings(settings), FPanels(new QStackedWidget(this)), FAutoCloseTimer(new QTimer(this))
{
    FAutoCloseTimer->setInterval(kUpdateCheckCloseDelaySeconds * 1000);
    connect(FAutoCloseTimer, &QTimer::timeout, this, [this] { HideFrame(); });

    QWidget* checking = messagePanel(FPanels, QStringLiteral("Procurando por atualizações. Aguarde..."), "system-software-update");
    if (auto* bar = new QProgressBar(checking)) {
        bar->setRange(0, 0);
        static_cast<QHBoxLayout*>(checking->layout())->addWidget(bar);
    }
    FPanels->addWidget(checking);
    FPanels->addWidget(messagePanel(FPanels, QStringLiteral("Você já está usando a versão mais recente deste software."),
                                    "dialog-information"));
    QWidget* fresh = messagePanel(
        FPanels, QStringLiteral("Há uma versão mais recente deste software. Visite o site para baixá-la."),
        "system-software-update");
    const QString site = QString::fromLatin1(kMakerWebSite);
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(site), fresh);
    connect(link, &QLabel::linkActivated, this, [this](const QString& url) {
        QDesktopServices::openUrl(QUrl(url));
        HideFrame();
    });
    auto* ok = new QPushButton(QStringLiteral("OK"), fresh);
    connect(ok, &QPushButton::clicked, this, [this] { HideFrame(); });
    static_cast<QHBoxLayout*>(fresh->layout())->addWidget(link);
    static_cast<QHBoxLayout*>(fresh->layout())->addWidget(ok);
    FPanels->addWidget(fresh);
    FPanels->addWidget(messagePanel(
        FPanels, QStringLiteral("Houve erro ao procurar por atualizações. Certifique-se que você pode acessar a web."),
        "dialog-error"));

    auto* config = new QWidget(FPanels);
    auto* cl = new QVBoxLayout(config);
    chkAutoUpdate = new QCheckBox(QStringLiteral("Ativar atualização automática"), config);
    spnUpdateInterval = new QSpinBox(config);
    spnUpdateInterval->setRange(1, 30);
    spnUpdateInterval->setValue(7);
    auto* interval = new QHBoxLayout;
    interval->addSpacing(20);
    interval->addWidget(new QLabel(QStringLiteral("Procurar por atualizações a cada:"), config));
    interval->addWidget(spnUpdateInterval);
    interval->addWidget(new QLabel(QStringLiteral("dia(s)."), config));
    interval->addStretch(1);
    auto* proxyGroup = new QGroupBox(QStringLiteral("Proxy"), config);
    auto* pl = new QVBoxLayout(proxyGroup);
    frameConfigProxy = new TframeConfigProxy(proxyGroup);
    pl->addWidget(frameConfigProxy);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), config);
    auto* okConfig = new QPushButton(QStringLiteral("&OK"), config);
    okConfig->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(okConfig);
    buttons->addWidget(cancel);
    cl->addWidget(chkAutoUpdate);
    cl->addLayout(interval);
    cl->addWidget(proxyGroup);
    cl->addStretch(1);
    cl->addLayout(buttons);
    FPanels->addWidget(config);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FPanels);

    connect(chkAutoUpdate, &QCheckBox::toggled, this, [this] { chkAutoUpdateClick(); });
    connect(okConfig, &QPushButton::clicked, this, [this] { btnConfigOKClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { btnConfigCancelClick(); });
    chkAutoUpdateClick();
}

void TFraUpdateSoftware::SetView(TUpdateView state)
{
    if (state == uvConfiguration) {
        TUpdateIntervalForm f;
        f.Load(FSettings);
        chkAutoUpdate->setChecked(f.AutoUpdate);
        spnUpdateInterval->setValue(f.Days);
        chkAutoUpdateClick();
        frameConfigProxy->LoadProxySettings(FSettings);
    }
    FPanels->setCurrentIndex(int(state));
    show();
    raise();
    QCoreApplication::processEvents();
}

TUpdateView TFraUpdateSoftware::View() const { return TUpdateView(FPanels->currentIndex()); }

void TFraUpdateSoftware::chkAutoUpdateClick() { spnUpdateInterval->setEnabled(chkAutoUpdate->isChecked()); }

void TFraUpdateSoftware::btnConfigOKClick()
{
    TUpdateIntervalForm f;
    f.AutoUpdate = chkAutoUpdate->isChecked();
    f.Days = spnUpdateInterval->value();
    f.Save(FSettings);
    frameConfigProxy->SaveProxySettings(FSettings);
    if (OnOK)
        OnOK();
}

void TFraUpdateSoftware::btnConfigCancelClick()
{
    if (OnCancel)
        OnCancel();
}

void TFraUpdateSoftware::HideFrame()
{
    hide();
    lower();
    QCoreApplication::processEvents();
}
