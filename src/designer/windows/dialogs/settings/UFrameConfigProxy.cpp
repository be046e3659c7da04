#include "UFrameConfigProxy.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TframeConfigProxy::TframeConfigProxy(QWidget* parent) : QWidget(parent)
{
    chbUsarProxy = new QCheckBox(QStringLiteral("Usar Proxy"), this);
    edtProxyServer = new QLineEdit(this);
    edtProxyPort = new QLineEdit(this);
    edtProxyPort->setMaximumWidth(70);
    chbProxyAuth = new QCheckBox(QStringLiteral("Usar autenticação"), this);
    edtProxyUser = new QLineEdit(this);
    edtProxyPass = new QLineEdit(this);
    edtProxyPass->setEchoMode(QLineEdit::Password);

    auto* l = new QGridLayout(this);
    l->addWidget(chbUsarProxy, 0, 0, 1, 4);
    l->addWidget(new QLabel(QStringLiteral("Servidor:"), this), 1, 0);
    l->addWidget(edtProxyServer, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Porta:"), this), 1, 2);
    l->addWidget(edtProxyPort, 1, 3);
    l->addWidget(chbProxyAuth, 2, 0, 1, 4);
    l->addWidget(new QLabel(QStringLiteral("Nome:"), this), 3, 0);
    l->addWidget(edtProxyUser, 3, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Senha:"), this), 4, 0);
    l->addWidget(edtProxyPass, 4, 1, 1, 3);
    l->setColumnStretch(1, 1);

    connect(chbUsarProxy, &QCheckBox::toggled, this, [this] { chbUsarProxyClick(); });
    connect(chbProxyAuth, &QCheckBox::toggled, this, [this] { chbUsarProxyClick(); });
    chbUsarProxyClick();
}

void TframeConfigProxy::LoadProxySettings(TSettings& settings)
{
    TProxyForm f;
    f.Load(settings);
    chbUsarProxy->setChecked(f.UseProxy);
    chbProxyAuth->setChecked(f.UseAuth);
    edtProxyServer->setText(f.Server);
    edtProxyPort->setText(f.Port);
    edtProxyUser->setText(f.User);
    edtProxyPass->setText(f.Password);
    FUnopenedPassword = f.UnopenedPassword;
    chbUsarProxyClick();
}

TProxyForm TframeConfigProxy::FormValues() const
{
    TProxyForm f;
    f.UseProxy = chbUsarProxy->isChecked();
    f.UseAuth = chbProxyAuth->isChecked();
    f.Server = edtProxyServer->text();
    f.Port = edtProxyPort->text();
    f.User = edtProxyUser->text();
    f.Password = edtProxyPass->text();
    f.UnopenedPassword = FUnopenedPassword;
    return f;
}

void TframeConfigProxy::SaveProxySettings(TSettings& settings) const { FormValues().Save(settings); }

void TframeConfigProxy::chbUsarProxyClick()
{
    // Disabled edits take the palette's disabled look.
    const TProxyEnabling e = ProxyEnabling(chbUsarProxy->isChecked(), chbProxyAuth->isChecked());
    edtProxyServer->setEnabled(e.ServerAndPort);
    edtProxyPort->setEnabled(e.ServerAndPort);
    chbProxyAuth->setEnabled(e.AuthCheck);
    edtProxyUser->setEnabled(e.UserAndPassword);
    edtProxyPass->setEnabled(e.UserAndPassword);
}
