// Import runs on a database made in code: rows, counts, labels, the
// reject pair byte for byte, the closing messages and the listing, the
// refusals of the shape pass and the runs that end early.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "imports/statements.h"
#include "platform/db.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/report_state.h"
#include "tests/imports/import_fixture.h"
#include "tests/imports/rename_hook.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_database.h"
#include "tests/support/other_user.h"
#include "tests/support/owner_rights.h"
#include "tests/support/planted.h"
#include "tests/support/statement_fault.h"
#include "tests/support/temp_install.h"

using namespace imports;
using namespace importtest;

namespace {

class NoReplaceMissing {
public:
    explicit NoReplaceMissing(bool missing = true) : missing_(missing) {
        if (missing_) ++gNoReplaceMissing;
    }
    ~NoReplaceMissing() {
        if (missing_) --gNoReplaceMissing;
    }
    NoReplaceMissing(const NoReplaceMissing&) = delete;
    NoReplaceMissing& operator=(const NoReplaceMissing&) = delete;

private:
    bool missing_;
};

// The file systems on which an earlier file held aside is tried: the
// test's own disk, a tmpfs, and one where a move that never replaces is
// not available.
enum class Fs { Disk, Tmpfs, NoReplace };
constexpr Fs kEveryFs[] = {Fs::Disk, Fs::Tmpfs, Fs::NoReplace};

const char* fsName(Fs fs) {
    return fs == Fs::Disk ? "disk" : fs == Fs::Tmpfs ? "tmpfs" : "no move without replacing";
}

// A folder on a file system: `disk` itself, or a tmpfs mounted for it
// (none where the machine lets no test mount one).
class FolderOn {
public:
    FolderOn(Fs fs, const QString& disk) {
        if (fs != Fs::Tmpfs) {
            path_ = disk;
            return;
        }
        tmpfs_.emplace();
        if (tmpfs_->mounted()) path_ = tmpfs_->path();
    }
    FolderOn(const FolderOn&) = delete;
    FolderOn& operator=(const FolderOn&) = delete;
    bool ready() const { return !path_.isEmpty(); }
    // A report folder made there, as gsDirRpt names it.
    QString reportFolder() const {
        const QString rpt = path_ + QStringLiteral("/RPT");
        QDir().mkpath(rpt);
        return rpt;
    }

private:
    std::optional<testsupport::SmallTmpfs> tmpfs_;
    QString path_;
};

// The engine's file layer that a test can fill up, under every database
// these tests open.
[[maybe_unused]] const bool kFullDiskShim = (testsupport::FullDisk::install(), true);

QString pLine(const QString& number, const QString& amount, const QString& serieCp,
              const QString& agent = kAgent, const QString& serie = QStringLiteral("0001")) {
    return agent + QLatin1Char('|') + serie + QLatin1Char('|') + number +
           QStringLiteral("|15/03/2013|") + amount + QStringLiteral("|01|") + serieCp +
           QStringLiteral("|456|10/03/2013|100.00|");
}

QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += platform::toCp1252(l) + "\r\n";
    return out;
}

const QString kMismatch =
    QStringLiteral("La fecha y/o el monto del comprobante de percepción no coincide");

// The device and file number of a file, as the note of a waiting pair
// held them before it knew its files by what they hold.
QString fileNumber(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    return QString::number(static_cast<qulonglong>(st.st_dev)) + QLatin1Char(':') +
           QString::number(static_cast<qulonglong>(st.st_ino));
}

// Copies a folder and all it holds, as a backup put back or a move to
// another disk does: every file is a new one, with a number of its own.
void copyTree(const QString& from, const QString& to) {
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QFileInfo& e : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::System)) {
        const QString target = QDir(to).filePath(e.fileName());
        if (e.isDir())
            copyTree(e.filePath(), target);
        else
            ASSERT_TRUE(QFile::copy(e.filePath(), target)) << e.filePath().toStdString();
    }
}

// What a file holds; "<missing>" when it cannot be read.
QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True when anything at all stands at the name, a dangling link included.
bool standsAt(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

const QString kFieldCount =
    QStringLiteral("El archivo de importación no tiene el número de campos correctos");

// What an import says where the pair's lock cannot be used: a file at its
// name that no import made; a lock call that fails with `error` (Lock), or
// a lock file that cannot be made for want of room (Make), so that nobody
// can tell whether another import holds the pair.
QString foreignLockText(const QString& lock) {
    return QStringLiteral("No se puede usar el archivo ") + lock +
           QStringLiteral(
               ": no es un archivo de bloqueo de una importación, y se dejó como está.\nRetírelo o "
               "cámbielo de nombre e intente nuevamente por favor.");
}
QString unknownHolderText(platform::LockStep step, int error, const QString& lock,
                          const QString& log, const QString& err) {
    const QString unknown =
        QStringLiteral(
            ", así que no se puede saber si otra importación de esta declaración está usando su "
            "Archivo Log ") +
        log + QStringLiteral(" y su archivo de errores ") + err + QStringLiteral(".\n");
    if (step == platform::LockStep::Make)
        return QStringLiteral(
                   "No se puede importar ahora: no se pudo crear el archivo de bloqueo ") +
               lock + QStringLiteral(" porque el disco está lleno") + unknown +
               QStringLiteral("Libere espacio en el disco e intente nuevamente por favor.");
    return QStringLiteral(
               "No se puede importar ahora: el sistema no permitió bloquear el archivo ") +
           lock + QStringLiteral(" (error del sistema ") + QString::number(error) +
           QLatin1Char(')') + unknown + QStringLiteral("Intente nuevamente por favor.");
}

// The bytes this process has read so far, by any means.
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The files of a folder that are read while a connection's transaction is
// open: the reads the system reports from its BEGIN to its COMMIT
// ("overflow" when it lost count).
class ReadsInTransaction {
public:
    ReadsInTransaction(sqlite3* db, const QString& folder)
        : db_(db), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 &&
            ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_ACCESS) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &ReadsInTransaction::traced, this);
    }
    ~ReadsInTransaction() {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        if (fd_ >= 0) ::close(fd_);
    }
    ReadsInTransaction(const ReadsInTransaction&) = delete;
    ReadsInTransaction& operator=(const ReadsInTransaction&) = delete;

    bool watching() const { return fd_ >= 0; }
    const QSet<QString>& names() const { return names_; }

private:
    static int traced(unsigned, void* self, void*, void* sql) {
        auto* me = static_cast<ReadsInTransaction*>(self);
        const QByteArray text(static_cast<const char*>(sql));
        if (text.startsWith("BEGIN")) me->drain(false);
        if (text.startsWith("COMMIT")) me->drain(true);
        return 0;
    }
    void drain(bool keep) {
        alignas(inotify_event) char buffer[16384];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (const char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (keep)
                    names_ << (e->mask & IN_Q_OVERFLOW ? QStringLiteral("overflow")
                                                       : QFile::decodeName(e->len ? e->name : ""));
                p += sizeof(inotify_event) + e->len;
            }
        }
    }

    sqlite3* db_;
    int fd_;
    QSet<QString> names_;
};

// Another program that keeps extending a file: a line and a stretch of
// nothing (sparse) at a time, until it is stopped or the file passes
// `most` bytes more than it began with.
class Extender {
public:
    Extender(const QString& path, qint64 most)
        : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC)),
          thread_([this, most] {
              const off_t start = ::lseek(fd_, 0, SEEK_END);
              for (off_t end = start; !stop_ && end - start < most;
                   end = ::lseek(fd_, 0, SEEK_END)) {
                  if (::ftruncate(fd_, end + (64 << 20)) != 0 || ::write(fd_, "x\r\n", 3) != 3)
                      return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~Extender() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    Extender(const Extender&) = delete;
    Extender& operator=(const Extender&) = delete;

private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

using testsupport::OwnerRights;

class Runs : public ImportTest {
protected:
    // No rows, no note of a pair aside and no box shown yet.
    void afresh() {
        boxes_.clear();
        db_->exec(QStringLiteral("DROP TABLE IF EXISTS PENDING_PAIR"));
        db_->exec(QStringLiteral("DELETE FROM TMPF985PERDET"));
        db_->exec(QStringLiteral("DELETE FROM TMPF985PERCAB"));
    }
    // The messages of a lost .Log of the pair: with nothing at its name,
    // and beside a file there that is not the pair's.
    QString lostLogText() const {
        return QStringLiteral(
                   "Se perdió el Archivo Log de la última importación: quedó solo su archivo de "
                   "errores ") +
               errPath() + QStringLiteral(", sin el Archivo Log ") + logPath() + QLatin1Char('.');
    }
    QString lostLogBesideAnotherText() const {
        return QStringLiteral("Se perdió el Archivo Log de la última importación. El archivo ") +
               logPath() +
               QStringLiteral(
                   " que está en su lugar se conservó, pero no es el de la última importación: "
                   "no corresponde al archivo de errores ") +
               errPath() + QLatin1Char('.');
    }
    // An earlier pair of a line each, and nothing aside.
    void earlierPair() {
        for (const QString& name : {logPath(), errPath()}) {
            QFile::remove(platform::nativePath(name + QStringLiteral(".new")));
            QFile f(platform::nativePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("earlier\r\n");
        }
    }
};

TEST_F(Runs, LinesOfOneVoucherShareOneHeaderAndALaterMismatchIsRejected) {
    const QStringList lines{pLine("123", "150.00", "F001"), pLine("123", "150.00", "F002"),
                            pLine("123", "150", "F003"), pLine("123", "151.00", "F004")};
    writeImport(ImportKind::Percepciones, lines);
    boxes_.answer(platform::vbNo);
    const ImportResult r = run(ImportKind::Percepciones);

    EXPECT_EQ(r.outcome, ImportOutcome::TransferredRejects);
    EXPECT_EQ(r.lblTransferidos, QLatin1String("3 Transferidos"));
    EXPECT_EQ(r.lblRechazados, QLatin1String("1 Rechazados"));
    EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 1);
    EXPECT_EQ(value("select mto_imp_cr from TMPF985PERCAB").toString(), QLatin1String("150.00"));
    EXPECT_EQ(value("select tip_com || tipo || num_cr from TMPF985PERCAB").toString(),
              QLatin1String("XX100000123"));
    EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 3);
    EXPECT_EQ(closings_, 1);
    EXPECT_EQ(gdNumErrores, 1);

    EXPECT_EQ(logBytes(), crlf({lines[3]}));
    EXPECT_EQ(errBytes(), crlf({QStringLiteral("20500000008 0001      123 ") + kMismatch}));

    // No: the listing is registered and written, not shown.
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().title, QLatin1String("Confirmar"));
    EXPECT_EQ(boxes_.last().prompt,
              QStringLiteral("¡Algunos registros han sido rechazados!\nVerifique Archivo Log: ") +
                  logPath() + QStringLiteral("\n¿Desea Visualizar Reporte de errores?"));
    EXPECT_EQ(boxes_.last().style,
              platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2);
    EXPECT_EQ(count("select count(*) from SPOOL where CodRep = 'IGV017'"), 1);
    EXPECT_TRUE(QFile::exists(platform::nativePath(gsArchivoRep)));
    EXPECT_TRUE(shownReports_.isEmpty());
}

TEST_F(Runs, TheSamePFileAgainRejectsEveryLineAsDuplicate) {
    const QStringList lines{pLine("1", "10", "F001"), pLine("1", "10", "F002")};
    writeImport(ImportKind::Percepciones, lines);
    run(ImportKind::Percepciones);
    boxes_.clear();
    boxes_.answer(platform::vbYes);
    const ImportResult r = run(ImportKind::Percepciones);
    EXPECT_EQ(r.transferred, 0);
    EXPECT_EQ(r.rejected, 2);
    EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 2);
    EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 1);
    const QString dup = QStringLiteral("20500000008 0001        1 El registro ya existe");
    EXPECT_EQ(errBytes(), crlf({dup, dup}));
    ASSERT_EQ(shownReports_.size(), 1);  // Yes shows the listing
}

TEST_F(Runs, TheSamePIFileAgainWritesAndRejectsNothing) {
    writeImport(ImportKind::PercepcionesPI,
                {kAgent + QStringLiteral("|01|F001|1|10/03/2013|10.00|"),
                 kAgent + QStringLiteral("|01|F001|2|10/03/2013|10.00|")});
    run(ImportKind::PercepcionesPI);
    boxes_.clear();
    const ImportResult r = run(ImportKind::PercepcionesPI);
    EXPECT_EQ(r.outcome, ImportOutcome::Transferred);
    EXPECT_EQ(r.lblTransferidos, QLatin1String("2 Transferidos"));
    EXPECT_EQ(count("select count(*) from TMPF985PERCAB where tipo = '2'"), 2);
    EXPECT_EQ(boxes_.last().prompt, QStringLiteral("Archivo : ") +
                                        QDir(folder()).filePath(r.paths.baseName + "PI.TXT") +
                                        QStringLiteral(" transferido"));
    EXPECT_EQ(boxes_.last().title, QLatin1String("Mensaje"));
    EXPECT_EQ(logBytes(), QByteArray("<missing>"));
}

TEST_F(Runs, RejectLinesTakeTheTableOrTheOwnTextAtTheirColumn) {
    db_->exec("delete from ERROR where CodError = '0001'");
    db_->exec("update ERROR set DescError = 'texto de la tabla' where CodError = '0906'");
    writeImport(ImportKind::Percepciones,
                {QStringLiteral("123||||||||||"), pLine("1", "12a", "F001"),
                 pLine("1", "10", "F001", kRuc)});
    const ImportResult r = run(ImportKind::Percepciones);
    EXPECT_EQ(r.rejected, 3);
    EXPECT_EQ(errBytes(),
              crlf({QStringLiteral("       123              Otro Error : Verifique Estructura de "
                                   "Tablas y datos a transferir"),
                    QStringLiteral("20500000008 0001        1 El importe del comprobante de "
                                   "percepción contiene letras o caracteres no válidos"),
                    QStringLiteral("20100000009 0001        1 El número de RUC no puede ser el "
                                   "mismo del declarante")}));
}

TEST_F(Runs, FeeReceiptKeysAreCutAt24AndRowsCarryTheRates) {
    setPeriod(QStringLiteral("200501"));
    const QString bad =
        QStringLiteral("123456789012345678901|PEREZ|LOPEZ|JUAN|1|123|15/01/2005|100|1|10|||");
    writeImport(ImportKind::Recibos,
                {bad, kWorker + QStringLiteral("|PEREZ|LOPEZ|JUAN|1|123|15/01/2005|250|1|5|||"),
                 kWorker + QStringLiteral("|OTRO|LOPEZ|JUAN|1|124|15/01/2005|100|0|5|||")});
    const ImportResult r = run(ImportKind::Recibos);
    EXPECT_EQ(r.transferred, 2);
    EXPECT_EQ(errBytes(), crlf({QStringLiteral("123456789012345678901 12 El número de RUC del "
                                               "trabajador no es válido")}));
    EXPECT_EQ(logBytes(), crlf({bad}));
    EXPECT_EQ(count("select count(*) from TMPF985RDCAB"), 1);
    EXPECT_EQ(value("select Des_Pat from TMPF985RDCAB").toString(), QLatin1String("PEREZ"));
    EXPECT_EQ(value("select num_rec || '/' || por_rta || '/' || mto_rta from TMPF985RDDET where "
                    "num_rec = '00000123'")
                  .toString(),
              QLatin1String("00000123/10.0/25.0"));
    EXPECT_TRUE(value("select por_ies from TMPF985RDDET where num_rec = '00000124'").isNull());
    EXPECT_EQ(value("select mto_rta from TMPF985RDDET where num_rec = '00000124'").toDouble(), 0);
    EXPECT_DOUBLE_EQ(gdTasaIes, 1.7);
    EXPECT_EQ(boxes_.last().prompt.section(QLatin1Char('\n'), 0, 0),
              QLatin1String("!Algunos registros han sido rechazados!"));
}

TEST_F(Runs, ASecondRunReplacesThePairAndACleanRunLeavesIt) {
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("1", "12a", "F001")});
    run(ImportKind::Percepciones);
    const QByteArray first = errBytes();
    writeImport(ImportKind::Percepciones, {pLine("2", "1.2.3", "F001")});
    run(ImportKind::Percepciones);
    EXPECT_NE(errBytes(), first);
    EXPECT_EQ(logBytes(), crlf({pLine("2", "1.2.3", "F001")}));
    const QByteArray second = errBytes();
    writeImport(ImportKind::Percepciones, {pLine("3", "10", "F001")});
    EXPECT_EQ(run(ImportKind::Percepciones).outcome, ImportOutcome::Transferred);
    EXPECT_EQ(errBytes(), second);
    EXPECT_FALSE(QFile::exists(platform::nativePath(errPath() + QStringLiteral(".new"))));
}

TEST_F(Runs, WithholdingVouchersKeepTheirFirstHeaderAndRefuseARepeatedPayment) {
    const QString head = kAgent + QStringLiteral("|0001|1|15/03/2013|");
    const QString pay = QStringLiteral("|01|0001|");
    writeImport(ImportKind::Retenciones,
                {head + QStringLiteral("100.00") + pay + QStringLiteral("1|10/03/2013|50.00|"),
                 head + QStringLiteral("999.00") + pay + QStringLiteral("2|10/03/2013|50.00|"),
                 head + QStringLiteral("100.00") + pay + QStringLiteral("1|10/03/2013|50.00|")});
    const ImportResult r = run(ImportKind::Retenciones);
    EXPECT_EQ(r.transferred, 2);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_EQ(count("select count(*) from TMPF985RETCAB"), 1);
    EXPECT_EQ(value("select mto_imp_cr from TMPF985RETCAB").toString(), QLatin1String("100.00"));
    EXPECT_EQ(count("select count(*) from TMPF985RETDET"), 2);
    EXPECT_EQ(errBytes(),
              crlf({QStringLiteral("20500000008 0001        1 El registro ya existe")}));
    EXPECT_EQ(count("select count(*) from SPOOL where CodRep = 'IGV015'"), 1);
}

TEST_F(Runs, SettlementsRefuseTheSameSettlementTwice) {
    setPeriod(QStringLiteral("201801"));
    const QString line = kAgent + QStringLiteral("|e001|123|15/01/2018|10.005|");
    writeImport(ImportKind::Liquidaciones, {line, line});
    const ImportResult r = run(ImportKind::Liquidaciones);
    EXPECT_EQ(r.lblTransferidos, QLatin1String("1 Transferidos"));
    EXPECT_EQ(r.lblRechazados, QLatin1String("1 Rechazados"));
    EXPECT_EQ(value("select num_serie_cr || '/' || num_cr || '/' || mto_imp_cr || '/' || tip_cp "
                    "from TMPF985RETLIQ")
                  .toString(),
              QLatin1String("E001/123/10.01/04"));
    // The settlement key is 32 wide: the message starts at column 34.
    EXPECT_EQ(errBytes(), crlf({QStringLiteral("20500000008 e001             123 El registro ya "
                                               "existe")}));
    EXPECT_EQ(count("select count(*) from SPOOL where CodRep = 'IGV018'"), 1);
}

struct ShapeCase {
    const char* name;
    QByteArray bytes;
    const char* prompt;
    const char* title;
    bool labelsReset;
};

