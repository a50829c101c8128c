// General services of every program (module ModFuncionesGenerales): the
// record check code, the service tables (users, taxpayers, messages,
// spool), the parameter reader and the document-type table. No windows:
// the combo-box fillers that use these live in core/ui.
//
// Settings, the connection, EjecutaSQL and ExisteTabla are in
// core/conexion.h.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/recordset.h"

namespace platform {
class Database;
}

// ---- Record check code ------------------------------------------------------

// The six-digit check code of the row being added or edited in `rs` (or of
// its current row): columns 1 to n sum as numbers, the columns after them
// (but the last, the code's own) weigh their Windows-1252 characters by
// position. Raises core::RunTimeError(6) when a position times a code
// passes 32767.
QString CalculaNumeroControl(const platform::Recordset& rs, int n);
// The same over a row given as its fields, in the table's order.
QString CalculaNumeroControl(const QList<platform::Field>& row, int n);

// The count N of leading columns that the code of a table sums; -1 for a
// table whose rows carry no code.
int checkCodeCount(const QString& table);
// The text a column enters the code with (numbers in plain notation,
// dates yyyymmdd, texts trimmed, Null and Boolean empty).
QString checkCodeText(const platform::Field& field);

// ---- Users and taxpayers ------------------------------------------------------

// The user's type ("0" sees every taxpayer); "1" when the user has no row.
QString TipoUsuario();

// An SQL text of our own and the values bound to its "?" placeholders.
struct SqlQuery {
    QString sql;
    QVariantList params;
};

// The taxpayer list for a form code (not run).
SqlQuery ConsultaContribuyentes(const QString& formulario);
// The items of the taxpayer combo: number, blanks, name (the name starts
// at position 14). Keeps the list's SQL text in gsSql.
QStringList taxpayerItems();

// ---- Message texts ------------------------------------------------------------

// The text of a message code, "" when it has none.
QString DescripcionError(int codigo);

// ---- Spool --------------------------------------------------------------------

// Registers a new report file in the spool and returns its name (eight
// digits and ".PRN"). File numbers run over the whole spool, sequences by
// report code. On the run's connection, for the user gsSysUser.
QString RegistraSpool(const QString& codRep, int tipDoc, const QString& docId);
// The same on a given database and user (the command-line programs).
QString RegistraSpool(platform::Database& db, const QString& usuario, const QString& codRep,
                      int tipDoc, const QString& docId);
// Takes the spool row of a report file back (a report that could not be
// written whole). The name is matched exactly; false when the row could
// not be deleted.
bool withdrawSpoolRow(platform::Database& db, const QString& archivo);

// ---- Parameter rows -------------------------------------------------------------

// `length` characters of Funcion from `start` of the PARAM row with that
// number and argument, as stored; "" when there is none.
QString LeeParam(const QString& numero, const QString& argumento, int length, int start);

// Items of a combo filled from parameter rows: the argument padded to 12,
// five blanks, the piece of Funcion (left out when its first 15
// characters are blank). `patron` is a pattern of the original engine
// ("*" any text, "?" one character).
QStringList paramComboItems(const QString& numero, const QString& patron, int length, int start);

// ---- Document types (PARAM 044) --------------------------------------------------

// The length of a document type's numbers; 8 when the type has no row.
int LongitudDocumento(const QString& tipo);
// Items of the document-type combo for a flag column: "06  -  name...",
// then the length, the data kind and the length kind.
QStringList documentTypeItems(int columna);
// True when the number suits the type (length and characters).
bool ValidaNumeroDocumento(const QString& tipo, const QString& numero);

// ---- Combo lookup ---------------------------------------------------------------

// The index UbicaCombo stops at: the first item whose first n characters,
// trimmed, equal the value trimmed; the last index when none does; -1 for
// an empty list.
int comboMatchIndex(const QStringList& items, const QString& valor, int n);

namespace ModFuncionesGenerales {
using ::CalculaNumeroControl;
using ::ConsultaContribuyentes;
using ::DescripcionError;
using ::LeeParam;
using ::LongitudDocumento;
using ::RegistraSpool;
using ::TipoUsuario;
using ::ValidaNumeroDocumento;
}  // namespace ModFuncionesGenerales
