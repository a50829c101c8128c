#include "host/hostsim/installation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/host_rows.h"
#include "host/hostsim/demo_declarations.h"
#include "host/hostsim/help_topics.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/files.h"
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

// The moment before a file is made at its place (setBeforeMakingFile).
std::function<void(const QString&)>& beforeMakingFile() {
    static std::function<void(const QString&)> hook;
    return hook;
}
void aboutToMake(const QString& path) {
    if (beforeMakingFile()) beforeMakingFile()(path);
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}
std::string text(const QString& path) {
    return path.toStdString();
}
std::string systemError(int number) {
    return std::strerror(number);
}

// What stands at a path, a link not followed (nothing, where the path
// cannot be looked at: the step that makes it then fails by its cause).
enum class Standing { Nothing, File, Folder, Link, Other };
Standing standingAt(const QString& path, struct stat* info = nullptr) {
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0) return Standing::Nothing;
    if (info) *info = st;
    if (S_ISLNK(st.st_mode)) return Standing::Link;
    if (S_ISREG(st.st_mode)) return Standing::File;
    if (S_ISDIR(st.st_mode)) return Standing::Folder;
    return Standing::Other;
}

InstallError linkRefused(const QString& path) {
    return InstallError(text(path) + " is a symbolic link: init writes nothing through a link");
}
// What stood at a path that init had found free as it was about to make
// its file there (another run's file): left as it is.
InstallError appeared(const QString& path) {
    return InstallError(text(path) + " appeared while init ran: it was left as it is");
}

