#include "ULabelSettingsModel.h"

#include <gtest/gtest.h>

namespace {

using M = TLabelSettingsModel;

TLabelSettingsValues stored()
{
    TLabelSettingsValues v;
    v.FieldNames = {"CODIGO", "PESO", "NOME"};
    v.Constants = {"LOTE", "DIRECAO"};
    v.Grid = {true, 2.5, 4, true};
    v.MaxJumpLabels = 11;
    return v;
}

TLabelSettingsValues roundTrip(const TLabelSettingsValues& in, M& m)
{
    m.Fill(in);
    TLabelSettingsValues out = in;
    m.Read(out);
    return out;
}

} // namespace

TEST(LabelSettingsModel, ConstantBoxesListReferencesInListOrder)
{
    M m;
    m.FillConstants({"Z", "A", "NOME"});
    for (const TChoiceBox* b : {&m.DirConstant, &m.RepeatConstant, &m.JumpConstant})
        EXPECT_EQ(b->Items, (QStringList{"{$Z}", "{$A}", "{$NOME}"}));
    m.FillConstants({});
    EXPECT_TRUE(m.DirConstant.Items.isEmpty());
    EXPECT_TRUE(m.JumpConstant.Items.isEmpty());
}

TEST(LabelSettingsModel, EverySettingReadsBackAsStored)
{
    struct Case {
        const char* what;
        void (*edit)(TLabelSettingsValues&);
    } cases[] = {
        {"defaults", [](TLabelSettingsValues&) {}},
        {"top to bottom", [](TLabelSettingsValues& v) { v.PrintTopBottom = true; }},
        {"direction by constant",
         [](TLabelSettingsValues& v) {
             v.PrintDirByConstant = true;
             v.PrintDirConstant = "{$DIRECAO}";
         }},
        {"repeat by field",
         [](TLabelSettingsValues& v) {
             v.RepeatPrintByField = true;
             v.RepeatFixed = false;
             v.RepeatPrintFieldName = "NOME";
         }},
        {"repeat by constant",
         [](TLabelSettingsValues& v) {
             v.RepeatPrintByConstant = true;
             v.RepeatFixed = false;
             v.RepeatPrintConstant = "{$LOTE}";
         }},
        {"fixed repeat and skip", [](TLabelSettingsValues& v) {
             v.RepeatPrintTimes = 7;
             v.JumpLabels = 5;
         }},
        {"skip by constant",
         [](TLabelSettingsValues& v) {
             v.JumpLabelsByConstant = true;
             v.JumpLabelsConstant = "{$LOTE}";
         }},
        {"maximum and stacking",
         [](TLabelSettingsValues& v) {
             v.UseMaxPrint = true;
             v.MaxPrint = 40;
             v.GroupLabels = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLabelSettingsValues in = stored();
        c.edit(in);
        M m;
        const TLabelSettingsValues out = roundTrip(in, m);
        EXPECT_EQ(out.PrintTopBottom, in.PrintTopBottom);
        EXPECT_EQ(out.PrintDirByConstant, in.PrintDirByConstant);
        EXPECT_EQ(out.PrintDirConstant, in.PrintDirConstant);
        EXPECT_EQ(out.RepeatPrintByField, in.RepeatPrintByField);
        EXPECT_EQ(out.RepeatPrintTimes, in.RepeatPrintTimes);
        EXPECT_EQ(out.RepeatPrintFieldName, in.RepeatPrintFieldName);
        EXPECT_EQ(out.RepeatPrintByConstant, in.RepeatPrintByConstant);
        EXPECT_EQ(out.RepeatPrintConstant, in.RepeatPrintConstant);
        EXPECT_EQ(out.JumpLabels, in.JumpLabels);
        EXPECT_EQ(out.JumpLabelsByConstant, in.JumpLabelsByConstant);
        EXPECT_EQ(out.JumpLabelsConstant, in.JumpLabelsConstant);
        EXPECT_EQ(out.UseMaxPrint, in.UseMaxPrint);
        EXPECT_EQ(out.MaxPrint, in.MaxPrint);
        EXPECT_EQ(out.GroupLabels, in.GroupLabels);
        EXPECT_TRUE(out.Grid.Enabled);
        EXPECT_DOUBLE_EQ(out.Grid.X, 2.5);
        EXPECT_DOUBLE_EQ(out.Grid.Y, 4);
        EXPECT_TRUE(out.Grid.NoLines);
    }
}

TEST(LabelSettingsModel, EachOptionEnablesOnlyItsOwnControl)
{
    M m;
    m.Fill(stored());
    m.SelectRepeat(M::repField);
    EXPECT_EQ(std::tuple(m.RepeatTimesEnabled, m.RepeatField.Enabled, m.RepeatConstant.Enabled),
              std::tuple(false, true, false));
    m.SelectRepeat(M::repConstant);
    EXPECT_EQ(std::tuple(m.RepeatTimesEnabled, m.RepeatField.Enabled, m.RepeatConstant.Enabled),
              std::tuple(false, false, true));
    m.SelectRepeat(M::repFixed);
    EXPECT_EQ(std::tuple(m.RepeatTimesEnabled, m.RepeatField.Enabled, m.RepeatConstant.Enabled),
              std::tuple(true, false, false));

    m.SelectDirection(M::dirConstant);
    EXPECT_TRUE(m.DirConstant.Enabled);
    m.SelectDirection(M::dirTopBottom);
    EXPECT_FALSE(m.DirConstant.Enabled);

    m.SelectJump(M::jumpConstant);
    EXPECT_EQ(std::pair(m.JumpLabelsEnabled, m.JumpConstant.Enabled), std::pair(false, true));
}

TEST(LabelSettingsModel, DirectionByConstantReadsBackNotTopBottom)
{
    TLabelSettingsValues in = stored();
    in.PrintTopBottom = true;
    M m;
    m.Fill(in);
    m.SelectDirection(M::dirConstant);
    m.DirConstant.Index = 1;
    TLabelSettingsValues out;
    m.Read(out);
    EXPECT_TRUE(out.PrintDirByConstant);
    EXPECT_FALSE(out.PrintTopBottom);
    EXPECT_EQ(out.PrintDirConstant, QStringLiteral("{$DIRECAO}"));
}

TEST(LabelSettingsModel, SkipGroupFollowsEachFilling)
{
    // A label skipping by constant, then one that does not: the second
    // shows the fixed count, enabled, whatever the first left behind.
    M m;
    TLabelSettingsValues first = stored();
    first.JumpLabelsByConstant = true;
    m.Fill(first);
    EXPECT_EQ(m.Jump, M::jumpConstant);
    EXPECT_FALSE(m.JumpLabelsEnabled);
    m.Fill(stored());
    EXPECT_EQ(m.Jump, M::jumpFixed);
    EXPECT_TRUE(m.JumpLabelsEnabled);
    EXPECT_FALSE(m.JumpConstant.Enabled);
}

TEST(LabelSettingsModel, SkipLimitComesFromThePage)
{
    struct Case {
        int32_t maxGiven, asked, kept;
    } cases[] = {
        {11, 11, 11}, {11, 12, 11}, {11, -1, 0}, // 3 x 4 labels
        {0, 999, 999}, {0, 1000, 999},           // one label
    };
    for (const Case& c : cases) {
        TLabelSettingsValues in = stored();
        in.MaxJumpLabels = c.maxGiven;
        in.JumpLabels = c.asked;
        M m;
        EXPECT_EQ(roundTrip(in, m).JumpLabels, c.kept) << c.maxGiven << " " << c.asked;
    }
}

TEST(LabelSettingsModel, CountsStayWithinTheirLimits)
{
    EXPECT_EQ(M::ClampRepeatTimes(0), 1);
    EXPECT_EQ(M::ClampRepeatTimes(99999999999LL), 2147483647);
    EXPECT_EQ(M::ClampMaxPrint(0), 1);
    EXPECT_EQ(M::ClampMaxPrint(5000000000LL), 2147483647);
    EXPECT_EQ(M::ClampGridStep(0.5), 1);
    EXPECT_EQ(M::ClampGridStep(301), 300);
    EXPECT_EQ(M::ClampGridStep(2.5), 2.5);

    M m;
    m.RepeatTimes = 99999999999LL;
    EXPECT_EQ(m.GetRepeatTimes(), 2147483647);
}

TEST(LabelSettingsModel, StoredFieldOrConstantMissingFromTheListsIsKept)
{
    // Opened while disconnected: the query has no fields, and the label's
    // constants were not loaded.
    TLabelSettingsValues in = stored();
    in.FieldNames.clear();
    in.Constants = {"LOTE"};
    in.RepeatPrintByField = true;
    in.RepeatFixed = false;
    in.RepeatPrintFieldName = "PESO";
    in.PrintDirByConstant = true;
    in.PrintDirConstant = "{$SENTIDO}";
    in.JumpLabelsConstant = "{$PULO}";
    M m;
    const TLabelSettingsValues out = roundTrip(in, m);
    EXPECT_TRUE(out.RepeatPrintByField);
    EXPECT_EQ(out.RepeatPrintFieldName, QStringLiteral("PESO"));
    EXPECT_EQ(out.PrintDirConstant, QStringLiteral("{$SENTIDO}"));
    EXPECT_EQ(out.JumpLabelsConstant, QStringLiteral("{$PULO}"));
    EXPECT_EQ(m.DirConstant.Items, (QStringList{"{$LOTE}", "{$SENTIDO}"}));
    // Only the box that needed it got the extra entry.
    EXPECT_EQ(m.RepeatConstant.Items, QStringList{"{$LOTE}"});
}

TEST(LabelSettingsModel, RepeatByFieldWithoutANameFallsBackToTheFirstField)
{
    TLabelSettingsValues in = stored();
    in.RepeatPrintByField = true;
    in.RepeatFixed = false;
    M m;
    m.Fill(in);
    EXPECT_EQ(m.RepeatField.Index, 0);
    // Neither flag was set for the fixed option: the group shows none.
    EXPECT_EQ(m.Repeat, M::repNone);
    TLabelSettingsValues out;
    m.Read(out);
    EXPECT_FALSE(out.RepeatPrintByField);
    EXPECT_TRUE(out.RepeatPrintFieldName.isEmpty());
    EXPECT_FALSE(out.RepeatPrintByConstant);
}

TEST(LabelSettingsModel, FieldNameReadsOnlyWhileRepeatingByField)
{
    TLabelSettingsValues in = stored();
    in.RepeatPrintFieldName = "NOME";
    M m;
    const TLabelSettingsValues out = roundTrip(in, m);
    EXPECT_TRUE(out.RepeatPrintFieldName.isEmpty());
    EXPECT_EQ(m.RepeatField.Text(), QStringLiteral("NOME"));
}
