#pragma once

// One condition row of the query builder: the field's table and name, its
// alias, its condition texts, order and grouping, and the arrows that move
// it among the rows.

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TCondition;
class TQueryBuilderModel;

class TFraCondition : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    // Column widths the header above the rows shares; the condition box
    // takes the room that is left, at least its minimum. Between two
    // controls stand kSpacing pixels.
    static constexpr int kTableWidth = 96, kFieldWidth = 96, kAliasWidth = 90, kConditionMinWidth = 80,
                         kButtonWidth = 22, kOrderWidth = 90, kGroupWidth = 60, kSpacing = 4, kMargin = 2;
    // The narrowest a row can be with every control whole.
    static constexpr int kMinimumWidth = 2 * kMargin + kTableWidth + kFieldWidth + kAliasWidth + kConditionMinWidth
                                         + 5 * kButtonWidth + kOrderWidth + kGroupWidth + 10 * kSpacing;

    TFraCondition(TQueryBuilderModel& model, TCondition* condition, QWidget* parent = nullptr);

    TCondition* Condition() const { return FCondition; }
    void SetCondition(TCondition* condition);
    void RefreshControls();
    void Flash();

    QLineEdit* edtAlias;
    QComboBox* cboCondition;
    QToolButton* btnAddCondition;
    QToolButton* btnDelCondition;
    QToolButton* btnConstant;
    QComboBox* cboOrder;
    QCheckBox* chkGroup;
    QToolButton* imgUp;
    QToolButton* imgDown;

signals:
    void InsertConstantRequested(TFraCondition* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int row() const;

    TQueryBuilderModel& FModel;
    TCondition* FCondition = nullptr;
    QLabel* lblTable;
    QLabel* lblField;
    bool FRefreshing = false;
};
