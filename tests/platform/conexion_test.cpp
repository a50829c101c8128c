#include "core/conexion.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <cerrno>

#include "core/globals.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/program_end.h"
#include "tests/support/failing_file.h"
#include "tests/support/padded_settings.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_install.h"

using namespace platform;
using testsupport::ScriptedMessages;
using testsupport::TempInstall;

namespace {
struct EndCatcher {
    EndCatcher() {
        setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
    }
    ~EndCatcher() { setEndProgramHandler(nullptr); }
};
}  // namespace

TEST(Conexion, ReadsTheSettingsAndOpens) {
    TempInstall inst;
    writeProfileString("Options", "DBPath", "  " + inst.sysPath() + " ", inst.iniPath());
    LeeConfiguracion();
    EXPECT_EQ(gsSysPath, inst.sysPath());
    EXPECT_EQ(gsArchivoBase, inst.sysPath() + "halvex.db");
    EXPECT_EQ(gsDirRpt, inst.sysPath() + "RPT");
    EXPECT_EQ(gsSysUser, "ADMIN");
    EXPECT_TRUE(ConectaBaseDatos());
    EXPECT_EQ(readProfileString("Options", "SystemDB", inst.iniPath()),
              inst.sysPath() + "Halvex.MDW");
    EXPECT_FALSE(ExisteTabla("TMP0985CASILLASRECTI"));
    EjecutaSQL("CREATE TABLE tmp0985CasillasRecti (casilla TEXT(3))");
    EXPECT_TRUE(ExisteTabla("TMP0985CASILLASRECTI"));
}

// Only blanks are trimmed: a tab before ADMIN keeps the name an
// ordinary user's, not the administrator's.
TEST(Conexion, UserNameLosesBlanksOnly) {
    TempInstall inst;
    const struct {
        const char* stored;
        const char* user;
    } cases[] = {{"  ADMIN  ", "ADMIN"}, {"\tADMIN", "\tADMIN"}, {"ADMIN\t ", "ADMIN\t"}};
    for (const auto& c : cases) {
        writeProfileString("Options", "SysUser", c.stored, inst.iniPath());
        LeeConfiguracion();
        EXPECT_EQ(gsSysUser, c.user) << c.stored;
    }
}

TEST(Conexion, FailedOpeningShowsItsBoxAndEnds) {
    TempInstall inst;
    LeeConfiguracion();
    EndCatcher catcher;
    ScriptedMessages boxes;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(inst.dbFile().toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    EXPECT_THROW(ConectaBaseDatos(), ProgramEnded);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, " 3051- Base esta bloqueda");
    EXPECT_EQ(boxes.last().title, QString::fromUtf8("Error de Conección"));
    EXPECT_EQ(boxes.last().icon(), 0);
    // SystemDB was written before the opening failed.
    EXPECT_EQ(readProfileString("Options", "SystemDB", inst.iniPath()),
              inst.sysPath() + "Halvex.MDW");

    // A disk that fails as the file is first read is no database held by
    // another program: the text of its own number.
    {
        testsupport::FailingFile disk(inst.dbFile(), testsupport::FailingFile::Read, EIO);
        EXPECT_THROW(ConectaBaseDatos(), ProgramEnded);
    }
    EXPECT_EQ(boxes.last().prompt, "Error de disco o de red.\n 3043");

    // A refused account: the generic text, a line feed and the number.
    writeProfileString("Options", "SysAccount", "korvausrWrongPwd", inst.iniPath());
    EXPECT_THROW(ConectaBaseDatos(), ProgramEnded);
    EXPECT_EQ(boxes.last().prompt, genericErrorText(3029) + "\n 3029");

    // A missing database is not created.
    writeProfileString("Options", "SysAccount", inst.user() + inst.password(), inst.iniPath());
    gsArchivoBase = inst.sysPath() + "otra.db";
    EXPECT_THROW(ConectaBaseDatos(), ProgramEnded);
    EXPECT_EQ(boxes.last().prompt, genericErrorText(3024) + "\n 3024");
    EXPECT_FALSE(QFile::exists(gsArchivoBase));
}

// The declaration program's start on a settings file at or near the bound
// (padded with comments) that the SystemDB line would take past it: the
// line is not written, the file is read as it is and the database opens,
// with no box.
TEST(Conexion, SettingsAtTheBoundAreReadAsTheyAre) {
    TempInstall inst;
    const qint64 line = QByteArray("SystemDB=" + inst.sysPath().toUtf8() + "Halvex.MDW\r\n").size();
    ASSERT_GT(line, kSettingsFileLimit - 1048540);
    QFile original(inst.iniPath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray settings = original.readAll();
    const auto raw = [&] {
        QFile f(inst.iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EndCatcher catcher;
    for (const qint64 size : {kSettingsFileLimit, qint64(1048540)}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(saveWholeFile(inst.iniPath(), settings));
        ASSERT_TRUE(testsupport::padWithComments(inst.iniPath(), size));
        const QByteArray padded = raw();
        ScriptedMessages boxes;
        LeeConfiguracion();
        EXPECT_NO_THROW(EXPECT_TRUE(ConectaBaseDatos()));
        EXPECT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
        EXPECT_EQ(raw(), padded);
    }
}

TEST(ErrorReporting, DatabaseErrorsInWords) {
    ScriptedMessages boxes;
    struct {
        int number;
        const char* text;
    } fixed[] = {
        {3020, "Registro ha sido eliminado por otro usuario"},
        {3022, "Registro ya existe lo ingresaron en ese momento"},
        {3167, "Registro ha sido modificado o eliminado por otro usuario"},
        {3186, "No puede grabarlo. Actualmente bloqueado"},
        {3197, "La data ha cambiado"},
        {3260, "Registro bloqueado. Intente luego"},
    };
    for (auto& c : fixed) {
        gbErrorBase = true;
        MensajeErrorDAO(gbErrorBase, c.number, "engine text");
        EXPECT_EQ(boxes.last().prompt, c.text);
        EXPECT_EQ(boxes.last().title, "Mensaje");
        EXPECT_EQ(boxes.last().icon(), vbInformation);
        EXPECT_FALSE(gbErrorBase);
    }
    MensajeErrorDAO(gbErrorBase, 3021, "engine text");
    EXPECT_EQ(boxes.last().prompt, "Error tecnico:  3021\n" + genericErrorText(3021) +
                                       "\nIntente nuevamente por favor.");
    // No error pending: no box, the flag keeps its value.
    const int shown = boxes.count();
    gbErrorBase = true;
    MensajeErrorDAO(gbErrorBase, 0);
    EXPECT_EQ(boxes.count(), shown);
    EXPECT_TRUE(gbErrorBase);
    // Called with false: the box, and the flag untouched.
    bool other = false;
    gbErrorBase = true;
    MensajeErrorDAO(other, 3022);
    EXPECT_EQ(boxes.count(), shown + 1);
    EXPECT_TRUE(gbErrorBase);
    MensajeInfo("Hecho", "Titulo");
    EXPECT_EQ(boxes.last().icon(), vbInformation);
    MensajeError("Mal", "Titulo");
    EXPECT_EQ(boxes.last().icon(), vbCritical);
    EXPECT_EQ(boxes.last().title, "Titulo");
}
