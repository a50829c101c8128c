#include "host/hostsim/installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <functional>
#include <stdexcept>

#include "host/host_rows.h"
#include "host/hostsim/demo_declarations.h"
#include "host/hostsim/help_topics.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/workgroup.h"

namespace hostsim {

namespace {

// Raised for a step that failed; the installation is then undone.
struct InstallError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The account of a new installation: a fixed user name and a password
// drawn for this installation only.
QString drawPassword() {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString pw;
    for (int i = 0; i < 8; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return pw;
}
constexpr const char* kAccountUser = "MXRHOSTU";

// The tables whose rows make up a sent declaration of form 0985, with the
// positions of the key columns in each (0 where the table has none).
struct SendEntry {
    const char* table;
    int obliga;
    int estado;  // column of the state
    int semana;  // column of the week
};
const QList<SendEntry> kSendList = {
    {"CAB", 1, 12, 5},         {"DET", 1, 9, 5},        {"COEF", 0, 0, 0},
    {"COEF_RTA", 0, 0, 0},     {"CONTROL", 1, 0, 0},    {"F985RETCAB", 0, 0, 0},
    {"F985RETDET", 0, 0, 0},   {"F985PERCAB", 0, 0, 0}, {"F985PERDET", 0, 0, 0},
    {"F985PEVEIN", 0, 0, 0},   {"F985SUMINI", 0, 0, 0}, {"F985RETLIQ", 0, 0, 0},
    {"F985PAGCTAEX", 0, 0, 0}, {"F985RDCAB", 0, 0, 0},  {"F985RDDET", 0, 0, 0},
};

// Lines of tmp/envigv.txt: 13 fields, each closed by "|".
QStringList sendListLines() {
    QStringList lines;
    int index = 0;
    for (const SendEntry& e : kSendList) {
        const QString t = QString::fromLatin1(e.table);
        const QStringList fields = {"0985",
                                    t,
                                    "H" + t,
                                    t,
                                    QString::number(++index),
                                    QString::number(e.obliga),
                                    "1",
                                    "2",
                                    "4",
                                    "3",
                                    QString::number(e.estado),
                                    "0",
                                    QString::number(e.semana)};
        lines << fields.join(QLatin1Char('|')) + QLatin1Char('|');
    }
    return lines;
}

// Whether anything stands at a path: a link counts, also one to nothing.
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// What this run created, so that a failed run leaves nothing behind, and
// takes away nothing that stood there before it.
class CreatedPaths {
public:
    // A file that the next step may make (also where it fails halfway):
    // noted only where nothing stands at its path yet.
    void file(const QString& p) {
        if (!somethingAt(p)) files_ << p;
    }
    // A folder this run has just made.
    void folder(const QString& p) { folders_ << p; }
    // What was made is taken away in the reverse order, each path checked
    // right before: a file only where a file (not a link) stands, a folder
    // only where a folder stands and is empty.
    void undo() {
        for (auto it = files_.crbegin(); it != files_.crend(); ++it) {
            const QFileInfo info(*it);
            if (info.isFile() && !info.isSymLink()) QFile::remove(*it);
        }
        for (auto it = folders_.crbegin(); it != folders_.crend(); ++it) {
            const QFileInfo info(*it);
            if (info.isDir() && !info.isSymLink()) QDir().rmdir(*it);
        }
    }

private:
    QStringList files_;
    QStringList folders_;
};

void makeFolder(const QString& path, CreatedPaths& created) {
    // Create each missing level on its own, so that undo removes exactly
    // those.
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p); p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    // Private to the user: the database inside holds the taxpayers.
    for (const QString& p : missing) {
        if (!QDir().mkdir(p,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw InstallError("cannot create the folder " + p.toStdString());
        created.folder(p);
    }
}

// The settings file, written whole and readable by its owner only from
// the moment it exists: it holds the account.
void writeSettings(const QString& iniPath, const QString& sysPath, const QString& user,
                   const QString& password, CreatedPaths& created) {
    makeFolder(QFileInfo(iniPath).absolutePath(), created);
    created.file(iniPath);
    QFile f(iniPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw InstallError("cannot create the settings file " + iniPath.toStdString());
    const QStringList lines = {
        "[Options]",
        "SysPath=" + sysPath,
        "DBPath=" + sysPath,
        "DBName=" + QString::fromLatin1(kDatabaseName),
        "SysUser=" + host::defaultSysUser(),
        "SysAccount=" + user + password,
    };
    const QByteArray bytes = platform::toCp1252(lines.join("\r\n") + "\r\n");
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw InstallError("cannot write the settings file " + iniPath.toStdString());
}

void makeDatabase(const QString& path, CreatedPaths& created) {
    created.file(path);
    // The engine's journal beside it: a write that fails halfway (a sync
    // of the database that fails) leaves it there.
    created.file(path + QStringLiteral("-journal"));
    std::unique_ptr<platform::Database> db = platform::Database::create(path);
    // Readable by its owner only, before anything is written into it (its
    // journal takes the same permissions).
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw InstallError("cannot make the database private: " + path.toStdString());
    host::createHostTables(*db);
    platform::Transaction t(*db);
    host::insertHostRows(*db);
    t.commit();
}

// Runs the updater on the new installation when it stands beside us.
void runUpdater(const QString& iniPath, QTextStream& out, QTextStream& err) {
    const QString tamrik = QCoreApplication::applicationDirPath() + QStringLiteral("/tamrik");
    if (!QFileInfo(tamrik).isExecutable()) {
        out << "tamrik not found beside hostsim (" << tamrik
            << "): the update was not run; run it later with HALVEX_INI set.\n";
        return;
    }
    out << "Running " << tamrik << " ...\n";
    out.flush();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVEX_INI"), iniPath);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(tamrik, {});
    if (!p.waitForStarted()) {
        err << "tamrik could not be started: " << p.errorString() << "\n";
        return;
    }
    // An updater waiting for an answer that nobody can give is stopped.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        err << "tamrik did not finish within 5 minutes and was stopped.\n";
        return;
    }
    if (p.exitStatus() != QProcess::NormalExit)
        err << "tamrik ended abnormally.\n";
    else if (p.exitCode() != 0)
        err << "tamrik finished with exit code " << p.exitCode() << ".\n";
    else
        out << "tamrik finished with exit code 0.\n";
}

}  // namespace

int initInstallation(const QString& dirArg, QTextStream& out, QTextStream& err) {
    const QString dir = QDir::cleanPath(QFileInfo(dirArg).absoluteFilePath());
    QString iniPath = qEnvironmentVariable("HALVEX_INI");
    const bool iniFromEnvironment = !iniPath.isEmpty();
    if (!iniFromEnvironment) {
        iniPath = dir + QLatin1Char('/') + QString::fromLatin1(kIniName);
        qputenv("HALVEX_INI", iniPath.toLocal8Bit());
    }
    iniPath = QFileInfo(iniPath).absoluteFilePath();

    const QString dbPath = dir + QLatin1Char('/') + QString::fromLatin1(kDatabaseName);
    const QString mdwPath = dir + QLatin1Char('/') + QString::fromLatin1(kWorkgroupName);
    for (const QString& existing : {iniPath, dbPath, mdwPath}) {
        if (QFileInfo::exists(existing)) {
            err << "hostsim: " << existing
                << " already exists: this is an existing installation; nothing was changed.\n";
            return 1;
        }
    }

    // The programs join the folders and file names unchanged.
    const QString sysPath = dir + QLatin1Char('/');
    const QString user = QString::fromLatin1(kAccountUser);
    const QString password = drawPassword();
    CreatedPaths created;
    try {
        makeFolder(dir, created);
        for (const char* sub : {"RPT", "TMP", "0985", "0985/Orvand"})
            makeFolder(dir + QLatin1Char('/') + QString::fromLatin1(sub), created);

        created.file(mdwPath);
        if (!platform::writeWorkgroup(mdwPath, user, password))
            throw InstallError("cannot write the workgroup file " + mdwPath.toStdString());

        makeDatabase(dbPath, created);

        const QString sendList = dir + QStringLiteral("/TMP/envigv.txt");
        created.file(sendList);
        if (!platform::writeTextLines(sendList, sendListLines()))
            throw InstallError("cannot write " + sendList.toStdString());

        const QString helpFolder = dir + QStringLiteral("/0985/Orvand");
        for (const QString& name : helpSetFiles())
            created.file(helpFolder + QLatin1Char('/') + name);
        if (!writeHelpSet(helpFolder)) throw InstallError("cannot write the help set");

        writeSettings(iniPath, sysPath, user, password, created);

        // The installation must open as the programs open it.
        const platform::Account account = platform::accountFromSettings(iniPath);
        platform::Database::open(dbPath, mdwPath, account.user, account.password);
    } catch (const platform::DbError& e) {
        created.undo();
        err << "hostsim: database error " << e.number() << ": " << e.description()
            << "\nNothing was installed.\n";
        return 1;
    } catch (const std::exception& e) {
        created.undo();
        err << "hostsim: " << e.what() << "\nNothing was installed.\n";
        return 1;
    }

    out << "Host installation made in " << sysPath << "\n"
        << "  settings file  " << iniPath << "\n"
        << "  database       " << dbPath << "\n"
        << "  workgroup file " << mdwPath << "\n"
        << "  user           " << host::defaultSysUser() << "\n";
    out.flush();
    runUpdater(iniPath, out, err);
    // After the update, which makes the detail tables.
    try {
        const platform::Account account = platform::accountFromSettings(iniPath);
        auto db = platform::Database::open(dbPath, mdwPath, account.user, account.password);
        insertDemoDeclarations(*db);
        out << "  demo declarations: one saved, one sent twice\n";
    } catch (const platform::DbError& e) {
        err << "hostsim: the demo declarations were not written: database error " << e.number()
            << ": " << e.description() << "\n";
    }
    if (!iniFromEnvironment) out << "export HALVEX_INI=" << iniPath << "\n";
    return 0;
}

}  // namespace hostsim
