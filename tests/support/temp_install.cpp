/*
 * Builds an installation in a temporary folder and points the process-wide HALVEX_INI at its
 * settings file until the object goes. The path methods all start from dir_, so what the
 * constructor writes is what open() later reads. Objects that overlap must end in reverse order,
 * since each puts back the value it found.
 */
#include "tests/support/temp_install.h"

#include <QDir>

#include "platform/ini.h"
#include "platform/workgroup.h"

namespace testsupport {

TempInstall::TempInstall(bool makeDatabase) {
    // qgetenv gives an empty array for an unset variable too, so this flag tells the destructor
    // whether to set or unset it.
    hadIni_ = qEnvironmentVariableIsSet("HALVEX_INI");
    savedIni_ = qgetenv("HALVEX_INI");
    qputenv("HALVEX_INI", iniPath().toLocal8Bit());
    const QString section = QStringLiteral("Options");
    platform::writeProfileString(section, QStringLiteral("SysPath"), sysPath(), iniPath());
    platform::writeProfileString(section, QStringLiteral("DBPath"), sysPath(), iniPath());
    platform::writeProfileString(section, QStringLiteral("DBName"), QStringLiteral("halvex.db"),
                                 iniPath());
    platform::writeProfileString(section, QStringLiteral("SysUser"), QStringLiteral("ADMIN"),
                                 iniPath());
    // Name and password are joined with nothing between them.
    platform::writeProfileString(section, QStringLiteral("SysAccount"), user() + password(),
                                 iniPath());
    platform::writeWorkgroup(workgroupFile(), user(), password());
    QDir(dir_.path()).mkpath(QStringLiteral("RPT"));
    QDir(dir_.path()).mkpath(QStringLiteral("TMP"));
    // A database file without any table is refused at its opening, so the
    // "empty" database holds one table of its own.
    if (makeDatabase)
        platform::Database::create(dbFile())->exec(
            QStringLiteral("CREATE TABLE INSTALACION (Version TEXT(10))"), {},
            platform::ExecMode::FailOnError);
}

// The body runs before dir_ is destroyed, so the variable is back before the folder goes.
TempInstall::~TempInstall() {
    if (hadIni_)
        qputenv("HALVEX_INI", savedIni_);
    else
        qunsetenv("HALVEX_INI");
}

QString TempInstall::sysPath() const {
    return dir_.path() + QLatin1Char('/');
}
QString TempInstall::iniPath() const {
    return dir_.path() + QStringLiteral("/Halvex.INI");
}
QString TempInstall::dbFile() const {
    return dir_.path() + QStringLiteral("/halvex.db");
}
QString TempInstall::workgroupFile() const {
    return dir_.path() + QStringLiteral("/Halvex.MDW");
}

std::unique_ptr<platform::Database> TempInstall::open() const {
    return platform::Database::open(dbFile(), workgroupFile(), user(), password());
}

}  // namespace testsupport
