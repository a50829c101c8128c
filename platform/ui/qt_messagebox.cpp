/*
 * Asks the user a question in a QMessageBox and turns the button pressed into a result number.
 * show first asks haveDisplay; without a display the same arguments go to StderrMessageBoxes.
 * Otherwise prepareMessageBox fills the box and returns its buttons paired with their results, and
 * show looks up the clicked button in that list.
 */
#include "platform/ui/qt_messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "platform/ui/database_wait.h"

namespace platform {

bool haveDisplay() {
    // The cast fails when there is no application object or one that is not a QApplication, and
    // widgets cannot be made without a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString platformName = QGuiApplication::platformName();
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

QList<QPair<QAbstractButton*, int>> prepareMessageBox(QMessageBox& box, const QString& prompt,
                                                      int style, const QString& title) {
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    // Texts come from data (names, taxpayer numbers, paths): never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    switch (msgIcon(style)) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case vbInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    struct B {
        const char* text;
        int result;
    };
    static const QList<QList<B>> sets = {
        {{"Aceptar", vbOK}},
        {{"Aceptar", vbOK}, {"Cancelar", vbCancel}},
        {{"Anular", vbAbort}, {"Reintentar", vbRetry}, {"Omitir", vbIgnore}},
        {{"Sí", vbYes}, {"No", vbNo}, {"Cancelar", vbCancel}},
        {{"Sí", vbYes}, {"No", vbNo}},
        {{"Reintentar", vbRetry}, {"Cancelar", vbCancel}},
    };
    // The number is used as the index into sets, so the order of the rows there matters. A number
    // above 5 falls back to the single Aceptar.
    int set = msgButtons(style);
    if (set > 5) set = 0;
    QList<QPair<QAbstractButton*, int>> buttons;
    for (const B& b : sets.at(set)) {
        QPushButton* p = box.addButton(QString::fromUtf8(b.text), QMessageBox::ActionRole);
        buttons.append({p, b.result});
    }
    // An index past the last button, such as 2 with two buttons, sets no default here.
    const int def = msgDefaultIndex(style);
    if (def < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.at(def).first));
    // In these sets Escape presses the last button: Cancelar, or Aceptar when it stands alone.
    // Sets 2 and 4 get no escape button, and Qt finds none by itself among buttons of ActionRole,
    // so they need a real choice.
    const bool cancellable = set == 1 || set == 3 || set == 5 || set == 0;
    if (cancellable) box.setEscapeButton(buttons.last().first);
    return buttons;
}

int QtMessageBoxes::show(const QString& prompt, int style, const QString& title) {
    if (!haveDisplay()) return StderrMessageBoxes().show(prompt, style, title);
    // The window the user was in has the keyboard again once the box is
    // answered, also where the window system gives it to none.
    const QPointer<QWidget> before = QApplication::activeWindow();
    QMessageBox box;
    const QList<QPair<QAbstractButton*, int>> buttons =
        prepareMessageBox(box, prompt, style, title);
    box.exec();
    box.hide();
    activateIfNoneIs(before);
    for (const auto& b : buttons) {
        if (box.clickedButton() == b.first) return b.second;
    }
    // Reached when the box ended without one of its buttons being clicked.
    return msgDefaultResult(style);
}

void installQtMessageBoxes() {
    // Static, because setMessages is given its address and the object must outlive this call.
    static QtMessageBoxes boxes;
    setMessages(&boxes);
}

}  // namespace platform
