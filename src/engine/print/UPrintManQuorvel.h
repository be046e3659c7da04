#pragma once

// The print loop shared by every print target: copies, records, print groups
// and label cells, with progress and diagnostic log entries. The device side
// is a TBaseDedicatePrint; the manager knows nothing about devices.
//
// Typical use (one job):
//     TPrintManager& pm = GetPrintManager();
//     pm.OnProgress = ...;                    // optional
//     try { pm.Print(label, std::make_unique<TZPL2DedicatePrint>()); }
//     catch (const std::exception& e) { /* "Falha na impressão!" + e.what() */ }
//     pm.Finish();

#include "Error.h"
#include "Logger.Types.LogSender.h"
#include "ULabel.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TScripting;
class TResultSetManager;
class TPrintManager;

// Document name of page-printer jobs.
inline constexpr char kPrintJobTitle[] = "Pelmoric Etiquetas";
// Folder of the debug images, inside the per-user data folder.
inline constexpr char kDebugImagesFolder[] = "debug-imgs";

// ---------------------------------------------------------------------------
// Binds the log entries of an object (TBasicObject::PrepareForPrint, Render)
// to a parent entry of the job's log chain.
class TChainObjectLog : public TObjectLog {
public:
    TChainObjectLog(TLogChainSender& sender, const TLogChainItem& parent)
        : sender_(sender)
        , parent_(parent)
    {
    }
    void LogChild(const QString& msg, const QString& submsg) override { sender_.LogChild(parent_, msg, submsg); }

private:
    TLogChainSender& sender_;
    const TLogChainItem& parent_;
};

// ---------------------------------------------------------------------------
// A failure of the print loop itself, with the message shown to the user.
class EPrintError : public plat::Error {
public:
    using plat::Error::Error;
};

// The most pixels one bitmap of a print job may have: a label of the
// largest page at a thermal printer's resolution fits, a page far beyond
// any sheet does not.
inline constexpr qint64 kMaxPrintBitmapPixels = 64LL * 1024 * 1024;

// A white bitmap for a print target. Raises EPrintError, with nothing
// allocated, when it would have more than kMaxPrintBitmapPixels pixels,
// and when the memory for it cannot be had.
QImage NewPrintBitmap(qint64 width, qint64 height, QImage::Format format);

// ---------------------------------------------------------------------------
// The device side of a print job. The manager drives a target through
// SetManager -> Prepare -> Setup -> StartJob -> (NewCopy, PrintLabel,
// LabelDone, GetProgress, MustStop, NextCell)* -> EndJob.
//
// EndJob runs once after a successful StartJob on every way out of the job,
// also when the loop is left by an error; the target then finds
// Manager()->JobFailed() set and should abandon rather than complete what it
// sent. A target that is destroyed with its device still open (StartJob
// failed half-way, EndJob threw) must release it in its destructor: hold
// printers and raw jobs in members that cancel when destroyed.
class TBaseDedicatePrint {
public:
    TBaseDedicatePrint() = default;
    virtual ~TBaseDedicatePrint() = default;
    TBaseDedicatePrint(const TBaseDedicatePrint&) = delete;
    TBaseDedicatePrint& operator=(const TBaseDedicatePrint&) = delete;

    // The class name written to the log ("TZPL2DedicatePrint").
    virtual QString ClassName() const = 0;

    virtual void SetManager(TPrintManager* manager) { manager_ = manager; }
    // The last progress percentage: -1 for "running", else 0..100.
    virtual int GetProgress() { return -1; }
    // Work before the settings dialog.
    virtual void Prepare() = 0;
    // Prints one label cell. Every override starts with this base step,
    // which prepares the objects.
    virtual void PrintLabel(TLabelBody& body);
    virtual void StartJob() = 0;
    virtual void EndJob() = 0;
    // One record (data job) or one copy (static job) is complete; computes
    // and keeps the progress.
    virtual int LabelDone() = 0;
    // Before every copy after the first; false ends the job normally.
    virtual bool NewCopy() = 0;
    // The settings dialog; false cancels the job before it starts.
    virtual bool Setup() { return true; }
    // Checked after every label; true ends the job normally.
    virtual bool MustStop(bool abort) { return abort; }

