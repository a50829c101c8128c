/*
 * Gathers the steps that windows share: sending a Tab, placing and sizing, filling combo boxes and
 * filtering keys. Fillers that go through refill empty the combo first; addDocumentTypes,
 * LlenaComboContrib and LlenaComboTasas append, so calling them twice doubles the items. The two
 * event filters act on the widgets they are installed on, before those widgets see the event.
 */
#include "core/ui/form_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QWidget>
#include <cmath>

#include "core/funciones_generales.h"
#include "core/renta.h"

void EnviaTab(const QString& texto) {
    if (texto != QLatin1String("TAB")) return;
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(target, &press);
}

void CentraFormulario(QWidget* principal, QWidget* ventana) {
    // The two axes round differently below zero: a window 5 pixels wider than the main one goes to
    // -3, one 5 pixels taller to -2.
    const int left = static_cast<int>(std::floor((principal->width() - ventana->width()) / 2.0));
    const int top = (principal->height() - ventana->height()) / 2;
    ventana->move(left, top);
}

int twipsToPixels(int twips) {
    // Rounds to the nearest pixel: 100 twips give 7.
    return static_cast<int>(std::lround(twips / 15.0));
}

void fitColumnsToContents(QTableView* view) {
    view->resizeColumnsToContents();
    const QHeaderView* header = view->horizontalHeader();
    // A last column that stretches takes the rest of the width anyway.
    int stretched = -1;
    // Columns may have been reordered, so this walks the visual positions from the right and keeps
    // the logical index of the first one shown. Without a stretching last section it stays -1,
    // which matches no column.
    for (int v = header->count() - 1; header->stretchLastSection() && v >= 0 && stretched < 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v))) stretched = header->logicalIndex(v);
    for (int c = 0; c < header->count(); ++c)
        if (!view->isColumnHidden(c) && c != stretched)
            view->setColumnWidth(c, view->columnWidth(c) + 12);
}

void showReadOnly(QLineEdit* field) {
    field->setReadOnly(true);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    field->setPalette(p);
}

void UbicaFormulario(QWidget* ventana, int left, int top, int height, int width) {
    // Both states are cleared first so that the moves and resizes below work on a normal window.
    // Each of them changes one value and reads the other back from the window.
    ventana->setWindowState(ventana->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    ventana->move(twipsToPixels(left), ventana->y());
    ventana->move(ventana->x(), twipsToPixels(top));
    ventana->resize(ventana->width(), twipsToPixels(height));
    ventana->resize(twipsToPixels(width), ventana->height());
}

namespace {

void refill(QComboBox* combo, const QStringList& items, bool blanco) {
    combo->clear();
    // The blank entry is 75 spaces, not an empty text, and takes index 0, so the items after it
    // start at 1.
    if (blanco) combo->addItem(QString(75, QLatin1Char(' ')));
    combo->addItems(items);
}

}  // namespace

void LlenaComboParam(QComboBox* combo, const QString& numero, const QString& patron, int length,
                     int start, bool blanco) {
    refill(combo, paramComboItems(numero, patron, length, start), blanco);
}

void LlenaComboTipoDoc(QComboBox* combo, int columna, bool blanco) {
    refill(combo, documentTypeItems(columna), blanco);
}

void addDocumentTypes(QComboBox* combo, const QStringList& entries) {
    for (QString shown : entries) {
        // Cut before trimming, so that spaces left at the end by the cut go too.
        shown.truncate(67);
        while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
        combo->addItem(shown);
    }
}

void LlenaComboContrib(QComboBox* combo) {
    combo->addItems(taxpayerItems());
}

void LlenaComboTasas(const QString& numero, QComboBox* combo) {
    combo->addItems(Renta::fourthCategoryRateItems(numero));
}

void UbicaCombo(QComboBox* combo, const QString& valor, int n) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    const int match = comboMatchIndex(items, valor, n);
    // Selects each index up to the match in turn, so handlers of the index change can run for the
    // items passed on the way. A negative match leaves the selection alone.
    for (int i = 0; i <= match; ++i) {
        combo->setCurrentIndex(i);
    }
}

bool DigitKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = 0;
        switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
                // Keys that never reached a field's key filter.
                return QObject::eventFilter(watched, event);
            case Qt::Key_Backspace:
                code = 8;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                code = 13;
                break;
            default:
                // Moves, Delete and function keys type nothing.
                if (key->text().isEmpty()) return QObject::eventFilter(watched, event);
                // Control characters too (Ctrl+V is 22): refused, so no
                // pasting into a digits-only field.
                code = key->text().at(0).unicode();
        }
        // Returning true ends the event here, and the field never gets the key. Backspace and
        // Enter are put to the same test, as 8 and 13.
        if (!Renta::SoloDigitos(code)) return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ClipboardGuard::eventFilter(QObject* watched, QEvent* event) {
    bool guard = false;
    if (event->type() == QEvent::MouseButtonPress) {
        guard = rightButton_ && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        guard =
            keys_ && ((key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ShiftModifier)) ||
                      key->key() == Qt::Key_Menu);
    } else if (event->type() == QEvent::ContextMenu) {
        // A menu opened by the mouse follows rightButton_; one opened in another way, such as by
        // the keyboard, follows keys_.
        const bool byMouse =
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
        guard = byMouse ? rightButton_ : keys_;
    }
    // Emptied before the event goes on: the key or click still has its usual effect, but a paste
    // from the clipboard finds nothing there.
    if (guard) QApplication::clipboard()->clear();
    return QObject::eventFilter(watched, event);
}
