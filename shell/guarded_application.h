// The program's application object. A database error that a window's
// action lets reach the toolkit's event dispatch would end the program;
// here it is told (reportActionDbError) and the program goes on. Each
// window's actions guard themselves and put their window back as it was;
// this only keeps an error that slipped past them from ending the run.
#pragma once

#include <QApplication>
#include <functional>

namespace shell {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Delivers an event through `deliver`; a database error it throws is told
// and the event counts as not handled.
bool deliverGuarded(const std::function<bool()>& deliver);

}  // namespace shell
