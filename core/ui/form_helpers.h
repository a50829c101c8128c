// Form helpers of the windows: moving on with Enter, placing windows,
// filling and positioning combo boxes, and the entry guards (digits only,
// no pasting).
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QTableView;
class QLineEdit;
class QWidget;

// Moves the focus to the next control of the active window when the text
// is "TAB"; any other text does nothing.
void EnviaTab(const QString& texto);

// Centres a window inside the main window: the whole part of half the
// difference of the widths, half the difference of the heights.
void CentraFormulario(QWidget* principal, QWidget* ventana);
// Sets a window to its normal state, then its left, top, height and
// width, given in twips as the windows' layouts are written.
void UbicaFormulario(QWidget* ventana, int left, int top, int height, int width);
// Twips to pixels at the screen's 96 dots per inch.
int twipsToPixels(int twips);
// Sizes each shown column of a grid to its widest text, its head as a
// selected row shows it (bold) included, with a little room beside it.
void fitColumnsToContents(QTableView* view);
// A field that takes no typing: read-only, with the button face behind its
// text, as the computed boxes of the declaration show theirs.
void showReadOnly(QLineEdit* field);

// Refills a combo from parameter rows (argument padded to 12, five
// blanks, the piece of Funcion), with a first item of 75 blanks when asked.
void LlenaComboParam(QComboBox* combo, const QString& numero, const QString& patron, int length,
                     int start, bool blanco);
// Refills a combo with the document types of a flag column.
void LlenaComboTipoDoc(QComboBox* combo, int columna, bool blanco);
// Appends document-type entries as the list shows them: the code and the
// name (the entry's first 67 characters, without trailing blanks). The
// length and kind fields after them are the program's own and stay out of
// view whatever the font; the windows read the entries by index.
void addDocumentTypes(QComboBox* combo, const QStringList& entries);
// Appends the taxpayers the user may see (the combo is not emptied).
void LlenaComboContrib(QComboBox* combo);
// Appends the fourth-category rates of a parameter number.
void LlenaComboTasas(const QString& numero, QComboBox* combo);
// Makes the items current one after another from the first and stops at
// the first whose first n characters, trimmed, equal the value trimmed;
// the last item stays current when none does. Each change of the current
// item emits currentIndexChanged, where the windows put their click
// handling.
void UbicaCombo(QComboBox* combo, const QString& valor, int n);

// Key filter of the entry fields that take digits only: keys that
// SoloDigitos refuses are dropped; Enter and the leave handling pass.
class DigitKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit DigitKeyFilter(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Guard of the entry fields against pasting: a right click, Shift+Insert
// or the context-menu key empties the clipboard (the field keeps its
// text and its key handling).
// A field may take only some of the triggers: the keys (Shift+Insert and
// the context-menu key) or the right button.
class ClipboardGuard : public QObject {
    Q_OBJECT
public:
    explicit ClipboardGuard(QObject* parent = nullptr) : QObject(parent) {}
    ClipboardGuard(bool keys, bool rightButton, QObject* parent = nullptr)
        : QObject(parent), keys_(keys), rightButton_(rightButton) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keys_ = true;
    bool rightButton_ = true;
};