    // Targets that lay labels out in cells of a page answer true; the manager
    // then calls NextCell for a cell that stays empty. Other targets give an
    // empty cell no place.
    virtual bool UsesCells() const { return false; }
    virtual void NextCell() {}

    TPrintManager* Manager() const { return manager_; }

protected:
    // The stop rule of the targets that honour the label's maximum: abort,
    // or "use-maxprint" set and `printedInCopy` labels reached "maxprint".
    bool MaxPrintReached(bool abort, std::int64_t printedInCopy) const;

private:
    TPrintManager* manager_ = nullptr;
};

// ---------------------------------------------------------------------------
// One print group: a run of label cells that prints one contiguous stretch of
// the labels of a copy.
struct TInfoGroupPrint {
    // Position (1-based) of the next record to print in the copy's walk: the
    // records that have labels, in print order. Equals the record number when
    // every record is walked and each has at least one copy.
    int recNo = 0;
    // Copies of that record already printed by this group (0-based).
    int copyIndex = 0;
    // Labels the group still has to print.
    std::int64_t labelsLeft = 0;
    // Cells of the group that stay empty; > 0: once the group has no labels
    // left, its cells are passed over empty.
    std::int64_t blankCells = 0;
};
using TInfoGroupPrintArray = std::vector<TInfoGroupPrint>;

TInfoGroupPrint MakeInfoGroupPrint(int recNo, int copyIndex, std::int64_t labelsLeft);

// One record of a copy's walk.
struct TPrintWalkEntry {
    int recNo;  // record number in the result set (1-based)
    int copies; // labels of this record, > 0
};

class TPrintManager {
public:
    // sender, abort flag (false on entry), percentage (-1: no percentage).
    using TProgressEvent = std::function<void(TPrintManager& sender, bool& abort, int percent)>;
    // Reads a boolean of the settings file's main section.
    using TSettingsReader = std::function<bool(const QString& key, bool def)>;

    explicit TPrintManager(TScripting& scripting);
    ~TPrintManager();
    TPrintManager(const TPrintManager&) = delete;
    TPrintManager& operator=(const TPrintManager&) = delete;

    // A data job over the label's result set. 1 when the job ran (also when
    // it ended early), 0 when the target's Setup was cancelled. Errors are
    // thrown; the target stays held until Finish.
    int Print(TGLabel& label, std::unique_ptr<TBaseDedicatePrint> target);
    // A job without data: each copy prints the label's repeat count of
    // identical labels. Results as Print.
    int PrintStatic(TGLabel& label, std::unique_ptr<TBaseDedicatePrint> target);

    // Frees the target and forgets label and result set; call after every
    // job, also after a failed one.
    void Finish();
    void FreeTarget();

    // Copies of the current record: the repeat field's integer when the label
    // repeats by field (1 when the field is missing or no integer), else the
    // label's own repeat count. 0 or less means no label.
    int GetRepeatCount();
    // Labels of one copy of the selected records; also builds the copy's
    // walk (Walk()).
    std::int64_t CountLabels();
    // Lays the labels of a copy out into print groups; needs the walk of
    // CountLabels. cellsPerGroup is 0 when the groups are not laid out in
    // cells (grouping off).
    void CalcPrintGroups(std::int64_t total, std::int64_t pages, int& groupCount, int& cellsPerGroup,
                         TInfoGroupPrintArray& groups);
    // Calls OnProgress when set; the abort flag it left (false without one).
    bool DoProgress(int percent);

    TProgressEvent OnProgress;

