#include "platform/ui/database_wait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/messagebox.h"

namespace platform {

namespace {

// Holds back the program's timers while a wait runs its events: a timer's
// action (a typing pause that settles a field) would start a statement
// that the wait cannot let run. A timer whose event is not delivered
// simply fires again at its next interval, once the wait is over.
class TimersHeld : public QObject {
public:
    explicit TimersHeld(const QPointer<QDialog>& notice) : notice_(notice) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TimersHeld() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer) return false;
        if (!watched->inherits("QTimer") &&
            qstrcmp(watched->metaObject()->className(), "QSingleShotTimer") != 0)
            return false;
        for (QObject* o = watched; o; o = o->parent())
            if (o == notice_) return false;
        return true;
    }

private:
    QPointer<QDialog> notice_;
};

}  // namespace

const QString& WindowDatabaseWait::noticeText() {
    static const QString text = QStringLiteral(
        "Otro programa está usando la base de datos.\n"
        "Se espera a que la deje libre para continuar.");
    return text;
}

const QString& WindowDatabaseWait::stopText() {
    static const QString text = QStringLiteral("Dejar de esperar");
    return text;
}

WindowDatabaseWait::WindowDatabaseWait() : previous_(databaseWaiter()) {
    setDatabaseWaiter(this);
}

WindowDatabaseWait::~WindowDatabaseWait() {
    waitEnded();
    if (databaseWaiter() == this) setDatabaseWaiter(previous_);
}

void WindowDatabaseWait::showNotice() {
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setObjectName(QStringLiteral("DatabaseWaitNotice"));
    dialog->setWindowTitle(QStringLiteral("Base de datos en uso"));
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(noticeText(), dialog);
    label->setObjectName(QStringLiteral("lblEspera"));
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    stop_ = new QPushButton(stopText(), dialog);
    stop_->setObjectName(QStringLiteral("cmdDejarDeEsperar"));
    stop_->setDefault(true);
    buttons->addWidget(stop_);
    layout->addLayout(buttons);
    // The button and the window's own closing alike stop the wait.
    QObject::connect(stop_, &QPushButton::clicked, dialog, [this] { stopAsked_ = true; });
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] { stopAsked_ = true; });
    notice_ = dialog;
    dialog->show();
}

void WindowDatabaseWait::pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    // Before the notice is up the user's input waits for the statement
    // (it is kept, not lost); once it is up, the notice is modal and takes
    // what is meant for it.
    const QEventLoop::ProcessEventsFlags flags =
        notice_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    TimersHeld held(notice_);
    do {
        QCoreApplication::processEvents(flags);
        if (stopAsked_) return;
        const qint64 left = ms - clock.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    } while (clock.elapsed() < ms);
}

WaitAnswer WindowDatabaseWait::waitOn(qint64 elapsedMs, int pauseMs) {
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) {
        // No events to run here: a plain pause.
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        return WaitAnswer::Wait;
    }
    if (!notice_ && elapsedMs >= noticeAfterMs && qobject_cast<QApplication*>(qApp)) {
        showNotice();
        if (onNoticeShown) onNoticeShown(notice_, elapsedMs);
    }
    if (!stopAsked_) pump(pauseMs);
    if (!stopAsked_) return WaitAnswer::Wait;
    if (!givenUp_) {
        givenUp_ = true;
        // Back at the program's events, the action is over.
        QTimer::singleShot(0, guard_.get(), [this] { actionEnded(); });
    }
    return WaitAnswer::GiveUp;
}

void WindowDatabaseWait::waitEnded() {
    stopAsked_ = false;
    if (notice_) {
        QDialog* dialog = notice_;
        notice_ = nullptr;
        dialog->hide();
        delete dialog;
    }
}

}  // namespace platform
