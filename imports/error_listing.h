// The import error listing (report kind 3): the lines of an import's .Err
// file, indented, under a page header naming the kind of import, with a
// sub-total at the foot of every full page and the total at the end.
#pragma once

#include <QString>

// Writes gsArchivoRep from the .Err file of the base name `name`.
void ImprimeErroresTransferencia(const QString& name);
// The page header (page header kind 0 of the line writer).
void CabeceraErrores();
// The error lines and the totals.
void DetalleErrores(const QString& name);

namespace ImpRep {
using ::CabeceraErrores;
using ::DetalleErrores;
using ::ImprimeErroresTransferencia;
}  // namespace ImpRep

namespace imports {

// While one lives, the listing of the base name `name` lists the lines of
// the open file `fd` (the .Err its import wrote and put in place, read
// from its start) instead of the file that stands at the .Err's name then,
// which another import may have put there since. A negative `fd` changes
// nothing.
class ListedErrFile {
public:
    ListedErrFile(const QString& name, int fd);
    ~ListedErrFile();
    ListedErrFile(const ListedErrFile&) = delete;
    ListedErrFile& operator=(const ListedErrFile&) = delete;

    // The file listed for the base name; -1 when none is set.
    static int forName(const QString& name);

private:
    QString name_;
    int fd_;
    const ListedErrFile* before_;
};

// Registers the listing as kind 3 of the report dispatcher and its page
// header with the line writer. Idempotent.
void registerImportReports();
}  // namespace imports
