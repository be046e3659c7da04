#pragma once

// What the three thermal-printer targets share: where they find printers
// and open jobs, how their settings dialogs are shown, the checks of the
// dialogs' OK button, and the small drawing steps every target repeats.

#include "UPrintManQuorvel.h"
#include "URawPrintJob.h"

#include "IniFile.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QBoxLayout;
class QComboBox;
class QDialogButtonBox;
class QSpinBox;
class TBasicObject;
class TPage;

// The printers, the transport of a job and the modal run of a settings
// dialog. Tests and benchmarks replace them; the defaults are the print
// system's destinations, a print-system job and QDialog::exec.
struct TThermalPrintServices {
    std::function<TRawPrinterList()> Printers;
    std::function<std::unique_ptr<IRawTransport>()> NewTransport;
    // Shows the dialog modally; true when it was closed with OK.
    std::function<bool(QDialog&)> RunDialog;
};
TThermalPrintServices DefaultThermalPrintServices();

inline constexpr char kMsgSelectPrinter[] = "Selecione uma impressora.";
inline constexpr char kMsgInvalidResolution[] = "Resolução inválida. Especifique um valor numérico adequado.";

// Resolutions a printer can really have: below or above these a bitmap is
// empty or too large to build.
inline constexpr int kMinPrinterDpi = 100;
inline constexpr int kMaxPrinterDpi = 600;

// The OK button's check of a settings dialog: the message to show, empty
// when the values can be taken.
QString ValidateThermalSettings(int printerIndex, int printerCount, const QString& dpiText);

// The values every thermal settings dialog has: the printers it offered,
// the chosen one, the resolution as typed and the copies.
struct TThermalPrintSettings {
    TRawPrinterList Printers;
    int PrinterIndex = -1;
    QString DpiText = QStringLiteral("203");
    int Copies = 1; // 1..99

    // The OK button's check: the message, empty when the values are fine.
    QString Validate() const;

protected:
    // The stored printer index of `section`; one outside the list gives the
    // default printer.
    void LoadPrinterIndex(const plat::IniFile& ini, const QString& section);
};

// The resolution of an accepted DPI text; def when it is not a number.
int DpiFromText(const QString& text, int def = 203);

// Fills a printer box with the list, each entry with the printer icon, and
// selects the entry at `index` (the default printer when it is outside).
void FillPrinterBox(QComboBox& box, const TRawPrinterList& list, int index);

// A dialog's OK: shows `message` as an error when it is not empty and
// keeps the dialog open; otherwise closes it with OK.
bool AcceptOrExplain(QDialog& dialog, const QString& message);

// The controls every thermal settings dialog has: the printer box with
// the list it shows, the resolution box and the copies.
class TThermalDialogBase : public QDialog {
public:
    // Refills the printer list, keeping the chosen printer when it is still
    // there (the stored one, or else the default printer, otherwise).
    void SetPrinters(const TRawPrinterList& printers);

protected:
    TThermalDialogBase(QWidget* parent, QString iniPath);

    // The editable resolution box with the usual resolutions, "203" shown.
    void MakeDpiBox(QWidget* parent);
    // The copies box, 1 to 99.
    void MakeCopiesBox(QWidget* parent);
    // The shared values from the controls, and back.
    void ReadCommon(TThermalPrintSettings& v) const;
    void ShowCommon(const TThermalPrintSettings& v);
    // Adds "&Cancelar" to the buttons, which already hold the OK button,
    // wires OK to `onOk` and Cancel to reject, and puts the buttons at the
    // end of the layout.
    void FinishButtons(QBoxLayout& layout, QDialogButtonBox& buttons, std::function<void()> onOk);

    QString iniPath_; // empty for a dialog without a settings file
    TRawPrinterList printers_;
    int storedPrinter_ = -1;
    QComboBox* cboPrinter = nullptr;
    QComboBox* cboDPI = nullptr;
    QSpinBox* sedtCopies = nullptr;
};

// What the thermal settings dialogs share beyond their controls: the OK
// button's check and the program-wide instance the designer creates at
// start. `Dialog` derives from it and provides Values() and SetValues(); a
// dialog whose settings have Load and Save keeps them in its settings file.
template <class Dialog>
class TThermalPrintDialog : public TThermalDialogBase {
public:
    // The OK button: refuses with a message and stays open, or stores the
    // values (for a dialog with a settings file) and accepts. A refused
    // value never reaches the file.
    bool TryAccept()
    {
        const auto v = self().Values();
        const QString message = v.Validate();
        if constexpr (hasFile()) {
            if (message.isEmpty()) {
                plat::IniFile ini(iniPath_);
                v.Save(ini);
                storedPrinter_ = v.PrinterIndex;
            }
        }
        return AcceptOrExplain(*this, message);
    }

    static Dialog* Instance() { return instance_; }
    static void SetInstance(Dialog* dialog) { instance_ = dialog; }

