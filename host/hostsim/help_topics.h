// The help set of the declaration program: one HTML page per help context
// number, in the folder SysPath/0985/Orvand/.
#pragma once

#include <QString>
#include <QStringList>

namespace hostsim {

// Writes index.html and <context>.html into the folder (which exists).
bool writeHelpSet(const QString& folder);
// The names of the files writeHelpSet() writes.
QStringList helpSetFiles();

}  // namespace hostsim
