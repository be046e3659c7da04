// Saves that meet a full disk. Each writer of the programs' files saves
// once while there is room, then again on a filesystem filled to the last
// byte: the save must fail to its caller and the old file must stay as it
// was, byte for byte; with the room back the same save succeeds.

#include "TestSupport.h"
#include "TinyFilesystem.h"
#include "UCoClasses.h"
#include "UFileStreamer.h"
#include "USettings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Writer {
    const char* what;
    const char* file;
    // Saves with `version` in the content; throws on failure.
    std::function<void(const QString& path, int version)> save;
};

class NoObject : public TXmlStreamObject {
public:
    explicit NoObject(int version) : version_(version) {}
    pugi::xml_node WriteXml(pugi::xml_node parent) override
    {
        pugi::xml_node n = parent.append_child("note");
        n.text().set(version_);
        return n;
    }
    void ReadXml(pugi::xml_node) override {}

private:
    int version_;
};

const Writer kWriters[] = {
    {"label", "a.lfx",
     [](const QString& path, int version) {
         TFileStreamer fs;
         fs.FileName = path;
         fs.NewDocument();
         NoObject o(version);
         fs.AppendObject(o);
         fs.SaveToFile();
     }},
    {"connections", "connections.ini",
     [](const QString& path, int version) {
         TRptConnections c;
         c.SetFileName(path);
         TRptConnection* one = c.AddNew();
         one->name = QStringLiteral("Local");
         one->Database = QStringLiteral("/dados/v%1.fdb").arg(version);
         c.SaveToFile();
     }},
    {"drivers", "drivers.ini",
     [](const QString& path, int version) {
         TConDrivers d;
         d.SetFileName(path);
         TConDriver* one = d.AddNew();
         one->name = QStringLiteral("Firebird");
         one->VendorLib = QStringLiteral("v%1").arg(version);
         d.SaveToFile();
     }},
    {"settings", "settings.ini",
     [](const QString& path, int version) {
         TSettings s(path);
         s.SelectSection();
         s.WriteInteger(QStringLiteral("versao"), version);
     }},
};

} // namespace

TEST(FullDisk, EverySaveFailsAndKeepsTheOldFile)
{
    testsupport::TinyFilesystem fs;
    if (!fs.ok())
        GTEST_SKIP() << fs.error().toStdString();
    for (const Writer& w : kWriters) {
        const QString path = fs.file(QString::fromLatin1(w.file));
        w.save(path, 1);
        const QByteArray old = testsupport::readAll(path);
        ASSERT_FALSE(old.isEmpty()) << w.what;

        ASSERT_TRUE(fs.fill()) << w.what;
        EXPECT_ANY_THROW(w.save(path, 2)) << w.what;
        EXPECT_EQ(testsupport::readAll(path), old) << w.what;
        fs.release();

        w.save(path, 2);
        EXPECT_NE(testsupport::readAll(path), old) << w.what;
    }
}
