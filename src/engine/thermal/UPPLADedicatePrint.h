#pragma once

// The PPLA print target and its settings dialog ("ppla.ini").
//
// PPLA prints label formats: a header, fields and stored images placed by
// their position from the lower-left corner in tenths of a millimetre, a
// quantity and an end. Whatever the printer cannot draw is downloaded as a
// named image first; images that change per label are deleted after their
// row.

#include "UPrintManQuorvel.h"
#include "UThermalPrint.h"

#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;
namespace plat {
class IniFile;
}

// Mode 0: objects the printer cannot draw, sent as images.
bool PplaNeedsImage(TBasicObject& object);
// Mode 1: objects whose look changes per label, sent as images; the rest
// goes into the label's template image.
bool PplaIsVariable(const TBasicObject& object);
// Automatic mode: true when the label needs image mode (1).
bool PplaPrefersImageMode(TBasicObject& object);

struct TPPLAPrintSettings : TThermalPrintSettings {
    int SpeedIndex = 2;   // "1.0" .. "7.0"
    int HeatIndex = 10;   // "0" .. "20"
    int ModeIndex = 0;    // "PPLA", "Imagem", "Automático"
    bool OptXorChecked = true;
    bool EndFeed = true;

    // 0 PPLA, 1 image, 3 automatic.
    int Mode() const;
    // "A" for 1.0 up to "M" for 7.0; "C" without a selection.
    QChar SpeedCode() const;
    // Two digits, 00..20; 10 without a selection.
    QString HeatText() const;

    void Load(const plat::IniFile& ini);
    void Save(plat::IniFile& ini) const;
};

class TFrmPPLAPrintDialog : public TThermalPrintDialog<TFrmPPLAPrintDialog> {
public:
    // Reads the settings file ("ppla.ini" in the per-user folder when no
    // path is given) when it is created.
    explicit TFrmPPLAPrintDialog(QString iniPath = {}, const TRawPrinterList& printers = {},
                                 QWidget* parent = nullptr);

    TPPLAPrintSettings Values() const;
    void SetValues(const TPPLAPrintSettings& values);

private:
    QComboBox* cboSpeed = nullptr;
    QRadioButton* rdgMode[3] = {};
    QRadioButton* optOpXOR = nullptr;
    QRadioButton* optOpOR = nullptr;
    QComboBox* cboHeat = nullptr;
    QCheckBox* chkEndFeed = nullptr;
};

// One image stored in the printer.
struct TObjectRecord {
    QString Name;
    const TBasicObject* Owner = nullptr;
    int Kind = 0;      // 0 kept for the job, 1 deleted at the end of its row
    bool InUse = true; // a kind-1 image is used by one label
};

class TPPLADedicatePrint : public TThermalDedicatePrint {
public:
    explicit TPPLADedicatePrint(TThermalPrintServices services = DefaultThermalPrintServices());
    ~TPPLADedicatePrint() override;

    QString ClassName() const override { return QStringLiteral("TPPLADedicatePrint"); }
    int GetProgress() override { return progress_; }
    void Prepare() override {}
    void PrintLabel(TLabelBody& body) override;
    void StartJob() override;
    void EndJob() override;
    int LabelDone() override;
    // Takes the settings from the source: the settings dialog unless
    // another source was set.
    bool Setup() override;
    void SetSettingsSource(std::unique_ptr<TThermalSettingsSource<TPPLAPrintSettings>> source) { settings_ = std::move(source); }

    // Text to the job; with convert, PPLA tokens become control bytes
    // ("<LF>" stays text).
    virtual void Write(const QString& text, bool convert);

    int Mode = 0;
    int Resolution = 203;
    QChar SpeedCode = QLatin1Char('C');
    int Overlay = 0; // 0 exclusive, 1 inclusive
    QString Heat = QStringLiteral("10");
    bool EndFeed = true;

    int JobMode() const { return jobMode_; }
    const std::vector<TObjectRecord>& Graphics() const { return graphics_; }

private:
    QString FormatHeader() const;
    void StoreImage(TBasicObject& object, const QString& prefix, int kind);
    QString PlaceRecord(TObjectRecord& record);
    void DeleteImages(int kind);
    void AdvanceCell();
    void RowEnd();
    void resetOrigin();
    void advanceOrigin();
    TObjectRecord* firstInUse(const TBasicObject* owner);
    void abandon() noexcept;

    std::unique_ptr<TThermalSettingsSource<TPPLAPrintSettings>> settings_;
    std::unique_ptr<TRawPrintJob> job_;
    const TPage* page_ = nullptr;
    double labelHeight_ = 0;
    int jobMode_ = 0;
    bool firstLabelPending_ = true;
    int column_ = 1;
    TPrintOrigin origin_; // whole millimetres
    QString rowText_;
    std::vector<TObjectRecord> graphics_;
    int graphicCounter_ = 0;
    bool templatePresent_ = false;
    std::vector<const TBasicObject*> objects_; // the body's objects, for row ends in image mode
    std::int64_t progressCount_ = 0;
    int progress_ = 0;
};
