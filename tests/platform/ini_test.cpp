#include "platform/ini.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/paths.h"

using namespace platform;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
}  // namespace

TEST(Settings, ReadsAsThePrivateProfileFunctionsDo) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Halvex.INI";
    EXPECT_EQ(readProfileString("Options", "SysPath", ini), "");  // no file
    const QByteArray longValue(300, 'x');
    writeAll(ini,
             "[Other]\r\nSysPath=wrong\r\n[options]\r\nsyspath=  C:\\HOST\\  \r\nDBName=\xd1"
             "andu.db\r\nLong=" +
                 longValue + "\r\n");
    EXPECT_EQ(readProfileString("Options", "SysPath", ini), "  C:\\HOST\\  ");  // callers trim
    EXPECT_EQ(readProfileString("OPTIONS", "dbname", ini), QString::fromUtf8("Ñandu.db"));
    EXPECT_EQ(readProfileString("Options", "Long", ini).size(), 254);
    EXPECT_EQ(readProfileString("Options", "Absent", ini), "");
    EXPECT_EQ(readProfileString("Absent", "SysPath", ini), "");
}

TEST(Settings, WritingAKeyLeavesEveryOtherLine) {
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Halvex.INI";
    const QByteArray before =
        "; host settings\r\n[Options]\r\nSysPath=/h/\r\nSystemDB=old\r\n\r\n[Other]\nK = v \n";
    writeAll(ini, before);
    ASSERT_TRUE(writeProfileString("Options", "SystemDB", "/h/Halvex.MDW", ini));
    EXPECT_EQ(readAll(ini), QByteArray("; host "
                                       "settings\r\n[Options]\r\nSysPath=/h/\r\nSystemDB=/h/"
                                       "Halvex.MDW\r\n\r\n[Other]\nK = v \n"));
    ASSERT_TRUE(writeProfileString("Options", "DBName", "a.db", ini));
    EXPECT_EQ(readAll(ini), QByteArray("; host "
                                       "settings\r\n[Options]\r\nSysPath=/h/\r\nSystemDB=/h/"
                                       "Halvex.MDW\r\nDBName=a.db\r\n\r\n[Other]\nK = v \n"));
    ASSERT_TRUE(writeProfileString("New", "A", "1", ini));
    EXPECT_TRUE(readAll(ini).endsWith("K = v \n[New]\r\nA=1\r\n"));
    EXPECT_EQ(readProfileString("Other", "K", ini), " v ");
}

TEST(Paths, NamesAreFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("tmp/Sub");
    writeAll(dir.path() + "/tmp/Sub/EnviGV.TXT", "x");
    const QString base = dir.path();
    EXPECT_EQ(nativePath(base + "\\TMP\\sub\\envigv.txt"), base + "/tmp/Sub/EnviGV.TXT");
    EXPECT_TRUE(fileExists(base + "\\Tmp\\SUB\\ENVIGV.txt"));
    // A file to be made keeps its name in the folder found.
    EXPECT_EQ(nativePath(base + "\\TMP\\new.Err"), base + "/tmp/new.Err");
    EXPECT_EQ(nativePath(base + "\\RPT\\"), base + "/RPT/");
    EXPECT_EQ(nativePath(base + "/tmp//Sub/"), base + "/tmp/Sub/");
}
