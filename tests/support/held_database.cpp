/*
 * Starts the helper program db_holder on a database file and blocks until it reports its locks or
 * ends. Closing its standard input ends the hold early.
 */
#include "tests/support/held_database.h"

#include <QCoreApplication>

namespace testsupport {

HeldDatabase::HeldDatabase(const QString& file, const char* statements, int holdMs) {
    // The helper program stands beside the test programs.
    process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/db_holder"),
                   {file, QString::fromUtf8(statements), QString::number(holdMs)});
    if (!process_.waitForStarted(10000)) return;
    // A helper that exits without a line ends the loop too; held_ then stays false.
    while (process_.state() == QProcess::Running && !process_.canReadLine())
        process_.waitForReadyRead(100);
    held_ = process_.readLine().trimmed() == "held";
    since_.start();
}

HeldDatabase::~HeldDatabase() {
    finish();
}

bool HeldDatabase::release() {
    process_.closeWriteChannel();
    return finish();
}

bool HeldDatabase::finish() {
    // After release() the destructor comes here again and finds nothing to wait for.
    if (process_.state() != QProcess::NotRunning) process_.waitForFinished(60000);
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

}  // namespace testsupport
