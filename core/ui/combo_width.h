// Widening the drop-down list of a combo box whose items are wider than
// the box: by the average character width of the system's stock font.
#pragma once

class QComboBox;
class QWidget;

// The average width, in pixels, of one character of the system's general
// font, measured for the form's screen (rounded toward zero).
int AnchoLetra(QWidget* form);
// The drop-down as wide as AnchoLetra × (longest item length − 2).
void AjustaAnchoCombo(QWidget* form, QComboBox* combo);
// The drop-down as wide as AnchoLetra × (n − 2).
void FijaAnchoCombo(QWidget* form, QComboBox* combo, int n);
// The drop-down width last requested for a combo (what the window system
// was asked for; a request below zero is kept as asked).
int droppedWidth(const QComboBox* combo);
