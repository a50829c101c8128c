// Making a host installation in a folder: settings file, workgroup file,
// folders, database with the host tables and rows, the list of tables to
// send and the help set; then the updater, when it is beside us.
#pragma once

#include <QString>
#include <QTextStream>
#include <functional>

namespace hostsim {

// File names of an installation.
inline constexpr const char* kDatabaseName = "Mixarel.mdb";
inline constexpr const char* kWorkgroupName = "Halvex.MDW";
inline constexpr const char* kIniName = "Halvex.INI";

// Runs `hostsim init DIR`; returns the process exit status (0 done, 1
// refused or failed). Progress goes to `out`, problems to `err`.
int initInstallation(const QString& dir, QTextStream& out, QTextStream& err);

// For tests: a function that init calls with the path of a file it is
// about to make at its place (the workgroup file, the database, the list
// of tables to send, a help page, the settings file), right before the
// call that makes it there, never replacing what stands: the moment
// another run could make the same file first. None by default; an empty
// function takes it away.
void setBeforeMakingFile(std::function<void(const QString& path)> hook);

}  // namespace hostsim