TEST_F(Runs, TheShapePassRefusesTheWholeFile) {
    const QByteArray good = platform::toCp1252(pLine("1", "10", "F001"));
    const ShapeCase cases[] = {
        {"blank line", good + "\r\n\r\n" + good + "\r\n",
         "El archivo de importación no tiene el número de campos correctos", "Importar", true},
        {"nine separators", "a|b|c|d|e|f|g|h|i|\r\n",
         "El archivo de importación no tiene el número de campos correctos", "Importar", true},
        {"eleven separators", good + "|\r\n",
         "El archivo de importación no tiene el número de campos correctos", "Importar", true},
        {"not ending with the separator", good + "x\r\n" + good + "  \r\n",
         "Cada línea del archivo debe terminar con el separador |",
         "Error en archivo de asegurados a cargar", false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        writeImportBytes(ImportKind::Percepciones, c.bytes);
        const ImportResult r = run(ImportKind::Percepciones);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(boxes_.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(boxes_.last().icon(), platform::vbCritical);
        EXPECT_EQ(r.labelsSet, c.labelsReset);
        if (c.labelsReset) {
            EXPECT_EQ(r.lblTransferidos, QLatin1String("0          Registros Transferidos"));
            EXPECT_EQ(r.lblRechazados, QLatin1String("0          Registros Rechazados"));
        }
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 0);
    }
}

TEST_F(Runs, NoFolderOrNoFileEndsTheRunWithItsMessage) {
    ImportRequest rq;
    rq.kind = ImportKind::Percepciones;
    rq.db = db_.get();
    runImport(rq);
    EXPECT_EQ(
        boxes_.last().prompt,
        QLatin1String("Seleccionar directorio donde se encuentran\nlos archivos a transferir"));
    EXPECT_EQ(boxes_.last().icon(), platform::vbInformation);
    EXPECT_EQ(boxes_.last().title, QLatin1String("Mensaje"));

    const ImportResult r = run(ImportKind::Percepciones);
    EXPECT_EQ(r.outcome, ImportOutcome::Failed);
    EXPECT_EQ(boxes_.last().prompt, QLatin1String("En la ruta indicada, no se encuentra el archivo "
                                                  "a transferir, verifique la ruta"));
    EXPECT_EQ(boxes_.last().title, QLatin1String("Error"));
    EXPECT_EQ(logBytes(), QByteArray("<missing>"));
}

TEST_F(Runs, ARucOrPeriodThatCannotNameAFileIsRefusedBeforeTheFile) {
    gsRuc = QStringLiteral("../../etc/x");
    const ImportResult r = run(ImportKind::Percepciones);
    EXPECT_EQ(r.outcome, ImportOutcome::BadDeclaration);
    EXPECT_TRUE(boxes_.last().prompt.contains(QLatin1String("../../etc/x")));
    EXPECT_EQ(boxes_.last().icon(), platform::vbCritical);
}

// Only a regular file is imported: a FIFO at the import file's name (it
// would wait for a writer) or a link to a device (/dev/zero never ends)
// is a file that cannot be opened, at once, and nothing is written.
TEST_F(Runs, AnImportFileThatIsNoRegularFileIsRefusedAtOnce) {
    using testsupport::Planted;
    const QString path =
        platform::nativePath(importPaths(variant(ImportKind::Percepciones), folder(), gsDirRpt,
                                         gsFormulario, gsRuc, gsPeriodo)
                                 .importFile);
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link to /dev/zero");
        std::unique_ptr<Planted> planted;
        if (fifo)
            planted = std::make_unique<Planted>(Planted::Fifo, path);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        boxes_.clear();
        const ImportResult r = run(ImportKind::Percepciones);
        if (planted) {
            planted->writerDone();
            EXPECT_FALSE(planted->writerWaited());
        }
        EXPECT_EQ(r.outcome, ImportOutcome::Failed);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt, QStringLiteral("Error Tecnico: 70 Permiso denegado"));
        EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 0);
        planted.reset();
        QFile::remove(path);
    }
}

// A run that fails rolls back whatever it wrote and leaves the pair.
class FailedRuns : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        writeImport(ImportKind::Percepciones, {pLine("9", "12a", "F001")});
        run(ImportKind::Percepciones);
        log_ = logBytes();
        err_ = errBytes();
        boxes_.clear();
    }
    void expectUntouched(const ImportResult& r) {
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 0);
        EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 0);
        EXPECT_EQ(logBytes(), log_);
        EXPECT_EQ(errBytes(), err_);
        EXPECT_EQ(r.lblTransferidos, QLatin1String("0 Importados"));
        EXPECT_EQ(r.lblRechazados, QLatin1String("0 Rechazados"));
    }
    QByteArray log_, err_;
};

// The pair is put in place with the rows only: a commit that fails leaves
// the earlier pair beside the earlier rows.
TEST_F(FailedRuns, ACommitThatFailsLeavesTheEarlierPair) {
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    std::unique_ptr<testsupport::FullDisk> full;
    ImportRequest rq = request(ImportKind::Percepciones);
    rq.progressInterval = 0;
    // The disk fills up after the last line, before the run commits.
    rq.progress = [&](const ImportProgress& p) {
        if (p.transferred + p.rejected == 2 && !full)
            full = std::make_unique<testsupport::FullDisk>();
    };
    const ImportResult r = runImport(rq);
    full.reset();
    EXPECT_EQ(r.outcome, ImportOutcome::Failed);
    EXPECT_TRUE(boxes_.last().prompt.startsWith(QLatin1String("Error Tecnico: 61 Disco lleno")))
        << boxes_.last().prompt.toStdString();
    expectUntouched(r);
    EXPECT_FALSE(QFile::exists(platform::nativePath(logPath() + QStringLiteral(".new"))));
}

// A run whose COMMIT and ROLLBACK both fail ends with one box and nothing
// of it, and the rollback it owes is made before the box shows: another
// program can write while the user reads it. Where that rollback fails
// too, the import's own statements make it first: none reads the run's
// rows as stored.
TEST_F(FailedRuns, ACommitAndRollbackThatFailLeaveTheFileFreeWhileTheBoxShows) {
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    for (const int failing : {2, 3}) {
        SCOPED_TRACE(failing);
        boxes_.clear();
        bool freeAtTheBox = false;
        boxes_.onShow = [&](const testsupport::ShownBox&) {
            freeAtTheBox = testsupport::othersCanWrite(db_->path());
        };
        ImportResult r;
        {
            testsupport::StatementFault fault(db_->handle(), QStringLiteral("COMMIT"), failing);
            r = runImport(request(ImportKind::Percepciones));
            EXPECT_TRUE(fault.fired());
        }
        boxes_.onShow = nullptr;
        EXPECT_EQ(r.outcome, ImportOutcome::Failed);
        EXPECT_EQ(boxes_.count(), 1);
        EXPECT_EQ(freeAtTheBox, failing == 2);
        EXPECT_EQ(imports::sql::rows(*db_, QStringLiteral("select count(*) from TMPF985PERDET"), {})
                      .value(0)
                      .value(0)
                      .toInt(),
                  0);
        EXPECT_TRUE(testsupport::othersCanWrite(db_->path()));
        expectUntouched(r);
    }
}

// A reject file that may be read but not written (another program holds
// it): the run ends at its first reject.
TEST_F(FailedRuns, ARejectFileThatCannotBeWrittenEndsTheRun) {
    const QByteArray log = QFile::encodeName(platform::nativePath(logPath()));
    ASSERT_EQ(::chmod(log.constData(), 0400), 0);
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    std::optional<ImportResult> run_;
    {
        OwnerRights owner;
        ASSERT_FALSE(QFile(QFile::decodeName(log)).open(QIODevice::Append));
        run_ = run(ImportKind::Percepciones);
    }
    ASSERT_EQ(::chmod(log.constData(), 0600), 0);
    const ImportResult& r = *run_;
    EXPECT_EQ(r.outcome, ImportOutcome::RejectWriteFailed);
    EXPECT_EQ(boxes_.last().prompt, QStringLiteral("Permiso denegado\nCierre el Archivo ") +
                                        logPath() +
                                        QStringLiteral("\nIntente nuevamente por favor."));
    EXPECT_EQ(boxes_.last().title, QLatin1String("Error"));
    EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 0);
    EXPECT_EQ(errBytes(), err_);
    EXPECT_EQ(r.lblTransferidos, QLatin1String("0 Importados"));
}

// At the first reject, a file of the pair aside that cannot be opened for
// another cause than a refused permission says that cause and the
// system's number, not a file to close; the rows roll back, the earlier
// pair stays and nothing is left aside.
TEST_F(FailedRuns, AFileAsideThatCannotBeOpenedSaysWhy) {
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    const QString again = QStringLiteral("\nIntente nuevamente por favor.");
    const struct {
        const char* what;
        bool err;  // the .Err's file aside fails, else the .Log's
        int error;
        QString cause;  // "": said as a file to close
    } cases[] = {
        {"no file number left", false, EMFILE,
         QStringLiteral(" porque el programa ya tiene abiertos todos los archivos que el sistema "
                        "le permite")},
        {"no file number left in the system", true, ENFILE,
         QStringLiteral(" porque el sistema ya tiene abiertos todos los archivos que permite")},
        {"a failing disk", false, EIO, QStringLiteral(" por un error de lectura del disco")},
        {"a read-only file system, with no cause of its own", true, EROFS, QString()},
        {"a permission refused", false, EACCES, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        ImportRequest rq = request(ImportKind::Percepciones);
        const QString failing = (c.err ? errPath() : logPath()) + QStringLiteral(".new");
        QStringList opened;
        rq.asideFault = [&](const QString& file) {
            opened << file;
            return file == failing ? c.error : 0;
        };
        const ImportResult r = runImport(rq);
        EXPECT_EQ(opened.last(), failing);
        EXPECT_EQ(r.outcome, ImportOutcome::RejectWriteFailed);
        ASSERT_EQ(boxes_.count(), 1);
        const QString expected =
            c.error == EACCES
                ? QStringLiteral("Permiso denegado\nCierre el Archivo ") + logPath() + again
                : QStringLiteral("No se pudo abrir el archivo ") + failing + c.cause +
                      QStringLiteral(" (error del sistema ") + QString::number(c.error) +
                      QStringLiteral(").") + again;
        EXPECT_EQ(boxes_.last().prompt, expected);
        EXPECT_EQ(boxes_.last().title, QLatin1String("Error"));
        EXPECT_EQ(boxes_.last().icon(), platform::vbCritical);
        expectUntouched(r);
        for (const QString& name : {logPath(), errPath()})
            EXPECT_FALSE(standsAt(platform::nativePath(name + QStringLiteral(".new"))));
    }
    // The system's own answer: no file number left once the first line is
    // in, so the pair's .Log cannot be opened to learn whether it may be
    // written.
    {
        boxes_.clear();
        ImportRequest rq = request(ImportKind::Percepciones);
        rq.progressInterval = 0;
        struct rlimit files {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
        bool limited = false;
        rq.progress = [&](const ImportProgress& p) {
            if (p.transferred + p.rejected != 1 || limited) return;
            struct rlimit none = files;
            none.rlim_cur = 0;
            limited = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
        };
        const ImportResult r = runImport(rq);
        ::setrlimit(RLIMIT_NOFILE, &files);
        ASSERT_TRUE(limited);
        EXPECT_EQ(r.outcome, ImportOutcome::RejectWriteFailed);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt, QStringLiteral("No se pudo abrir el archivo ") + logPath() +
                                            cases[0].cause +
                                            QStringLiteral(" (error del sistema ") +
                                            QString::number(EMFILE) + QStringLiteral(").") + again);
        expectUntouched(r);
    }
    // Nothing failing, the same run goes through.
    boxes_.clear();
    boxes_.answer(platform::vbNo);
    EXPECT_EQ(run(ImportKind::Percepciones).outcome, ImportOutcome::TransferredRejects);
    EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 1);
}

namespace {

// A user who stops waiting for another program at once, each time asked.
struct StopWaiting : platform::DatabaseWaiter {
    platform::DatabaseWaiter* previous = platform::databaseWaiter();
    int asked = 0;
    StopWaiting() { platform::setDatabaseWaiter(this); }
    ~StopWaiting() override { platform::setDatabaseWaiter(previous); }
    platform::WaitAnswer waitOn(qint64, int) override {
        ++asked;
        return platform::WaitAnswer::GiveUp;
    }
};

}  // namespace

// A wait for another program that the user stops gives the run up whole,
// wherever the run meets it, and says so, not as a busy record; once the
// other program lets go the same run goes through. Met after the commit,
// the rows and the pair are kept, and the message says what was left.
TEST_F(FailedRuns, AWaitTheUserStopsGivesTheRunUpWhole) {
    using testsupport::HeldDatabase;
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    const struct {
        const char* what;
        const char* hold;
    } cases[] = {
        {"a reader: the line pass waits to begin", HeldDatabase::kRead},
        {"a writer: the first read waits", HeldDatabase::kWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        StopWaiting user;
        std::optional<ImportResult> r;
        {
            HeldDatabase other(db_->path(), c.hold, 1000);
            ASSERT_TRUE(other.held());
            r = run(ImportKind::Percepciones);
        }
        EXPECT_EQ(user.asked, 1);
        EXPECT_EQ(r->outcome, ImportOutcome::WaitGivenUp);
        EXPECT_FALSE(db_->inTransaction());
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 0);
        EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 0);
        EXPECT_EQ(logBytes(), log_);
        EXPECT_EQ(errBytes(), err_);
        for (const QString& name : {logPath(), errPath()})
            EXPECT_FALSE(standsAt(platform::nativePath(name + QStringLiteral(".new"))));
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt, platform::waitGivenUpText());
        EXPECT_EQ(boxes_.last().icon(), platform::vbInformation);
        EXPECT_EQ(boxes_.last().title, QLatin1String("Mensaje"));
    }

    // Another program takes the database once the rows are in and the pair
    // in place, before the listing is registered.
    boxes_.clear();
    boxes_.answer(platform::vbNo);
    StopWaiting user;
    std::unique_ptr<HeldDatabase> other;
    ImportRequest rq = request(ImportKind::Percepciones);
    rq.reached = [&](EndStep step) {
        if (step == EndStep::PairPlaced)
            other = std::make_unique<HeldDatabase>(db_->path(), HeldDatabase::kWrite, 1000);
    };
    const ImportResult r = runImport(rq);
    ASSERT_TRUE(other && other->held());
    other.reset();
    EXPECT_GE(user.asked, 1);
    EXPECT_EQ(r.outcome, ImportOutcome::TransferredRejects);
    EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 1);
    EXPECT_EQ(logBytes(), crlf({pLine("2", "12a", "F001")}));
    ASSERT_FALSE(boxes_.shown().isEmpty());
    EXPECT_EQ(boxes_.last().prompt,
              QStringLiteral("Los registros fueron transferidos, pero no se pudo generar el "
                             "reporte de errores.\nOtro programa estaba usando la base de datos y "
                             "se dejó de esperar."));
    EXPECT_EQ(boxes_.last().icon(), platform::vbExclamation);
}

