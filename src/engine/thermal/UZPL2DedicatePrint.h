#pragma once

// The ZPL II print target and its settings dialog.
//
// Everything on the label that cannot change between labels is drawn once,
// stored in the printer as a graphic and recalled at the start of every row;
// only the objects whose content depends on the record go out per label,
// as the printer's own text and barcode commands or as small graphics. The
// graphics stored in a job are deleted from the printer when it ends.

#include "UPrintManQuorvel.h"
#include "UThermalPrint.h"
#include "pelmZebraUtils.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

// One graphic stored in the printer during a job. The data itself is not
// kept: a digest and the length are enough to tell whether the printer
// already holds exactly these bytes under the name.
struct TZPL2InfoPrintedImg {
    QString Name;
    QByteArray Digest;
    qsizetype Size = 0;
};
using TZPL2InfoPrintedImgArray = std::vector<TZPL2InfoPrintedImg>;

// Static objects are drawn into the stored template; dynamic ones go out
// per label.
bool IsZpl2DynamicObject(const TBasicObject& object);

// The values of the ZPL II settings dialog.
struct TZPL2PrintSettings : TThermalPrintSettings {
    int SpeedIndex = 0;     // entry of the speed list, -1 for none
    bool Compress = true;
    bool PrintAsImages = true;

    // Inches per second of the speed entry; 2 without a selection.
    int Speed() const;
};

class TFrmZPL2PrintDialog : public TThermalPrintDialog<TFrmZPL2PrintDialog> {
public:
    explicit TFrmZPL2PrintDialog(QWidget* parent = nullptr);

    // The values in the controls, and back.
    TZPL2PrintSettings Values() const;
    void SetValues(const TZPL2PrintSettings& values);

private:
    QComboBox* cbxPrintSpeed = nullptr;
    QCheckBox* chbCompressImages = nullptr;
    QCheckBox* chbPrintAsImages = nullptr;
};

class TZPL2DedicatePrint : public TThermalDedicatePrint {
public:
    explicit TZPL2DedicatePrint(TThermalPrintServices services = DefaultThermalPrintServices());
    ~TZPL2DedicatePrint() override;

    QString ClassName() const override { return QStringLiteral("TZPL2DedicatePrint"); }
    void Prepare() override {}
    void PrintLabel(TLabelBody& body) override;
    void StartJob() override;
    void EndJob() override;
    int LabelDone() override { return 0; }
    // Takes the settings from the source: the settings dialog unless
    // another source was set.
    bool Setup() override;
    void SetSettingsSource(std::unique_ptr<TThermalSettingsSource<TZPL2PrintSettings>> source) { settings_ = std::move(source); }

    // Writes the text unchanged to the job.
    virtual void Write(const QString& text);

    // Settings, as Setup leaves them (tests and the compiler set them
    // directly).
    bool Native = false;
    bool Compress = true;
    int Speed = 2;
    int Resolution = 203;

    const TZPL2InfoPrintedImgArray& StoredGraphics() const { return stored_; }

private:
    void SendTemplate(TLabelBody& body);
    QString ObjectCommand(TBasicObject& object);
    TZplGraphic EncodeImage(const QImage& bitmap) const;
    void StoreImage(const QImage& bitmap, const QString& name);
    void SendGraphic(const QByteArray& data, const QString& name, int total, int bytesPerRow);
    void WriteDeletions();
    void abandon() noexcept;

    std::unique_ptr<TThermalSettingsSource<TZPL2PrintSettings>> settings_;
    std::unique_ptr<TRawPrintJob> job_;
    bool templatePending_ = false;
    bool templateAvailable_ = false;
    int column_ = 0;
    int homeX_ = 0;
    int homeY_ = 0;
    // The static layer of one label, unturned: the background every
    // dynamic object's graphic is cut from.
    QImage labelTemplate_;
    TZPL2InfoPrintedImgArray stored_;
    QHash<QString, std::size_t> storedIndex_;
    QString text_; // the label text being built
};
