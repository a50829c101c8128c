// The workgroup file Halvex.MDW: the accounts that may open the host's
// database, each with a salted password hash; never a password itself.
#pragma once

#include <QString>

namespace platform {

// The account the programs log on with, from the one setting all programs
// read: key SysAccount of section Options of Halvex.INI, holding the user
// name (8 characters) followed by the password (8 characters).
struct Account {
    QString user;
    QString password;
};
Account accountFromSettings(const QString& iniFile);

// Writes a workgroup file with one account (replacing the file).
bool writeWorkgroup(const QString& path, const QString& user, const QString& password);
// Adds or replaces an account of an existing workgroup file.
bool addWorkgroupAccount(const QString& path, const QString& user, const QString& password);

enum class WorkgroupCheck { Ok, Missing, Refused };
// Checks an account against the workgroup file.
WorkgroupCheck checkWorkgroup(const QString& path, const QString& user, const QString& password);

}  // namespace platform
