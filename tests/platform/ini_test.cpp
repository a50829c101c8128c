/*
 * Checks how settings files are read and edited in place, and how paths written with backslashes
 * and in any letter case are resolved to the names on disk. Each test works in a temporary
 * directory of its own, puts exact bytes there with writeAll, calls the platform functions and
 * checks the values read or the bytes left. The settings tests go from plain lookups to edits that
 * keep the other lines, then to the size bound, and last to separate programs started on a file
 * far past it. Those programs are run only when KORVA_BIN names their folder.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/padded_settings.h"

using namespace platform;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// Replaces the whole file: WriteOnly truncates, and without the Text flag each CRLF reaches the
// disk as given. The destructor closes the file, so the bytes are there for the next reader.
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
    // The literal is split after \xd1 because the "a" that follows is a hex digit and would join
    // the escape. That lone byte is Ñ in Windows-1252, not UTF-8.
    writeAll(ini,
             "[Other]\r\nSysPath=wrong\r\n[options]\r\nsyspath=  C:\\HOST\\  \r\nDBName=\xd1"
             "andu.db\r\nLong=" +
                 longValue + "\r\n");
    EXPECT_EQ(readProfileString("Options", "SysPath", ini), "  C:\\HOST\\  ");  // callers trim
    EXPECT_EQ(readProfileString("OPTIONS", "dbname", ini), QString::fromUtf8("Ñandu.db"));
    // A long value is cut: 254 of the 300 characters come back.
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
    // A key the section lacks goes after the section's last line with text, before the blank line
    // that ends it.
    ASSERT_TRUE(writeProfileString("Options", "DBName", "a.db", ini));
    EXPECT_EQ(readAll(ini), QByteArray("; host "
                                       "settings\r\n[Options]\r\nSysPath=/h/\r\nSystemDB=/h/"
                                       "Halvex.MDW\r\nDBName=a.db\r\n\r\n[Other]\nK = v \n"));
    // A missing section is added at the end with CRLF line ends, though the line before it ends in
    // LF alone.
    ASSERT_TRUE(writeProfileString("New", "A", "1", ini));
    EXPECT_TRUE(readAll(ini).endsWith("K = v \n[New]\r\nA=1\r\n"));
    // The blank before "=" is no part of the key, but the blanks after it belong to the value.
    EXPECT_EQ(readProfileString("Other", "K", ini), " v ");
}

// A write never takes the file past the bound, where every later read
// would refuse it: such a write fails and leaves the file byte for byte
// as it was, so the keys it holds still read. Up to the bound a write
// goes on working, a file at the bound included.
TEST(Settings, AWriteThatWouldPassTheBoundIsRefused) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Halvex.INI");
    const QString mdw = "/srv/korva/instalacion/Halvex.MDW";
    // The bytes a new SystemDB entry adds: 9 for the key and "=", 33 for the path, 2 for CRLF, 44
    // in all. So 36 spare bytes are too few.
    const qint64 line = QByteArray("SystemDB=" + mdw.toUtf8() + "\r\n").size();
    const struct {
        const char* what;
        qint64 size;
        const char* key;
        QString value;
        bool written;
    } cases[] = {
        {"a new key at the bound", kSettingsFileLimit, "SystemDB", mdw, false},
        {"a new key 36 bytes under it", 1048540, "SystemDB", mdw, false},
        {"a new key one byte too long", kSettingsFileLimit - line + 1, "SystemDB", mdw, false},
        {"a new key that just fits", kSettingsFileLimit - line, "SystemDB", mdw, true},
        {"a value as long at the bound", kSettingsFileLimit, "SysPath", "/k/", true},
        {"a longer value at the bound", kSettingsFileLimit, "SysPath", "/kk/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SysPath holds three bytes here, so "/k/" replaces it without growth and "/kk/" adds one
        // byte.
        writeAll(ini, "[Options]\r\nSysPath=/h/\r\nSysAccount=korvausrPw7!x2Qz\r\n");
        ASSERT_TRUE(testsupport::padWithComments(ini, c.size));
        const QByteArray before = readAll(ini);
        EXPECT_EQ(writeProfileString("Options", c.key, c.value, ini), c.written);
        if (c.written) {
            // Each accepted write ends exactly on the bound: limit - 44 + 44 for the new key,
            // limit + 0 for the value of equal length.
            EXPECT_EQ(QFileInfo(ini).size(), kSettingsFileLimit);
            EXPECT_EQ(readProfileString("Options", c.key, ini), c.value);
        } else {
            EXPECT_EQ(readAll(ini), before);
        }
        // Starts at -1, so the 0 expected below must have been set by the read.
        int error = -1;
        EXPECT_EQ(readProfileString("Options", "SysAccount", ini, &error), "korvausrPw7!x2Qz");
        EXPECT_EQ(error, 0);
    }
}

// The command-line programs take a settings file far past the bound (3
// GiB, sparse) as one they cannot read, such as a folder at its name: the
// same message on standard error and the same exit status, and the file
// stays as it was. None reads it to its end.
TEST(Settings, ProgramsTakeAHugeFileAsOneTheyCannotRead) {
    const QString bin = qEnvironmentVariable("KORVA_BIN");
    if (bin.isEmpty()) GTEST_SKIP() << "KORVA_BIN is not set";
    QTemporaryDir dir;
    const QString ini = dir.filePath("Halvex.INI");
    const QString runtime = dir.filePath("run");
    ASSERT_TRUE(QDir().mkdir(runtime));
    const QString line =
        "06" + QStringLiteral("20100066603").leftJustified(15) + "0985202411" + "112345678";
    struct Outcome {
        // -1 stands for a program that crashed, did not start or ran past a minute. No row expects
        // it, so such a run fails the status check.
        int status = -1;
        QString err;
    };
    // Nobody at a display: the boxes go to standard error.
    const auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        env.insert("HALVEX_INI", ini);
        env.insert("KORVA_RUNTIME_DIR", runtime);
        p.setProcessEnvironment(env);
        p.start(bin + "/" + program, arguments);
        if (!p.waitForFinished(60000)) return Outcome{};
        return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                       QString::fromUtf8(p.readAllStandardError())};
    };
    const struct {
        const char* program;
        QStringList arguments;
        int status;
        QString message;
    } programs[] = {
        {"brisel", {line}, 2, "No se pudo leer el archivo " + ini},
        {"selvic", {line}, 2, "Error tecnico:  5\n"},
        {"tamrik", {}, 2, "Debe instalar primero el MXR"},
    };
    // Widened before the shift, since 3 << 30 does not fit a 32-bit int.
    const qint64 huge = qint64(3) << 30;
    for (const auto& c : programs) {
        SCOPED_TRACE(c.program);
        // A folder under the file's name makes opening it fail. It has to go again before writeAll
        // can create a file of that name.
        ASSERT_TRUE(QDir().mkdir(ini));
        const Outcome unreadable = run(c.program, c.arguments);
        ASSERT_TRUE(QDir().rmdir(ini));
        EXPECT_EQ(unreadable.status, c.status) << unreadable.err.toStdString();
        EXPECT_TRUE(unreadable.err.contains(c.message)) << unreadable.err.toStdString();

        // The start of the file is a valid SysPath entry, so only the size can make the program
        // refuse it.
        writeAll(ini, "[Options]\r\nSysPath=" + QFile::encodeName(dir.path()) + "/\r\n");
        ASSERT_TRUE(QFile::resize(ini, huge));
        const Outcome tooBig = run(c.program, c.arguments);
        EXPECT_EQ(tooBig.status, unreadable.status);
        EXPECT_EQ(tooBig.err.toStdString(), unreadable.err.toStdString());
        EXPECT_EQ(QFileInfo(ini).size(), huge);
        // The next program's mkdir needs the name free.
        ASSERT_TRUE(QFile::remove(ini));
    }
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
    // No folder matches RPT, so the name stays as given, with its closing separator.
    EXPECT_EQ(nativePath(base + "\\RPT\\"), base + "/RPT/");
    EXPECT_EQ(nativePath(base + "/tmp//Sub/"), base + "/tmp/Sub/");
}
