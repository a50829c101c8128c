// One import run of a detail list, without a window: the shape pass over
// the file, the line pass with its field checks, rows and rejects, the
// closing message and the error listing. The declaration in hand is read
// from the process-wide state (gsRuc, gsPeriodo, gsFormulario, gsDirRpt,
// gsTopeRecibo, gsSysUser); messages go through platform::MsgBox.
//
// A run is one transaction: its normal end and Salir commit it, a failure
// that ends it rolls it back. Its rejects are written beside the reject
// pair and put in place once it has committed, so the pair on disk is the
// one of the rows in the database: a run that rejects nothing, fails or is
// killed before its commit leaves the earlier pair; one killed after it
// leaves its pair aside with a note committed beside its rows, and the
// next run puts that pair in place before anything else (reject_pair.h).
// The pair's lock is held from before that until the run's own pair is in
// place, and no longer: what the run has to say meanwhile is said once it
// is let go, so that no box waits on the user while another import of the
// declaration waits on the lock.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <memory>

#include "imports/field_checks.h"
#include "imports/line_reader.h"
#include "imports/variants.h"
#include "platform/instance_lock.h"

namespace platform {
class Database;
}

namespace imports {

struct ImportProgress {
    qint64 bytesRead = 0;
    qint64 totalBytes = 0;
    int transferred = 0;
    int rejected = 0;
};

// The moments of a run's end between which the reject pair and the rows
// could part: the pair written aside, the rows committed, the .Log put in
// place, both put in place; and, where a file of a waiting pair was lost,
// the earlier file of its name moved aside to be taken away (at the run's
// end or when the next run puts the pair in place).
enum class EndStep { PairAside, Committed, LogPlaced, PairPlaced, EarlierAside };

// The moments at which a run that must tell whose a file at a name of the
// reject pair is has that file open: before it reads it, and once it has
// read it, before it acts on what it read.
enum class FileCheck { Opened, Read };

struct ImportRequest {
    ImportKind kind = ImportKind::Percepciones;
    QString folder;  // sRuta: empty until the folder list reported one
    QString caption = QStringLiteral("Importar");
    platform::Database* db = nullptr;
    // Called at most every `progressInterval` ms and once at the end of the
    // line pass; the window processes its pending events there.
    std::function<void(const ImportProgress&)> progress;
    int progressInterval = 50;
    // Read before each line of the line pass; true ends the run (Salir).
    std::function<bool()> cancelled;
    // The refresh of the declaration form's list at the normal end.
    std::function<void()> closingWork;
    // Called at each step of the run's end (tests end the process there).
    std::function<void(EndStep)> reached;
    // Called at each moment of a check of a file at the pair's names, with
    // the file's name (tests change the file there).
    std::function<void(FileCheck, const QString& file)> checking;
    // For tests: the system's answers that the steps of taking the pair's
    // lock meet instead of their own.
    platform::LockFault lockFault;
    // For tests: the system's error number that opening the run's own .Err
    // again, for its listing, meets instead of its own answer (0: none).
    std::function<int()> listedErrFault;
    // For tests: the system's error number that opening a file of the
    // reject pair aside (its name given, ending in .new) at the run's first
    // reject meets instead of its own answer (0: none).
    std::function<int(const QString& file)> asideFault;
    // Shows the listing file (a bare name in the report folder) after Yes.
    std::function<void(const QString& file)> showReport;
    // What the field checks keep from line to line; a window passes its
    // own so that it carries over from one run to the next, as the
    // window's members did. Null: a fresh state for the run.
    CheckState* state = nullptr;
};

enum class ImportOutcome {
    Transferred,         // normal end, nothing rejected
    TransferredRejects,  // normal end with rejects (question asked)
    FieldCountRefused,   // "no tiene el número de campos correctos"
    SeparatorRefused,    // "Cada línea ... separador |"
    Cancelled,           // Salir during the line pass: the lines done kept
    Failed,              // Errores_Transferencia: rolled back
    WaitGivenUp,         // the user stopped waiting for another program: rolled back
    RejectWriteFailed,   // GraboLog could not write: rolled back
    BadDeclaration,      // the RUC or period cannot name a file
    PairInUse,           // another import of the declaration holds its pair
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    int transferred = 0;
    int rejected = 0;
    ImportPaths paths;
    // The run, or its step after the commit, was ended by an error (a wait
    // the user stopped included), and that was told: nothing more of the
    // user's action is to tell another.
    bool failureTold = false;
    // The counter labels after the run; unchanged when `labelsSet` is false.
    bool labelsSet = false;
    QString lblTransferidos;
    QString lblRechazados;
};

inline const QString kLabelTransferidosInicial =
    QStringLiteral("0          Registros Transferidos");
inline const QString kLabelRechazadosInicial = QStringLiteral("0          Registros Rechazados");

ImportResult runImport(const ImportRequest& request);

}  // namespace imports
