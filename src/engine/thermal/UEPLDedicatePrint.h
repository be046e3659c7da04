#pragma once

// The EPL2 print target and its settings dialog ("epl.ini").
//
// Each row of labels across the roll is one image buffer of the printer:
// the buffer is cleared, every label of the row draws its objects at its
// own offset, and the row is printed once.

#include "UPrintManQuorvel.h"
#include "UThermalPrint.h"
#include "pelmZebraUtils.h"

class TPictureObject;

#include <QString>

#include <memory>
#include <unordered_map>

class QComboBox;
class QRadioButton;
class QSpinBox;
namespace plat {
class IniFile;
}

// Objects the printer can draw with its own commands; the rest are sent as
// graphics in the per-object mode.
bool IsEplNativeObject(TBasicObject& object);

// The values of the EPL2 settings dialog.
struct TEPLPrintSettings : TThermalPrintSettings {
    int ModeIndex = 0;   // "EPL2", "Imagem", "Automático"
    int SpeedIndex = 2;  // "0.0" .. "6.0"
    int HeatIndex = 7;   // "0" .. "15"

    // 2 for EPL2 commands, 1 per object, 3 automatic.
    int Mode() const;
    // "0" to "6"; "2" without a selection.
    QChar SpeedChar() const;
    // 0..15 as text; 7 without a selection.
    QString HeatText() const;

    // Section "EPL2"; a stored printer index outside the list gives the
    // default printer.
    void Load(const plat::IniFile& ini);
    void Save(plat::IniFile& ini) const;
};

class TFrmEPLPrintDialog : public TThermalPrintDialog<TFrmEPLPrintDialog> {
public:
    // Reads the settings file ("epl.ini" in the per-user folder when no path
    // is given) when it is created.
    explicit TFrmEPLPrintDialog(QString iniPath = {}, const TRawPrinterList& printers = {},
                                QWidget* parent = nullptr);

    TEPLPrintSettings Values() const;
    void SetValues(const TEPLPrintSettings& values);

private:
    QRadioButton* rdgMode[3] = {};
    QComboBox* cboSpeed = nullptr;
    QComboBox* cboHeat = nullptr;
};

class TEPLDedicatePrint : public TThermalDedicatePrint {
public:
    explicit TEPLDedicatePrint(TThermalPrintServices services = DefaultThermalPrintServices());
    ~TEPLDedicatePrint() override;

    QString ClassName() const override { return QStringLiteral("TEPLDedicatePrint"); }
    int GetProgress() override { return progress_; }
    void Prepare() override {}
    void PrintLabel(TLabelBody& body) override;
    void StartJob() override;
    void EndJob() override;
    int LabelDone() override;
    // Takes the settings from the source: the settings dialog unless
    // another source was set.
    bool Setup() override;
    void SetSettingsSource(std::unique_ptr<TThermalSettingsSource<TEPLPrintSettings>> source) { settings_ = std::move(source); }

    // Text to the job, with EPL2 command tokens converted when asked.
    virtual void Write(const QString& text, bool convert);

    int Mode = 2;
    int Resolution = 203;
    QChar SpeedChar = QLatin1Char('2');
    QString Heat = QStringLiteral("7");

    // The mode the job runs in once automatic mode has been resolved.
    int JobMode() const { return jobMode_; }

private:
    void AdvanceCell(const TPage& page);
    void resetOrigin(const TPage& page);
    void writeGraphic(TBasicObject& object);
    void writeFixedPicture(TPictureObject& picture);

    std::unique_ptr<TThermalSettingsSource<TEPLPrintSettings>> settings_;
    std::unique_ptr<TRawPrintJob> job_;
    const TPage* page_ = nullptr;
    int jobMode_ = 2;
    bool firstLabelPending_ = true;
    int column_ = 1;
    TPrintOrigin origin_;
    // Pictures that are the same on every label, converted once per job.
    struct TConvertedPicture {
        double width = 0, height = 0; // the size it was converted at
        TMonoRows rows;
    };
    std::unordered_map<const TPictureObject*, TConvertedPicture> pictures_;
    std::int64_t progressCount_ = 0;
    int progress_ = 0;
};
