// A small host installation in a temporary folder, made in code: the
// settings file (HALVEX_INI points at it while the object lives), the
// workgroup file with the account of the settings, and a database holding
// one table (INSTALACION), since a file without tables is no database.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/db.h"

namespace testsupport {

class TempInstall {
public:
    // Makes the folder, settings, workgroup and (unless `makeDatabase` is
    // false) an empty database file "halvex.db".
    explicit TempInstall(bool makeDatabase = true);
    ~TempInstall();

    // The install folder with its trailing "/".
    QString sysPath() const;
    QString iniPath() const;
    QString dbFile() const;
    QString workgroupFile() const;
    static QString user() { return QStringLiteral("korvausr"); }
    static QString password() { return QStringLiteral("Pw7!x2Qz"); }

    // Opens the database with the account (a fresh connection).
    std::unique_ptr<platform::Database> open() const;

private:
    QTemporaryDir dir_;
    QByteArray savedIni_;
    bool hadIni_ = false;
};

}  // namespace testsupport
