/*
 * Keeps a text file of accounts under a fixed header line, each account a line of user name, salt
 * and password hash in hex, parted by colons. Adding an account reads the file, changes the list
 * in memory and writes it whole again; checking hashes the given password with the stored salt and
 * compares. Both stop when the header does not match, so only writeWorkgroup can start a file. The
 * hex form keeps colons and newlines in a name from breaking the line format.
 */
#include "platform/workgroup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace platform {

namespace {

const QByteArray kHeader = "HALVEX-WORKGROUP 1";
constexpr int kRounds = 20000;

// The file does not record the round count or the mixing order, so changing either makes every
// stored password fail.
QByteArray hashOf(const QByteArray& salt, const QString& password) {
    QByteArray h = salt + password.toUtf8();
    for (int i = 0; i < kRounds; ++i)
        h = QCryptographicHash::hash(salt + h, QCryptographicHash::Sha256);
    return h;
}

QList<QByteArray> readAccounts(const QString& path, bool* ok) {
    QFile f;
    *ok = openInputFile(f, nativePath(path));
    if (!*ok) return {};
    // A file past the bound is no workgroup file of ours.
    const std::optional<QByteArray> bytes = readAtMost(f, kSettingsFileLimit);
    QList<QByteArray> lines = bytes ? bytes->split('\n') : QList<QByteArray>();
    if (lines.isEmpty() || lines.first().trimmed() != kHeader) {
        *ok = false;
        return {};
    }
    lines.removeFirst();
    QList<QByteArray> out;
    for (const QByteArray& l : lines) {
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    }
    return out;
}

bool writeAccounts(const QString& path, const QList<QByteArray>& accounts) {
    QByteArray out = kHeader + '\n';
    for (const QByteArray& a : accounts) out += a + '\n';
    return saveWholeFile(nativePath(path), out, Links::Follow,
                         QFile::ReadOwner | QFile::WriteOwner);
}

QByteArray accountLine(const QString& user, const QString& password) {
    QByteArray salt(16, 0);
    for (char& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return user.toUtf8().toHex() + ':' + salt.toHex() + ':' + hashOf(salt, password).toHex();
}

}  // namespace

Account accountFromSettings(const QString& iniFile) {
    const QString v =
        readProfileString(QStringLiteral("Options"), QStringLiteral("SysAccount"), iniFile);
    // Cuts by position and trims nothing: a setting of 12 characters gives an 8-character name and
    // a 4-character password.
    return {v.left(8), v.mid(8, 8)};
}

bool writeWorkgroup(const QString& path, const QString& user, const QString& password) {
    return writeAccounts(path, {accountLine(user, password)});
}

bool addWorkgroupAccount(const QString& path, const QString& user, const QString& password) {
    bool ok = false;
    QList<QByteArray> accounts = readAccounts(path, &ok);
    if (!ok) return false;
    const QByteArray name = user.toUtf8().toHex();
    // Old lines of this name must go, since checkWorkgroup decides on the first match and would
    // still ask for the old password.
    accounts.erase(
        std::remove_if(accounts.begin(), accounts.end(),
                       [&](const QByteArray& a) { return a.split(':').value(0) == name; }),
        accounts.end());
    accounts << accountLine(user, password);
    return writeAccounts(path, accounts);
}

WorkgroupCheck checkWorkgroup(const QString& path, const QString& user, const QString& password) {
    bool ok = false;
    const QList<QByteArray> accounts = readAccounts(path, &ok);
    // Missing also covers a file that cannot be read or has another header.
    if (!ok) return WorkgroupCheck::Missing;
    const QByteArray name = user.toUtf8().toHex();
    for (const QByteArray& a : accounts) {
        const QList<QByteArray> parts = a.split(':');
        if (parts.size() != 3 || parts.at(0) != name) continue;
        const QByteArray salt = QByteArray::fromHex(parts.at(1));
        return hashOf(salt, password).toHex() == parts.at(2) ? WorkgroupCheck::Ok
                                                             : WorkgroupCheck::Refused;
    }
    return WorkgroupCheck::Refused;
}

}  // namespace platform
