/*
 * Builds the status bar as four sunken labels. The labels themselves hold the texts, and a Panel
 * value serves directly as the index into them.
 */
#include "core/ui/barradeestadomxr.h"

#include <QLabel>

BarradeEstadoMXR::BarradeEstadoMXR(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("BarradeEstadoMXR1"));
    setSizeGripEnabled(false);
    // Form code, period, name (the wide one) and document number.
    const int stretch[4] = {0, 0, 1, 0};
    const int minimum[4] = {60, 70, 200, 110};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setMinimumWidth(minimum[i]);
        // Only the third panel stretches, so it takes up the spare width when the window grows.
        addPermanentWidget(panels_[i], stretch[i]);
    }
}

QString BarradeEstadoMXR::panelText(Panel panel) const {
    return panels_[panel]->text();
}

void BarradeEstadoMXR::setPanelText(Panel panel, const QString& text) {
    panels_[panel]->setText(text);
}