// Each statement of a run fails in turn (the 1st, the 2nd, ... until the
// run goes through): nothing leaves the run, and a run that fails keeps
// nothing of itself: the rows and the pair stay as they were, no
// transaction stays open, and the run's own box names the error.
TEST_F(FailedRuns, AFaultAtAnyStatementEndsTheRunWithNothingOfIt) {
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    auto rows = [&] {
        return QStringList{value("select group_concat(num_cr || '/' || mto_imp_cr) from "
                                 "(select * from TMPF985PERCAB order by num_cr)")
                               .toString(),
                           value("select count(*) from TMPF985PERDET").toString()};
    };
    const QStringList before = rows();
    int failed = 0, answered = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        boxes_.clear();
        boxes_.answer(platform::vbNo);
        std::optional<ImportResult> r;
        bool fired = false;
        QString statement;
        {
            testsupport::StatementFault fault(db_->handle(), k);
            EXPECT_NO_THROW(r = run(ImportKind::Percepciones));
            fired = fault.fired();
            statement = fault.failed();
        }
        SCOPED_TRACE(statement.toStdString());
        EXPECT_FALSE(db_->inTransaction());
        if (!r) break;
        if (!fired) {
            EXPECT_EQ(r->outcome, ImportOutcome::TransferredRejects);
            break;
        }
        if (r->outcome == ImportOutcome::Failed) {
            ++failed;
            EXPECT_EQ(rows(), before);
            EXPECT_EQ(logBytes(), log_);
            EXPECT_EQ(errBytes(), err_);
            ASSERT_FALSE(boxes_.shown().isEmpty());
            EXPECT_TRUE(boxes_.last().prompt.startsWith(QStringLiteral("Error Tecnico: 3000 ")))
                << boxes_.last().prompt.toStdString();
            continue;
        }
        // A step the run answers itself (a listing that cannot be
        // registered once the rows are in): the rows go for the next try.
        ++answered;
        db_->exec(QStringLiteral("DELETE FROM TMPF985PERDET"));
        db_->exec(QStringLiteral("DELETE FROM TMPF985PERCAB"));
        db_->exec(QStringLiteral("DROP TABLE IF EXISTS PENDING_PAIR"));
        for (const auto& [name, bytes] : {std::pair{logPath(), log_}, std::pair{errPath(), err_}}) {
            QFile::remove(platform::nativePath(name + QStringLiteral(".new")));
            QFile f(platform::nativePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
    }
    EXPECT_GT(failed, 0);
    std::printf("import: %d failed whole, %d answered by the run\n", failed, answered);
}

// On a full disk the engine rolls the run's transaction back by itself;
// the run still ends with its own error box, now "Disco lleno", and the
// database and the pair stay as they were. The next run, with room again,
// goes through.
class FullDiskRuns : public FailedRuns {
protected:
    void expectFullDiskFailure(const std::function<void()>& fill,
                               const std::function<void()>& free) {
        writeImport(ImportKind::Percepciones,
                    {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
        fill();
        const ImportResult r = run(ImportKind::Percepciones);
        free();
        EXPECT_EQ(r.outcome, ImportOutcome::Failed);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_TRUE(boxes_.last().prompt.startsWith(QLatin1String("Error Tecnico: 61 Disco lleno")))
            << boxes_.last().prompt.toStdString();
        EXPECT_EQ(boxes_.last().title, QLatin1String("Error"));
        expectUntouched(r);
        EXPECT_FALSE(db_->inTransaction());
        EXPECT_EQ(value("PRAGMA integrity_check").toString(), QLatin1String("ok"));

        boxes_.clear();
        writeImport(ImportKind::Percepciones, {pLine("3", "10", "F001")});
        EXPECT_EQ(run(ImportKind::Percepciones).outcome, ImportOutcome::Transferred);
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 1);
    }
};

TEST_F(FullDiskRuns, AnInjectedFullDiskEndsTheRunWithItsBox) {
    std::unique_ptr<testsupport::FullDisk> full;
    expectFullDiskFailure([&] { full = std::make_unique<testsupport::FullDisk>(); },
                          [&] { full.reset(); });
}

TEST_F(FullDiskRuns, ASmallFileSystemFilledUpEndsTheRunWithItsBox) {
    testsupport::SmallTmpfs fs(4096);
    if (!fs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    db_ = platform::Database::create(fs.filePath(QStringLiteral("host.db")));
    makeDatabase(*db_);
    setDeclaration(gsPeriodo, db_.get(), gsDirRpt);
    expectFullDiskFailure([&] { fs.fill(); }, [&] { fs.free(); });
}

// A killed run leaves the pair it was writing aside; the next run, whatever
// it comes to, takes it away first.
TEST_F(Runs, LeftoversOfAKilledRunAreTakenAwayByTheNextRun) {
    const struct {
        QStringList lines;
        ImportOutcome outcome;
    } cases[] = {
        {{pLine("1", "10", "F001")}, ImportOutcome::Transferred},
        {{QStringLiteral("a|b|")}, ImportOutcome::FieldCountRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        for (const QString& aside : {logPath(), errPath()}) {
            QFile f(platform::nativePath(aside + QStringLiteral(".new")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("half a pair\r\n");
        }
        writeImport(ImportKind::Percepciones, c.lines);
        EXPECT_EQ(run(ImportKind::Percepciones).outcome, c.outcome);
        for (const QString& aside : {logPath(), errPath()})
            EXPECT_FALSE(QFile::exists(platform::nativePath(aside + QStringLiteral(".new"))));
    }
}

// Notes of a pair aside left by earlier versions: one that holds the base
// name only, one that knows the .Log aside by its device and file number,
// one that knows what the pair held aside but not what stood at its names
// before, and one that knows that too, by the whole file's digest. The
// pair is finished as it always was (here killed after its .Log was put
// in place), and the next run that rejects a line adds the columns the
// table lacks.
TEST_F(Runs, NotesOfEarlierVersionsAreFinishedAsBefore) {
    enum class Noted {
        BaseNameOnly,
        PlacedLog,
        OtherFile,
        PlacedContents,
        OtherContents,
        EarlierAtLog,
        UserFileAtLog
    };
    const struct {
        const char* name;
        Noted noted;
        bool logKept;
    } cases[] = {
        {"base name only", Noted::BaseNameOnly, true},
        {"the number of the .Log in place", Noted::PlacedLog, true},
        {"the number of another file", Noted::OtherFile, false},
        {"what the .Log in place holds", Noted::PlacedContents, true},
        {"what another file holds", Noted::OtherContents, false},
        {"what stood at the .Log before, and stands there", Noted::EarlierAtLog, false},
        {"what stood at the .Log before, since saved anew", Noted::UserFileAtLog, true},
    };
    const auto sha256 = [](const QByteArray& bytes) {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    };
    const QString lostLog = lostLogText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        afresh();
        for (const auto& [path, bytes] :
             {std::pair{logPath(), "placed\r\n"}, std::pair{errPath(), "earlier\r\n"},
              std::pair{errPath() + QStringLiteral(".new"), "placed\r\n"}}) {
            QFile f(platform::nativePath(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QString base = gsFormulario + gsRuc + gsPeriodo;
        if (c.noted == Noted::BaseNameOnly) {
            db_->exec(QStringLiteral("CREATE TABLE PENDING_PAIR (base_name TEXT PRIMARY KEY)"));
            db_->exec(QStringLiteral("INSERT INTO PENDING_PAIR VALUES (?)"), {base});
        } else if (c.noted == Noted::EarlierAtLog || c.noted == Noted::UserFileAtLog) {
            db_->exec(QStringLiteral(
                "CREATE TABLE PENDING_PAIR (base_name TEXT PRIMARY KEY, log_file TEXT, log_size "
                "INTEGER, log_sha256 TEXT, err_size INTEGER, err_sha256 TEXT, earlier_log_size "
                "INTEGER, earlier_log_sha256 TEXT, earlier_err_size INTEGER, earlier_err_sha256 "
                "TEXT)"));
            const QByteArray earlier =
                c.noted == Noted::EarlierAtLog ? "placed\r\n" : "earlier text\r\n";
            db_->exec(
                QStringLiteral("INSERT INTO PENDING_PAIR VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {base, QStringLiteral("0:0"), 7, sha256("other\r\n"), 8, sha256("placed\r\n"),
                 earlier.size(), sha256(earlier), -1, QString()});
        } else if (c.noted == Noted::PlacedContents || c.noted == Noted::OtherContents) {
            db_->exec(QStringLiteral(
                "CREATE TABLE PENDING_PAIR (base_name TEXT PRIMARY KEY, log_file TEXT, log_size "
                "INTEGER, log_sha256 TEXT, err_size INTEGER, err_sha256 TEXT)"));
            const QByteArray log = c.noted == Noted::PlacedContents ? "placed\r\n" : "other\r\n";
            db_->exec(
                QStringLiteral("INSERT INTO PENDING_PAIR VALUES (?, ?, ?, ?, ?, ?)"),
                {base, QStringLiteral("0:0"), log.size(), sha256(log), 8, sha256("placed\r\n")});
        } else {
            db_->exec(QStringLiteral(
                "CREATE TABLE PENDING_PAIR (base_name TEXT PRIMARY KEY, log_file TEXT)"));
            db_->exec(
                QStringLiteral("INSERT INTO PENDING_PAIR VALUES (?, ?)"),
                {base, c.noted == Noted::PlacedLog ? fileNumber(platform::nativePath(logPath()))
                                                   : QStringLiteral("0:0")});
        }
        writeImport(ImportKind::Percepciones, {QStringLiteral("a|b|")});
        EXPECT_EQ(run(ImportKind::Percepciones).outcome, ImportOutcome::FieldCountRefused);
        QStringList prompts;
        for (const auto& b : boxes_.shown()) prompts << b.prompt;
        EXPECT_EQ(prompts,
                  (c.logKept ? QStringList{kFieldCount} : QStringList{lostLog, kFieldCount}));
        EXPECT_EQ(logBytes(), c.logKept ? QByteArray("placed\r\n") : QByteArray("<missing>"));
        EXPECT_EQ(errBytes(), "placed\r\n");

        writeImport(ImportKind::Percepciones,
                    {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
        EXPECT_EQ(run(ImportKind::Percepciones).outcome, ImportOutcome::TransferredRejects);
        EXPECT_EQ(logBytes(), crlf({pLine("2", "12a", "F001")}));
        QStringList columns;
        for (const platform::ColumnDef& col : db_->columns(QStringLiteral("PENDING_PAIR")))
            columns << col.name;
        EXPECT_EQ(columns,
                  (QStringList{"base_name", "log_file", "log_size", "log_sha256", "err_size",
                               "err_sha256", "earlier_log_size", "earlier_log_sha256",
                               "earlier_err_size", "earlier_err_sha256", "earlier_log_mtime",
                               "earlier_err_mtime", "held_log_file", "held_err_file"}));
    }
}

// An earlier pair of any size, or one that another program keeps
// extending, beside an import of 3,000 lines with 30 rejects: what stands
// at its names is learned before the run takes the database, reading
// little of it, and the import goes through whole.
TEST_F(Runs, AnEarlierPairOfAnySizeIsLearnedBeforeTheTransactionFromLittleOfIt) {
    QStringList lines, rejected;
    for (int i = 1; i <= 3000; ++i) {
        lines << pLine(QString::number(i), "10", i % 100 ? "F001" : "AB12");
        if (i % 100 == 0) rejected << lines.last();
    }
    writeImport(ImportKind::Percepciones, lines);
    const qint64 large = qint64(3) << 30;
    const struct {
        const char* name;
        bool largeErr;
        bool growing;
    } cases[] = {
        {"a .Log of 3 GiB", false, false},
        {"a .Log and an .Err of 3 GiB", true, false},
        {"a .Log that keeps growing", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        afresh();
        earlierPair();
        for (const QString& name : {logPath(), errPath()})
            if (name == logPath() ? !c.growing : c.largeErr)
                ASSERT_EQ(
                    ::truncate(QFile::encodeName(platform::nativePath(name)).constData(), large),
                    0);
        std::optional<Extender> extender;
        if (c.growing) extender.emplace(platform::nativePath(logPath()), large);
        ReadsInTransaction reads(db_->handle(), dir_.path());
        ASSERT_TRUE(reads.watching());
        const qint64 before = bytesRead();
        const ImportResult r = run(ImportKind::Percepciones);
        const qint64 read = bytesRead() - before;
        extender.reset();

        EXPECT_EQ(r.outcome, ImportOutcome::TransferredRejects);
        EXPECT_EQ(r.rejected, 30);
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 2970);
        EXPECT_EQ(logBytes(), crlf(rejected));
        // The import file twice and the database: far less than one large file.
        EXPECT_LT(read, 64 << 20);
        for (const QString& name : reads.names())
            EXPECT_TRUE(name == QLatin1String("host.db")) << name.toStdString();
    }
}

// What stands at the pair's names stops only a run that must write the
// pair: a link, a FIFO or a folder at any name of it or at the name of its
// lock, a .Log, an .Err or a lock file the user cannot read, a file at the
// lock's name that no import made (one with text in it, of any mode, or
// one with another name too), or a report folder that cannot be searched.
// A run that rejects nothing transfers every row and leaves all of it as
// it was; one that rejects lines stops at its first reject, names what
// stands there, and no row of it stays. Nothing is followed, waited on,
// changed or taken away.
TEST_F(Runs, WhatStandsAtThePairsNamesStopsOnlyARunThatMustWriteThePair) {
    using testsupport::Planted;
    QStringList clean, rejecting;
    for (int i = 1; i <= 3000; ++i) {
        if (i <= 99) clean << pLine(QString::number(i), "10", "F001");
        rejecting << pLine(QString::number(i), "10", i % 100 ? "F001" : "AB12");
    }
    enum class Put {
        Link,
        Fifo,
        Folder,
        Mode0200,
        Mode0000,
        FolderUnsearchable,
        UsersText,          // a file of the user's with text in it, mode 0644
        UsersReadOnlyText,  // the same with mode 0444
        SecondName,         // another name of an empty file of the user's
    };
    struct Case {
        QString name;  // as gsDirRpt names it, after the report folder
        Put put;
    };
    std::vector<Case> cases;
    for (const char* name : {".Log", ".Err", ".Log.new", ".Err.new", ".lock"})
        for (const Put put : {Put::Link, Put::Fifo, Put::Folder}) cases.push_back({name, put});
    cases.push_back({".Log", Put::Mode0200});
    cases.push_back({".Err", Put::Mode0000});
    cases.push_back({".lock", Put::Mode0000});
    for (const Put put : {Put::UsersText, Put::UsersReadOnlyText, Put::SecondName})
        cases.push_back({".lock", put});
    cases.push_back({".Log", Put::FolderUnsearchable});
    const QString rpt = gsDirRpt;
    const QString hidden = dir_.filePath(QStringLiteral("rpt"));
    ASSERT_TRUE(QDir().mkpath(hidden));
    const QByteArray users = "mis notas\r\n";
    for (const Case& c : cases) {
        const bool unsearchable = c.put == Put::FolderUnsearchable;
        setDeclaration(gsPeriodo, db_.get(), unsearchable ? hidden + QStringLiteral("/RPT") : rpt);
        const QString shown = gsDirRpt + gsFormulario + gsRuc + gsPeriodo + c.name;
        const QString path = platform::nativePath(shown);
        SCOPED_TRACE(shown.toStdString() + " " + std::to_string(int(c.put)));
        afresh();
        earlierPair();
        std::optional<Planted> planted;
        QString expected;
        bool usersFile = false;
        struct stat usersBefore {};
        if (c.put == Put::Link || c.put == Put::Fifo || c.put == Put::Folder) {
            const Planted::Kind kind = c.put == Put::Link   ? Planted::Link
                                       : c.put == Put::Fifo ? Planted::Fifo
                                                            : Planted::Folder;
            if (c.name == QLatin1String(".Log") || c.name == QLatin1String(".Err"))
                ASSERT_TRUE(QFile::remove(path));
            planted.emplace(kind, path, dir_.filePath(QStringLiteral("victim.txt")));
            ASSERT_TRUE(planted->planted());
            expected = QStringLiteral("No se puede usar el archivo ") + shown +
                       QStringLiteral(": en su lugar hay ") +
                       QString::fromUtf8(c.put == Put::Link   ? "un enlace"
                                         : c.put == Put::Fifo ? "una tubería con nombre (FIFO)"
                                                              : "una carpeta") +
                       QStringLiteral(".\nRetírelo e intente nuevamente por favor.");
        } else if (c.put == Put::UsersText || c.put == Put::UsersReadOnlyText ||
                   c.put == Put::SecondName) {
            const bool second = c.put == Put::SecondName;
            const QString file = second ? dir_.filePath(QStringLiteral("mine.lock")) : path;
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                if (!second) f.write(users);
            }
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(),
                              c.put == Put::UsersReadOnlyText ? 0444 : 0644),
                      0);
            if (second)
                ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                                 QFile::encodeName(path).constData()),
                          0);
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &usersBefore), 0);
            usersFile = true;
            expected = foreignLockText(shown);
        } else if (unsearchable) {
            ASSERT_EQ(::chmod(QFile::encodeName(hidden).constData(), 0600), 0);
            expected = QStringLiteral("No se puede acceder a la carpeta ") + hidden +
                       QStringLiteral(". Permita el acceso a ella e intente nuevamente por favor.");
        } else {
            if (!standsAt(path)) ASSERT_TRUE(QFile(path).open(QIODevice::NewOnly));
            ASSERT_EQ(
                ::chmod(QFile::encodeName(path).constData(), c.put == Put::Mode0200 ? 0200 : 0000),
                0);
            expected =
                QStringLiteral("No se puede leer el archivo ") + shown +
                QStringLiteral(". Permita su lectura o retírelo e intente nuevamente por favor.");
        }
        std::optional<ImportResult> cleanRun, rejectingRun;
        {
            OwnerRights owner;
            writeImport(ImportKind::Percepciones, clean);
            cleanRun = run(ImportKind::Percepciones);
            ASSERT_EQ(boxes_.count(), 1);
            EXPECT_TRUE(boxes_.last().prompt.endsWith(QLatin1String("P.TXT transferido")))
                << boxes_.last().prompt.toStdString();
            EXPECT_EQ(cleanRun->outcome, ImportOutcome::Transferred);
            EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 99);

            boxes_.clear();
            db_->exec(QStringLiteral("DELETE FROM TMPF985PERDET"));
            db_->exec(QStringLiteral("DELETE FROM TMPF985PERCAB"));
            writeImport(ImportKind::Percepciones, rejecting);
            rejectingRun = run(ImportKind::Percepciones);
        }
        if (usersFile) {
            // Byte for byte, the same file with its mode and its names.
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, usersBefore.st_ino);
            EXPECT_EQ(after.st_mode, usersBefore.st_mode);
            EXPECT_EQ(after.st_nlink, usersBefore.st_nlink);
            EXPECT_EQ(contentsOf(path), c.put == Put::SecondName ? QByteArray() : users);
        }
        ::chmod(QFile::encodeName(unsearchable ? hidden : path).constData(),
                unsearchable ? 0700 : 0600);
        EXPECT_EQ(rejectingRun->outcome, ImportOutcome::RejectWriteFailed);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt, expected);
        EXPECT_EQ(boxes_.last().title, QLatin1String("Error"));
        EXPECT_EQ(rejectingRun->lblTransferidos, QLatin1String("0 Importados"));
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 0);
        EXPECT_FALSE(db_->tableExists(QStringLiteral("PENDING_PAIR")));
        if (planted) {
            planted->writerDone();
            EXPECT_FALSE(planted->writerWaited());
            EXPECT_TRUE(planted->victimUntouched());
            EXPECT_EQ(QFileInfo(path).isSymLink(), c.put == Put::Link);
            EXPECT_EQ(QFileInfo(path).isDir(), c.put == Put::Folder);
        }
        for (const QString& name : {logPath(), errPath()}) {
            if (name + QStringLiteral(".new") != shown)
                EXPECT_FALSE(standsAt(name + QStringLiteral(".new")));
            if (name != shown || !planted)
                EXPECT_EQ(contentsOf(name), QByteArray("earlier\r\n")) << name.toStdString();
        }
        planted.reset();
        if (usersFile) {
            QFile::remove(path);
            QFile::remove(dir_.filePath(QStringLiteral("mine.lock")));
        }
    }
    setDeclaration(gsPeriodo, db_.get(), rpt);
}

// A lock that cannot be had for any other reason than another import
// holding it (a file system that keeps no such locks, a report folder
// where no file can be made though files can still be moved there) leaves
// the run unable to know whether another import runs: it stops where it
// must act on the pair, says why, and no row of it stays; a run that
// rejects nothing transfers its rows, since it touches nothing of the
// pair. A lock file it made and could not lock stays (another import may
// have opened it meanwhile), and the next import takes it over and away.
TEST_F(Runs, ALockThatCannotBeHadStopsARunThatMustWriteThePair) {
    const QString lock = gsDirRpt + gsFormulario + gsRuc + gsPeriodo + QStringLiteral(".lock");
    const struct {
        const char* name;
        platform::LockStep step;
        int error;
        bool left;  // the lock file made stays
    } cases[] = {
        {"a file system without locks", platform::LockStep::Lock, ENOLCK, true},
        {"no file can be made", platform::LockStep::Make, ENOSPC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        afresh();
        earlierPair();
        ImportRequest rq = request(ImportKind::Percepciones);
        rq.lockFault = [&c](platform::LockStep step, bool) { return step == c.step ? c.error : 0; };
        writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001")});
        EXPECT_EQ(runImport(rq).outcome, ImportOutcome::Transferred);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 1);
        EXPECT_EQ(contentsOf(platform::nativePath(lock)),
                  c.left ? platform::LockFile::kLockMark : QByteArray("<missing>"));

        afresh();
        writeImport(ImportKind::Percepciones,
                    {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
        const ImportResult r = runImport(rq);
        EXPECT_EQ(r.outcome, ImportOutcome::RejectWriteFailed);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt,
                  unknownHolderText(c.step, c.error, lock, logPath(), errPath()));
        EXPECT_EQ(boxes_.last().title, QLatin1String("Error"));
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 0);
        EXPECT_EQ(standsAt(platform::nativePath(lock)), c.left);
        for (const QString& name : {logPath(), errPath()}) {
            EXPECT_EQ(contentsOf(name), QByteArray("earlier\r\n"));
            EXPECT_FALSE(standsAt(name + QStringLiteral(".new")));
        }
        afresh();
        EXPECT_EQ(runImport(request(ImportKind::Percepciones)).outcome,
                  ImportOutcome::TransferredRejects);
        EXPECT_FALSE(standsAt(platform::nativePath(lock)));
    }
}

// An earlier .Log taken away for the lost .Log of a waiting pair goes only
// while it is still the file that was read. One that another program
// extends once the run has it open, or between its read and its removal,
// is the user's: kept whole with all that was added, and no message calls
// it lost; where the run's own .Log is the one lost, the message says so
// and names the file kept as not the run's. A .Log of 3 GiB under a note
// of the previous version, which knew it by the digest of all of it, is
// read no further than the moment it starts to grow.
TEST_F(Runs, AnEarlierFileThatChangesWhileItIsToldIsKeptWhole) {
    const QByteArray added = "añadida\r\n";
    const qint64 mid = qint64(6) << 20, large = qint64(3) << 30;
    const struct {
        const char* name;
        qint64 size;
        std::optional<FileCheck> when;  // none: left as it was
        bool previousNote;
    } cases[] = {
        {"6 MiB, left as it was", mid, std::nullopt, false},
        {"6 MiB, a line added once it is open", mid, FileCheck::Opened, false},
        {"6 MiB, a line added between its read and its removal", mid, FileCheck::Read, false},
        {"3 GiB under a note of the previous version, extended once it is open", large,
         FileCheck::Opened, true},
    };
    const QString lostLog = lostLogText();
    const QString notTheRuns = lostLogBesideAnotherText();
    const QString log = platform::nativePath(logPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        afresh();
        earlierPair();
        ASSERT_EQ(::truncate(QFile::encodeName(log).constData(), c.size), 0);
        ImportRequest rq = request(ImportKind::Percepciones);
        std::optional<Extender> extender;
        bool touched = false;
        rq.checking = [&](FileCheck step, const QString& file) {
            if (file != log || !c.when || step != *c.when || touched) return;
            touched = true;
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(added);
            f.close();
            if (c.previousNote) extender.emplace(log, qint64(1) << 30);
        };
        QByteArray err;
        if (c.previousNote) {
            // The pair of a run killed after its commit, its .Log lost, as
            // the previous version noted it: the earlier .Log by the
            // SHA-256 of all it holds, "earlier\r\n" and then zeros.
            for (const auto& [path, bytes] :
                 {std::pair{errPath() + QStringLiteral(".new"), QByteArray("placed\r\n")}}) {
                QFile f(platform::nativePath(path));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            const auto sha256 = [](const QByteArray& bytes) {
                return QString::fromLatin1(
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            };
            db_->exec(QStringLiteral(
                "CREATE TABLE PENDING_PAIR (base_name TEXT PRIMARY KEY, log_file TEXT, log_size "
                "INTEGER, log_sha256 TEXT, err_size INTEGER, err_sha256 TEXT, earlier_log_size "
                "INTEGER, earlier_log_sha256 TEXT, earlier_err_size INTEGER, earlier_err_sha256 "
                "TEXT)"));
            db_->exec(
                QStringLiteral("INSERT INTO PENDING_PAIR VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {gsFormulario + gsRuc + gsPeriodo, QStringLiteral("0:0"), 7, sha256("other\r\n"), 8,
                 sha256("placed\r\n"), large,
                 QStringLiteral("76f8f72c50ffcac6094ba49eb143c29fa7f6036d21d6d99e2c2ef84e24fb1ed3"),
                 9, sha256("earlier\r\n")});
            writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001")});
            err = "placed\r\n";
        } else {
            // The run's own .Log is lost once it has committed.
            writeImport(ImportKind::Percepciones,
                        {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
            rq.reached = [&](EndStep step) {
                if (step == EndStep::Committed)
                    ASSERT_TRUE(QFile::remove(log + QStringLiteral(".new")));
            };
        }
        const qint64 before = bytesRead();
        const ImportResult r = runImport(rq);
        const qint64 read = bytesRead() - before;
        extender.reset();

        EXPECT_EQ(r.outcome,
                  c.previousNote ? ImportOutcome::Transferred : ImportOutcome::TransferredRejects);
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 1);
        QStringList prompts;
        for (const auto& b : boxes_.shown()) prompts << b.prompt;
        ASSERT_EQ(prompts.size(), c.previousNote ? 1 : 2);
        if (!c.previousNote) EXPECT_EQ(prompts.first(), c.when ? notTheRuns : lostLog);
        if (!err.isEmpty()) EXPECT_EQ(errBytes(), err);
        EXPECT_FALSE(QFile::exists(log + QStringLiteral(".del")));
        if (!c.when) {
            EXPECT_FALSE(QFileInfo::exists(log));
            continue;
        }
        QFile kept(log);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.read(9), "earlier\r\n");
        ASSERT_TRUE(kept.seek(c.size));
        EXPECT_EQ(kept.read(added.size()), added);
        if (!c.previousNote) EXPECT_TRUE(kept.atEnd());
        if (c.previousNote) EXPECT_GT(kept.size(), c.size + added.size());
        EXPECT_LT(read, 64 << 20);
    }
}

// The same by chance: another program adds a line to the earlier .Log as
// soon as it sees the run open it to tell whose it is. Whenever the line
// was added while the file still stood, the file stays whole at its name,
// no message calls it lost, and the message of the run's lost .Log names
// it as not the run's; a line that came too late (no file at the name, or
// only the one already taken away) leaves the file lost, and said so.
TEST_F(Runs, ALineAddedByChanceWhileTheEarlierFileIsToldIsNeverLost) {
    const QByteArray added = "añadida\r\n";
    const qint64 size = qint64(6) << 20;
    const QString log = platform::nativePath(logPath());
    const QString lostLog = lostLogText();
    const QString notTheRuns = lostLogBesideAnotherText();
    writeImport(ImportKind::Percepciones, {pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    int addedTimes = 0;
    for (int attempt = 0; attempt < 25; ++attempt) {
        SCOPED_TRACE(attempt);
        afresh();
        earlierPair();
        ASSERT_EQ(::truncate(QFile::encodeName(log).constData(), size), 0);
        std::atomic<bool> wrote{false};
        int written = -1;  // the other program's file, open until it is looked at
        std::thread other;
        ImportRequest rq = request(ImportKind::Percepciones);
        rq.reached = [&](EndStep step) {
            if (step != EndStep::Committed) return;
            ASSERT_TRUE(QFile::remove(log + QStringLiteral(".new")));
            // Watches the .Log from here on: the run opens it next to tell
            // whose it is.
            const int watch = ::inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(log).constData(), IN_OPEN), 0);
            other = std::thread([&, watch] {
                pollfd p{watch, POLLIN, 0};
                if (::poll(&p, 1, 10000) == 1) {
                    const int fd =
                        ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                    if (fd >= 0) {
                        wrote = ::write(fd, added.constData(), added.size()) == added.size();
                        written = fd;
                    }
                }
                ::close(watch);
            });
        };
        const ImportResult r = runImport(rq);
        if (other.joinable()) other.join();
        struct stat st;
        const bool stood = wrote && ::fstat(written, &st) == 0 && st.st_nlink > 0;
        if (written >= 0) ::close(written);
        EXPECT_EQ(r.outcome, ImportOutcome::TransferredRejects);
        QStringList prompts;
        for (const auto& b : boxes_.shown()) prompts << b.prompt;
        ASSERT_EQ(prompts.size(), 2);
        if (!stood) {
            // Too late: the earlier .Log was gone, or going, before the
            // line came.
            EXPECT_EQ(prompts.first(), lostLog);
            EXPECT_FALSE(QFileInfo::exists(log));
            continue;
        }
        ++addedTimes;
        EXPECT_EQ(prompts.first(), notTheRuns);
        EXPECT_EQ(QFileInfo(log).size(), size + added.size());
        QFile kept(log);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly) && kept.seek(size));
        EXPECT_EQ(kept.readAll(), added);
    }
    EXPECT_GT(addedTimes, 0);
}

