#pragma once

// The state of the label settings dialog's controls, with the radio
// rules of its option groups and the filling and reading operations the
// label settings command calls. The dialog only mirrors it.

#include "UDesignerModels.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>

inline constexpr double kMinGridStep = 1.0;
inline constexpr double kMaxGridStep = 300.0;
// The label keeps a signed 32-bit count.
inline constexpr int64_t kMaxRepeatTimes = std::numeric_limits<int32_t>::max();
inline constexpr int32_t kMaxPrintLimit = std::numeric_limits<int32_t>::max();
inline constexpr int32_t kDefaultJumpLabelsMax = 999;

// A drop-down list without free text: its entries and the chosen one.
struct TChoiceBox {
    QStringList Items;
    int Index = -1;
    bool Enabled = false;
    QString Text() const { return Index >= 0 && Index < Items.size() ? Items[Index] : QString(); }
    // Selects the entry equal to `text`. A text the list lacks is kept as
    // an extra entry, so a setting chosen earlier (a field of a query not
    // open now, a constant of another session) survives OK; an empty
    // text selects nothing.
    void Choose(const QString& text);
};

class TLabelSettingsModel {
public:
    enum TDirection { dirNone = -1, dirLeftRight = 0, dirTopBottom = 1, dirConstant = 2 };
    enum TRepeat { repNone = -1, repFixed = 0, repField = 1, repConstant = 2 };
    enum TJump { jumpNone = -1, jumpFixed = 0, jumpConstant = 1 };

    // ---- grid group
    bool GridEnabled = false;
    double GridX = 5;
    double GridY = 5;
    bool NoGridLines = false;
    // ---- option groups: the selected option of each
    int Direction = dirLeftRight;
    int Repeat = repFixed;
    int Jump = jumpFixed;
    TChoiceBox DirConstant;
    TChoiceBox RepeatField;
    TChoiceBox RepeatConstant;
    TChoiceBox JumpConstant;
    int64_t RepeatTimes = 1;
    bool RepeatTimesEnabled = true;
    int32_t JumpLabels = 0;
    int32_t JumpLabelsMax = kDefaultJumpLabelsMax;
    bool JumpLabelsEnabled = true;
    bool UseMaxPrint = false;
    int32_t MaxPrint = 1;
    bool GroupLabels = false;

    // Field limits, applied when a field is left.
    static double ClampGridStep(double v);
    static int64_t ClampRepeatTimes(int64_t v);
    int32_t ClampJumpLabels(int64_t v) const;
    static int32_t ClampMaxPrint(int64_t v);

    // ---- what selecting an option does (the click handlers)
    void SelectDirection(int option);
    void SelectRepeat(int option);
    void SelectJump(int option);

    // ---- filling and reading
    void FillFields(const QStringList& fieldNames);
    void FillConstants(const QStringList& constantNames);
    void SetGrid(const TGridInfo& grid);
    TGridInfo StoreGrid() const;
    void SetPrintTopBottom(bool on);
    bool GetPrintTopBottom() const { return Direction == dirTopBottom; }
    void SetPrintDirByConstant(bool on);
    bool GetPrintDirByConstant() const { return Direction == dirConstant; }
    void SetPrintDirConstant(const QString& text) { DirConstant.Choose(text); }
    QString GetPrintDirConstant() const { return DirConstant.Text(); }
    void SetRepeatByField(bool on);
    bool GetRepeatByField() const { return Repeat == repField; }
    void SetRepeatTimes(int64_t times) { RepeatTimes = ClampRepeatTimes(times); }
    int32_t GetRepeatTimes() const { return int32_t(ClampRepeatTimes(RepeatTimes)); }
    void SetRepeatFieldName(const QString& name);
    QString GetRepeatFieldName() const { return Repeat == repField ? RepeatField.Text() : QString(); }
    void SetRepeatByConstant(bool on);
    bool GetRepeatByConstant() const { return Repeat == repConstant; }
    void SetRepeatConstant(const QString& text) { RepeatConstant.Choose(text); }
    QString GetRepeatConstant() const { return RepeatConstant.Text(); }
    void SetRepeatFixed(bool on);
    void SetJumpLabelsMax(int32_t max);
    void SetJumpLabels(int32_t count) { JumpLabels = ClampJumpLabels(count); }
    int32_t GetJumpLabels() const { return ClampJumpLabels(JumpLabels); }
    void SetJumpLabelsByConstant(bool on);
    bool GetJumpLabelsByConstant() const { return Jump == jumpConstant; }
    void SetJumpLabelsConstant(const QString& text) { JumpConstant.Choose(text); }
    QString GetJumpLabelsConstant() const { return JumpConstant.Text(); }
    void SetUseMaxPrint(bool on) { UseMaxPrint = on; }
    bool GetUseMaxPrint() const { return UseMaxPrint; }
    void SetMaxPrint(int32_t n) { MaxPrint = ClampMaxPrint(n); }
    int32_t GetMaxPrint() const { return ClampMaxPrint(MaxPrint); }
    void SetGroupLabels(bool on) { GroupLabels = on; }
    bool GetGroupLabels() const { return GroupLabels; }

    // The whole filling in the command's order, and the reading after OK.
    void Fill(const TLabelSettingsValues& values);
    void Read(TLabelSettingsValues& values) const;

private:
    // Unselecting an option leaves its group without a selection and
    // changes nothing else.
    static void unselect(int& group, int option);
    // Setting an option on runs its handler; off only unselects it.
    void setRepeatOption(int option, bool on);
};