    // ---- what targets read
    TGLabel* Label() const { return label_; }
    TResultSetManager* ResultSet() const { return resultSet_; }
    TBaseDedicatePrint* Target() const { return target_.get(); }
    TScripting& Scripting() const { return scripting_; }
    int Copies() const { return copies_; }
    // Targets' Setup may change the copies of the job.
    void SetCopies(int copies) { copies_ = copies; }
    int CopyCounter() const { return copyCounter_; }
    TLogChainSender& Logger() { return *logger_; }
    const TLogChainItem& RootLogItem() const { return rootLog_; }
    const TLogChainItem& CopyLogItem() const { return copyLog_; }
    const TLogChainItem& LabelLogItem() const { return labelLog_; }
    const TLogChainItem& ObjectsLogItem() const { return objectsLog_; }
    bool DebugImages() const { return debugImages_; }
    // The per-user "debug-imgs" folder with trailing "/", when DebugImages().
    const QString& DebugFolder() const { return debugFolder_; }
    // Write a debug file into DebugFolder(), replacing it atomically. Only a
    // plain file name is taken. False when debug images are off or the write
    // failed; never throws, as a debug copy must not fail the job.
    bool SaveDebugImage(const QImage& image, const QString& fileName, const char* format = "BMP") const;
    bool SaveDebugFile(const QString& fileName, const QByteArray& bytes) const;
    // Set while a job's loop is being left by an error (EndJob reads it).
    bool JobFailed() const { return jobFailed_; }
    // The records of the current copy that have labels, in print order.
    const std::vector<TPrintWalkEntry>& Walk() const { return walk_; }

    // The object's id for log entries, stored printer graphics and debug
    // file names: upper-case hex of a number given out per job in the body's
    // order (at most 8 characters, never reused within the job).
    QString ObjectId(const TBasicObject* object);

    // Replaces the reader of "log-print" and "debug-buffer-images" (the
    // main section of "settings.ini" by default).
    void SetSettingsReader(TSettingsReader reader) { readSetting_ = std::move(reader); }
    const TSettingsReader& SettingsReader() const { return readSetting_; }

private:
    void beginJob(TGLabel& label, std::unique_ptr<TBaseDedicatePrint> target);
    void readJobSettings();
    void assignObjectIds();
    int RunDataJob();
    bool RunStaticJob();
    // Runs a started job's labels, then ends the target's job. A failure
    // marks the job failed, still ends it and is passed on; an error from
    // that end is dropped: the first error is the one the user needs to see.
    void runStartedJob(const std::function<void()>& labels);
    void printCells(std::int64_t total, int groupCount, int cellsPerGroup, TInfoGroupPrintArray& groups,
                    bool& stop);
    void passCell();
    void logSkip(const QString& msgFormat, int groupIndex, std::int64_t n, std::int64_t total);
    void orderBySelection();

    TLogChainItem log(const TLogChainItem& parent, const QString& msg);
    template <class SubMsg>
    TLogChainItem log(const TLogChainItem& parent, const QString& msg, SubMsg&& subMsg);

    TScripting& scripting_;
    TGLabel* label_ = nullptr;
    TResultSetManager* resultSet_ = nullptr;
    std::unique_ptr<TBaseDedicatePrint> target_;
    int copies_ = 1;
    int copyCounter_ = 0;
    std::unique_ptr<TLogChainSender> logger_;
    TLogChainItem rootLog_;
    TLogChainItem copyLog_;
    TLogChainItem labelLog_;
    TLogChainItem objectsLog_;
    bool debugImages_ = false;
    QString debugFolder_;
    bool jobFailed_ = false;
    TSettingsReader readSetting_;
    std::vector<TPrintWalkEntry> walk_;
    QHash<const TBasicObject*, std::uint32_t> objectIds_;
    std::uint32_t nextObjectId_ = 1;
};

// The process's print manager over the program-wide template engine, created
// on first use.
TPrintManager& GetPrintManager();
