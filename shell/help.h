// Help of the program: the help set of the host installation, a folder of
// HTML pages (<context>.html, and index.html for the contents) at
// gsSysPath & gsFormulario & "\Orvand", shown in a help window.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace shell {

// The application's help file, set by the main window's load.
QString helpFile();
void setHelpFile(const QString& path);

// The help context of a window or control (the property HelpContextID);
// F1 opens the topic of the focused widget or of its nearest parent that
// has one.
inline constexpr const char* kHelpContextProperty = "HelpContextID";
void setHelpContext(QWidget* widget, int context);

// The page of a topic (0 for the contents) in the help set; empty when the
// page is not there.
QString helpPage(int context);

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the page; false (with the message shown) when it is missing.
    bool showTopic(int context);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// Opens the contents (help command 3) or a topic in the help window.
void showHelpContents(QWidget* parent);
void showHelpTopic(int context, QWidget* parent);

// Makes F1 open the topic of the focused window (installed once on the
// application).
void installHelpKey();

}  // namespace shell
