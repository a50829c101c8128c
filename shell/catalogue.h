// The declaration catalogue without windows: the lists of saved and sent
// declarations, deleting a declaration and recovering a sent one from its
// history copy. Every outside value is bound; table names come from our
// own lists or, for the recovery, from envio_t after they were checked.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/funciones_generales.h"

namespace platform {
class Database;
}

namespace shell {

// ---- Lists -------------------------------------------------------------------

// Columns of the chooser's list, in the grid's order. The saved list
// leaves 5 to 10 empty.
enum ChooserColumn {
    kChRuc = 0,
    kChNombre,
    kChPeriodo,  // MMYYYY
    kChFormulario,
    kChEstado,
    kChNOrden,
    kChFecEnv,
    kChControl,
    kChCorrel,
    kChRectifica,
    kChOrden,
    kChColumnCount
};

// Columns of the sent declarations list, in the grid's order.
enum SentColumn {
    kEnvRuc = 0,
    kEnvNombre,
    kEnvPeriodo,  // MMYYYY
    kEnvFormulario,
    kEnvNOrden,
    kEnvFecEnv,
    kEnvControl,
    kEnvCorrel,
    kEnvRectifica,
    kEnvColumnCount
};

// The chooser's query: saved declarations from CAB (document ascending,
// period descending, form code), or sent ones from HCAB with estado 1
// (document ascending). `tipoUsuario` "0" sees every taxpayer; any other
// kind only the taxpayers of `usuario`.
::SqlQuery chooserQuery(bool enviadas, const QString& formulario, const QString& tipoUsuario,
                        const QString& usuario);
// The sent list's query: every HCAB row of the form code, whatever its
// estado, by document and period.
::SqlQuery sentListQuery(const QString& formulario, const QString& tipoUsuario,
                         const QString& usuario);

// MMYYYY as the grids show it ("0#/####"): "012024" gives "01/2024".
QString periodDisplay(const QString& mmyyyy);
// MMYYYY to YYYYMM: the last four characters, then the first two.
QString periodFromList(const QString& mmyyyy);

// ---- Deletion ----------------------------------------------------------------

struct DeclarationKey {
    QString ruc;
    QString periodo;  // YYYYMM
    QString formulario;
    QString correl;  // sent declarations only
};

// The tables a deletion empties, in order (history copies when sent).
QStringList deletionTables(bool enviadas);

enum class DeletionResult { Declined, Deleted, Failed };

// Asks the two confirmations (the second under `caption`), then deletes
// the declaration's rows from every table in one transaction, in which
// `beforeCommit` runs last (the chooser reads its list there). A failure
// rolls everything back and is shown by MensajeErrorDAO.
DeletionResult EliminaDeclaracion(platform::Database& db, const DeclarationKey& key, bool enviadas,
                                  const QString& caption,
                                  const std::function<void()>& beforeCommit = {});

// ---- Recovery ----------------------------------------------------------------

// Copies the send `correl` of the declaration back over the active one,
// for every table envio_t lists for the form code (CONTROL in any case
// left out), in one transaction. False when the user declined to
// overwrite an active declaration, or when a step failed; then nothing
// changed and `cause` (when given) says which table failed and why
// (empty when declined). A wait the user stopped is thrown on
// (DbWaitGivenUp), with nothing changed.
bool RecuperarDeclaracion(platform::Database& db, const QString& formulario, const QString& ruc,
                          const QString& periodo, const QString& correl, QString* cause = nullptr);
// The same on the run's connection.
bool RecuperarDeclaracion(const QString& formulario, const QString& ruc, const QString& periodo,
                          const QString& correl, QString* cause = nullptr);

// ---- The declaration form's closing --------------------------------------------

// The window that opened the declaration form in open mode 2 sets a
// callback; the form's unload calls declarationFormClosed() in that mode,
// which runs it (the chooser enables itself again).
void setOnDeclarationFormClosed(std::function<void()> callback);
void declarationFormClosed();

}  // namespace shell