// While the run holds the earlier .Log aside to take it away for its own
// lost .Log, another program adds a line to it, saves a new .Log, or both;
// or the earlier .Log is saved anew before the run tells it. A new .Log is
// kept, as a file the import did not write; a held file that changed goes
// back to its name, or, when a new .Log took that name, stays where it is
// held, whole, and is named there. The run's own .Log is lost all the
// same: the message says so and names the file at its name as not the
// run's, before the closing question sends the user to that name. No later
// run moves the held file, not even one that writes a pair of its own once
// the user has moved the .Log away.
TEST_F(Runs, AnEarlierFileHeldAsideKeepsWhatWasAddedAndSavedMeanwhile) {
    const struct {
        const char* name;
        EndStep when;
        bool lineAdded, savedAnew;
    } cases[] = {
        {"a line added to it", EndStep::EarlierAside, true, false},
        {"a new .Log saved", EndStep::EarlierAside, false, true},
        {"a line added to it and a new .Log saved", EndStep::EarlierAside, true, true},
        {"the earlier .Log saved anew before it is told", EndStep::Committed, false, true},
    };
    const QByteArray added = "añadida\r\n", saved = "nuevo\r\n";
    const QStringList lines{pLine("1", "10", "F001"), pLine("2", "12a", "F001")};
    const QString rpt = gsDirRpt;
    // Where no move that never replaces is at hand, nothing is held aside.
    for (const Fs fs : {Fs::Disk, Fs::Tmpfs}) {
        const FolderOn folder(fs, dir_.path() + QStringLiteral("/pair"));
        if (!folder.ready()) continue;  // no tmpfs can be mounted here
        setDeclaration(gsPeriodo, db_.get(), folder.reportFolder());
        const QString log = platform::nativePath(logPath());
        const QString held = log + QStringLiteral(".del");
        const QString notTheRuns = lostLogBesideAnotherText();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fsName(fs)) + ", " + c.name);
            afresh();
            earlierPair();
            writeImport(ImportKind::Percepciones, lines);
            ImportRequest rq = request(ImportKind::Percepciones);
            rq.reached = [&](EndStep step) {
                if (step == EndStep::Committed)
                    ASSERT_TRUE(QFile::remove(log + QStringLiteral(".new")));
                if (step != c.when) return;
                if (c.lineAdded) {
                    QFile f(held);
                    ASSERT_TRUE(f.open(QIODevice::Append));
                    f.write(added);
                }
                if (c.savedAnew) {
                    // An editor writes a new file and puts it at the name.
                    QFile f(log + QStringLiteral("~"));
                    ASSERT_TRUE(f.open(QIODevice::NewOnly));
                    f.write(saved);
                    f.close();
                    ASSERT_EQ(std::rename(QFile::encodeName(f.fileName()).constData(),
                                          QFile::encodeName(log).constData()),
                              0);
                }
            };
            EXPECT_EQ(runImport(rq).outcome, ImportOutcome::TransferredRejects);
            QStringList prompts;
            for (const auto& b : boxes_.shown()) prompts << b.prompt;
            const bool keptHeld = c.lineAdded && c.savedAnew;
            EXPECT_EQ(
                prompts,
                (QStringList{
                    keptHeld
                        ? notTheRuns +
                              QStringLiteral(" El Archivo Log anterior se conservó como ") + held +
                              QStringLiteral(": no se pudo devolver a ") + log + QLatin1Char('.')
                        : notTheRuns,
                    QStringLiteral("¡Algunos registros han sido rechazados!\nVerifique "
                                   "Archivo Log: ") +
                        logPath() + QStringLiteral("\n¿Desea Visualizar Reporte de errores?")}));
            EXPECT_EQ(boxes_.last().title, QLatin1String("Confirmar"));
            const QByteArray heldBytes = keptHeld ? "earlier\r\n" + added : "<missing>";
            EXPECT_EQ(contentsOf(log), c.savedAnew ? saved : "earlier\r\n" + added);
            EXPECT_EQ(contentsOf(held), heldBytes);
            EXPECT_TRUE(errBytes().startsWith(platform::toCp1252(kAgent + " 0001        2 ")));

            // The user moves the .Log away; a run writes a pair of its own.
            QFile::remove(log);
            afresh();
            EXPECT_EQ(run(ImportKind::Percepciones).outcome, ImportOutcome::TransferredRejects);
            EXPECT_EQ(logBytes(), crlf({lines[1]}));
            EXPECT_EQ(contentsOf(held), heldBytes);
            QFile::remove(held);
        }
    }
    setDeclaration(gsPeriodo, db_.get(), rpt);
}

// What takes a name of the pair after the rows are committed keeps the
// pair aside, with its note, and the run's own message names it, and where
// the files the run wrote stay (those still as it wrote them).
TEST_F(Runs, WhatStandsInThePairsWayAfterTheCommitIsNamedByTheRun) {
    using testsupport::Planted;
    enum class Put { Fifo, Folder, OtherText, Unreadable };
    const struct {
        const char* name;
        QString path;
        Put put;
        QString what;             // empty: the file cannot be read
        bool logAside, errAside;  // the run's own files that stay aside
    } cases[] = {
        {"a FIFO at the .Err", errPath(), Put::Fifo,
         QStringLiteral("una tubería con nombre (FIFO)"), true, true},
        {"a folder at the .Log", logPath(), Put::Folder, QStringLiteral("una carpeta"), true, true},
        {"other text at the .Log aside", logPath() + QStringLiteral(".new"), Put::OtherText,
         QStringLiteral("un archivo que no es el que escribió la última importación"), false, true},
        {"the .Err aside lost, the earlier .Err unreadable", errPath(), Put::Unreadable, QString(),
         true, false},
    };
    const QStringList lines{pLine("1", "10", "F001"), pLine("2", "12a", "F001")};
    writeImport(ImportKind::Percepciones, lines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        afresh();
        earlierPair();
        const QString path = platform::nativePath(c.path);
        std::optional<Planted> planted;
        ImportRequest rq = request(ImportKind::Percepciones);
        rq.reached = [&](EndStep step) {
            if (step != EndStep::Committed) return;
            if (c.put == Put::OtherText) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("otra cosa\r\n");
            } else if (c.put == Put::Unreadable) {
                ASSERT_TRUE(QFile::remove(path + QStringLiteral(".new")));
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
            } else {
                ASSERT_TRUE(QFile::remove(path));
                planted.emplace(c.put == Put::Fifo ? Planted::Fifo : Planted::Folder, path);
                ASSERT_TRUE(planted->planted());
            }
        };
        std::optional<ImportResult> r;
        {
            OwnerRights owner;
            r = runImport(rq);
        }
        if (planted) {
            planted->writerDone();
            EXPECT_FALSE(planted->writerWaited());
        }
        ::chmod(QFile::encodeName(path).constData(), 0600);
        EXPECT_EQ(r->outcome, ImportOutcome::TransferredRejects);
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 1);
        EXPECT_EQ(count("select count(*) from PENDING_PAIR"), 1);
        const QString named =
            c.what.isEmpty() ? QStringLiteral("no se puede leer el archivo ") + c.path +
                                   QStringLiteral(
                                       ". Permita su lectura o retírelo e intente nuevamente por "
                                       "favor.")
                             : QStringLiteral("no se puede usar el archivo ") + c.path +
                                   QStringLiteral(": en su lugar hay ") + c.what +
                                   QStringLiteral(".\nRetírelo e intente nuevamente por favor.");
        const QString next = QStringLiteral(", y la próxima importación de esta declaración ");
        const QString aside =
            c.logAside && c.errAside
                ? QStringLiteral(
                      "\nEl Archivo Log y el archivo de errores de esta importación quedaron en ") +
                      logPath() + QStringLiteral(".new y ") + errPath() + QStringLiteral(".new") +
                      next + QStringLiteral("los pondrá en su lugar.")
            : c.logAside
                ? QStringLiteral("\nEl Archivo Log de esta importación quedó en ") + logPath() +
                      QStringLiteral(".new") + next + QStringLiteral("lo pondrá en su lugar.")
                : QStringLiteral("\nEl archivo de errores de esta importación quedó en ") +
                      errPath() + QStringLiteral(".new") + next +
                      QStringLiteral("lo pondrá en su lugar.");
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().prompt,
                  QStringLiteral("Los registros fueron transferidos, pero ") + named + aside);
        EXPECT_EQ(boxes_.last().icon(), platform::vbExclamation);
    }
}

// A field that its column cannot hold, or an amount that is no number, is
// an ordinary reject with the field's own code; the lines around it are
// imported.
TEST_F(Runs, AFieldItsColumnCannotHoldIsRejectedWithItsCode) {
    const QString receipt = kWorker + QStringLiteral("|PEREZ|LOPEZ|JUAN|1|%1|15/01/2005|%2|1|5|||");
    const QString pi = kAgent + QStringLiteral("|01|%1|%2|10/03/2013|10.00|");
    const struct {
        const char* name;
        ImportKind kind;
        const char* periodo;
        QStringList lines;  // the second is the one refused
        const char* text;
    } cases[] = {
        {"perception voucher series",
         ImportKind::Percepciones,
         "201312",
         {pLine("1", "10", "F001"), pLine("2", "10", "F001", kAgent, "12345"),
          pLine("3", "10", "F001")},
         "La serie del comprobante de percepción no es válida"},
        {"payment voucher series",
         ImportKind::Percepciones,
         "201312",
         {pLine("1", "10", "F001"), pLine("2", "10", "123456"), pLine("3", "10", "F001")},
         "La serie del comprobante de pago no es válida"},
        {"internal sale series",
         ImportKind::PercepcionesPI,
         "201312",
         {pi.arg("F001", "1"), pi.arg("12345", "2"), pi.arg("F001", "3")},
         "La serie del comprobante de pago no es válida"},
        {"receipt number of zeros",
         ImportKind::Recibos,
         "200501",
         {receipt.arg("1", "250"), receipt.arg("000000000", "250"), receipt.arg("3", "250")},
         "El número del recibo no es válido"},
        {"receipt amount without a digit",
         ImportKind::Recibos,
         "200501",
         {receipt.arg("1", "250"), receipt.arg("2", "."), receipt.arg("3", "250")},
         "El importe del recibo no puede estar en blanco ni ser cero"},
        {"receipt amount of twenty digits",
         ImportKind::Recibos,
         "200501",
         {receipt.arg("1", "250"), receipt.arg("2", QString(20, QLatin1Char('9'))),
          receipt.arg("3", "250")},
         "El importe del recibo es demasiado grande"},
        {"perception amount with a carriage return inside",
         ImportKind::Percepciones,
         "201312",
         {pLine("1", "10", "F001"), pLine("2", "1\r2", "F001"), pLine("3", "10", "F001")},
         "El importe del comprobante de percepción contiene letras o caracteres no válidos"},
        {"perception amount without a digit",
         ImportKind::Percepciones,
         "201312",
         {pLine("1", "10", "F001"), pLine("2", ".", "F001"), pLine("3", "10", "F001")},
         "El importe del comprobante de percepción no es válido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPeriod(QString::fromLatin1(c.periodo));
        for (const QString& t : {QStringLiteral("TMPF985PERCAB"), QStringLiteral("TMPF985PERDET"),
                                 QStringLiteral("TMPF985RDCAB"), QStringLiteral("TMPF985RDDET")})
            db_->exec(QStringLiteral("DELETE FROM ") + t);
        boxes_.clear();
        writeImport(c.kind, c.lines);
        const ImportResult r = run(c.kind);
        EXPECT_EQ(r.outcome, ImportOutcome::TransferredRejects)
            << boxes_.last().prompt.toStdString();
        EXPECT_EQ(r.transferred, 2);
        EXPECT_EQ(logBytes(), crlf({c.lines[1]}));
        EXPECT_TRUE(errBytes().endsWith(platform::toCp1252(QString::fromUtf8(c.text)) + "\r\n"))
            << errBytes().toStdString();
    }
}

// Once the rows are committed, a failure says what failed and that the
// rows were transferred: a re-import would refuse every line as a repeat.
TEST_F(Runs, AListingThatCannotBeRegisteredAfterTheCommitSaysTheRowsWereTransferred) {
    const QStringList lines{pLine("1", "10", "F001"), pLine("2", "12a", "F001")};
    writeImport(ImportKind::Percepciones, lines);
    std::unique_ptr<testsupport::FullDisk> full;
    ImportRequest rq = request(ImportKind::Percepciones);
    rq.closingWork = [&] { full = std::make_unique<testsupport::FullDisk>(); };
    boxes_.answer(platform::vbYes);
    const ImportResult r = runImport(rq);
    full.reset();
    EXPECT_EQ(r.outcome, ImportOutcome::TransferredRejects);
    EXPECT_EQ(r.lblTransferidos, QLatin1String("1 Transferidos"));
    EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 1);
    EXPECT_EQ(logBytes(), crlf({lines[1]}));
    ASSERT_EQ(boxes_.count(), 2);
    EXPECT_TRUE(boxes_.last().prompt.startsWith(
        QStringLiteral("Los registros fueron transferidos, pero no se pudo generar el reporte de "
                       "errores.\nError Tecnico: 61 Disco lleno")))
        << boxes_.last().prompt.toStdString();
    EXPECT_EQ(boxes_.last().icon(), platform::vbExclamation);
    EXPECT_TRUE(shownReports_.isEmpty());
    EXPECT_EQ(count("select count(*) from SPOOL where CodRep = 'IGV017'"), 0);
}

