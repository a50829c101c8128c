// The process-wide state of the declaration the import tests run on, set
// alike by their fixture and by import_child, the program some of them
// start: it needs nothing of the tests but this.
#pragma once

#include <QString>

namespace platform {
class Database;
}

namespace importtest {

inline const QString kRuc = QStringLiteral("20100000009");  // the declarant

// Sets the declaration's process-wide state.
void setDeclaration(const QString& periodo, platform::Database* db, const QString& dirRpt);

}  // namespace importtest
