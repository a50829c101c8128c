// The demo installation's declarations, made by the declaration form itself:
// what a user types for each and the form's own Grabar, so that their rows
// are exactly those the window stores for those inputs.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace host {

// What a user types for one of the demo's declarations of the demo taxpayer
// 20501234568, General regime, every question of the identification "No":
// sales (box 100), purchases at 18 % (box 107 through its assistant), the
// net income (box 301), and the IGV and the income tax paid in cash (boxes
// 189 and 307). A rectification answers its question "Si" and ticks the
// IGV as the concept it rectifies, once the amounts are typed, and types
// what the declaration it rectifies paid of the IGV (box 185).
struct DemoInputs {
    const char* period;  // yyyymm
    const char* sales;
    const char* purchases;
    const char* netIncome;
    const char* igvPaid;
    const char* incomeTaxPaid;
    bool rectifiesIgv = false;
    const char* igvPaidBefore = nullptr;  // box 185
};

// The saved declaration of March 2024: sales of 15,000, purchases of 8,000,
// a net income of 15,000, the IGV and the income tax paid 1,260 and 225 (the
// IGV with the credit of the purchases, 2,700 - 1,440; the payment on
// account, 1.5 % of the net income): a complete March.
DemoInputs demoMarch();
// The declaration of February 2024 sent twice: first as an original (sales
// of 12,000, purchases of 6,000, a net income of 12,000, the IGV and the
// income tax paid 1,080 and 180), then as a rectification of the IGV (sales
// of 12,500, so an IGV of 1,170, of which the original paid 1,080: 90 paid).
DemoInputs demoFebruary(bool rectification);

// The declaration of `inputs`, made as a user makes it in the window: Nueva,
// the taxpayer and the period, the General regime, the amounts typed, every
// page looked at, then Grabar, with the program's `version`. The database
// must hold the host tables, the detail tables and the parameter rows of the
// update. Returns the messages the form showed (for a complete month only
// the save's own word that it found no inconsistency); nothing is stored
// when the form refuses the save. It sets the program's globals as the
// start-up and Nueva set them (the version, the form, the open mode and
// period); the database connection in use before is given back.
QStringList saveDemoDeclaration(platform::Database& db, const QString& version,
                                const DemoInputs& inputs);
// The saved declaration of March 2024 (demoMarch()).
QStringList saveDemoDeclaration(platform::Database& db, const QString& version);

}  // namespace host
