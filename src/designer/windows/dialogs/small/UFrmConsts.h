#pragma once

// "Constantes": edits a work copy of the template engine's constants and
// hands it over on OK.

#include "USmallDialogModels.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TScripting;

class TFrmConsts : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsts(TScripting& scripting, QWidget* parent = nullptr);
    ~TFrmConsts() override;

    TConstsModel& Model() { return *FWorkList; }
    void FillList();
    void ClearFields();

    QListWidget* clbConstants;
    QLineEdit* edtName;
    QLineEdit* edtValue;
    QTableWidget* vleMeta;
    QPushButton* btnNew;
    QPushButton* btnDelSelected;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void clbConstantsClick();
    void vleMetaStringsChange();
    void btnNewClick();
    void btnDelSelectedClick();
    void btnOkClick();
    void showSelected();
    void ensureBlankRow();

    TScripting* FScripting;
    std::unique_ptr<TConstsModel> FWorkList;
    bool FLoading = false;
};
