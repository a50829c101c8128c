// The demo installation's saved declaration, made by the declaration form
// itself: what a user types for it and the form's own Grabar, so that its
// rows are exactly those the window stores for those inputs.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace host {

// The demo's declaration of March 2024 for the demo taxpayer 20501234568:
// Nueva, the taxpayer and the period, the General regime with every
// question "No", sales (box 100) of 15,000, purchases at 18 % (box 107
// through its assistant) of 8,000, the net income (box 301) of 15,000, the
// IGV and the income tax paid (boxes 189 and 307) in cash, every page looked
// at, then Grabar, as a user does it in the window, with the program's
// `version`. The database must hold the host tables, the detail tables and
// the parameter rows of the update. Returns the messages the form showed
// (for a complete March only the save's own word that it found no
// inconsistency); nothing is stored when the form refuses the save. It sets
// the program's globals as the start-up and Nueva set them (the version,
// the form, the open mode and period); the database connection in use
// before is given back.
QStringList saveDemoDeclaration(platform::Database& db, const QString& version);

}  // namespace host