    // The dialog a target's Setup shows, its printer list refreshed: the
    // program-wide instance, or else the target's own, made on first use
    // (reading its settings file against these printers).
    static Dialog& ForSetup(std::unique_ptr<Dialog>& own, const TRawPrinterList& printers)
    {
        Dialog* dialog = instance_;
        if (!dialog) {
            if (!own) {
                if constexpr (hasFile())
                    own = std::make_unique<Dialog>(QString(), printers);
                else
                    own = std::make_unique<Dialog>();
            }
            dialog = own.get();
        }
        dialog->SetPrinters(printers);
        return *dialog;
    }

protected:
    explicit TThermalPrintDialog(QWidget* parent, QString iniPath = {})
        : TThermalDialogBase(parent, std::move(iniPath))
    {
    }

    // The stored values, read against `printers`, into the controls.
    void LoadStored(const TRawPrinterList& printers)
    {
        decltype(self().Values()) v;
        v.Printers = printers;
        v.Load(plat::IniFile(iniPath_));
        storedPrinter_ = v.PrinterIndex;
        self().SetValues(v);
    }

private:
    // Asked only inside member bodies: Dialog is complete there.
    static constexpr bool hasFile()
    {
        using Settings = decltype(std::declval<const Dialog&>().Values());
        return requires(const Settings& s, Settings& t, plat::IniFile& ini) {
            s.Save(ini);
            t.Load(ini);
        };
    }

    Dialog& self() { return static_cast<Dialog&>(*this); }
    const Dialog& self() const { return static_cast<const Dialog&>(*this); }

    static inline Dialog* instance_ = nullptr;
};

// Where a target takes its settings from when a job is set up: the
// settings dialog, or plain values a program or a test gives. Only the
// dialog reads and writes a settings file, and only a source that shows a
// dialog needs a widget application.
template <class Settings>
class TThermalSettingsSource {
public:
    virtual ~TThermalSettingsSource() = default;
    // The values for the next job; nullopt when the user cancelled.
    virtual std::optional<Settings> Take(const TThermalPrintServices& services) = 0;
};

// Plain values, used as they are (their printer list included).
template <class Settings>
class TFixedThermalSettings final : public TThermalSettingsSource<Settings> {
public:
    explicit TFixedThermalSettings(Settings values) : FValues(std::move(values)) {}
    std::optional<Settings> Take(const TThermalPrintServices&) override { return FValues; }

private:
    Settings FValues;
};

// The settings dialog shown through the services: the program-wide
// instance, or else this source's own, made on first use.
template <class Dialog>
class TDialogThermalSettings final
    : public TThermalSettingsSource<decltype(std::declval<const Dialog&>().Values())> {
public:
    using Settings = decltype(std::declval<const Dialog&>().Values());
    std::optional<Settings> Take(const TThermalPrintServices& services) override
    {
        Dialog& dialog = Dialog::ForSetup(FOwn, services.Printers ? services.Printers() : TRawPrinterList{});
        if (!services.RunDialog || !services.RunDialog(dialog))
            return std::nullopt;
        return dialog.Values();
    }

private:
    std::unique_ptr<Dialog> FOwn;
};

// The object drawn alone at (0, 0) on a white bitmap of its own size at the
// resolution (sizes by the plain rounding rule). The object is put back in
// place also when drawing fails. Logged as "Imprimindo " + class name under
// the job's objects entry when a manager is given.
QImage RenderObjectAlone(TBasicObject& object, int resolution, TPrintManager* manager, int extraWidth = 0,
                         int extraHeight = 0, int shiftX = 0, int shiftY = 0);

// Logs "Imprimindo " + class name with the object id under the job's
// objects entry.
void LogRenderObject(TPrintManager* manager, TBasicObject& object);

// True when every pixel is white.
bool IsAllWhite(const QImage& image);

// Jump labels of the job, kept within the cells of one page.
int EffectiveJumpLabels(TPrintManager* manager);

// What the three thermal targets share: the print services, the printer of
// the job, the labels printed in the current copy (a new copy starts the
// count MustStop checks again) and the run of their settings dialog.
class TThermalDedicatePrint : public TBaseDedicatePrint {
public:
    bool NewCopy() override;
    bool MustStop(bool abort) override;

    QString PrinterName;

protected:
    explicit TThermalDedicatePrint(TThermalPrintServices services);

    // Takes the settings from the source; when it gives them, hands their
    // copies to the manager, takes their printer and gives them (nullopt
    // when the user cancelled, or no dialog can be run).
    template <class Settings>
    std::optional<Settings> RunSettings(TThermalSettingsSource<Settings>& source)
    {
        std::optional<Settings> values = source.Take(services_);
        if (!values)
            return std::nullopt;
        if (Manager())
            Manager()->SetCopies(values->Copies);
        PrinterName = PrinterNameAt(values->Printers, values->PrinterIndex);
        return values;
    }

    // Percentage of `done` labels out of the cells of `page` for every
    // copy of the job.
    int PageProgress(std::int64_t done, const TPage* page) const;

    TThermalPrintServices services_;
    std::int64_t labelsPrinted_ = 0;
};
