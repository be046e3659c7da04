#include "UFrmUpdateSettings.h"

#include "UFrameAtualizarSoft.h"

#include <QVBoxLayout>

TFrmUpdateSettings::TFrmUpdateSettings(TSettings& settings, QWidget* parent)
    : QDialog(parent), FFrame(new TFraUpdateSoftware(settings, this))
{
    setWindowTitle(QStringLiteral("Configurações de Atualização"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(FFrame);
    FFrame->OnOK = [this] { accept(); };
    FFrame->OnCancel = [this] { reject(); };
    FFrame->SetView(uvChecking);
    resize(440, 340);
}

void TFrmUpdateSettings::showEvent(QShowEvent* event)
{
    FFrame->SetView(uvConfiguration);
    QDialog::showEvent(event);
}
