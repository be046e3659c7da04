#pragma once

// Program-wide constants of the label programs, and the values fixed once
// at start-up (folders, screen resolution, ZPL II resolution).

#include "UTypes.h"

#include <QString>

// ---- Units -------------------------------------------------------------
// The millimetre/device rule of every stored label uses this value, not
// 25.4; changing it would move every printed object.
inline constexpr double kMmPerInch = 25.3981692;

// ---- Titles and versions -----------------------------------------------
inline constexpr const char kProgramTitle[] = "Ravuna Etiquetas";
inline constexpr const char kProductTitle[] = "Pelmoric Ravuna";
inline constexpr const char kProgramSubtitle[] = "Gerador de Etiquetas";
inline constexpr const char kMakerWebSite[] = "https://www.pelmoric.com.br";
inline constexpr const char kAppVersion[] = "1.0";
inline constexpr int kBuildNumber = 96;
inline constexpr const char kEngineVersion[] = "1.0";
// Delphi-style pattern of the "meta" save date; always written with ":".
inline constexpr const char kModificationDateFormat[] = "yyyy-mm-dd hh:nn:ss";

// ---- Files and folders -------------------------------------------------
inline constexpr const char kSeedFolderName[] = "fti";
// Companion programs started from the designer (no ".exe" on this system).
inline constexpr const char kAssociationToolFile[] = "lirsel";
inline constexpr const char kDatabaseManagerFile[] = "dobrun";
inline constexpr const char kSettingsFile[] = "settings.ini";
inline constexpr const char kDriversFile[] = "drivers.ini";
inline constexpr const char kConnectionsFile[] = "connections.ini";
inline constexpr const char kPagesFile[] = "pages.ini";

// ---- Page and design surface ---------------------------------------------
inline constexpr double kDefaultPageWidth = 210.0;
inline constexpr double kDefaultPageHeight = 297.0;
inline constexpr int kDefaultLabelsAcross = 1;
inline constexpr int kDefaultLabelsDown = 1;
inline constexpr int kZoomMin = 25;
inline constexpr int kZoomMax = 800;
inline constexpr int kZoomStart = 100;
inline constexpr double kZoomStep = 0.25;
inline constexpr int kLabelShadow = 3;
inline constexpr int kHandleSize = 4;
inline constexpr int kHitTolerance = 4;
inline constexpr int kDefaultObjectSizePercent = 20;
inline constexpr const char kDefaultText[] = "Texto";
inline constexpr double kDefaultGridStep = 3.0;
inline constexpr int kDefaultUndoMax = 15;
inline constexpr int kRecentFilesKept = 9;
inline constexpr int kPrintSizeCountersKept = 15;
inline constexpr int kSqlAliasLength = 30;
// Page-settings preview: background (0x00BBGGRR) and status line.
inline constexpr unsigned kPagePreviewBackground = 0x00E0E0E0;
inline constexpr const char kPagePreviewStatusFormat[] = "L: %.2f mm / A: %.2f mm (x%d)";
inline constexpr int kUpdateCheckCloseDelaySeconds = 8;

// ---- Template language ---------------------------------------------------
inline constexpr const char kScriptOpen[] = "[[";
inline constexpr const char kScriptClose[] = "]]";
inline constexpr const char kTemplateQuote[] = "\"";
inline constexpr const char kTemplateParenOpen[] = "(";
inline constexpr const char kTemplateParenClose[] = ")";
inline constexpr const char kTemplateTrue[] = "true";
inline constexpr const char kTemplateFalse[] = "false";
inline constexpr const char kConstantOpen[] = "{$";
inline constexpr const char kConstantClose[] = "}";
inline constexpr const char kStatementSeparator[] = ";";
inline constexpr int kTemplateNone = -1;

// ---- Label file element names ----------------------------------------------
inline constexpr const char kXmlRoot[] = "root";
inline constexpr const char kXmlObject[] = "object";
inline constexpr const char kXmlBody[] = "body";
inline constexpr const char kXmlObjects[] = "objects";
inline constexpr const char kXmlUI[] = "UI";
inline constexpr const char kXmlGrid[] = "grid";
inline constexpr const char kXmlPage[] = "page";
inline constexpr const char kXmlMargins[] = "margins";

// ---- Status bar formats ------------------------------------------------------
inline constexpr const char kStatusPositionFormat[] = "X: %.2f mm, Y %.2f mm / L: %.2f mm, A: %.2f mm";
inline constexpr const char kStatusSelectionFormat[] = "%d objeto(s) selecionado(s)";

// ---- "settings.ini" sections and keys ----------------------------------------
inline constexpr const char kSectionMain[] = "MAIN";
inline constexpr const char kSectionGrid[] = "GRID";
inline constexpr const char kKeyMaxUndoSteps[] = "max-undo-steps";
inline constexpr const char kKeyRecentFiles[] = "recent-files";
inline constexpr const char kKeyGridX[] = "grid-x";
inline constexpr const char kKeyGridY[] = "grid-y";
inline constexpr const char kKeyGridAlwaysEnabled[] = "grid-always-enabled";
inline constexpr const char kKeyGridDefaultNoLines[] = "grid-default-nolines";
inline constexpr const char kKeyDesignPrintRes[] = "design-print-res";
inline constexpr const char kKeyNoOpenConnect[] = "no-open-connect";
inline constexpr const char kKeyDesignPrevOnConnect[] = "design-prev-on-connect";
inline constexpr const char kKeyLogPrint[] = "log-print";
inline constexpr const char kKeyDebugBufferImages[] = "debug-buffer-images";

// ---- Values fixed at start-up ------------------------------------------------

// Runs the start-up once (later calls do nothing): zero origin, ZPL II
// resolution 203, screen resolution, program folder, per-user folder with
// the first-run copy of the seed folder. Call it after the QApplication
// exists and before any window; the accessors below run it on first use
// when nobody did.
void InitializeProgramValues();

// All six values 0: where no print offset applies.
const TPrintOrigin& ZeroOrigin();

// Vertical pixels per inch of the screen at start (96 without a screen):
// the design resolution.
int ScreenResolution();
// Vertical logical dots per inch of the primary screen now; 96 without one.
int GetScreenDpi();

// Folder of the program file, with trailing "/".
const QString& ProgramFolder();

// The per-user data folder, with trailing "/".
const QString& UserDataFolder();
