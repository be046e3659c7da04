#include "UPrintManQuorvel.h"

#include "AtomicFile.h"
#include "IniFile.h"
#include "UConst.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USettings.h"

#include "FixedFormat.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

const QString& senderName()
{
    static const QString s = QStringLiteral("ravuna");
    return s;
}

QString ofText(std::int64_t n, std::int64_t total)
{
    return QStringLiteral("%1 de %2").arg(n).arg(total);
}

// Leaves the result set closed on every way out of a copy loop.
struct CloseOnExit {
    TResultSetManager* rs;
    ~CloseOnExit()
    {
        if (rs)
            rs->Close();
    }
};

} // namespace

QImage NewPrintBitmap(qint64 width, qint64 height, QImage::Format format)
{
    const qint64 w = std::max<qint64>(1, width), h = std::max<qint64>(1, height);
    if (w * h > kMaxPrintBitmapPixels)
        throw EPrintError(QStringLiteral("A etiqueta é grande demais para esta impressão: a imagem teria %1 × %2 "
                                         "pontos, acima do limite de %3 milhões de pontos. Reduza o tamanho da "
                                         "página ou a resolução da impressora.")
                              .arg(w)
                              .arg(h)
                              .arg(kMaxPrintBitmapPixels / (1024 * 1024)));
    QImage image(int(w), int(h), format);
    if (image.isNull())
        throw EPrintError(QStringLiteral("Memória insuficiente para a imagem de %1 × %2 pontos da impressão.")
                              .arg(w)
                              .arg(h));
    image.fill(Qt::white);
    return image;
}

// ------------------------------------------------------------ target base

void TBaseDedicatePrint::PrintLabel(TLabelBody& body)
{
    TPrintManager* pm = manager_;
    if (!pm)
        throw std::logic_error("print target without manager");
    TLogChainSender& logger = pm->Logger();
    TScripting& scripting = pm->Scripting();
    const int n = body.Count();
    for (int i = 0; i < n; ++i) {
        TBasicObject* obj = body.GetObject(i);
        if (logger.Enabled()) {
            const TLogChainItem item =
                logger.LogChild(pm->ObjectsLogItem(), QStringLiteral("Preparando ") + obj->ClassName(), pm->ObjectId(obj));
            TChainObjectLog log(logger, item);
            obj->PrepareForPrint(scripting, &log);
        } else {
            // Without logging the objects get no log and build no entries.
            logger.LogChild(pm->ObjectsLogItem(), QString(), QString());
            obj->PrepareForPrint(scripting, nullptr);
        }
    }
}

bool TBaseDedicatePrint::MaxPrintReached(bool abort, std::int64_t printedInCopy) const
{
    if (abort)
        return true;
    const TGLabel* label = manager_ ? manager_->Label() : nullptr;
    return label && label->UseMaxPrint && printedInCopy >= label->MaxPrint;
}

// ------------------------------------------------------------ print groups

TInfoGroupPrint MakeInfoGroupPrint(int recNo, int copyIndex, std::int64_t labelsLeft)
{
    TInfoGroupPrint g;
    g.recNo = recNo;
    g.copyIndex = copyIndex;
    g.labelsLeft = labelsLeft;
    return g;
}

// ------------------------------------------------------------ manager

TPrintManager::TPrintManager(TScripting& scripting)
    : scripting_(scripting)
    , logger_(std::make_unique<TLogChainSender>())
{
    readSetting_ = [](const QString& key, bool def) {
        // A reader of its own: its section is "MAIN" whatever the
        // program-wide settings object has selected.
        const TSettings settings;
        return settings.ReadBool(key, def);
    };
}

TPrintManager::~TPrintManager() = default;

TLogChainItem TPrintManager::log(const TLogChainItem& parent, const QString& msg)
{
    return logger_->LogChild(parent, msg, QString());
}

