// One import run of a detail list, without a window: the shape pass over
// the file, the line pass with its field checks, rows and rejects, the
// closing message and the error listing. The declaration in hand is read
// from the process-wide state (gsRuc, gsPeriodo, gsFormulario, gsDirRpt,
// gsTopeRecibo, gsSysUser); messages go through platform::MsgBox.
//
// A run is one transaction: its normal end and Salir commit it, a failure
// that ends it rolls it back. Its rejects are written beside the reject
// pair and put in place when it commits, so a run that rejects nothing,
// fails or is killed leaves the earlier pair.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

#include "imports/variants.h"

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
    // Shows the listing file (a bare name in the report folder) after Yes.
    std::function<void(const QString& file)> showReport;
};

enum class ImportOutcome {
    Transferred,         // normal end, nothing rejected
    TransferredRejects,  // normal end with rejects (question asked)
    FieldCountRefused,   // "no tiene el número de campos correctos"
    SeparatorRefused,    // "Cada línea ... separador |"
    Cancelled,           // Salir during the line pass: the lines done kept
    Failed,              // Errores_Transferencia: rolled back
    RejectWriteFailed,   // GraboLog could not write: rolled back
    BadDeclaration,      // the RUC or period cannot name a file
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    int transferred = 0;
    int rejected = 0;
    ImportPaths paths;
    // The counter labels after the run; unchanged when `labelsSet` is false.
    bool labelsSet = false;
    QString lblTransferidos;
    QString lblRechazados;
};

inline const QString kLabelTransferidosInicial =
    QStringLiteral("0          Registros Transferidos");
inline const QString kLabelRechazadosInicial = QStringLiteral("0          Registros Rechazados");

ImportResult runImport(const ImportRequest& request);

// A file read line by line as platform::readTextLines cuts it (a line ends
// at LF, a CR before it is dropped, a last line without an end counts),
// each line's bytes kept as read.
class LineReader {
public:
    // False when the file cannot be opened.
    bool open(const QString& path);
    bool next(QByteArray& line);
    qint64 position() const { return consumed_; }
    qint64 size() const { return size_; }
    void close() { file_.close(); }

private:
    QFile file_;
    QByteArray buffer_;
    qsizetype start_ = 0;
    qint64 consumed_ = 0;
    qint64 size_ = 0;
    bool eof_ = false;
};

// The separator count of a line: exactly n "|", or at least n.
bool CuentaPyeLine(const QByteArray& line, int n, bool atLeast);

}  // namespace imports