// What this run created, so that a failed run leaves nothing behind, and
// takes away nothing that stood there before it. A path is noted only
// once this run has made it.
class CreatedPaths {
public:
    // A file this run has just made (also one it then fails to write).
    void file(const QString& p) { files_ << p; }
    // A folder this run has just made.
    void folder(const QString& p) { folders_ << p; }
    // A folder this run has just made for itself alone (mode 0700, a name
    // drawn for it): every file in it is this run's.
    void ownFolder(const QString& p) {
        folder(p);
        own_ << p;
    }
    // What was made is taken away in the reverse order, each path checked
    // right before: a file only where a file (not a link) stands, a folder
    // only where a folder stands and is empty.
    void undo() const {
        for (auto it = files_.crbegin(); it != files_.crend(); ++it)
            if (standingAt(*it) == Standing::File) ::unlink(encoded(*it).constData());
        for (const QString& p : own_) emptyOwnFolder(p);
        for (auto it = folders_.crbegin(); it != folders_.crend(); ++it)
            if (standingAt(*it) == Standing::Folder) QDir().rmdir(*it);
    }
    // Takes away the files in a folder of this run's own (ownFolder()).
    static void emptyOwnFolder(const QString& p) {
        if (standingAt(p) != Standing::Folder) return;
        const QDir d(p);
        for (const QString& name :
             d.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            ::unlink(encoded(d.filePath(name)).constData());
    }

private:
    QStringList files_;
    QStringList folders_;
    QStringList own_;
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

// A folder of the installation's inside DIR: made where it is missing;
// where something stands, it must be a folder, not a link to one (what
// init writes into it would land elsewhere).
void makeInstallationFolder(const QString& path, CreatedPaths& created) {
    switch (standingAt(path)) {
        case Standing::Nothing:
            makeFolder(path, created);
            return;
        case Standing::Folder:
            return;
        case Standing::Link:
            throw linkRefused(path);
        default:
            throw InstallError(text(path) + " is not a folder");
    }
}

// A folder of this run's own in `parent`, with a name drawn for it.
QString makeOwnFolder(const QString& parent, CreatedPaths& created) {
    QByteArray name = encoded(parent + QStringLiteral("/.hostsim-init-XXXXXX"));
    if (!::mkdtemp(name.data()))
        throw InstallError("cannot create a folder in " + text(parent) + ": " + systemError(errno));
    const QString path = QFile::decodeName(name);
    created.ownFolder(path);
    return path;
}

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // 0, or the system's error number.
    int close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

private:
    int fd_;
};

// Makes a new file at its place, never where anything stands (a link to
// nothing included: it is not followed), and notes it as made once it is.
Fd createNew(const QString& path, mode_t mode, CreatedPaths& created) {
    aboutToMake(path);
    const int fd = ::open(encoded(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        const int number = errno;
        if (number == EEXIST) throw appeared(path);
        throw InstallError("cannot create " + text(path) + ": " + systemError(number));
    }
    created.file(path);
    return Fd(fd);
}

// Writes all of `bytes` and closes the file (synced to the disk first
// where it is to replace another).
void writeWhole(Fd& fd, const QByteArray& bytes, const QString& path, bool sync = false) {
    int number = platform::writeFully(fd.get(), bytes.constData(), bytes.size());
    if (number == 0 && sync && ::fsync(fd.get()) != 0) number = errno;
    if (number == 0) number = fd.close();
    if (number != 0) throw InstallError("cannot write " + text(path) + ": " + systemError(number));
}

// Puts a file this run wrote in its own folder at its place, where nothing
// may stand (a link, not followed, included): a file that appeared there
// meanwhile refuses init and is left as it is.
void place(const QString& own, const QString& path, CreatedPaths& created) {
    aboutToMake(path);
    if (::link(encoded(own).constData(), encoded(path).constData()) != 0) {
        const int number = errno;
        if (number == EEXIST) throw appeared(path);
        throw InstallError("cannot put " + text(path) + " in place: " + systemError(number));
    }
    created.file(path);
    ::unlink(encoded(own).constData());
}

// New texts for files that stood in the installation's folders before the
// run (the list of tables to send, help pages): each written aside, beside
// its file, and put in place only once the installation is made, so that
// a failed run leaves the old file as it was.
class Replacements {
public:
    void add(const QString& aside, const QString& path) { list_.append({aside, path}); }
    // A rename replaces the name itself: it writes into nothing that
    // stands there.
    void commit() const {
        for (const auto& [aside, path] : list_)
            if (::rename(encoded(aside).constData(), encoded(path).constData()) != 0)
                throw InstallError("cannot put " + text(path) + " in place: " + systemError(errno));
    }

private:
    QList<std::pair<QString, QString>> list_;
};

// A file of the installation that init writes itself, never through a
// link: made where nothing stands; where a file of a folder that was there
// stands, its new text is written aside and replaces it once init has
// succeeded (`later`); a link, or anything else, refuses init.
void writeInstallationFile(const QString& path, const QByteArray& bytes, CreatedPaths& created,
                           Replacements& later) {
    struct stat old {};
    switch (standingAt(path, &old)) {
        case Standing::Nothing: {
            Fd fd = createNew(path, 0666, created);
            writeWhole(fd, bytes, path);
            return;
        }
        case Standing::File:
            break;
        case Standing::Link:
            throw linkRefused(path);
        default:
            throw InstallError(text(path) + " is not a file");
    }
    const QFileInfo info(path);
    QByteArray name = encoded(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                              QStringLiteral(".hostsim-XXXXXX"));
    const int raw = ::mkostemp(name.data(), O_CLOEXEC);
    if (raw < 0) throw InstallError("cannot write " + text(path) + ": " + systemError(errno));
    const QString aside = QFile::decodeName(name);
    created.file(aside);
    Fd fd(raw);
    // The new text keeps the old file's permissions.
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0)
        throw InstallError("cannot write " + text(aside) + ": " + systemError(errno));
    writeWhole(fd, bytes, aside, true);
    later.add(aside, path);
}

// The settings file, written whole and readable by its owner only from
// the moment it exists: it holds the account.
void writeSettings(const QString& iniPath, const QString& sysPath, const QString& user,
                   const QString& password, CreatedPaths& created) {
    makeFolder(QFileInfo(iniPath).absolutePath(), created);
    Fd fd = createNew(iniPath, 0600, created);
    const QStringList lines = {
        "[Options]",
        "SysPath=" + sysPath,
        "DBPath=" + sysPath,
        "DBName=" + QString::fromLatin1(kDatabaseName),
        "SysUser=" + host::defaultSysUser(),
        "SysAccount=" + user + password,
    };
    writeWhole(fd, platform::toCp1252(lines.join("\r\n") + "\r\n"), iniPath);
}

// Makes the database at `path`, in a folder of this run's own: the engine
// makes its journal beside it (a write that fails halfway, a sync of the
// database that fails, leaves it there). Closed when it returns.
void makeDatabase(const QString& path) {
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

void setBeforeMakingFile(std::function<void(const QString& path)> hook) {
    beforeMakingFile() = std::move(hook);
}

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
        if (standingAt(existing) != Standing::Nothing) {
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
    Replacements later;
    QString own;
    try {
        makeFolder(dir, created);
        for (const char* sub : {"RPT", "TMP", "0985", "0985/Orvand"})
            makeInstallationFolder(dir + QLatin1Char('/') + QString::fromLatin1(sub), created);

        // The workgroup file and the database are written by name, by the
        // platform's writers: in a folder of this run's own first, then
        // put at their places, where nothing may stand.
        own = makeOwnFolder(dir, created);
        const QString ownMdw = own + QLatin1Char('/') + QString::fromLatin1(kWorkgroupName);
        if (!platform::writeWorkgroup(ownMdw, user, password))
            throw InstallError("cannot write the workgroup file " + mdwPath.toStdString());
        place(ownMdw, mdwPath, created);

        const QString ownDb = own + QLatin1Char('/') + QString::fromLatin1(kDatabaseName);
        makeDatabase(ownDb);
        place(ownDb, dbPath, created);

        writeInstallationFile(dir + QStringLiteral("/TMP/envigv.txt"),
                              platform::toCp1252(sendListLines().join("\r\n") + "\r\n"), created,
                              later);
        const QString helpFolder = dir + QStringLiteral("/0985/Orvand");
        for (const auto& [name, bytes] : helpSet())
            writeInstallationFile(helpFolder + QLatin1Char('/') + name, bytes, created, later);

        writeSettings(iniPath, sysPath, user, password, created);

        // The installation must open as the programs open it.
        const platform::Account account = platform::accountFromSettings(iniPath);
        platform::Database::open(dbPath, mdwPath, account.user, account.password);

        later.commit();
        CreatedPaths::emptyOwnFolder(own);
        QDir().rmdir(own);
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
