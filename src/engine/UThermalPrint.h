#pragma once

// What the three thermal-printer targets share: where they find printers
// and open jobs, how their settings dialogs are shown, the checks of the
// dialogs' OK button, and the small drawing steps every target repeats.

#include "URawPrintJob.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class TBasicObject;
class TPrintManager;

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

// The resolution of an accepted DPI text; def when it is not a number.
int DpiFromText(const QString& text, int def = 203);

// Fills a printer box with the list, each entry with the printer icon, and
// selects the entry at `index` (the default printer when it is outside).
void FillPrinterBox(QComboBox& box, const TRawPrinterList& list, int index);

// A dialog's OK: shows `message` as an error when it is not empty and
// keeps the dialog open; otherwise closes it with OK.
bool AcceptOrExplain(QDialog& dialog, const QString& message);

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