// The run's own .Err, opened again for its listing before the commit,
// cannot be: every file number of the process taken (all through the end
// of the run), a mode that keeps it from being read (given to it then),
// a failing disk or every file number of the system taken (injected).
// Only the listing is lost: the rows are kept, the pair is put in place,
// known as the one the run wrote without reading it again, and the message
// says why there is no listing, with its cause and the system's number,
// instead of asking whether to show it.
TEST_F(Runs, AnOwnErrThatCannotBeReadAgainLosesOnlyTheListing) {
    const QStringList lines{pLine("1", "10", "F001"), pLine("2", "12a", "F001"),
                            pLine("3", "10", "F001")};
    enum class How { FileNumbers, Mode, Injected };
    const struct {
        const char* what;
        How how;
        int error;
        QString cause;
    } cases[] = {
        {"no file number left", How::FileNumbers, EMFILE,
         QStringLiteral(" porque el programa ya tiene abiertos todos los archivos que el sistema "
                        "le permite")},
        {"its mode taken away", How::Mode, EACCES,
         QStringLiteral(" porque esta cuenta no tiene permiso para leerlo")},
        {"a failing disk", How::Injected, EIO,
         QStringLiteral(" por un error de lectura del disco")},
        {"no file number left in the system", How::Injected, ENFILE,
         QStringLiteral(" porque el sistema ya tiene abiertos todos los archivos que permite")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        afresh();
        earlierPair();
        shownReports_.clear();
        writeImport(ImportKind::Percepciones, lines);
        ImportRequest rq = request(ImportKind::Percepciones);
        struct rlimit files {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
        bool limited = false;
        const auto giveBack = [&] {
            if (limited) ::setrlimit(RLIMIT_NOFILE, &files);
            limited = false;
        };
        rq.listedErrFault = [&]() -> int {
            switch (c.how) {
                case How::FileNumbers: {
                    // No new file number from here to the pair in place.
                    struct rlimit none = files;
                    none.rlim_cur = 0;
                    limited = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
                    return 0;
                }
                case How::Mode:
                    ::chmod(
                        QFile::encodeName(platform::nativePath(errPath() + QStringLiteral(".new")))
                            .constData(),
                        0200);
                    return 0;
                case How::Injected:
                    break;
            }
            return c.error;
        };
        rq.reached = [&](EndStep step) {
            if (step == EndStep::PairPlaced) giveBack();
        };
        boxes_.answer(platform::vbYes);
        std::optional<ImportResult> r;
        {
            OwnerRights owner;
            r = runImport(rq);
        }
        giveBack();
        ::chmod(QFile::encodeName(platform::nativePath(errPath())).constData(), 0644);
        EXPECT_EQ(r->outcome, ImportOutcome::TransferredRejects);
        EXPECT_EQ(r->lblTransferidos, QLatin1String("2 Transferidos"));
        EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 2);
        EXPECT_EQ(logBytes(), crlf({lines[1]}));
        EXPECT_TRUE(errBytes().contains("El importe del comprobante")) << errBytes().toStdString();
        for (const QString& name : {logPath(), errPath()})
            EXPECT_FALSE(standsAt(name + QStringLiteral(".new")));
        EXPECT_EQ(count("select count(*) from PENDING_PAIR"), 0);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(
            boxes_.last().prompt,
            QStringLiteral("¡Algunos registros han sido rechazados!\nVerifique Archivo Log: ") +
                logPath() +
                QStringLiteral("\nLos registros fueron transferidos, pero no se puede generar el "
                               "reporte de errores: no se pudo leer el archivo de errores ") +
                errPath() + c.cause + QStringLiteral(" (error del sistema ") +
                QString::number(c.error) + QStringLiteral(")."));
        EXPECT_EQ(boxes_.last().icon(), platform::vbExclamation);
        EXPECT_TRUE(shownReports_.isEmpty());
    }
}

TEST_F(Runs, SalirKeepsTheLinesDone) {
    writeImport(ImportKind::Percepciones,
                {pLine("1", "10", "F001"), pLine("2", "10", "F001"), pLine("3", "10", "F001")});
    int lines = 0;
    ImportRequest rq;
    rq.kind = ImportKind::Percepciones;
    rq.folder = folder();
    rq.db = db_.get();
    rq.cancelled = [&] { return lines++ == 2; };
    const ImportResult r = runImport(rq);
    EXPECT_EQ(r.outcome, ImportOutcome::Cancelled);
    EXPECT_EQ(count("select count(*) from TMPF985PERDET"), 2);
    EXPECT_EQ(boxes_.count(), 0);
}

struct TextCase {
    int number;
    const char* description;
    const char* text;
    int icon;
};

TEST(TransferErrors, MapEachNumberToItsMessage) {
    const TextCase cases[] = {
        {5, "", "Seleccionar directorio donde se encuentran\nlos archivos a transferir",
         platform::vbInformation},
        {53, "x", "En la ruta indicada, no se encuentra el archivo a transferir, verifique la ruta",
         platform::vbCritical},
        {3024, "x",
         "En la ruta indicada, no se encuentra el archivo a transferir, verifique la ruta",
         platform::vbCritical},
        {3051, "x", "¡El archivo se encuentra abierto!\nIntente nuevamente por favor.",
         platform::vbCritical},
        {3163, "El campo es pequeño", "Error Tecnico: 3163 El campo es pequeño",
         platform::vbCritical},
    };
    for (const TextCase& c : cases) {
        const TransferError e = Errores_Transferencia(c.number, QString::fromUtf8(c.description));
        EXPECT_FALSE(e.duplicate);
        EXPECT_EQ(e.text, QString::fromUtf8(c.text)) << c.number;
        EXPECT_EQ(e.style, c.icon);
    }
    EXPECT_TRUE(Errores_Transferencia(3022, QString()).duplicate);
    EXPECT_EQ(graboLogFailureText(70, QStringLiteral("Permiso denegado"), QStringLiteral("a.Log")),
              QLatin1String("Permiso denegado\nCierre el Archivo a.Log\nIntente nuevamente por "
                            "favor."));
    EXPECT_EQ(graboLogFailureText(61, QStringLiteral("Disco lleno"), QStringLiteral("a.Log")),
              QLatin1String("Error tecnico:  61\nDisco lleno\nIntente nuevamente por favor."));
}

TEST(ImportPath, AddsASeparatorOnlyWhereTheFolderLacksOne) {
    const Variant& v = variant(ImportKind::PercepcionesPI);
    EXPECT_EQ(importPaths(v, "C:\\", "C:\\X\\RPT", "0985", kRuc, "201312").importFile,
              QLatin1String("C:\\098520100000009201312PI.TXT"));
    const ImportPaths p = importPaths(v, "/d/in", "/x/RPT", "0985", kRuc, "201312");
    EXPECT_EQ(p.importFile, QLatin1String("/d/in\\098520100000009201312PI.TXT"));
    EXPECT_EQ(p.errFile, QLatin1String("/x/RPT098520100000009201312.Err"));
    EXPECT_EQ(p.logFile, QLatin1String("/x/RPT098520100000009201312.Log"));
}

// An installation for the runs of import_child, which end killed: the
// database, the report folder with an earlier reject pair, the import
// folder.
class KilledRun : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = install_.open();
        makeDatabase(*db);
        QDir().mkpath(in_);
        for (const QString& path : {pairFile(".Log"), pairFile(".Err")}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kEarlier);
        }
    }
    QString pairFile(const char* extension) const {
        return rpt_ + QStringLiteral("0985") + kRuc + QStringLiteral("201312") +
               QLatin1String(extension);
    }
    void writeImport(const QStringList& lines) const {
        QFile file(in_ + QStringLiteral("/0985") + kRuc + QStringLiteral("201312P.TXT"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(crlf(lines));
    }
    // Starts the child on the import file; it is killed at `step` when one
    // is given (else the caller kills it), or stopped there (`stop`) until
    // the caller lets it go on (goOn).
    void start(QProcess& child, std::optional<EndStep> step = std::nullopt,
               bool stop = false) const {
        QStringList args{install_.dbFile(),
                         install_.workgroupFile(),
                         install_.user(),
                         install_.password(),
                         rpt_,
                         in_};
        if (step) args << QString::number(static_cast<int>(*step));
        if (stop) args << QStringLiteral("stop");
        child.start(QCoreApplication::applicationDirPath() + "/import_child", args);
        ASSERT_TRUE(child.waitForStarted());
    }
    // True once the child stands stopped at its step (false when it ended
    // or did not stop within a minute).
    static bool stopped(const QProcess& child) {
        const QString stat = QStringLiteral("/proc/%1/stat").arg(child.processId());
        for (int waited = 0; waited < 60000; waited += 10) {
            QFile f(stat);
            if (!f.open(QIODevice::ReadOnly)) return false;
            const QByteArray line = f.readAll();
            const qsizetype state = line.lastIndexOf(") ") + 2;
            if (state < 2 || line.at(state) == 'Z') return false;
            if (line.at(state) == 'T') return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Lets a stopped child go on to its end; what it said on its way.
    static QString goOn(QProcess& child) {
        ::kill(static_cast<pid_t>(child.processId()), SIGCONT);
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        return QString::fromUtf8(child.readAllStandardError());
    }
    void runKilledAt(EndStep step, const testsupport::OtherUser* as = nullptr) const {
        QProcess child;
        if (as) as->startAs(child);
        start(child, step);
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }
    static QByteArray read(const QString& path) { return contentsOf(path); }
    // A file of the user's at the name, with the mode given.
    static void plant(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    static mode_t modeOf(const QString& path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777
                                                                      : mode_t(-1);
    }
    // The messages of a waiting pair that lost its .Log, and of an earlier
    // .Log that the import held aside and could not put back.
    QString lostLog() const {
        return QStringLiteral(
                   "Se perdió el Archivo Log de la última importación: quedó solo su archivo "
                   "de errores ") +
               pairFile(".Err") + QStringLiteral(", sin el Archivo Log ") + pairFile(".Log") +
               QLatin1Char('.');
    }
    QString heldLog() const {
        return QStringLiteral("El Archivo Log anterior se conservó como ") + pairFile(".Log.del") +
               QStringLiteral(": no se pudo devolver a ") + pairFile(".Log") + QLatin1Char('.');
    }
    // The message of a waiting pair that lost its .Log where a file that
    // is not the pair's stands at its name.
    QString lostLogBesideAnother() const {
        return QStringLiteral("Se perdió el Archivo Log de la última importación. El archivo ") +
               pairFile(".Log") +
               QStringLiteral(
                   " que está en su lugar se conservó, pero no es el de la última importación: "
                   "no corresponde al archivo de errores ") +
               pairFile(".Err") + QLatin1Char('.');
    }
    // The message of a file at the .Log's .del name that cannot be told
    // from the earlier .Log held there.
    QString unsureLog() const {
        return QStringLiteral("El archivo ") + pairFile(".Log.del") +
               QStringLiteral(
                   " se conservó porque no se puede saber si es el Archivo Log anterior que una "
                   "importación apartó o uno suyo: no se devolvió a ") +
               pairFile(".Log") + QLatin1Char('.');
    }
    // The pair's names on `folder` from here on (the database stays).
    void pairOn(const FolderOn& folder) { rpt_ = folder.reportFolder(); }
    // The earlier pair and no rows.
    void earlierPairOnly() const {
        for (const QString& path : {pairFile(".Log"), pairFile(".Err")}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kEarlier);
        }
        auto db = install_.open();
        db->exec("DELETE FROM TMPF985PERCAB");
        db->exec("DELETE FROM TMPF985PERDET");
    }
    // The earlier pair and no rows, then a run of `lines` killed at `step`.
    void killAt(EndStep step, const QStringList& lines) const {
        earlierPairOnly();
        writeImport(lines);
        runKilledAt(step);
    }
    // A run on the import file as it stands, on which another program
    // takes the database as soon as the run reaches `step` (the run meets
    // it at once rather than after the busy timeout, `atStep` is called
    // first) and holds it until the run's closing work, or its end: how it
    // ended and the texts of its boxes.
    struct Held {
        ImportOutcome outcome;
        QStringList prompts;
    };
    Held heldFrom(EndStep step, const std::function<void()>& atStep = {}) const {
        testsupport::ScriptedMessages boxes;
        auto db = install_.open();
        setDeclaration(QStringLiteral("201312"), db.get(), rpt_);
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(install_.dbFile()).constData(), &other),
                  SQLITE_OK);
        bool held = false;
        const auto release = [&] {
            if (held) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            held = false;
            sqlite3_busy_timeout(db->handle(), 3000);
        };
        ImportRequest rq;
        rq.kind = ImportKind::Percepciones;
        rq.folder = in_;
        rq.db = db.get();
        rq.reached = [&](EndStep reached) {
            if (reached != step) return;
            if (atStep) atStep();
            sqlite3_busy_timeout(db->handle(), 0);
            held = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            EXPECT_TRUE(held);
        };
        rq.closingWork = release;
        Held h{runImport(rq).outcome, {}};
        release();
        sqlite3_close(other);
        goBaseDatos = nullptr;
        for (const auto& b : boxes.shown()) h.prompts << b.prompt;
        return h;
    }
    // The earlier pair and no rows, then a run of `lines` that puts its pair
    // in place whole but, as another program holds the database then,
    // cannot take its note away: the note stays, as the run allows.
    void heldAtTheEnd(const QStringList& lines) const {
        earlierPairOnly();
        writeImport(lines);
        EXPECT_EQ(heldFrom(EndStep::PairPlaced).outcome, ImportOutcome::TransferredRejects);
        EXPECT_EQ(install_.open()->scalar("select count(*) from PENDING_PAIR").toInt(), 1);
    }
    // The next run, which settles the pair first, on `lines` (by default a
    // file that its field count refuses): how it ended, the texts of its
    // boxes and the detail rows after it.
    struct Next {
        ImportOutcome outcome;
        QStringList prompts;
        int rows;
    };
    Next next(const QStringList& lines = {QStringLiteral("a|b|")},
              const platform::LockFault& lockFault = {}) const {
        testsupport::ScriptedMessages boxes;
        auto db = platform::Database::open(root_ + QFileInfo(install_.dbFile()).fileName(),
                                           root_ + QFileInfo(install_.workgroupFile()).fileName(),
                                           install_.user(), install_.password());
        setDeclaration(QStringLiteral("201312"), db.get(), rpt_);
        writeImport(lines);
        ImportRequest rq;
        rq.kind = ImportKind::Percepciones;
        rq.folder = in_;
        rq.db = db.get();
        rq.lockFault = lockFault;
        Next n{runImport(rq).outcome, {}, 0};
        goBaseDatos = nullptr;
        for (const auto& b : boxes.shown()) n.prompts << b.prompt;
        n.rows = db->scalar("select count(*) from TMPF985PERDET").toInt();
        return n;
    }

    // The next run as `user`, under umask 077 (an account that keeps its
    // files to itself) unless another is given: its boxes' texts, one a
    // line, then "rows: " and the detail rows after it.
    QString nextAs(const testsupport::OtherUser& user, const QStringList& lines,
                   mode_t mask = 077) const {
        const std::optional<QByteArray> said = user.call([&] {
            ::umask(mask);
            const Next n = next(lines);
            return (n.prompts.join(QLatin1Char('\n')) + QStringLiteral("\nrows: ") +
                    QString::number(n.rows))
                .toUtf8();
        });
        return said ? QString::fromUtf8(*said) : QStringLiteral("<no answer>");
    }
    // The installation the other account's and open to both; the pair's
    // names from here on in a folder of this account's, "shared", beside the
    // other account's report folder. False when the other account cannot
    // reach it.
    bool pairInSharedFolder(const testsupport::OtherUser& user) {
        if (!user.own(root_) || ::chmod(QFile::encodeName(root_).constData(), 0777) != 0 ||
            !user.reaches(root_))
            return false;
        const QString folder = sharedFolder();
        rpt_ = folder + QStringLiteral("/RPT");
        return QDir().mkpath(rpt_) && user.own(rpt_);
    }
    QString sharedFolder() const { return root_ + QStringLiteral("shared"); }
    QString importFile() const {
        return in_ + QStringLiteral("/0985") + kRuc + QStringLiteral("201312P.TXT");
    }

    // The next runs (and the files read) are those of a copy of the
    // installation at `root`, with its trailing "/".
    void moveTo(const QString& root) {
        root_ = root;
        rpt_ = root + QStringLiteral("RPT");
        in_ = root + QStringLiteral("in");
    }

    const QByteArray kEarlier = "earlier\r\n";
    // A run of a good line and a rejected one, and the pair it writes.
    const QStringList kLines{pLine("1", "10", "F001"), pLine("2", "12a", "F001")};
    const QByteArray kLog = platform::toCp1252(kLines[1]) + "\r\n";
    const QByteArray kErr = platform::toCp1252(QString::fromUtf8(
        "20500000008 0001        2 El importe del comprobante de percepción contiene letras o "
        "caracteres no válidos\r\n"));
    testsupport::TempInstall install_;
    QString root_ = install_.sysPath();
    QString rpt_ = install_.sysPath() + QStringLiteral("RPT");
    QString in_ = install_.sysPath() + QStringLiteral("in");
};

// A run killed in the middle of its line pass leaves the working tables
// and the reject pair as they were.
// Import A waits at its question while import B, in another copy of the
// program, holds the database in its line pass (stopped there, as a long
// import is, longer than the three seconds a statement waited before); A's
// user answers Si: A's listing waits, shown, for B's transaction to end,
// and is then made and shown. B ends as it would alone.
TEST_F(KilledRun, AListingAskedForWaitsForAnotherImportThatHoldsTheDatabase) {
    earlierPairOnly();
    writeImport({pLine("1", "10", "F001"), pLine("2", "12a", "F001")});
    testsupport::ScriptedMessages boxes;
    boxes.answer(platform::vbYes);
    std::vector<bool> told;
    platform::setDatabaseWaitNotice([&](bool waiting) { told.push_back(waiting); });
    auto db = install_.open();
    setDeclaration(QStringLiteral("201312"), db.get(), rpt_);
    QProcess b;
    std::thread wake;
    QElapsedTimer held;
    QStringList shown;
    ImportRequest rq;
    rq.kind = ImportKind::Percepciones;
    rq.folder = in_;
    rq.db = db.get();
    rq.closingWork = [&] {
        start(b, EndStep::PairAside, true);
        ASSERT_TRUE(stopped(b));
        held.start();
        wake = std::thread([pid = static_cast<pid_t>(b.processId())] {
            std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            ::kill(pid, SIGCONT);
        });
    };
    rq.showReport = [&](const QString& name) { shown << name; };
    const ImportResult r = runImport(rq);
    const qint64 waited = held.isValid() ? held.elapsed() : -1;
    if (wake.joinable()) wake.join();
    EXPECT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(b.exitStatus(), QProcess::NormalExit);
    platform::setDatabaseWaitNotice(nullptr);
    goBaseDatos = nullptr;

    EXPECT_EQ(r.outcome, ImportOutcome::TransferredRejects);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(
        boxes.last().prompt.endsWith(QStringLiteral("¿Desea Visualizar Reporte de errores?")))
        << boxes.last().prompt.toStdString();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(QFileInfo(QDir(rpt_).filePath(shown.first())).size() > 0);
    EXPECT_GE(waited, 3400);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // B's listing too, once A's was in.
    EXPECT_EQ(install_.open()->scalar("select count(*) from SPOOL where CodRep = 'IGV017'").toInt(),
              2);
}

TEST_F(KilledRun, LeavesTablesAndRejectPairAsBefore) {
    QStringList lines;
    for (int i = 1; i <= 100000; ++i)
        lines << pLine(QString::number(i), "10", i % 100 ? "F001" : "AB12");
    writeImport(lines);
    QProcess child;
    start(child);
    ASSERT_TRUE(child.waitForReadyRead(60000));
    child.kill();
    child.waitForFinished();

    auto db = install_.open();
    EXPECT_EQ(db->scalar("select count(*) from TMPF985PERDET").toInt(), 0);
    EXPECT_EQ(read(pairFile(".Log")), kEarlier);
    EXPECT_EQ(read(pairFile(".Err")), kEarlier);
}

// Wherever the end of a run is cut short, the pair on disk is the one of
// the rows in the database once the next run has started: the earlier pair
// with the earlier rows, or the killed run's pair with its rows. A run
// killed before its commit after that leaves the pair alone.
TEST_F(KilledRun, ThePairFollowsTheRowsWhereverTheEndIsCut) {
    const struct {
        EndStep step;
        bool committed;
    } cases[] = {{EndStep::PairAside, false},
                 {EndStep::Committed, true},
                 {EndStep::LogPlaced, true},
                 {EndStep::PairPlaced, true}};
    // The next run settles the pair first, whatever it comes to.
    auto settle = [&] {
        const Next n = next();
        EXPECT_EQ(n.outcome, ImportOutcome::FieldCountRefused);
        return n.rows;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        killAt(c.step, kLines);
        EXPECT_EQ(settle(), c.committed ? 1 : 0);
        const QByteArray log = c.committed ? kLog : kEarlier;
        EXPECT_EQ(read(pairFile(".Log")), log);
        EXPECT_EQ(read(pairFile(".Err")), c.committed ? kErr : kEarlier);
        for (const char* aside : {".Log.new", ".Err.new"})
            EXPECT_FALSE(QFileInfo::exists(pairFile(aside))) << aside;

        writeImport({pLine("3", "1.2.3", "F001")});
        runKilledAt(EndStep::PairAside);
        EXPECT_EQ(settle(), c.committed ? 1 : 0);
        EXPECT_EQ(read(pairFile(".Log")), log);
    }
}

// A waiting pair that loses a file while it waits: the next run refuses
// what stands at its name instead (something other than a regular file,
// or a file aside that does not hold what the pair's was written with),
// naming it, and touches nothing; once that is gone, the other file is put
// in place and the earlier file of the lost one's name is taken away, so
// that the pair never mixes two runs, and a message says so, once. The
// same holds for what stands at the name of a .Log put in place before
// the kill.
TEST_F(KilledRun, APairThatLostAFileWhileWaitingIsPlacedWithoutTheEarlierOne) {
    using testsupport::Planted;
    // What is put at the name: a link, a FIFO, a folder, a short text of
    // another origin, or the file aside cut to half its bytes.
    enum class Put { Link, Fifo, Folder, OtherText, HalfCut };
    const QString otherFile =
        QStringLiteral("un archivo que no es el que escribió la última importación");
    const struct {
        Put put;
        QString what;
    } kinds[] = {{Put::Link, QStringLiteral("un enlace")},
                 {Put::Fifo, QStringLiteral("una tubería con nombre (FIFO)")},
                 {Put::Folder, QStringLiteral("una carpeta")},
                 {Put::OtherText, otherFile},
                 {Put::HalfCut, otherFile}};
    const struct {
        EndStep step;
        const char* name;
        bool lostLog;
    } names[] = {{EndStep::Committed, ".Log.new", true},
                 {EndStep::Committed, ".Err.new", false},
                 {EndStep::LogPlaced, ".Log", true}};
    const QString fieldCount =
        QStringLiteral("El archivo de importación no tiene el número de campos correctos");
    for (const auto& n : names) {
        for (const auto& k : kinds) {
            const bool aside = QByteArray(n.name).endsWith(".new");
            if (!aside && (k.put == Put::OtherText || k.put == Put::HalfCut)) continue;
            SCOPED_TRACE(std::string(n.name) + " " + k.what.toStdString());
            killAt(n.step, kLines);
            const QString path = pairFile(n.name);
            QByteArray bytes = read(path);
            ASSERT_TRUE(QFile::remove(path));
            {
                std::optional<Planted> planted;
                if (k.put == Put::OtherText || k.put == Put::HalfCut) {
                    bytes = k.put == Put::OtherText ? QByteArray("otra cosa\r\n")
                                                    : bytes.left(bytes.size() / 2);
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(bytes);
                } else {
                    planted.emplace(k.put == Put::Link   ? Planted::Link
                                    : k.put == Put::Fifo ? Planted::Fifo
                                                         : Planted::Folder,
                                    path, install_.sysPath() + QStringLiteral("victim.txt"));
                    ASSERT_TRUE(planted->planted());
                }
                const Next refused = next();
                if (planted) {
                    planted->writerDone();
                    EXPECT_FALSE(planted->writerWaited());
                    EXPECT_TRUE(planted->victimUntouched());
                } else {
                    EXPECT_EQ(read(path), bytes);
                    ASSERT_TRUE(QFile::remove(path));
                }
                EXPECT_EQ(refused.outcome, ImportOutcome::RejectWriteFailed);
                EXPECT_EQ(refused.rows, 1);
                EXPECT_EQ(
                    refused.prompts,
                    QStringList{QStringLiteral("No se puede usar el archivo ") + path +
                                QStringLiteral(": en su lugar hay ") + k.what +
                                QStringLiteral(".\nRetírelo e intente nuevamente por favor.")});
                if (aside) EXPECT_EQ(read(pairFile(".Log")), kEarlier);
                EXPECT_EQ(read(pairFile(".Err")), kEarlier);
            }

            const Next placed = next();
            EXPECT_EQ(placed.outcome, ImportOutcome::FieldCountRefused);
            EXPECT_EQ(placed.rows, 1);
            const QString lost =
                n.lostLog ? QStringLiteral(
                                "Se perdió el Archivo Log de la última importación: "
                                "quedó solo su archivo de errores ") +
                                pairFile(".Err") + QStringLiteral(", sin el Archivo Log ") +
                                pairFile(".Log") + QLatin1Char('.')
                          : QStringLiteral(
                                "Se perdió el archivo de errores de la última "
                                "importación: quedó solo su Archivo Log ") +
                                pairFile(".Log") + QStringLiteral(", sin el archivo de errores ") +
                                pairFile(".Err") + QLatin1Char('.');
            EXPECT_EQ(placed.prompts, (QStringList{lost, fieldCount}));
            EXPECT_EQ(read(pairFile(".Log")), n.lostLog ? QByteArray("<missing>") : kLog);
            EXPECT_EQ(read(pairFile(".Err")), n.lostLog ? kErr : QByteArray("<missing>"));
            for (const char* ext : {".Log.new", ".Err.new"})
                EXPECT_FALSE(QFileInfo::exists(pairFile(ext))) << ext;

            EXPECT_EQ(next().prompts, QStringList{fieldCount});
        }
    }
}

// A file at the pair's names that is neither the earlier import's nor the
// waiting pair's, one the user edited or saved anew after it was put in
// place, is kept and called lost by no message, whether the run was killed
// once its .Log or its pair was in place or ended whole with its note left
// behind by a held database; the rest of the pair is put in place, and the
// note is settled once, without a word.
TEST_F(KilledRun, AFileTheUserEditedAfterItWasPlacedIsKeptWithoutAWord) {
    enum class Edit { AppendToLog, AppendToErr, LogSavedAnew };
    const struct {
        const char* name;
        std::optional<EndStep> killed;  // none: ended whole, the database held
        Edit edit;
    } cases[] = {
        {"held, a line appended to the .Log", std::nullopt, Edit::AppendToLog},
        {"held, a line appended to the .Err", std::nullopt, Edit::AppendToErr},
        {"held, the .Log saved anew", std::nullopt, Edit::LogSavedAnew},
        {"pair placed, a line appended to the .Log", EndStep::PairPlaced, Edit::AppendToLog},
        {"pair placed, a line appended to the .Err", EndStep::PairPlaced, Edit::AppendToErr},
        {"pair placed, the .Log saved anew", EndStep::PairPlaced, Edit::LogSavedAnew},
        {".Log placed, a line appended to it", EndStep::LogPlaced, Edit::AppendToLog},
        {".Log placed, then saved anew", EndStep::LogPlaced, Edit::LogSavedAnew},
    };
    const QString transferred = QStringLiteral("Archivo : ") + in_ + QStringLiteral("/0985") +
                                kRuc + QStringLiteral("201312P.TXT transferido");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.killed)
            killAt(*c.killed, kLines);
        else
            heldAtTheEnd(kLines);
        const QString edited = pairFile(c.edit == Edit::AppendToErr ? ".Err" : ".Log");
        QByteArray bytes = read(edited);
        ASSERT_EQ(bytes, c.edit == Edit::AppendToErr ? kErr : kLog);
        if (c.edit == Edit::LogSavedAnew) {
            // An editor writes a new file and puts it at the name.
            bytes = "revisado\r\n" + bytes;
            QFile f(edited + QStringLiteral("~"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            ASSERT_EQ(std::rename(QFile::encodeName(f.fileName()).constData(),
                                  QFile::encodeName(edited).constData()),
                      0);
        } else {
            bytes += "revisado\r\n";
            QFile f(edited);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("revisado\r\n");
        }

        const Next n = next({pLine("5", "10", "F001")});
        EXPECT_EQ(n.outcome, ImportOutcome::Transferred);
        EXPECT_EQ(n.rows, 2);
        EXPECT_EQ(n.prompts, QStringList{transferred});
        for (int settled = 0; settled < 2; ++settled) {
            EXPECT_EQ(read(pairFile(".Log")), c.edit == Edit::AppendToErr ? kLog : bytes);
            EXPECT_EQ(read(pairFile(".Err")), c.edit == Edit::AppendToErr ? bytes : kErr);
            for (const char* aside : {".Log.new", ".Err.new"})
                EXPECT_FALSE(QFileInfo::exists(pairFile(aside))) << aside;
            if (!settled) EXPECT_EQ(next().prompts, QStringList{kFieldCount});
        }
    }
}

// A waiting pair is known by what its files held when they were written
// aside. Every file of it that is neither aside nor in place takes the
// earlier file of its name away, and one message names what was lost; a
// pair put in place whole before the kill stays, without a word. The next
// run rejects nothing, so the pair stays as the settling left it.
TEST_F(KilledRun, EveryFileAWaitingPairLostTakesTheEarlierOneAway) {
    const QByteArray missing("<missing>");
    const QString bothLost =
        QStringLiteral(
            "Se perdieron el Archivo Log y el archivo de errores de la última importación: no "
            "quedaron ni el Archivo Log ") +
        pairFile(".Log") + QStringLiteral(" ni el archivo de errores ") + pairFile(".Err") +
        QLatin1Char('.');
    const QString errLost = QStringLiteral(
                                "Se perdió el archivo de errores de la última importación: "
                                "quedó solo su Archivo Log ") +
                            pairFile(".Log") + QStringLiteral(", sin el archivo de errores ") +
                            pairFile(".Err") + QLatin1Char('.');
    const struct {
        const char* name;
        EndStep step;
        QStringList removed;
        QString lost;  // empty: no message
        QByteArray log, err;
    } cases[] = {
        {"both lost while waiting",
         EndStep::Committed,
         {".Log.new", ".Err.new"},
         bothLost,
         missing,
         missing},
        {".Err lost after the .Log was placed",
         EndStep::LogPlaced,
         {".Err.new"},
         errLost,
         kLog,
         missing},
        {"placed whole", EndStep::PairPlaced, {}, QString(), kLog, kErr},
    };
    const QString transferred = QStringLiteral("Archivo : ") + in_ + QStringLiteral("/0985") +
                                kRuc + QStringLiteral("201312P.TXT transferido");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        killAt(c.step, kLines);
        for (const QString& aside : c.removed)
            ASSERT_TRUE(QFile::remove(pairFile(qPrintable(aside))));

        const Next n = next({pLine("5", "10", "F001")});
        EXPECT_EQ(n.outcome, ImportOutcome::Transferred);
        EXPECT_EQ(n.rows, 2);
        EXPECT_EQ(n.prompts,
                  (c.lost.isEmpty() ? QStringList{transferred} : QStringList{c.lost, transferred}));
        for (int settled = 0; settled < 2; ++settled) {
            EXPECT_EQ(read(pairFile(".Log")), c.log);
            EXPECT_EQ(read(pairFile(".Err")), c.err);
            for (const char* aside : {".Log.new", ".Err.new"})
                EXPECT_FALSE(QFileInfo::exists(pairFile(aside))) << aside;
            // Settled once: the next run finds no note.
            if (!settled) EXPECT_EQ(next().prompts, QStringList{kFieldCount});
        }
    }
}

