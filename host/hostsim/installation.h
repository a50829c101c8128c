// Making a host installation in a folder: settings file, workgroup file,
// folders, database with the host tables and rows, the list of tables to
// send and the help set; then the updater, when it is beside us.
#pragma once

#include <QString>
#include <QTextStream>

namespace hostsim {

// File names of an installation.
inline constexpr const char* kDatabaseName = "Mixarel.mdb";
inline constexpr const char* kWorkgroupName = "Halvex.MDW";
inline constexpr const char* kIniName = "Halvex.INI";

// Runs `hostsim init DIR`; returns the process exit status (0 done, 1
// refused or failed). Progress goes to `out`, problems to `err`.
int initInstallation(const QString& dir, QTextStream& out, QTextStream& err);

}  // namespace hostsim