// The SUBMSG text is built only when the entry is really sent.
template <class SubMsg>
TLogChainItem TPrintManager::log(const TLogChainItem& parent, const QString& msg, SubMsg&& subMsg)
{
    if (!logger_->Enabled())
        return logger_->LogChild(parent, QString(), QString());
    return logger_->LogChild(parent, msg, subMsg());
}

void TPrintManager::readJobSettings()
{
    logger_->SetEnabled(readSetting_(QString::fromLatin1(kKeyLogPrint), false));
    debugImages_ = readSetting_(QString::fromLatin1(kKeyDebugBufferImages), false);
    debugFolder_.clear();
    if (debugImages_) {
        // The program folder is not writable for users; without a folder the
        // job prints as usual, only without debug images.
        const QString folder = UserDataFolder() + QString::fromLatin1(kDebugImagesFolder) + QLatin1Char('/');
        if (QDir().mkpath(folder))
            debugFolder_ = folder;
        else
            debugImages_ = false;
    }
}

void TPrintManager::beginJob(TGLabel& label, std::unique_ptr<TBaseDedicatePrint> target)
{
    if (!target)
        throw std::invalid_argument("print job without target");
    copies_ = 1;
    copyCounter_ = 0;
    jobFailed_ = false;
    label_ = &label;
    // A previous target not yet handed back through Finish is freed here.
    target_ = std::move(target);
    target_->SetManager(this);
    copyLog_ = labelLog_ = objectsLog_ = TLogChainItem{};
    walk_.clear();
    assignObjectIds();
}

void TPrintManager::assignObjectIds()
{
    objectIds_.clear();
    nextObjectId_ = 1;
    TLabelBody& body = label_->Body();
    for (int i = 0, n = body.Count(); i < n; ++i)
        ObjectId(body.GetObject(i));
}

QString TPrintManager::ObjectId(const TBasicObject* object)
{
    auto it = objectIds_.constFind(object);
    std::uint32_t id;
    if (it != objectIds_.constEnd()) {
        id = it.value();
    } else {
        id = nextObjectId_++;
        objectIds_.insert(object, id);
    }
    return QString::number(id, 16).toUpper();
}

