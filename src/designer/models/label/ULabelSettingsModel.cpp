#include "ULabelSettingsModel.h"

#include "UScriptConsts.h"

#include <algorithm>

void TChoiceBox::Choose(const QString& text)
{
    Index = Items.indexOf(text);
    if (Index < 0 && !text.isEmpty()) {
        Items << text;
        Index = int(Items.size()) - 1;
    }
}

double TLabelSettingsModel::ClampGridStep(double v) { return std::clamp(v, kMinGridStep, kMaxGridStep); }

int64_t TLabelSettingsModel::ClampRepeatTimes(int64_t v) { return std::clamp<int64_t>(v, 1, kMaxRepeatTimes); }

int32_t TLabelSettingsModel::ClampJumpLabels(int64_t v) const
{
    return int32_t(std::clamp<int64_t>(v, 0, std::max(JumpLabelsMax, 0)));
}

int32_t TLabelSettingsModel::ClampMaxPrint(int64_t v) { return int32_t(std::clamp<int64_t>(v, 1, kMaxPrintLimit)); }

void TLabelSettingsModel::unselect(int& group, int option)
{
    if (group == option)
        group = -1;
}

void TLabelSettingsModel::setRepeatOption(int option, bool on)
{
    if (on)
        SelectRepeat(option);
    else
        unselect(Repeat, option);
}

void TLabelSettingsModel::SelectDirection(int option)
{
    Direction = option;
    DirConstant.Enabled = option == dirConstant;
}

void TLabelSettingsModel::SelectRepeat(int option)
{
    Repeat = option;
    RepeatTimesEnabled = option == repFixed;
    RepeatField.Enabled = option == repField;
    RepeatConstant.Enabled = option == repConstant;
}

void TLabelSettingsModel::SelectJump(int option)
{
    Jump = option;
    JumpLabelsEnabled = option == jumpFixed;
    JumpConstant.Enabled = option == jumpConstant;
}

void TLabelSettingsModel::FillFields(const QStringList& fieldNames)
{
    RepeatField.Items = fieldNames;
    RepeatField.Index = -1;
}

void TLabelSettingsModel::FillConstants(const QStringList& constantNames)
{
    QStringList refs;
    for (const QString& n : constantNames)
        refs << QString::fromUtf16(kConstOpenTag) + n + QString::fromUtf16(kConstCloseTag);
    for (TChoiceBox* b : {&DirConstant, &RepeatConstant, &JumpConstant}) {
        b->Items = refs;
        b->Index = -1;
    }
}

void TLabelSettingsModel::SetGrid(const TGridInfo& grid)
{
    GridEnabled = grid.Enabled;
    GridX = ClampGridStep(grid.X);
    GridY = ClampGridStep(grid.Y);
    NoGridLines = grid.NoLines;
}

TGridInfo TLabelSettingsModel::StoreGrid() const
{
    TGridInfo g;
    g.Enabled = GridEnabled;
    g.X = ClampGridStep(GridX);
    g.Y = ClampGridStep(GridY);
    g.NoLines = NoGridLines;
    return g;
}

void TLabelSettingsModel::SetPrintTopBottom(bool on)
{
    // One of the two directions is ticked either way; both share the
    // handler that disables the constant box.
    SelectDirection(on ? dirTopBottom : dirLeftRight);
}

void TLabelSettingsModel::SetPrintDirByConstant(bool on)
{
    if (on)
        SelectDirection(dirConstant);
    else
        unselect(Direction, dirConstant);
}

void TLabelSettingsModel::SetRepeatByField(bool on) { setRepeatOption(repField, on); }

void TLabelSettingsModel::SetRepeatFieldName(const QString& name)
{
    RepeatField.Choose(name);
    if (RepeatField.Index < 0) {
        // No name at all: the first field stands in and the by-field
        // option goes, since there is nothing to repeat by.
        RepeatField.Index = RepeatField.Items.isEmpty() ? -1 : 0;
        unselect(Repeat, repField);
    }
}

void TLabelSettingsModel::SetRepeatByConstant(bool on) { setRepeatOption(repConstant, on); }

void TLabelSettingsModel::SetRepeatFixed(bool on) { setRepeatOption(repFixed, on); }

void TLabelSettingsModel::SetJumpLabelsMax(int32_t max)
{
    JumpLabelsMax = max > 0 ? max : kDefaultJumpLabelsMax;
    JumpLabels = ClampJumpLabels(JumpLabels);
}

void TLabelSettingsModel::SetJumpLabelsByConstant(bool on) { SelectJump(on ? jumpConstant : jumpFixed); }

void TLabelSettingsModel::Fill(const TLabelSettingsValues& v)
{
    FillFields(v.FieldNames);
    FillConstants(v.Constants);
    SetGrid(v.Grid);
    SetPrintTopBottom(v.PrintTopBottom);
    SetPrintDirByConstant(v.PrintDirByConstant);
    SetPrintDirConstant(v.PrintDirConstant);
    SetRepeatByField(v.RepeatPrintByField);
    SetRepeatTimes(v.RepeatPrintTimes);
    SetRepeatFieldName(v.RepeatPrintFieldName);
    SetRepeatByConstant(v.RepeatPrintByConstant);
    SetRepeatConstant(v.RepeatPrintConstant);
    SetRepeatFixed(v.RepeatFixed);
    SetJumpLabelsMax(v.MaxJumpLabels);
    SetJumpLabels(v.JumpLabels);
    SetJumpLabelsByConstant(v.JumpLabelsByConstant);
    SetJumpLabelsConstant(v.JumpLabelsConstant);
    SetUseMaxPrint(v.UseMaxPrint);
    SetMaxPrint(v.MaxPrint);
    SetGroupLabels(v.GroupLabels);
}

void TLabelSettingsModel::Read(TLabelSettingsValues& v) const
{
    v.Grid = StoreGrid();
    v.PrintTopBottom = GetPrintTopBottom();
    v.PrintDirByConstant = GetPrintDirByConstant();
    v.PrintDirConstant = GetPrintDirConstant();
    v.RepeatPrintByField = GetRepeatByField();
    v.RepeatPrintTimes = GetRepeatTimes();
    v.RepeatPrintFieldName = GetRepeatFieldName();
    v.RepeatPrintByConstant = GetRepeatByConstant();
    v.RepeatPrintConstant = GetRepeatConstant();
    v.JumpLabels = GetJumpLabels();
    v.JumpLabelsByConstant = GetJumpLabelsByConstant();
    v.JumpLabelsConstant = GetJumpLabelsConstant();
    v.UseMaxPrint = GetUseMaxPrint();
    v.MaxPrint = GetMaxPrint();
    v.GroupLabels = GetGroupLabels();
}
