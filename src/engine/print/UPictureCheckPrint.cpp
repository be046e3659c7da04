#include "UPictureCheckPrint.h"

#include "UPicture.h"
#include "UPictureObj.h"
#include "UPrinterDedicatePrint.h"
#include "UResultsetMan.h"
#include "UScript.h"

#include <QFileInfo>

namespace {

const QString& notFound()
{
    static const QString s = QStringLiteral("Não encontrado");
    return s;
}

const QString& invalid()
{
    static const QString s = QStringLiteral("Encontrado mas inválido");
    return s;
}

} // namespace

QString TPictureCheckPrint::PictureFileName(TPictureObject& picture, TScripting& scripting)
{
    QString value;
    if (picture.PictureFromDB) {
        const QString& field = picture.PictureDBField;
        if (field.contains(u'"')) {
            // The template language has no way to quote a double quote
            // inside a name, so such a field is read directly; the
            // template would split it into other names.
            IScriptDataSource* ds = scripting.DataSource();
            const std::optional<QString> v = ds ? ds->FieldText(field) : std::nullopt;
            value = v.value_or(QString());
        } else {
            value = scripting.Evaluate(QStringLiteral("[[FieldValue(\"") + field + QStringLiteral("\")]]"));
        }
    } else {
        value = scripting.Evaluate(picture.PictureScript);
    }
    return value.trimmed();
}

void TPictureCheckPrint::StartJob()
{
    progressCount_ = 0;
    progress_ = Manager() && Manager()->ResultSet() ? 0 : -1;
    messages_.clear();
    seen_.clear();
}

void TPictureCheckPrint::addLine(const QString& line)
{
    if (seen_.contains(line))
        return;
    seen_.insert(line);
    messages_.append(line);
}

void TPictureCheckPrint::PrintLabel(TLabelBody& body)
{
    TScripting& scripting = Manager()->Scripting();
    for (int i = 0, n = body.Count(); i < n; ++i) {
        auto* picture = dynamic_cast<TPictureObject*>(body.GetObject(i));
        if (!picture || !(picture->PictureFromDB || picture->PictureFromScript))
            continue;
        const QString name = PictureFileName(*picture, scripting);
        // The same path rule as printing: relative names from the label
        // file's folder.
        const QString path = picture->ResolvePicturePath(name);
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            addLine(name + QStringLiteral(" > ") + notFound());
            continue;
        }
        if (!CheckLoading)
            continue;
        try {
            TPicture loaded;
            loaded.LoadFromFile(path);
        } catch (...) {
            addLine(name + QStringLiteral(" > ") + invalid());
        }
    }
}

int TPictureCheckPrint::LabelDone()
{
    TResultSetManager* rs = Manager()->ResultSet();
    if (!rs) {
        // A label without data has no measure of progress: "running".
        progress_ = -1;
        return progress_;
    }
    ++progressCount_;
    progress_ = ProgressPercent(progressCount_, rs->RecordCount());
    return progress_;
}