// A copy of the installation (a backup put back, a move to another disk)
// gives every file a new number: the .Log put in place before the kill is
// still known by what it holds and kept, and its .Err is put in place
// beside it, without a word.
TEST_F(KilledRun, ACopiedInstallationKeepsTheLogPlacedBeforeTheKill) {
    killAt(EndStep::LogPlaced, kLines);
    ASSERT_TRUE(QFileInfo::exists(pairFile(".Err.new")));
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    copyTree(install_.sysPath(), copy.path());
    const QString placed = pairFile(".Log");
    moveTo(copy.path() + QLatin1Char('/'));
    ASSERT_NE(fileNumber(pairFile(".Log")), fileNumber(placed));

    const Next n = next();
    EXPECT_EQ(n.outcome, ImportOutcome::FieldCountRefused);
    EXPECT_EQ(n.rows, 1);
    EXPECT_EQ(n.prompts, QStringList{kFieldCount});
    EXPECT_EQ(read(pairFile(".Log")), kLog);
    EXPECT_EQ(read(pairFile(".Err")), kErr);
    for (const char* aside : {".Log.new", ".Err.new"})
        EXPECT_FALSE(QFileInfo::exists(pairFile(aside))) << aside;
}

// A waiting pair that lost a file, beside an earlier file of that name
// that the user cannot read: the earlier file is neither taken for none
// nor away on a guess, and it never stays beside the other run's file
// without a word. The settling stops, naming it, until it can be read.
TEST_F(KilledRun, AnEarlierFileThatCannotBeReadHoldsTheWaitingPairUntilItCanBe) {
    for (const char* lostAside : {".Log", ".Err"}) {
        SCOPED_TRACE(lostAside);
        const QString unreadable = pairFile(lostAside);
        const bool logLost = QByteArray(lostAside) == ".Log";
        killAt(EndStep::Committed, kLines);
        ASSERT_TRUE(QFile::remove(unreadable + QStringLiteral(".new")));
        const QByteArray file = QFile::encodeName(unreadable);
        ASSERT_EQ(::chmod(file.constData(), 0200), 0);
        std::optional<Next> refused;
        {
            OwnerRights owner;
            refused = next();
        }
        ASSERT_EQ(::chmod(file.constData(), 0600), 0);
        EXPECT_EQ(refused->outcome, ImportOutcome::RejectWriteFailed);
        EXPECT_EQ(refused->rows, 1);
        EXPECT_EQ(refused->prompts,
                  QStringList{QStringLiteral("No se puede leer el archivo ") + unreadable +
                              QStringLiteral(". Permita su lectura o retírelo e intente "
                                             "nuevamente por favor.")});
        EXPECT_EQ(read(pairFile(".Log")), kEarlier);
        EXPECT_EQ(read(pairFile(".Err")), kEarlier);

        const Next placed = next();
        ASSERT_EQ(placed.prompts.size(), 2);
        EXPECT_TRUE(placed.prompts.first().startsWith(
            logLost ? QStringLiteral("Se perdió el Archivo Log de la última importación")
                    : QStringLiteral("Se perdió el archivo de errores de la última importación")));
        EXPECT_EQ(read(pairFile(".Log")), logLost ? QByteArray("<missing>") : kLog);
        EXPECT_EQ(read(pairFile(".Err")), logLost ? kErr : QByteArray("<missing>"));
    }
}

// An earlier .Log larger than the part of it that is read is known by its
// size, its modification time and that part: left as it was, it is taken
// away for the lost .Log of the waiting pair. One with that size and
// that part but another time, edited beyond the part or copied by a copy
// that did not keep the times, cannot be told from it: it is kept, since
// it may be the user's, and the message names it as not belonging with
// the .Err put in place.
TEST_F(KilledRun, AnEarlierFileLargerThanThePartReadIsKnownByItsTimeToo) {
    const qint64 large = qint64(3) << 30;
    const QString lostLog = QStringLiteral(
                                "Se perdió el Archivo Log de la última importación: quedó "
                                "solo su archivo de errores ") +
                            pairFile(".Err") + QStringLiteral(", sin el Archivo Log ") +
                            pairFile(".Log") + QLatin1Char('.');
    enum class Then { AsItWas, EditedNearItsEnd, CopiedByCpR };
    for (const Then then : {Then::AsItWas, Then::EditedNearItsEnd, Then::CopiedByCpR}) {
        SCOPED_TRACE(int(then));
        moveTo(install_.sysPath());
        earlierPairOnly();
        const QByteArray log = QFile::encodeName(pairFile(".Log"));
        ASSERT_EQ(::truncate(log.constData(), large), 0);
        writeImport(kLines);
        runKilledAt(EndStep::Committed);
        QTemporaryDir copy;
        if (then == Then::CopiedByCpR) {
            // The whole installation, as "cp -r" copies it: every file
            // with the time of the copy.
            ASSERT_TRUE(copy.isValid());
            ASSERT_EQ(
                QProcess::execute(QStringLiteral("cp"),
                                  {QStringLiteral("-r"), install_.sysPath() + ".", copy.path()}),
                0);
            moveTo(copy.path() + QLatin1Char('/'));
            ASSERT_EQ(QFileInfo(pairFile(".Log")).size(), large);
        }
        ASSERT_TRUE(QFile::remove(pairFile(".Log.new")));
        if (then == Then::EditedNearItsEnd) {
            const int fd = ::open(log.constData(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, "x", 1, large - 2), 1);
            // Later than the note's time, even where the file system keeps
            // whole seconds only.
            struct stat st;
            ASSERT_EQ(::fstat(fd, &st), 0);
            const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
            ASSERT_EQ(::futimens(fd, times), 0);
            ::close(fd);
        }

        const Next n = next();
        EXPECT_EQ(n.rows, 1);
        const QString kept =
            QStringLiteral("Se perdió el Archivo Log de la última importación. El archivo ") +
            pairFile(".Log") +
            QStringLiteral(
                " se conservó porque no se puede saber si es el de una importación anterior o "
                "uno suyo, pero no corresponde al archivo de errores ") +
            pairFile(".Err") + QStringLiteral(" de la última importación.");
        EXPECT_EQ(n.prompts, (QStringList{then == Then::AsItWas ? lostLog : kept, kFieldCount}));
        EXPECT_EQ(QFileInfo::exists(pairFile(".Log")), then != Then::AsItWas);
        if (then != Then::AsItWas) EXPECT_EQ(QFileInfo(pairFile(".Log")).size(), large);
        EXPECT_EQ(read(pairFile(".Err")), kErr);
        // Settled once: the next run says nothing more.
        EXPECT_EQ(next().prompts, QStringList{kFieldCount});
    }
}

// An import cut short while it takes away the earlier file of a lost
// one's name, once it has moved it aside: the next import puts it back
// only when it is still the file it held there, whatever was added to it,
// and its name is free; then it tells it again, and it goes with the lost
// file, named, once. A held file that cannot go back (its name taken by a
// file saved since, or no move that never replaces) stays where it is,
// whole, and that import names it there, with the lost .Log and the file
// at its name that is not the pair's; what else stands at the .del
// name is left as it is. No later run moves either, not even one that
// writes a pair of its own once the user has moved the .Log away.
TEST_F(KilledRun, AnEarlierFileHeldWhenTheImportWasCutShortGoesBackOnlyAsItself) {
    enum class Then { Nothing, LineAddedAndLogSavedAnew, HeldFileReplaced };
    const QByteArray added = "añadida\r\n", saved = "nuevo\r\n", other = "otro\r\n";
    const QStringList rejecting{pLine("6", "10", "F001"), pLine("7", "12a", "F001")};
    for (const Fs fs : kEveryFs) {
        const FolderOn folder(fs, install_.sysPath() + QStringLiteral("pair"));
        if (!folder.ready()) continue;  // no tmpfs can be mounted here
        pairOn(folder);
        for (const Then then :
             {Then::Nothing, Then::LineAddedAndLogSavedAnew, Then::HeldFileReplaced}) {
            SCOPED_TRACE(std::string(fsName(fs)) + " " + std::to_string(int(then)));
            killAt(EndStep::Committed, kLines);
            ASSERT_TRUE(QFile::remove(pairFile(".Log.new")));
            runKilledAt(EndStep::EarlierAside);
            ASSERT_EQ(read(pairFile(".Log.del")), kEarlier);
            ASSERT_FALSE(QFileInfo::exists(pairFile(".Log")));
            QByteArray held = kEarlier;
            if (then == Then::LineAddedAndLogSavedAnew) {
                QFile f(pairFile(".Log.del"));
                ASSERT_TRUE(f.open(QIODevice::Append));
                f.write(added);
                held += added;
                plant(pairFile(".Log"), saved);
            } else if (then == Then::HeldFileReplaced) {
                ASSERT_TRUE(QFile::rename(pairFile(".Log.del"), pairFile(".Log.kept")));
                held = other;
                plant(pairFile(".Log.del"), other);
            }
            const bool goesBack = then == Then::Nothing && fs != Fs::NoReplace;

            std::optional<Next> n;
            {
                NoReplaceMissing missing(fs == Fs::NoReplace);
                n = next();
            }
            EXPECT_EQ(n->rows, 1);
            const QString said = then == Then::LineAddedAndLogSavedAnew
                                     ? lostLogBesideAnother() + QLatin1Char(' ') + heldLog()
                                 : then == Then::Nothing && !goesBack
                                     ? lostLog() + QLatin1Char(' ') + heldLog()
                                     : lostLog();
            EXPECT_EQ(n->prompts, (QStringList{said, kFieldCount}));
            const QByteArray log =
                then == Then::LineAddedAndLogSavedAnew ? saved : QByteArray("<missing>");
            const QByteArray del = goesBack ? QByteArray("<missing>") : held;
            EXPECT_EQ(read(pairFile(".Err")), kErr);
            for (int later = 0; later < 2; ++later) {
                EXPECT_EQ(read(pairFile(".Log")), log);
                EXPECT_EQ(read(pairFile(".Log.del")), del);
                for (const char* aside : {".Log.new", ".Err.new"})
                    EXPECT_FALSE(QFileInfo::exists(pairFile(aside))) << aside;
                if (!later) EXPECT_EQ(next().prompts, QStringList{kFieldCount});
            }
            // The user moves the .Log away; a run writes a pair of its own.
            QFile::remove(pairFile(".Log"));
            EXPECT_EQ(next(rejecting).prompts.size(), 1);
            EXPECT_EQ(read(pairFile(".Log")), crlf({rejecting[1]}));
            EXPECT_EQ(read(pairFile(".Log.del")), del);
            QFile::remove(pairFile(".Log.del"));
            QFile::remove(pairFile(".Log.kept"));
        }
    }
}

// A file at a .del name of the pair that the import did not put there,
// of any mode, is left as it is: by a run that writes its pair where no
// earlier one stands, by one that puts a waiting pair in place, by one
// that puts one that lost its .Log in place with no earlier .Log, and by
// one that must take the earlier .Log away and finds that name taken
// (the earlier .Log goes where it stands, looked at right before).
TEST_F(KilledRun, AFileAtADelNameTheImportDidNotPutThereIsLeftAsItIs) {
    enum class Pair { None, Waiting, LostLog, LostLogEarlierStands };
    const struct {
        const char* name;
        Pair pair;
        const char* del;
        mode_t mode;
    } cases[] = {
        {"no pair, a run with rejects", Pair::None, ".Log.del", 0644},
        {"no pair, a run with rejects", Pair::None, ".Err.del", 0000},
        {"a waiting pair, no earlier one, a clean run", Pair::Waiting, ".Err.del", 0644},
        {"a waiting pair that lost its .Log, no earlier .Log", Pair::LostLog, ".Log.del", 0000},
        {"a waiting pair that lost its .Log, the earlier .Log stands", Pair::LostLogEarlierStands,
         ".Log.del", 0644},
    };
    const QByteArray users = "del usuario\r\n";
    const QString transferred = QStringLiteral("Archivo : ") + in_ + QStringLiteral("/0985") +
                                kRuc + QStringLiteral("201312P.TXT transferido");
    for (const Fs fs : kEveryFs) {
        const FolderOn folder(fs, install_.sysPath() + QStringLiteral("pair"));
        if (!folder.ready()) continue;  // no tmpfs can be mounted here
        pairOn(folder);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fsName(fs)) + ", " + c.name + " " + c.del);
            if (c.pair == Pair::None) {
                earlierPairOnly();
            } else {
                killAt(EndStep::Committed, kLines);
            }
            if (c.pair == Pair::None || c.pair == Pair::Waiting)
                for (const char* earlier : {".Log", ".Err"})
                    ASSERT_TRUE(QFile::remove(pairFile(earlier)));
            if (c.pair == Pair::LostLog) ASSERT_TRUE(QFile::remove(pairFile(".Log")));
            if (c.pair == Pair::LostLog || c.pair == Pair::LostLogEarlierStands)
                ASSERT_TRUE(QFile::remove(pairFile(".Log.new")));
            plant(pairFile(c.del), users, c.mode);

            std::optional<Next> n;
            {
                NoReplaceMissing missing(fs == Fs::NoReplace);
                n = c.pair == Pair::None      ? next(kLines)
                    : c.pair == Pair::Waiting ? next({pLine("5", "10", "F001")})
                                              : next();
            }
            if (c.pair == Pair::None) {
                ASSERT_EQ(n->prompts.size(), 1);
                EXPECT_TRUE(n->prompts.first().contains(QStringLiteral("Verifique Archivo Log")));
            } else {
                EXPECT_EQ(n->prompts,
                          (c.pair == Pair::Waiting ? QStringList{transferred}
                                                   : QStringList{lostLog(), kFieldCount}));
            }
            const bool lost = c.pair == Pair::LostLog || c.pair == Pair::LostLogEarlierStands;
            EXPECT_EQ(read(pairFile(".Log")), lost ? QByteArray("<missing>") : kLog);
            EXPECT_EQ(read(pairFile(".Err")), kErr);
            EXPECT_EQ(read(pairFile(c.del)), users);
            EXPECT_EQ(modeOf(pairFile(c.del)), c.mode);
            QFile::remove(pairFile(c.del));
        }
    }
}