namespace {

bool plainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

bool TPrintManager::SaveDebugImage(const QImage& image, const QString& fileName, const char* format) const
{
    if (!debugImages_ || !plainFileName(fileName) || image.isNull())
        return false;
    try {
        plat::AtomicFile file(debugFolder_ + fileName);
        return file.open() && image.save(file.device(), format) && file.commit();
    } catch (...) {
        return false;
    }
}

bool TPrintManager::SaveDebugFile(const QString& fileName, const QByteArray& bytes) const
{
    if (!debugImages_ || !plainFileName(fileName))
        return false;
    try {
        return plat::replaceFile(debugFolder_ + fileName, bytes);
    } catch (...) {
        return false;
    }
}

int TPrintManager::Print(TGLabel& label, std::unique_ptr<TBaseDedicatePrint> target)
{
    readJobSettings();
    rootLog_ = logger_->LogRoot(QStringLiteral("Iniciando impressão"), QString(), senderName());
    const QString targetName = target ? target->ClassName() : QString();
    log(rootLog_, QStringLiteral("DedicatePrinter"), [&] { return targetName; });
    beginJob(label, std::move(target));

    resultSet_ = label.Manager();
    if (!resultSet_)
        throw EPrintError(QStringLiteral("A consulta SQL está vazia. Impossível proseguir."));

    resultSet_->CountRecords(label.GetRepeatCount(scripting_), label.RepeatPrintByField, label.RepeatPrintFieldName);
    log(rootLog_, QStringLiteral("Total Linhas"), [&] { return QString::number(resultSet_->RecordCount()); });
    log(rootLog_, QStringLiteral("Total Etiquetas"), [&] { return QString::number(resultSet_->LabelTotal()); });

    target_->Prepare();
    log(rootLog_, QStringLiteral("Pré-processado dedicate"));

    int result = 0;
    if (target_->Setup()) {
        log(rootLog_, QStringLiteral("Dialog fechada!"));
        result = RunDataJob();
    }
    log(rootLog_, QStringLiteral("Impressão terminada!"));
    return result;
}

int TPrintManager::PrintStatic(TGLabel& label, std::unique_ptr<TBaseDedicatePrint> target)
{
    rootLog_ = TLogChainItem{};
    beginJob(label, std::move(target));
    resultSet_ = nullptr;
    readJobSettings();
    target_->Prepare();
    if (!target_->Setup())
        return 0;
    return RunStaticJob() ? 1 : 0;
}

void TPrintManager::Finish()
{
    FreeTarget();
    label_ = nullptr;
    resultSet_ = nullptr;
    walk_.clear();
    walk_.shrink_to_fit();
    objectIds_.clear();
}

void TPrintManager::FreeTarget()
{
    target_.reset();
}

bool TPrintManager::DoProgress(int percent)
{
    bool abort = false;
    if (OnProgress)
        OnProgress(*this, abort, percent);
    return abort;
}

int TPrintManager::GetRepeatCount()
{
    if (label_->RepeatPrintByField) {
        const int column = resultSet_ ? resultSet_->FindField(label_->RepeatPrintFieldName) : -1;
        if (column < 0)
            return 1;
        return plat::parseInt32(resultSet_->FieldEditText(column)).value_or(1);
    }
    return label_->GetRepeatCount(scripting_);
}

std::int64_t TPrintManager::CountLabels()
{
    walk_.clear();
    std::int64_t total = 0;
    const bool byField = label_->RepeatPrintByField;
    const int column = byField ? resultSet_->FindField(label_->RepeatPrintFieldName) : -1;
    resultSet_->First();
    while (!resultSet_->Eof()) {
        int copies;
        if (byField)
            copies = column < 0 ? 1 : plat::parseInt32(resultSet_->FieldEditText(column)).value_or(1);
        else
            copies = label_->GetRepeatCount(scripting_);
        // A record without copies prints no label, in the count and in the
        // cells alike.
        if (copies > 0) {
            walk_.push_back(TPrintWalkEntry{resultSet_->RecNo(), copies});
            total += copies;
        }
        resultSet_->Next();
    }
    return total;
}

void TPrintManager::orderBySelection()
{
    // The walk met the selected records in record order; print them in the
    // order they were chosen.
    QHash<int, qsizetype> at;
    for (qsizetype i = 0; i < qsizetype(walk_.size()); ++i)
        at.insert(walk_[size_t(i)].recNo, i);
    std::vector<TPrintWalkEntry> ordered;
    ordered.reserve(walk_.size());
    for (int recNo : resultSet_->StoredSelection()) {
        auto it = at.find(recNo);
        if (it == at.end() || it.value() < 0)
            continue;
        ordered.push_back(walk_[size_t(it.value())]);
        it.value() = -1;
    }
    walk_ = std::move(ordered);
}

void TPrintManager::CalcPrintGroups(std::int64_t total, std::int64_t pages, int& groupCount, int& cellsPerGroup,
                                    TInfoGroupPrintArray& groups)
{
    groups.clear();
    if (!label_->GroupLabels) {
        // One stretch over the walk, which already holds the selected
        // records in their order, each with its copies.
        groupCount = 1;
        cellsPerGroup = 0;
        groups.push_back(MakeInfoGroupPrint(1, 0, total));
        return;
    }

    // The stored counts; the direction as the page targets fill the cells.
    const int across = std::max(1, label_->Page().LabelsAcross);
    const int down = std::max(1, label_->Page().LabelsDown);
    const std::int64_t perPage = std::max(1, label_->Page().GetLabelCount());
    pages = std::max<std::int64_t>(1, pages);
    const bool topBottom = label_->GetPrintTopBottom(scripting_);
    if (topBottom) {
        groupCount = across == 1 ? down : across;
        cellsPerGroup = across == 1 ? 1 : down;
    } else {
        groupCount = down == 1 ? across : down;
        cellsPerGroup = down == 1 ? 1 : across;
    }

    const std::int64_t cells = std::int64_t(cellsPerGroup) * pages;
    std::vector<std::int64_t> labels(size_t(groupCount), 0);
    std::int64_t others = 0;
    if (topBottom) {
        const std::int64_t each = cells - (perPage * pages - total) / groupCount;
        for (int g = 0; g + 1 < groupCount; ++g)
            labels[size_t(g)] = each;
    } else {
        std::int64_t lastPage = total - perPage * (pages - 1);
        for (int g = 0; g + 1 < groupCount; ++g) {
            const std::int64_t share = std::clamp<std::int64_t>(lastPage, 0, cellsPerGroup);
            lastPage -= share;
            labels[size_t(g)] = std::int64_t(cellsPerGroup) * (pages - 1) + share;
        }
    }
    for (int g = 0; g + 1 < groupCount; ++g)
        others += labels[size_t(g)];
    labels[size_t(groupCount - 1)] = total - others;

    // Where each group starts: walk the records until the labels of the
    // groups before it are used up.
    size_t pos = 0;
    int offset = 0;
    for (int g = 0; g < groupCount; ++g) {
        TInfoGroupPrint grp = MakeInfoGroupPrint(int(pos) + 1, offset, labels[size_t(g)]);
        grp.blankCells = cells - labels[size_t(g)];
        groups.push_back(grp);
        if (g + 1 == groupCount)
            break;
        std::int64_t filled = 0;
        const std::int64_t want = labels[size_t(g)];
        while (filled < want && pos < walk_.size()) {
            const int r = walk_[pos].copies;
            if (filled + r - offset > want) {
                offset += int(want - filled);
                filled = want;
            } else {
                filled += r - offset;
                ++pos;
                offset = 0;
            }
        }
    }
}

void TPrintManager::logSkip(const QString& msgFormat, int groupIndex, std::int64_t n, std::int64_t total)
{
    if (logger_->Enabled())
        logger_->LogChild(copyLog_, msgFormat.arg(groupIndex), ofText(n, total));
    else
        logger_->LogChild(copyLog_, QString(), QString());
}

void TPrintManager::passCell()
{
    if (target_->UsesCells())
        target_->NextCell();
}

void TPrintManager::printCells(std::int64_t total, int groupCount, int cellsPerGroup, TInfoGroupPrintArray& groups,
                               bool& stop)
{
    const std::int64_t walked = std::int64_t(walk_.size());
    // A full turn over every cell of every group that prints nothing would
    // turn forever.
    const std::int64_t turn = std::int64_t(groupCount) * std::max(1, cellsPerGroup);
    std::int64_t idle = 0;
    std::int64_t printed = 0;
    int groupIndex = 0;
    int cellIndex = 0;
    TLabelBody& body = label_->Body();
    while (printed < total) {
        TInfoGroupPrint& g = groups[size_t(groupIndex)];
        bool didPrint = false;
        if (g.labelsLeft <= 0 && g.blankCells > 0) {
            logSkip(QStringLiteral("Pulando etiqueta do grupo %1 (labelsLeft=0)"), groupIndex, printed + 1, total);
            passCell();
        } else if (g.recNo > walked) {
            logSkip(QStringLiteral("Pulando etiqueta do grupo %1 (recNo>totalRows)"), groupIndex, printed + 1, total);
            passCell();
        } else if (g.recNo > 0 && g.labelsLeft > 0) {
            const TPrintWalkEntry& e = walk_[size_t(g.recNo - 1)];
            labelLog_ = log(copyLog_, QStringLiteral("Imprimindo etiqueta"), [&] { return ofText(printed + 1, total); });
            resultSet_->MoveTo(e.recNo);
            log(labelLog_, QStringLiteral("Movido para registro"), [&] { return QString::number(e.recNo); });
            log(labelLog_, QStringLiteral("Imprimindo cópia da etiqueta"), [&] { return ofText(g.copyIndex, e.copies); });
            objectsLog_ = log(labelLog_, QStringLiteral("Imprimindo Objetos"));
            target_->PrintLabel(body);
            log(labelLog_, QStringLiteral("Objetos impressos"));
            ++printed;
            if (++g.copyIndex >= e.copies) {
                ++g.recNo;
                g.copyIndex = 0;
                target_->LabelDone();
            }
            --g.labelsLeft;
            didPrint = true;
            const bool abort = DoProgress(target_->GetProgress());
            if (target_->MustStop(abort)) {
                stop = true;
                return;
            }
        }
        if (didPrint) {
            idle = 0;
        } else if (++idle > turn) {
            throw EPrintError(QStringLiteral("As etiquetas restantes não cabem em nenhum grupo de impressão."));
        }
        // Without cells per group the one group takes every cell.
        if (cellsPerGroup > 0 && ++cellIndex == cellsPerGroup) {
            cellIndex = 0;
            groupIndex = (groupIndex + 1) % groupCount;
        }
    }
}

int TPrintManager::RunDataJob()
{
    target_->StartJob();
    log(rootLog_, QStringLiteral("Iniciado dedicate.printStart"));
    CloseOnExit closer{resultSet_};
    runStartedJob([&] {
        bool stop = false;
        for (int c = 1; c <= copies_ && !stop; ++c) {
            copyLog_ = log(rootLog_, QStringLiteral("Iniciando impressão da cópia"), [&] { return QString::number(c); });
            scripting_.ClearVariables();
            ++copyCounter_;
            log(copyLog_, QStringLiteral("Abrindo resultset"));
            resultSet_->ResetSelection();
            resultSet_->Open();
            resultSet_->Totals().ResetAll();
            log(copyLog_, QStringLiteral("Resultset aberto"));
            if (copyCounter_ > 1 && !target_->NewCopy())
                break;
            log(copyLog_, QStringLiteral("Nova cópia notificada ao dedicate"));

            // Counted again for every copy: the query runs again and may
            // return other rows.
            const std::int64_t total = CountLabels();
            if (!label_->GroupLabels && resultSet_->HasSelection())
                orderBySelection();
            const std::int64_t perPage = std::max(1, label_->Page().GetLabelCount());
            const std::int64_t pages = (total + perPage - 1) / perPage;
            int groupCount = 0;
            int cellsPerGroup = 0;
            TInfoGroupPrintArray groups;
            CalcPrintGroups(total, pages, groupCount, cellsPerGroup, groups);
            log(copyLog_, QStringLiteral("PrintGroups calculados"));

            printCells(total, groupCount, cellsPerGroup, groups, stop);
        }
    });
    return 1;
}

bool TPrintManager::RunStaticJob()
{
    target_->StartJob();
    runStartedJob([&] {
        TLabelBody& body = label_->Body();
        bool stop = false;
        for (int c = 1; c <= copies_ && !stop; ++c) {
            scripting_.ClearVariables();
            ++copyCounter_;
            if (copyCounter_ > 1 && !target_->NewCopy())
                break;
            const int n = label_->GetRepeatCount(scripting_);
            for (int i = 1; i <= n; ++i) {
                target_->PrintLabel(body);
                const bool abort = DoProgress(target_->GetProgress());
                if (target_->MustStop(abort)) {
                    stop = true;
                    break;
                }
                // Gives the spooler a breath on long runs.
                if (i == 666)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (stop)
                break;
            target_->LabelDone();
        }
    });
    return true;
}

void TPrintManager::runStartedJob(const std::function<void()>& labels)
{
    try {
        labels();
        DoProgress(100);
    } catch (...) {
        jobFailed_ = true;
        try {
            target_->EndJob();
        } catch (...) {
        }
        throw;
    }
    target_->EndJob();
}

TPrintManager& GetPrintManager()
{
    static const std::unique_ptr<TPrintManager> instance = std::make_unique<TPrintManager>(GetScripting());
    return *instance;
}
