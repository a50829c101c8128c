// The help set of the declaration program: one HTML page per help context
// number, in the folder SysPath/0985/Orvand/.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace hostsim {

// The pages of the help set, each by its file name with its bytes (UTF-8):
// <context>.html for every help context, then index.html. Init writes
// them (installation.cpp).
QList<std::pair<QString, QByteArray>> helpSet();

}  // namespace hostsim