// The file number of what stands at the name (0: nothing).
ino_t numberOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Saves `bytes` at `path` as a new file of the user's, on the file number
// `number` where the file system gives it out again within a few dozen
// new files (an ordinary disk gives it to the very next one): true when
// the file got it.
bool saveOnNumber(const QString& path, ino_t number, const QByteArray& bytes) {
    QStringList tries;
    bool got = false;
    for (int i = 0; i < 64 && !got; ++i) {
        tries << path + QStringLiteral(".try%1").arg(i);
        QFile f(tries.last());
        if (!f.open(QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush())
            return false;
        f.close();
        got = numberOf(tries.last()) == number;
    }
    const bool placed = std::rename(QFile::encodeName(tries.last()).constData(),
                                    QFile::encodeName(path).constData()) == 0;
    tries.removeLast();
    for (const QString& t : tries) QFile::remove(t);
    return placed && got;
}

// A note that still names a held earlier .Log that is gone: an import was
// killed right after it moved the file aside and the user removed it, or
// an import removed it and then found the database held when it came to
// clear the note. A file of the user's saved at the .del name, on the very
// number the held file had (where the file system gives it out again), is
// not taken for it: it stays as it is, unnamed, the lost .Log is named,
// and the next run clears the note.
TEST_F(KilledRun, AFileOnTheNumberOfAHeldFileThatIsGoneIsNotTakenForIt) {
    enum class Stale { Killed, DatabaseHeld };
    const QByteArray users = "del usuario\r\n";
    int reused = 0;
    for (const Fs fs : kEveryFs) {
        const FolderOn folder(fs, install_.sysPath() + QStringLiteral("pair"));
        if (!folder.ready()) continue;  // no tmpfs can be mounted here
        pairOn(folder);
        const QString held = pairFile(".Log.del");
        for (const Stale stale : {Stale::Killed, Stale::DatabaseHeld}) {
            SCOPED_TRACE(std::string(fsName(fs)) +
                         (stale == Stale::Killed ? ", killed" : ", held"));
            killAt(EndStep::Committed, kLines);
            ASSERT_TRUE(QFile::remove(pairFile(".Log.new")));
            ino_t number = 0;
            if (stale == Stale::Killed) {
                runKilledAt(EndStep::EarlierAside);
                number = numberOf(held);
                ASSERT_TRUE(QFile::remove(held));
            } else {
                const Held h = heldFrom(EndStep::EarlierAside, [&] { number = numberOf(held); });
                EXPECT_EQ(h.outcome, ImportOutcome::Failed);
                ASSERT_EQ(h.prompts.size(), 1);
                EXPECT_TRUE(h.prompts.first().startsWith(QStringLiteral("Error Tecnico: ")));
                EXPECT_FALSE(standsAt(held));  // the run took it away
            }
            ASSERT_NE(number, ino_t(0));
            ASSERT_FALSE(install_.open()
                             ->scalar("select held_log_file from PENDING_PAIR")
                             .toString()
                             .isEmpty());
            if (saveOnNumber(held, number, users)) ++reused;

            std::optional<Next> n;
            {
                NoReplaceMissing missing(fs == Fs::NoReplace);
                n = next();
            }
            EXPECT_EQ(n->rows, 1);
            EXPECT_EQ(n->prompts, (QStringList{lostLog(), kFieldCount}));
            for (int later = 0; later < 2; ++later) {
                EXPECT_EQ(read(held), users);
                EXPECT_EQ(read(pairFile(".Log")), QByteArray("<missing>"));
                EXPECT_EQ(read(pairFile(".Err")), kErr);
                if (!later) EXPECT_EQ(next().prompts, QStringList{kFieldCount});
            }
            QFile::remove(held);
        }
    }
    // Where the disk gives numbers out again, the user's file got it.
    std::printf("the held file's number given to the user's file %d times\n", reused);
}

// An import killed right after it moved the earlier .Log aside; then the
// installation is copied (cp -a) to another folder of the disk or to a
// tmpfs, imported there with or without moves that never replace, or the
// same folder is seen through another device number (mounted again). A
// file at the .del name that the run knows for the held one (the same
// number and birth time, whatever the device) goes back and is told
// again, as on its own device; a copy, which it cannot know for it, is
// left as it is and named where it stands, beside the lost .Log. No later
// run moves either.
TEST_F(KilledRun, AHeldFileIsNamedWhereverTheFolderNowLives) {
    enum class Then { CopiedOnTheDisk, CopiedToATmpfs, CopiedWithoutNoReplace, OtherDevice };
    for (const Then then : {Then::CopiedOnTheDisk, Then::CopiedToATmpfs,
                            Then::CopiedWithoutNoReplace, Then::OtherDevice}) {
        SCOPED_TRACE(int(then));
        moveTo(install_.sysPath());
        {
            auto db = install_.open();
            db->exec(QStringLiteral("DROP TABLE IF EXISTS PENDING_PAIR"));
        }
        for (const char* aside : {".Log.new", ".Err.new", ".Log.del"})
            QFile::remove(pairFile(aside));
        killAt(EndStep::Committed, kLines);
        ASSERT_TRUE(QFile::remove(pairFile(".Log.new")));
        runKilledAt(EndStep::EarlierAside);
        ASSERT_EQ(read(pairFile(".Log.del")), kEarlier);
        QTemporaryDir copy;
        std::optional<testsupport::SmallTmpfs> tmpfs;
        if (then == Then::OtherDevice) {
            // What a mount through another device shows of the same file.
            auto db = install_.open();
            QStringList noted =
                db->scalar("select held_log_file from PENDING_PAIR").toString().split(':');
            ASSERT_GE(noted.size(), 2);
            noted[0] = QString::number(noted[0].toULongLong() + 1);
            db->exec(QStringLiteral("UPDATE PENDING_PAIR SET held_log_file = ?"),
                     {noted.join(QLatin1Char(':'))});
        } else {
            QString root = copy.path();
            if (then != Then::CopiedOnTheDisk) {
                tmpfs.emplace(64 * 1024);
                if (!tmpfs->mounted()) continue;  // no tmpfs can be mounted here
                root = tmpfs->path();
            }
            ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                                        {QStringLiteral("-a"), install_.sysPath() + ".", root}),
                      0);
            ASSERT_TRUE(QFile::remove(pairFile(".Log.del")));  // the original's
            moveTo(root + QLatin1Char('/'));
            ASSERT_EQ(read(pairFile(".Log.del")), kEarlier);
        }

        std::optional<Next> n;
        {
            NoReplaceMissing missing(then == Then::CopiedWithoutNoReplace);
            n = next();
        }
        const bool known = then == Then::OtherDevice;
        EXPECT_EQ(n->rows, 1);
        EXPECT_EQ(n->prompts,
                  (QStringList{known ? lostLog() : lostLog() + QLatin1Char(' ') + unsureLog(),
                               kFieldCount}));
        for (int later = 0; later < 2; ++later) {
            EXPECT_EQ(read(pairFile(".Log.del")), known ? QByteArray("<missing>") : kEarlier);
            EXPECT_EQ(read(pairFile(".Log")), QByteArray("<missing>"));
            EXPECT_EQ(read(pairFile(".Err")), kErr);
            if (!later) EXPECT_EQ(next().prompts, QStringList{kFieldCount});
        }
    }
}

// Two imports of one declaration at once, in two processes: while one
// holds the earlier .Log aside to take it away for the waiting pair's lost
// .Log, or has committed its rows and not yet put its pair in place, the
// other touches nothing of the pair and says why. The first then ends as
// it would alone, and what it says is true of what stands when it says
// it: a .Log the user saved meanwhile is named as not the pair's.
TEST_F(KilledRun, TwoImportsOfAPairNeverActOnItAtOnce) {
    const QString busy =
        QStringLiteral(
            "No se puede importar ahora: otra importación de esta declaración está usando su "
            "Archivo Log ") +
        pairFile(".Log") + QStringLiteral(" y su archivo de errores ") + pairFile(".Err") +
        QStringLiteral(".\nEspere a que termine e intente nuevamente por favor.");
    const QByteArray saved = "nuevo\r\n";

    // The first holds the earlier .Log aside.
    killAt(EndStep::Committed, kLines);
    ASSERT_TRUE(QFile::remove(pairFile(".Log.new")));
    {
        QProcess first;
        start(first, EndStep::EarlierAside, true);
        ASSERT_TRUE(stopped(first));
        const Next refused = next();
        EXPECT_EQ(refused.prompts, QStringList{busy});
        EXPECT_EQ(refused.rows, 1);
        EXPECT_EQ(read(pairFile(".Log.del")), kEarlier);
        EXPECT_FALSE(standsAt(pairFile(".Log")));
        EXPECT_EQ(read(pairFile(".Err.new")), kErr);
        plant(pairFile(".Log"), saved);
        const QString said = goOn(first);
        EXPECT_TRUE(said.contains(lostLogBesideAnother())) << said.toStdString();
        EXPECT_TRUE(said.contains(kFieldCount)) << said.toStdString();
    }
    EXPECT_EQ(read(pairFile(".Log")), saved);
    EXPECT_FALSE(standsAt(pairFile(".Log.del")));
    EXPECT_EQ(read(pairFile(".Err")), kErr);
    EXPECT_EQ(next().prompts, QStringList{kFieldCount});

    // The first has committed its rows and not yet put its pair in place.
    earlierPairOnly();
    writeImport(kLines);
    {
        QProcess first;
        start(first, EndStep::Committed, true);
        ASSERT_TRUE(stopped(first));
        const Next refused = next(kLines);
        EXPECT_EQ(refused.prompts, QStringList{busy});
        EXPECT_EQ(refused.rows, 1);
        EXPECT_EQ(read(pairFile(".Log.new")), kLog);
        EXPECT_EQ(read(pairFile(".Err.new")), kErr);
        const QString said = goOn(first);
        EXPECT_TRUE(said.contains(QStringLiteral("Verifique Archivo Log: ") + pairFile(".Log")))
            << said.toStdString();
    }
    EXPECT_EQ(read(pairFile(".Log")), kLog);
    EXPECT_EQ(read(pairFile(".Err")), kErr);
    for (const char* aside : {".Log.new", ".Err.new"})
        EXPECT_FALSE(standsAt(pairFile(aside))) << aside;
    const Next after = next();
    EXPECT_EQ(after.prompts, QStringList{kFieldCount});
    EXPECT_EQ(after.rows, 1);
}

