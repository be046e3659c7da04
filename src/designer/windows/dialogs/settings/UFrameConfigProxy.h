#pragma once

// The proxy frame: the "PROXY" keys, the password kept protected.

#include "USettingsForms.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class TSettings;

class TframeConfigProxy : public QWidget {
    Q_OBJECT
public:
    explicit TframeConfigProxy(QWidget* parent = nullptr);

    void LoadProxySettings(TSettings& settings);
    void SaveProxySettings(TSettings& settings) const;
    TProxyForm FormValues() const;
    void chbUsarProxyClick();

    QCheckBox* chbUsarProxy;
    QLineEdit* edtProxyServer;
    QLineEdit* edtProxyPort;
    QCheckBox* chbProxyAuth;
    QLineEdit* edtProxyUser;
    QLineEdit* edtProxyPass;

private:
    // What LoadProxySettings could not open, for the next save.
    QString FUnopenedPassword;
};
