// The start of a send-time program: a QApplication only when a display
// answers (a QApplication aborts without one), else a QCoreApplication,
// and the message-box facade, so that a run with nobody there never waits.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <memory>

namespace checker {

// Makes the application object and installs the message boxes; the
// arguments after the program's name come back in `arguments`.
std::unique_ptr<QCoreApplication> startProgram(int& argc, char** argv, const QString& name,
                                               QStringList& arguments);

}  // namespace checker