// A waiting pair is put in place only under the pair's lock. A file at the
// lock's name that no import made (one with the user's text in it, read
// only) is kept as it is and named; a lock that cannot be had (a file
// system without locks, a folder where no file can be made) is said; the
// pair stays aside meanwhile, with its rows. A lock file that a killed
// import left is taken over, and taken away once the pair is in place, as
// is one the import made.
TEST_F(KilledRun, AWaitingPairIsPutInPlaceOnlyUnderItsLock) {
    const QString lock = pairFile(".lock");
    const QByteArray users = "no borrar\r\n";
    enum class At { UsersFile, LeftLock, Nothing };
    const struct {
        const char* name;
        At at;
        platform::LockStep step;
        int error;  // met at that step
    } cases[] = {
        {"the user's file", At::UsersFile, platform::LockStep::Lock, 0},
        {"no locks", At::LeftLock, platform::LockStep::Lock, ENOLCK},
        {"no file can be made", At::Nothing, platform::LockStep::Make, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        killAt(EndStep::Committed, kLines);
        ASSERT_TRUE(standsAt(lock)) << "left by the killed import";
        if (c.at != At::LeftLock) ASSERT_TRUE(QFile::remove(lock));
        if (c.at == At::UsersFile) plant(lock, users, 0444);
        const Next refused = next({QStringLiteral("a|b|")}, [&c](platform::LockStep step, bool) {
            return step == c.step ? c.error : 0;
        });
        EXPECT_EQ(refused.prompts,
                  QStringList{c.at == At::UsersFile
                                  ? foreignLockText(lock)
                                  : unknownHolderText(c.step, c.error, lock, pairFile(".Log"),
                                                      pairFile(".Err"))});
        EXPECT_EQ(refused.rows, 1);
        EXPECT_EQ(read(pairFile(".Log.new")), kLog);
        EXPECT_EQ(read(pairFile(".Err.new")), kErr);
        EXPECT_EQ(read(pairFile(".Log")), kEarlier);
        EXPECT_EQ(read(lock), c.at == At::UsersFile  ? users
                              : c.at == At::LeftLock ? platform::LockFile::kLockMark
                                                     : QByteArray("<missing>"));
        if (c.at == At::UsersFile) {
            EXPECT_EQ(modeOf(lock), mode_t(0444));
            ASSERT_TRUE(QFile::remove(lock));
        }

        const Next settled = next();
        EXPECT_EQ(settled.prompts, QStringList{kFieldCount});
        EXPECT_EQ(read(pairFile(".Log")), kLog);
        EXPECT_EQ(read(pairFile(".Err")), kErr);
        EXPECT_FALSE(standsAt(lock)) << "taken over and taken away";
    }
}

// A lock file that a killed import left stops no later import, and the
// import that takes it over takes it away once its pair is in place: on a
// disk that locks any file, and on a file system that places an exclusive
// lock only on a file opened for writing. An earlier version's empty file
// is taken over there too (opened for writing) and left where it stood.
// Where the lock cannot be had for another reason, the message names the
// reason with the system's number: the leftover may be opened only for
// reading where locks need writing, or it cannot be opened at all for a
// reason other than its mode (the process's or the system's file numbers
// all taken, a failing disk); the pair stays aside with its rows, the file
// as it was, and the next import settles all.
TEST_F(KilledRun, ALockFileAKilledImportLeftStopsNoLaterImport) {
    const QString lock = pairFile(".lock");
    const QByteArray mark = platform::LockFile::kLockMark;
    // Like NFS: an exclusive lock only on a file opened for writing, and no
    // file made without a name.
    const auto rule = [](platform::LockStep step, bool forWriting) {
        if (step == platform::LockStep::Nameless) return EOPNOTSUPP;
        return step == platform::LockStep::Lock && !forWriting ? EBADF : 0;
    };
    const QString unknown =
        QStringLiteral(
            ", así que no se puede saber si otra importación de esta declaración está usando su "
            "Archivo Log ") +
        pairFile(".Log") + QStringLiteral(" y su archivo de errores ") + pairFile(".Err") +
        QStringLiteral(".\n");
    const auto notOpened = [&](int error) {
        return QStringLiteral(
                   "No se puede importar ahora: no se pudo abrir el archivo de bloqueo ") +
               lock + QStringLiteral(" (error del sistema ") + QString::number(error) +
               QLatin1Char(')') + unknown + QStringLiteral("Intente nuevamente por favor.");
    };
    const struct {
        const char* what;
        bool earlierVersions;  // the leftover is empty, as an earlier version left it
        platform::LockFault fault;
        QString refused;  // "": the import goes through
    } cases[] = {
        {"a disk", false, {}, {}},
        {"locks only for writing", false, rule, {}},
        {"an earlier version's file, locks only for writing", true, rule, {}},
        {"locks only for writing, a file this account may only read", false,
         [rule](platform::LockStep step, bool forWriting) {
             return step == platform::LockStep::Open && forWriting ? EACCES
                                                                   : rule(step, forWriting);
         },
         QStringLiteral("No se puede importar ahora: el sistema no permitió bloquear el archivo ") +
             lock + QStringLiteral(" (error del sistema ") + QString::number(EBADF) +
             QStringLiteral("), que esta cuenta solo puede abrir para lectura") + unknown +
             QStringLiteral(
                 "Si ninguna otra importación de esta declaración está en curso, retírelo e "
                 "intente nuevamente por favor.")},
        {"the process's file numbers all taken", false,
         [](platform::LockStep step, bool) {
             return step == platform::LockStep::Open ? EMFILE : 0;
         },
         notOpened(EMFILE)},
        {"the system's file numbers all taken", true,
         [](platform::LockStep step, bool) {
             return step == platform::LockStep::Open ? ENFILE : 0;
         },
         notOpened(ENFILE)},
        {"a failing disk", false,
         [](platform::LockStep step, bool) { return step == platform::LockStep::Open ? EIO : 0; },
         notOpened(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        killAt(EndStep::Committed, kLines);
        ASSERT_EQ(read(lock), mark) << "left by the killed import";
        const QByteArray left = c.earlierVersions ? QByteArray() : mark;
        if (c.earlierVersions) plant(lock, QByteArray(), 0600);
        const Next n = next({QStringLiteral("a|b|")}, c.fault);
        EXPECT_EQ(n.rows, 1);
        if (c.refused.isEmpty()) {
            EXPECT_EQ(n.prompts, QStringList{kFieldCount});
            EXPECT_EQ(read(pairFile(".Log")), kLog);
            EXPECT_EQ(read(pairFile(".Err")), kErr);
            EXPECT_EQ(read(lock), c.earlierVersions ? left : QByteArray("<missing>"));
            // And again, with nothing left of the kill.
            EXPECT_EQ(next({QStringLiteral("a|b|")}, c.fault).prompts, QStringList{kFieldCount});
            EXPECT_EQ(read(lock), c.earlierVersions ? left : QByteArray("<missing>"));
            QFile::remove(lock);
            continue;
        }
        EXPECT_EQ(n.prompts, QStringList{c.refused});
        EXPECT_EQ(read(pairFile(".Log.new")), kLog);
        EXPECT_EQ(read(pairFile(".Log")), kEarlier);
        EXPECT_EQ(read(lock), left);
        const Next settled = next();
        EXPECT_EQ(settled.prompts, QStringList{kFieldCount});
        EXPECT_EQ(read(pairFile(".Log")), kLog);
        EXPECT_EQ(read(pairFile(".Err")), kErr);
        EXPECT_EQ(read(lock), c.earlierVersions ? left : QByteArray("<missing>"));
        QFile::remove(lock);
    }
}

// In a report folder that two accounts share (mode 0777), an import of one
// account killed after its commit leaves its lock file; the other
// account's next import takes it over, puts the waiting pair in place and
// takes the file away, and so does the next one of the first account.
// Also where locks need a file opened for writing.
TEST_F(KilledRun, AKilledImportsLockFileStopsNoImportOfAnotherAccount) {
    const auto user = testsupport::OtherUser::find();
    if (!user || !user->testIsRoot()) GTEST_SKIP() << "this run cannot act as two accounts";
    // The pair's folder (the installation's, where the report names start)
    // is shared; the rest is the other account's.
    ASSERT_TRUE(user->own(root_));
    ASSERT_EQ(::chmod(QFile::encodeName(root_).constData(), 0777), 0);
    if (!user->reaches(root_)) GTEST_SKIP() << "the other account cannot reach the folder";
    const QString importFile = in_ + QStringLiteral("/0985") + kRuc + QStringLiteral("201312P.TXT");
    const QString lock = pairFile(".lock");
    // Like NFS: an exclusive lock only on a file opened for writing, and no
    // file made without a name.
    const auto rule = [](platform::LockStep step, bool forWriting) {
        if (step == platform::LockStep::Nameless) return EOPNOTSUPP;
        return step == platform::LockStep::Lock && !forWriting ? EBADF : 0;
    };
    for (const bool forWritingOnly : {false, true}) {
        SCOPED_TRACE(forWritingOnly ? "like NFS" : "any lock");
        const platform::LockFault fault =
            forWritingOnly ? platform::LockFault(rule) : platform::LockFault();
        killAt(EndStep::Committed, kLines);
        ASSERT_EQ(read(lock), platform::LockFile::kLockMark) << "left by the killed import";
        ASSERT_TRUE(user->own(importFile));
        const std::optional<QByteArray> said = user->call([&] {
            const Next n = next({QStringLiteral("a|b|")}, fault);
            return (n.prompts.join(QLatin1Char('\n')) + QStringLiteral("\nrows: ") +
                    QString::number(n.rows))
                .toUtf8();
        });
        ASSERT_TRUE(said.has_value());
        EXPECT_EQ(QString::fromUtf8(*said), kFieldCount + QStringLiteral("\nrows: 1"));
        EXPECT_EQ(read(pairFile(".Log")), kLog);
        EXPECT_EQ(read(pairFile(".Err")), kErr);
        EXPECT_FALSE(standsAt(lock)) << "taken over and taken away";
        EXPECT_EQ(next({QStringLiteral("a|b|")}, fault).prompts, QStringList{kFieldCount});
        EXPECT_FALSE(standsAt(lock));
    }
}

// An empty lock file of this account's that the other account cannot open
// at all (as an earlier build left it, killed before its mark: mode 0600)
// stops the other account's import where it must act on the pair, with the
// owner named and what to do, only until this account's next import, which
// gives it the lock file's rights; then the other account's import goes
// through.
TEST_F(KilledRun, AnEmptyLockFileOfAnotherAccountStopsOnlyUntilItsOwnerImports) {
    const auto user = testsupport::OtherUser::find();
    if (!user || !user->testIsRoot()) GTEST_SKIP() << "this run cannot act as two accounts";
    ASSERT_TRUE(user->own(root_));
    ASSERT_EQ(::chmod(QFile::encodeName(root_).constData(), 0777), 0);
    if (!user->reaches(root_)) GTEST_SKIP() << "the other account cannot reach the folder";
    const QString importFile = in_ + QStringLiteral("/0985") + kRuc + QStringLiteral("201312P.TXT");
    const QString lock = pairFile(".lock");
    const QString owner = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    plant(lock, QByteArray(), 0600);
    const auto othersImport = [&] {
        writeImport(kLines);
        EXPECT_TRUE(user->own(importFile));
        const std::optional<QByteArray> said = user->call([&] {
            const Next n = next(kLines);
            return (n.prompts.join(QLatin1Char('\n')) + QStringLiteral("\nrows: ") +
                    QString::number(n.rows))
                .toUtf8();
        });
        return said ? QString::fromUtf8(*said) : QStringLiteral("<no answer>");
    };
    EXPECT_EQ(
        othersImport(),
        QStringLiteral("No se puede importar ahora: no se puede comprobar el archivo de "
                       "bloqueo ") +
            lock + QStringLiteral(", del usuario ") + owner +
            QStringLiteral(", que esta cuenta no puede abrir, así que no se puede saber si otra "
                           "importación de esta declaración está usando su Archivo Log ") +
            pairFile(".Log") + QStringLiteral(" y su archivo de errores ") + pairFile(".Err") +
            QStringLiteral(
                ".\nSi ninguna otra importación de esta declaración está en curso, pida al "
                "usuario ") +
            owner +
            QStringLiteral(
                " que lo retire, o importe una vez desde esa cuenta, e intente nuevamente "
                "por favor.\nrows: 0"));
    EXPECT_EQ(read(pairFile(".Log")), kEarlier);
    EXPECT_EQ(next().prompts, QStringList{kFieldCount});
    EXPECT_EQ(modeOf(lock), mode_t(0666));
    EXPECT_TRUE(othersImport().endsWith(QStringLiteral("\nrows: 1")));
    EXPECT_EQ(read(pairFile(".Log")), kLog);
    EXPECT_EQ(read(lock), QByteArray());
}

// In a report folder that two accounts share with the sticky bit (mode
// 1777), only a file's owner may replace it: a pair of one account's, of
// any mode (0600 under umask 077, which the other account cannot even
// read), is never passed to the other account's import. That import stops
// at its first reject, nothing of it stays, the pair stays as it was, and
// the message names the owner and what to do (nothing holds the file).
TEST_F(KilledRun, AnotherAccountsPairInAStickyFolderIsNamedWithItsOwner) {
    const auto user = testsupport::OtherUser::find();
    if (!user || !user->testIsRoot()) GTEST_SKIP() << "this run cannot act as two accounts";
    // The installation is the other account's, the folder that holds the
    // pair this account's.
    ASSERT_TRUE(user->own(root_));
    ASSERT_EQ(::chown(QFile::encodeName(root_).constData(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root_).constData(), 01777), 0);
    if (!user->reaches(root_)) GTEST_SKIP() << "the other account cannot reach the folder";
    QString folder = root_;
    if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    const QString owner = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    for (const mode_t mode : {mode_t(0644), mode_t(0666), mode_t(0600)}) {
        SCOPED_TRACE(mode);
        // This account's pair.
        for (const char* extension : {".Log", ".Err"}) {
            QFile::remove(pairFile(extension));
            plant(pairFile(extension), kEarlier, mode);
        }
        writeImport(kLines);
        ASSERT_TRUE(user->own(importFile()));
        EXPECT_EQ(nextAs(*user, kLines),
                  QStringLiteral("No se puede reemplazar el archivo ") + pairFile(".Log") +
                      QStringLiteral(": es del usuario ") + owner +
                      QStringLiteral(", y la carpeta ") + folder +
                      QStringLiteral(" solo deja a cada usuario reemplazar o retirar sus propios "
                                     "archivos.\nPida al usuario ") +
                      owner +
                      QStringLiteral(" que lo retire, e intente nuevamente por favor.\nrows: 0"));
        for (const char* extension : {".Log", ".Err"}) {
            EXPECT_EQ(read(pairFile(extension)), kEarlier);
            EXPECT_FALSE(standsAt(pairFile(extension) + QStringLiteral(".new")));
        }
        EXPECT_FALSE(standsAt(pairFile(".lock")));
    }
}

// In a report folder of this account's that the other account can write
// in (mode 0777, as two accounts share one), this account's pair, of any
// mode (0644 or 0666 under the usual umask 022, 0600 under umask 077,
// which the other account cannot read), is the other account's import's
// to replace: the import goes through and its own pair, 0600 under its
// umask 077, takes the place of this one. Where the other account cannot
// write in the folder (0755) its import stops at its first reject with
// nothing of it kept, the pair as it was, and a message that names the
// pair's owner and what to do (nothing holds the file).
TEST_F(KilledRun, AnotherAccountsPairIsReplacedWhereTheFolderLetsOrItsOwnerIsNamed) {
    const auto user = testsupport::OtherUser::find();
    if (!user || !user->testIsRoot()) GTEST_SKIP() << "this run cannot act as two accounts";
    if (!pairInSharedFolder(*user)) GTEST_SKIP() << "the other account cannot reach the folder";
    const QString folder = sharedFolder();
    const QString owner = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const struct {
        mode_t folderMode;
        mode_t pairMode;
    } cases[] = {{0777, 0644}, {0777, 0666}, {0777, 0600}, {0755, 0644}, {0755, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("folder %1, pair %2")
                         .arg(c.folderMode, 0, 8)
                         .arg(c.pairMode, 0, 8)
                         .toStdString());
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        for (const char* extension : {".Log", ".Err"}) {
            QFile::remove(pairFile(extension));
            plant(pairFile(extension), kEarlier, c.pairMode);
        }
        writeImport(kLines);
        ASSERT_TRUE(user->own(importFile()));
        const QString text = nextAs(*user, kLines);
        if (c.folderMode == 0777) {
            EXPECT_TRUE(text.contains(QStringLiteral("Verifique Archivo Log: ") + pairFile(".Log")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Permiso denegado"))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("\nrows: 1"))) << text.toStdString();
            EXPECT_EQ(read(pairFile(".Log")), kLog);
            EXPECT_EQ(read(pairFile(".Err")), kErr);
            for (const char* extension : {".Log", ".Err"}) {
                struct stat st;
                ASSERT_EQ(::lstat(QFile::encodeName(pairFile(extension)).constData(), &st), 0);
                EXPECT_EQ(st.st_uid, user->uid()) << "the other account's pair now";
                EXPECT_EQ(st.st_mode & 07777, mode_t(0600)) << extension;
            }
            // The rows go for the next case.
            auto db = install_.open();
            db->exec(QStringLiteral("DELETE FROM TMPF985PERDET"), {},
                     platform::ExecMode::FailOnError);
            db->exec(QStringLiteral("DELETE FROM TMPF985PERCAB"), {},
                     platform::ExecMode::FailOnError);
        } else {
            EXPECT_EQ(text, QStringLiteral("No se puede reemplazar el archivo ") +
                                pairFile(".Log") + QStringLiteral(": es del usuario ") + owner +
                                QStringLiteral(", y esta cuenta no puede escribir en la carpeta ") +
                                folder +
                                QStringLiteral(".\nPida que le permitan escribir en ella e intente "
                                               "nuevamente por favor.\nrows: 0"));
            for (const char* extension : {".Log", ".Err"})
                EXPECT_EQ(read(pairFile(extension)), kEarlier);
        }
        for (const char* extension : {".Log", ".Err"})
            EXPECT_FALSE(standsAt(pairFile(extension) + QStringLiteral(".new")));
        EXPECT_FALSE(standsAt(pairFile(".lock")));
    }
}

// Another account's pair that this account cannot read (0600, under
// umask 077), in a folder that lets this account replace it, is noted by
// what this account can know of it, its size and modification time: an
// import killed after its commit is settled by the next one, and where the
// pair's .Log was lost meanwhile, the file at its name, which cannot be
// told from the earlier one, is kept and named, never taken away. A pair
// aside that the settling import must read and cannot, another account's,
// stops it with the owner named and what to do; that account's import
// settles it.
TEST_F(KilledRun, AnotherAccountsPairThatCannotBeReadIsNotedForTheNextImport) {
    const auto user = testsupport::OtherUser::find();
    if (!user || !user->testIsRoot()) GTEST_SKIP() << "this run cannot act as two accounts";
    if (!pairInSharedFolder(*user)) GTEST_SKIP() << "the other account cannot reach the folder";
    ASSERT_EQ(::chmod(QFile::encodeName(sharedFolder()).constData(), 0777), 0);
    const QString owner = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    // This account's pair, 0600, and the other account's import of kLines
    // killed once it has committed.
    const auto othersKilledImport = [&] {
        earlierPairOnly();
        for (const char* extension : {".Log", ".Err"}) {
            QFile::remove(pairFile(extension));
            plant(pairFile(extension), kEarlier, 0600);
        }
        writeImport(kLines);
        ASSERT_TRUE(user->own(importFile()));
        const mode_t umask = ::umask(077);
        runKilledAt(EndStep::Committed, &*user);
        ::umask(umask);
        ASSERT_EQ(read(pairFile(".Log.new")), kLog);
    };

    othersKilledImport();
    struct stat earlier;
    ASSERT_EQ(::lstat(QFile::encodeName(pairFile(".Log")).constData(), &earlier), 0);
    {
        auto db = install_.open();
        EXPECT_EQ(db->scalar("select earlier_log_size from PENDING_PAIR").toLongLong(),
                  kEarlier.size());
        EXPECT_TRUE(db->scalar("select earlier_log_sha256 from PENDING_PAIR").toString().isEmpty())
            << "nothing read of it";
        EXPECT_EQ(db->scalar("select earlier_log_mtime from PENDING_PAIR").toLongLong(),
                  qint64(earlier.st_mtim.tv_sec) * 1000000000 + earlier.st_mtim.tv_nsec);
    }
    EXPECT_EQ(nextAs(*user, {QStringLiteral("a|b|")}), kFieldCount + QStringLiteral("\nrows: 1"));
    EXPECT_EQ(read(pairFile(".Log")), kLog);
    EXPECT_EQ(read(pairFile(".Err")), kErr);

    othersKilledImport();
    ASSERT_TRUE(QFile::remove(pairFile(".Log.new")));
    EXPECT_EQ(
        nextAs(*user, {QStringLiteral("a|b|")}),
        QStringLiteral("Se perdió el Archivo Log de la última importación. El archivo ") +
            pairFile(".Log") +
            QStringLiteral(" se conservó porque no se puede saber si es el de una importación "
                           "anterior o uno suyo, pero no corresponde al archivo de errores ") +
            pairFile(".Err") + QStringLiteral(" de la última importación.\n") + kFieldCount +
            QStringLiteral("\nrows: 1"));
    EXPECT_EQ(read(pairFile(".Log")), kEarlier);
    EXPECT_EQ(modeOf(pairFile(".Log")), mode_t(0600));
    EXPECT_EQ(read(pairFile(".Err")), kErr);

    // This account's import killed after its commit, under umask 077.
    earlierPairOnly();
    writeImport(kLines);
    const mode_t umask = ::umask(077);
    runKilledAt(EndStep::Committed);
    ::umask(umask);
    ASSERT_EQ(modeOf(pairFile(".Log.new")), mode_t(0600));
    EXPECT_EQ(
        nextAs(*user, {QStringLiteral("a|b|")}),
        QStringLiteral("No se puede leer el archivo ") + pairFile(".Log.new") +
            QStringLiteral(": es del usuario ") + owner +
            QStringLiteral(", y esta cuenta no tiene permiso para leerlo.\nPida al usuario ") +
            owner +
            QStringLiteral(" que permita su lectura o que lo retire, e intente nuevamente por "
                           "favor.\nrows: 1"));
    EXPECT_EQ(read(pairFile(".Log")), kEarlier);
    EXPECT_EQ(read(pairFile(".Log.new")), kLog);
    // The advice followed: the owner lets the pair aside be read, and the
    // refused account's next import settles it.
    for (const char* extension : {".Log.new", ".Err.new"})
        ASSERT_EQ(::chmod(QFile::encodeName(pairFile(extension)).constData(), 0644), 0);
    EXPECT_EQ(nextAs(*user, {QStringLiteral("a|b|")}), kFieldCount + QStringLiteral("\nrows: 1"));
    EXPECT_EQ(read(pairFile(".Log")), kLog);
    EXPECT_EQ(read(pairFile(".Err")), kErr);
    EXPECT_FALSE(standsAt(pairFile(".Log.new")));
}

// A pair that an import of another account left waiting aside (killed
// after its commit), and that this account's import cannot put in place,
// stops that import with the account named and advice that the folder lets
// it follow (nothing holds a file). In a folder with the sticky bit (1777)
// only their owner can move or take them away, whatever their mode or this
// account's umask: it is asked to take them away. In the importer's own
// folder (0755), a third account's pair that this one cannot read: its
// owner can let it be read but take nothing away there, and this account
// can. The advice followed, the next import goes through and its own pair
// stands at the names.
TEST_F(KilledRun, AnotherAccountsWaitingPairIsNamedWithAdviceTheFolderLetsBeFollowed) {
    const auto user = testsupport::OtherUser::find();
    if (!user || !user->testIsRoot()) GTEST_SKIP() << "this run cannot act as two accounts";
    if (!pairInSharedFolder(*user)) GTEST_SKIP() << "the other account cannot reach the folder";
    const QString folder = sharedFolder();
    const QString owner = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    // An account with no name, that only owns the pair.
    constexpr uid_t kThird = 65533;
    const struct {
        const char* what;
        mode_t folderMode;
        mode_t killedUmask;
        mode_t importerUmask;
        bool third;  // the pair handed to the third account, in the importer's own folder
    } cases[] = {
        {"sticky, pair 0644, importer umask 022", 01777, 022, 022, false},
        {"sticky, pair 0644, importer umask 077", 01777, 022, 077, false},
        {"sticky, pair 0600, importer umask 022", 01777, 077, 022, false},
        {"sticky, pair 0600, importer umask 077", 01777, 077, 077, false},
        {"the importer's own 0755 folder, a third account's pair 0600", 0755, 077, 077, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        // No earlier pair: nothing stands at the names.
        earlierPairOnly();
        for (const char* extension : {".Log", ".Err"})
            ASSERT_TRUE(QFile::remove(pairFile(extension)));
        writeImport(kLines);
        const mode_t umask = ::umask(c.killedUmask);
        runKilledAt(EndStep::Committed);
        ::umask(umask);
        ASSERT_EQ(read(pairFile(".Log.new")), kLog);
        QString pairOwner = owner;
        if (c.third) {
            ASSERT_TRUE(user->own(folder));
            for (const char* extension : {".Log.new", ".Err.new"})
                ASSERT_EQ(
                    ::chown(QFile::encodeName(pairFile(extension)).constData(), kThird, kThird), 0);
            pairOwner = QString::number(kThird);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        writeImport(kLines);
        ASSERT_TRUE(user->own(importFile()));
        const QString refused = nextAs(*user, kLines, c.importerUmask);
        if (c.third)
            EXPECT_EQ(refused,
                      QStringLiteral("No se puede leer el archivo ") + pairFile(".Log.new") +
                          QStringLiteral(": es del usuario ") + pairOwner +
                          QStringLiteral(
                              ", y esta cuenta no tiene permiso para leerlo.\nPida al usuario ") +
                          pairOwner +
                          QStringLiteral(" que permita su lectura, o retírelo, e intente "
                                         "nuevamente por favor.\nrows: 1"));
        else
            EXPECT_EQ(refused,
                      QStringLiteral("No se puede poner en su lugar el Archivo Log y el archivo "
                                     "de errores de la última importación, que quedaron aparte "
                                     "en ") +
                          pairFile(".Log.new") + QStringLiteral(" y ") + pairFile(".Err.new") +
                          QStringLiteral(": son del usuario ") + pairOwner +
                          QStringLiteral(", y la carpeta ") + folder +
                          QStringLiteral(" solo deja a cada usuario reemplazar o retirar sus "
                                         "propios archivos.\nPida al usuario ") +
                          pairOwner +
                          QStringLiteral(" que los retire, e intente nuevamente por "
                                         "favor.\nrows: 1"));
        EXPECT_EQ(read(pairFile(".Log.new")), kLog);
        EXPECT_EQ(read(pairFile(".Err.new")), kErr);
        // The advice followed: the pair aside taken away.
        for (const char* extension : {".Log.new", ".Err.new"})
            ASSERT_TRUE(QFile::remove(pairFile(extension)));
        const QString text = nextAs(*user, kLines, c.importerUmask);
        EXPECT_TRUE(text.contains(QStringLiteral("Verifique Archivo Log: ") + pairFile(".Log")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Pida"))) << text.toStdString();
        for (const char* extension : {".Log", ".Err"}) {
            struct stat st;
            ASSERT_EQ(::lstat(QFile::encodeName(pairFile(extension)).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, user->uid()) << extension;
        }
    }
}

// In a folder this account cannot write in, nothing of the pair can be
// made, replaced or taken away: the pair a killed import of its own left
// waiting aside, what one killed before its commit left there, or the
// first reject of a run with nothing aside, stops the import with the
// folder named and what to do (nothing holds a file there), no row of it
// kept and every file as it was. Once the folder lets it write, the next
// import settles all.
TEST_F(KilledRun, AFolderThisAccountCannotWriteInIsNamedAsSuch) {
    const QString folder = root_ + QStringLiteral("closed");
    rpt_ = folder + QStringLiteral("/RPT");
    ASSERT_TRUE(QDir().mkpath(rpt_));
    const QString refused =
        QStringLiteral("No se puede escribir el Archivo Log ") + pairFile(".Log") +
        QStringLiteral(" ni el archivo de errores ") + pairFile(".Err") +
        QStringLiteral(": esta cuenta no puede escribir en la carpeta ") + folder +
        QStringLiteral(".\nPida que le permitan escribir en ella e intente nuevamente por favor.");
    const struct {
        const char* what;
        std::optional<EndStep> killed;
        int rows;  // the detail rows the refused import leaves
    } cases[] = {
        {"its pair waiting aside", EndStep::Committed, 1},
        {"what a run killed before its commit left aside", EndStep::PairAside, 0},
        {"nothing aside", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        if (c.killed)
            killAt(*c.killed, kLines);
        else
            earlierPairOnly();
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        std::optional<Next> n;
        {
            OwnerRights owner;
            n = next(kLines);
        }
        EXPECT_EQ(n->prompts, QStringList{refused});
        EXPECT_EQ(n->rows, c.rows);
        EXPECT_EQ(read(pairFile(".Log")), kEarlier);
        EXPECT_EQ(read(pairFile(".Err")), kEarlier);
        EXPECT_EQ(read(pairFile(".Log.new")), c.killed ? kLog : QByteArray("<missing>"));
        EXPECT_EQ(read(pairFile(".Err.new")), c.killed ? kErr : QByteArray("<missing>"));

        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        EXPECT_EQ(next().prompts, QStringList{kFieldCount});
        const bool placed = c.killed == EndStep::Committed;
        EXPECT_EQ(read(pairFile(".Log")), placed ? kLog : kEarlier);
        EXPECT_EQ(read(pairFile(".Err")), placed ? kErr : kEarlier);
        for (const char* aside : {".Log.new", ".Err.new", ".lock"})
            EXPECT_FALSE(standsAt(pairFile(aside))) << aside;
    }
}

// The lock ends with the import's work: while the first import asks
// whether to show its listing, and while it shows it, a second import of
// the declaration goes through and writes its own pair. The listing the
// first one shows is still made of its own rejects.
TEST_F(KilledRun, TheLockEndsOnceThePairIsInPlaceAndTheListingIsTheRunsOwn) {
    class AskedThen : public testsupport::ScriptedMessages {
    public:
        std::function<void()> atQuestion;
        int show(const QString& prompt, int style, const QString& title) override {
            if (atQuestion && prompt.contains(QStringLiteral("¿Desea Visualizar"))) atQuestion();
            return ScriptedMessages::show(prompt, style, title);
        }
    } boxes;
    earlierPairOnly();
    writeImport(kLines);
    const QStringList others{pLine("3", "10", "F001"), pLine("4", "12b", "F001")};
    QStringList said;
    const auto another = [&] {
        EXPECT_FALSE(standsAt(pairFile(".lock")));
        writeImport(others);
        QProcess child;
        start(child);
        ASSERT_TRUE(child.waitForFinished(60000));
        said << QString::fromUtf8(child.readAllStandardError());
    };
    boxes.atQuestion = another;
    boxes.answer(platform::vbYes);
    auto db = install_.open();
    setDeclaration(QStringLiteral("201312"), db.get(), rpt_);
    ImportRequest rq;
    rq.kind = ImportKind::Percepciones;
    rq.folder = in_;
    rq.db = db.get();
    QByteArray listing;
    rq.showReport = [&](const QString&) {
        listing = read(platform::nativePath(gsArchivoRep));
        another();
    };
    EXPECT_EQ(runImport(rq).outcome, ImportOutcome::TransferredRejects);
    goBaseDatos = nullptr;
    ASSERT_EQ(said.size(), 2);
    for (const QString& s : said) {
        EXPECT_FALSE(s.contains(QStringLiteral("No se puede importar ahora"))) << s.toStdString();
        EXPECT_TRUE(s.contains(QStringLiteral("Verifique Archivo Log: ") + pairFile(".Log")))
            << s.toStdString();
    }
    EXPECT_TRUE(listing.contains("20500000008 0001        2 El importe")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("20500000008 0001        4 El importe")) << listing.toStdString();
    EXPECT_TRUE(read(pairFile(".Err")).contains("20500000008 0001        4 El importe"));
    EXPECT_FALSE(standsAt(pairFile(".lock")));
}

}  // namespace
