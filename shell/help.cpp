/*
 * Finds a help page by its context number and shows it in a modal window. The F1 filter and the
 * contents command both end in showHelpTopic(), which builds a HelpWindow for that one showing,
 * and helpPage() turns the number into a file under gHelpFile. setHelpFile() has to run before any
 * of them, since every page is looked up in that folder.
 */
#include "shell/help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/ui/database_wait.h"

namespace shell {

namespace {

QString gHelpFile;

// F1 anywhere in the program: the topic of the focused window.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        // Inside the help window F1 is left alone, so a second help window is not stacked on the
        // first.
        if (qobject_cast<HelpWindow*>(QApplication::activeWindow())) return false;
        QWidget* widget = QApplication::focusWidget();
        if (!widget) widget = qobject_cast<QWidget*>(watched);
        int context = 0;
        // Climbs from the focused widget through its parents and takes the nearest number above 0;
        // a control marked 0, or not marked, defers to its parent.
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            const QVariant value = w->property(kHelpContextProperty);
            if (value.isValid() && value.toInt() > 0) {
                context = value.toInt();
                break;
            }
        }
        if (context == 0) return false;  // nothing to show for this window
        showHelpTopic(context, widget ? widget->window() : nullptr);
        return true;
    }
};

}  // namespace

QString helpFile() {
    return gHelpFile;
}
void setHelpFile(const QString& path) {
    gHelpFile = path;
}

void setHelpContext(QWidget* widget, int context) {
    widget->setProperty(kHelpContextProperty, context);
}

// Context 1003 looks for 1003.html in the help folder; 0 or a negative number looks for
// index.html.
QString helpPage(int context) {
    const QString folder = platform::nativePath(gHelpFile);
    const QString name =
        context > 0 ? QStringLiteral("%1.html").arg(context) : QStringLiteral("index.html");
    const QString page = platform::nativePath(gHelpFile + QLatin1Char('\\') + name);
    if (!QFileInfo(folder).isDir() || !QFileInfo(page).isFile()) return QString();
    return page;
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ayuda"));
    setModal(true);
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    layout->addWidget(browser_);
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

bool HelpWindow::showTopic(int context) {
    const QString page = helpPage(context);
    if (page.isEmpty()) {
        // The help viewer reports a missing help set or topic; nothing more.
        platform::MsgBox(QStringLiteral("No se encuentra la ayuda solicitada en ") + gHelpFile,
                         platform::vbExclamation, QStringLiteral("Ayuda"));
        return false;
    }
    browser_->setSearchPaths({QFileInfo(page).absolutePath()});
    browser_->setSource(QUrl::fromLocalFile(page));
    return true;
}

void showHelpContents(QWidget* parent) {
    showHelpTopic(0, parent);
}

void showHelpTopic(int context, QWidget* parent) {
    // Closed, it gives the keyboard back to the window it was opened over.
    const platform::KeyboardBack back(parent);
    // Declared after `back`, so it is destroyed first: the keyboard goes back only once the help
    // window is gone.
    HelpWindow window(parent);
    if (window.showTopic(context)) window.exec();
}

void installHelpKey() {
    static HelpKeyFilter* filter = nullptr;
    // A call made before the application exists leaves the filter unset, so a later call can still
    // install it; once set, further calls do nothing.
    if (filter || !qApp) return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace shell
