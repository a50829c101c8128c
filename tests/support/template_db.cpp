/*
 * Fills a new database by copying a template file that is built on the first use of its key.
 * templateFile keeps the map from key to file, and copyInto moves the pages across with SQLite's
 * backup calls, into the connection that the caller then receives.
 */
#include "tests/support/template_db.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <map>

namespace testsupport {

namespace {

// The templates of this program, by key, in a folder of their own that
// goes with the program.
QTemporaryDir& templateFolder() {
    static QTemporaryDir folder;
    return folder;
}

QString templateFile(const std::string& key, const std::function<void(platform::Database&)>& fill) {
    static std::map<std::string, QString> made;
    const auto it = made.find(key);
    if (it != made.end()) return it->second;
    // Named by count, not by key, so a key may hold characters that no file name can:
    // template_0.db, then template_1.db.
    const QString file =
        templateFolder().filePath(QStringLiteral("template_%1.db").arg(made.size()));
    {
        auto db = platform::Database::create(file);
        db->exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
        if (fill) fill(*db);
    }
    // Recorded only once fill has returned, so a fill that throws leaves no entry for its key.
    made.emplace(key, file);
    return file;
}

void copyInto(sqlite3* to, const QString& from) {
    sqlite3* source = nullptr;
    const QByteArray name = from.toUtf8();
    int rc = sqlite3_open_v2(name.constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", source, "main");
        if (backup) {
            // -1 copies all pages in one step, which ends in SQLITE_DONE, not SQLITE_OK.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        } else {
            rc = sqlite3_errcode(to);
        }
    }
    sqlite3_close(source);
    if (rc != SQLITE_DONE)
        throw platform::DbError(rc, QStringLiteral("No se pudo copiar la base de datos de "
                                                   "plantilla %1 (SQLite %2)")
                                        .arg(from)
                                        .arg(rc));
}

}  // namespace

std::unique_ptr<platform::Database> databaseFromTemplate(
    const QString& path, const std::string& key,
    const std::function<void(platform::Database&)>& fill) {
    const QString file = templateFile(key, fill);
    auto db = platform::Database::create(path);
    // This setting belongs to the connection and is not stored in the file, so the template's own
    // does not carry over.
    db->exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    copyInto(db->handle(), file);
    return db;
}

}  // namespace testsupport
