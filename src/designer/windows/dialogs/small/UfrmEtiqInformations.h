#pragma once

// "Informações da Etiqueta": the label's information block.

#include "USmallDialogModels.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmEtiqInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtiqInfo(QWidget* parent = nullptr);

    void LoadInfo(const TEtiquetaInformations& info);
    // True when a field changed.
    bool StoreInfo(TEtiquetaInformations& info) const;
    TEtiqInfoFields Fields() const;

    QLineEdit* edtNomeReport;
    QLineEdit* edtDescReport;
    QLineEdit* edtModulo;
    QLineEdit* edtMenuPai;
    QLineEdit* edtAutor;
    QLineEdit* edtRevisor;
    QLineEdit* edtComentario;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
