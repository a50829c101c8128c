/*
 * Turns a character count into a pixel width for a combo's drop-down list, and keeps the requested
 * width on the combo itself as a dynamic property.
 */
#include "core/ui/combo_width.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace {

const char* kDroppedWidth = "droppedWidth";

void setDroppedWidth(QComboBox* combo, int width) {
    combo->setProperty(kDroppedWidth, width);
    // The list is never narrower than the box itself, whatever is asked.
    combo->view()->setMinimumWidth(width > 0 ? width : 0);
}

}  // namespace

int AnchoLetra(QWidget* form) {
    static const QString kSample =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontMetrics metrics(font, form);
    // Integer division by the 52 letters: a sample 390 pixels wide gives 7.
    return metrics.horizontalAdvance(kSample) / kSample.size();
}

void AjustaAnchoCombo(QWidget* form, QComboBox* combo) {
    int longest = 0;
    for (int i = 0; i < combo->count(); ++i)
        longest = std::max(longest, static_cast<int>(combo->itemText(i).size()));
    // At 7 pixels a letter, a longest item of 30 characters gives 196. An empty combo gives -14,
    // recorded as such while the view's minimum becomes 0.
    setDroppedWidth(combo, AnchoLetra(form) * (longest - 2));
}

void FijaAnchoCombo(QWidget* form, QComboBox* combo, int n) {
    setDroppedWidth(combo, AnchoLetra(form) * (n - 2));
}

int droppedWidth(const QComboBox* combo) {
    return combo->property(kDroppedWidth).toInt();
}
