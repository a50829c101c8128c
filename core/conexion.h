// Settings and the one database connection of the declaration program,
// the SQL executor, and the shared error reporters.
#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

#include "platform/db.h"

// Reads Halvex.INI (section Options) into the start-up values.
void LeeConfiguracion();
// Writes SystemDB, opens the database into goBaseDatos; on failure shows
// the box "Error de Conección" and ends the program, so it only returns
// true.
bool ConectaBaseDatos();
// The start given up while it waited for another program that held the
// database (the user stopped waiting): the box of a database held by
// another program, "Error de Conección", and the end of the program.
[[noreturn]] void startGivenUp();
// Closes the connection of the run (the program is ending).
void CierraBaseDatos();
// Runs `writes` (the start-up's statements) in one transaction that holds
// the database from its start. When another program still holds it once
// the busy timeout ends, nothing is written: the box of a failed opening
// says "Registro bloqueado. Intente luego" and the program ends; where the
// user stopped waiting for another program, it is startGivenUp's box.
void runHoldingDatabase(const std::function<void()>& writes);
// Runs a statement (outside values bound): rows that break a key or a
// rule are skipped; a statement that cannot run is shown in a box and the
// caller goes on.
void EjecutaSQL(const QString& sql, const QVariantList& params = {});
// True when the database holds the table, letter case ignored.
bool ExisteTabla(const QString& name);

// Shows a database error of a guarded save in words, under "Mensaje";
// clears the flag when it is true. Nothing happens for a number of 0 or
// below.
void MensajeErrorDAO(bool& flag, int number, const QString& description = QString());
// The text MensajeErrorDAO shows for an error number.
QString daoErrorText(int number);
// An action given up while it waited for another program (the user
// stopped waiting) is told as such (platform::waitGivenUpText), under the
// same title and icon.
void MensajeErrorDAO(bool& flag, const platform::DbError& error);
// Tells the user of a database error that made a window's action be given
// up as a whole (nothing of it stays): the box MensajeErrorDAO shows for
// its number, or the text of a wait the user stopped. Every action guard of
// the program reports through here.
void reportActionDbError(const platform::DbError& error);
// Runs a window's action (a dialog's button, a menu item) whole: inside a
// platform::ActionScope, so that a statement's failure ends it; on a
// database error an open transaction is rolled back, the error is told
// once (reportActionDbError) and false comes back. What the action changed
// in its window is the caller's to put back. Call it from the slot itself:
// an exception must not pass through the toolkit's event code.
bool runGuardedAction(const std::function<void()>& action);
void MensajeInfo(const QString& prompt, const QString& title);
void MensajeError(const QString& prompt, const QString& title);
