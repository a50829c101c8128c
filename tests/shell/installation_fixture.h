// A host installation made in code for the shell's tests: settings file,
// workgroup account, database with the host tables and rows, help set.
// HALVEX_INI points at it while the fixture lives.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>

#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/workgroup.h"
#include "tests/support/template_db.h"

namespace shelltest {

// Builds a complete installation in a temporary folder and points the process at it. The
// constructor lays down folders, account, settings, database and help pages, and sets the
// environment variable last, once the files it leads to are written. The variable is shared by the
// whole process, so instances that overlap must be destroyed in reverse order of creation for each
// to restore the right value.
class Installation {
public:
    // With the host's tables and rows.
    Installation()
        : Installation("host rows", [](platform::Database& d) { host::insertHostRows(d); }) {}
    // With the host's tables and what `fill` writes after them (made once
    // in the program under `key`).
    Installation(const std::string& key, const std::function<void(platform::Database&)>& fill) {
        root = dir.path() + QLatin1Char('/');
        ini = root + QStringLiteral("Halvex.INI");
        QDir(dir.path()).mkpath(QStringLiteral("0985/Orvand"));
        QDir(dir.path()).mkpath(QStringLiteral("RPT"));
        platform::writeWorkgroup(root + QStringLiteral("Halvex.MDW"), QStringLiteral("TESTUSER"),
                                 QStringLiteral("Pw123456"));
        QFile settings(ini);
        settings.open(QIODevice::WriteOnly);
        // Both paths take the same root. SysAccount is the name and password given to
        // writeWorkgroup, joined with no separator, so change them together.
        settings.write(QStringLiteral("[Options]\r\nSysPath=%1\r\nDBPath=%1\r\nDBName=test.mdb\r\n"
                                      "SysUser=ADMIN\r\nSysAccount=TESTUSERPw123456\r\n")
                           .arg(root)
                           .toUtf8());
        // Flushes the text now; the QFile itself lives until the constructor ends.
        settings.close();
        // Give each different `fill` its own key, since contents are made once per key.
        db = testsupport::databaseFromTemplate(root + QStringLiteral("test.mdb"), key,
                                               [&fill](platform::Database& d) {
                                                   host::createHostTables(d);
                                                   fill(d);
                                               });
        writePage(QStringLiteral("index.html"), QStringLiteral("Contenido de la ayuda"));
        writePage(QStringLiteral("1003.html"), QStringLiteral("Ventana principal"));
        previousIni = qgetenv("HALVEX_INI");
        qputenv("HALVEX_INI", ini.toLocal8Bit());
    }
    ~Installation() {
        // qgetenv gives an empty array for an unset variable, so one that was set but empty also
        // ends up unset.
        if (previousIni.isEmpty())
            qunsetenv("HALVEX_INI");
        else
            qputenv("HALVEX_INI", previousIni);
    }

    void exec(const QString& sql, const QVariantList& params = {}) {
        db->exec(sql, params, platform::ExecMode::FailOnError);
    }
    // Pass the line without its ending. It lands under [Options], the last section written, unless
    // an earlier added line opened another.
    void addSetting(const QString& line) {
        QFile settings(ini);
        settings.open(QIODevice::Append);
        settings.write(line.toUtf8() + "\r\n");
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        return db->scalar(sql, params);
    }

    // Declared before db so that it is destroyed after it: the database object goes first, then
    // the folder is removed.
    QTemporaryDir dir;
    QString root;  // ends with "/"
    QString ini;
    std::unique_ptr<platform::Database> db;
    QByteArray previousIni;

private:
    // QFile creates no folders, so the constructor's mkpath must come first. The title goes in as
    // raw HTML, unescaped.
    void writePage(const QString& name, const QString& title) {
        QFile page(root + QStringLiteral("0985/Orvand/") + name);
        page.open(QIODevice::WriteOnly);
        page.write(QStringLiteral("<html><body><h1>%1</h1></body></html>").arg(title).toUtf8());
    }
};

}  // namespace shelltest
