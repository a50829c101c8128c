// The help set of the declaration program: one HTML page per help context
// number, in the folder SysPath/0985/Orvand/.
#pragma once

#include <QString>

namespace hostsim {

// Writes index.html and <context>.html into the folder (which exists).
bool writeHelpSet(const QString& folder);

}  // namespace hostsim
