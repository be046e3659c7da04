#include "PageFixture.h"

#include "UPictureCheckPrint.h"
#include "UPictureObj.h"

using namespace pagetest;

namespace {

class PictureCheck : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(good, "PNG"));
        testsupport::writeAll(bad, "not a picture\n");
        doc->FileName = tmp.file(QStringLiteral("label.lfx"));
    }
    TPictureObject* picture()
    {
        return static_cast<TPictureObject*>(doc->Body().Add(std::make_unique<TPictureObject>(doc->Body())));
    }
    TPictureObject* fromField(const QString& name)
    {
        auto* p = picture();
        p->PictureFromDB = true;
        p->PictureDBField = name;
        return p;
    }
    QStringList check(bool loading = true)
    {
        auto t = std::make_unique<TPictureCheckPrint>();
        t->CheckLoading = loading;
        TPictureCheckPrint* target = t.get();
        EXPECT_EQ(pm->Print(*doc, std::move(t)), 1);
        const QStringList lines = target->Messages();
        pm->Finish();
        return lines;
    }

    QString good = tmp.file(QStringLiteral("good.png"));
    QString bad = tmp.file(QStringLiteral("bad.png"));
    QString missing = tmp.file(QStringLiteral("missing.png"));
};

} // namespace

TEST_F(PictureCheck, ListsEachMissingOrUnreadableFileOnceInTheOrderFound)
{
    for (const QString& img : {good, missing, QStringLiteral("  ") + bad + QStringLiteral(" "), missing, QString()})
        addRecord(img);
    fromField(QStringLiteral("img"));
    // A stored picture has no file to check.
    picture();
    // Relative names are taken from the label file's folder, as printing
    // takes them: N1.png exists beside the label, N2.png .. N5.png do not.
    ASSERT_TRUE(QFile::copy(good, tmp.file(QStringLiteral("N1.png"))));
    auto* script = picture();
    script->PictureFromScript = true;
    script->PictureScript = QStringLiteral("[[FieldValue(\"NAME\")]].png");

    const QStringList lines = check();
    EXPECT_EQ(lines, QStringList({
                         missing + QStringLiteral(" > Não encontrado"),
                         QStringLiteral("N2.png > Não encontrado"),
                         bad + QStringLiteral(" > Encontrado mas inválido"),
                         QStringLiteral("N3.png > Não encontrado"),
                         QStringLiteral("N4.png > Não encontrado"),
                         QStringLiteral(" > Não encontrado"),
                         QStringLiteral("N5.png > Não encontrado"),
                     }));
    ASSERT_FALSE(progress.empty());
    for (int p : progress) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    EXPECT_EQ(progress.back(), 100);

    // Existence only: the unreadable file passes.
    const QStringList existence = check(false);
    EXPECT_FALSE(existence.contains(bad + QStringLiteral(" > Encontrado mas inválido")));
    EXPECT_EQ(existence.size(), lines.size() - 1);
}

TEST_F(PictureCheck, FieldNameWithAQuoteIsReadAsThatField)
{
    // Some databases allow a double quote inside a column name.
    struct QuotedField : IScriptDataSource {
        QString value;
        std::optional<QString> FieldText(const QString& name) override
        {
            if (name.compare(QStringLiteral("a\"b"), Qt::CaseInsensitive) == 0)
                return value;
            return std::nullopt;
        }
        std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
    } data;
    data.value = missing;
    script.SetDataSource(&data);
    fromField(QStringLiteral("A\"B"));
    auto t = std::make_unique<TPictureCheckPrint>();
    TPictureCheckPrint* target = t.get();
    const int result = pm->PrintStatic(*doc, std::move(t));
    const QStringList lines = target->Messages();
    script.SetDataSource(rs.get());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lines, QStringList{missing + QStringLiteral(" > Não encontrado")});
}

TEST_F(PictureCheck, NoPictureObjectsAndNoDataLeaveNothingToReport)
{
    records(3);
    field(QStringLiteral("NAME"), {1, 1, 20, 5});
    picture();
    EXPECT_TRUE(check().isEmpty());

    // Without data the job still runs once; its progress is "running".
    auto* p = picture();
    p->PictureFromScript = true;
    p->PictureScript = missing;
    progress.clear();
    auto t = std::make_unique<TPictureCheckPrint>();
    TPictureCheckPrint* target = t.get();
    ASSERT_EQ(pm->PrintStatic(*doc, std::move(t)), 1);
    EXPECT_EQ(target->Messages(), QStringList{missing + QStringLiteral(" > Não encontrado")});
    EXPECT_EQ(target->GetProgress(), -1);
    for (int v : progress)
        EXPECT_TRUE(v == -1 || v == 100) << v;
}
