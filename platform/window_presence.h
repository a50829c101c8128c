// Top-level windows that a program announces to the other programs of the
// machine, for window systems that cannot list other programs' windows
// (the offscreen platform of the tests). On X11 the window search walks
// the real windows instead.
#pragma once

#include <QList>
#include <QString>

namespace platform {

struct WindowPresence {
    QString title;
    bool visible = false;  // normal or minimized; false when withdrawn
    qint64 pid = 0;
};

// Announces one window for the life of the object.
class PresencePublisher {
public:
    explicit PresencePublisher(const QString& title, bool visible = true);
    ~PresencePublisher();
    PresencePublisher(const PresencePublisher&) = delete;
    PresencePublisher& operator=(const PresencePublisher&) = delete;
    void setVisible(bool visible);

private:
    QString file_;
    QString title_;
};

// The windows announced by running programs (entries of ended programs
// are dropped).
QList<WindowPresence> listWindowPresences();

}  // namespace platform
