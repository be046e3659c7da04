#pragma once

// "Sobre...": the program's title, version and the maker's web site.

#include <QDialog>

class QLabel;
class QPushButton;

class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    // "Versão do produto: " and the version text.
    static QString VersionText();

    QLabel* lblTitle;
    QLabel* lblSubtitle;
    QLabel* lblVersion;
    QLabel* lblWebSite;
    QPushButton* btnOk;
};
