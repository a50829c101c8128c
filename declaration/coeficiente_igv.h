// The twelve months of the IGV proportion and their coefficient: the
// state of the window FrmCoeficiente, held here so that the box formulas
// can fill the declared month and read the coefficient without a window.
// The window (its own issue) binds its 36 cells and TxtCoe to this.
//
// Addressing a cell or the coefficient loads it at first use (labels,
// stored months or the last accepted grid, then the declared month pushed
// by the declaration), as the window's load does.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "declaration/lookups.h"

namespace declaration {

class CoeficienteIgv {
public:
    enum Column { VenNac = 1, Exporta = 2, VenNoGra = 3 };

    // Hooks filled by the declaration model.
    std::function<QList<CoefRow>()> readStoredRows;  // the stored months
    std::function<void()> pushDeclaredMonth;  // CalcularVenNoGra, CalcularExporta, CalcularVenNaGra
    std::function<void(const QString&)> writeBox173;  // txtvalor(173) = text
    std::function<void()> calculoMayMen;              // Frm619.CalculoMayMen
    std::function<void()> accepted;                   // Aceptar took the coefficient
    std::function<void(bool)> hourglass;
    std::function<void()> sendTab;         // EnviaTab: the focus moves on
    std::function<void()> clearClipboard;  // the clipboard is emptied

    bool isLoaded() const { return loaded_; }
    // Runs the load when the window does not exist yet.
    void ensureLoaded();

    // Cells of month 1..12 (12 is the declared month). Reading or writing
    // loads the window; a write that changes the text recomputes TxtCoe.
    QString cell(int month, Column column);
    void setCell(int month, Column column, const QString& text);
    QString rowLabel(int month);  // "MM-YYYY"
    QString TxtCoe();

    bool cellsEnabled() const { return cellsEnabled_; }
    bool aceptarEnabled() const { return aceptarEnabled_; }
    // Characters a cell takes while typed in (13 with the focus, 17 after).
    int cellMaxLength(int month, Column column) const;

    // Entry rules of a cell, alike for the three columns: the window
    // forwards its cells' events. KeyPress sets the key to 0 when it is
    // swallowed. MouseDown takes the button (2: right).
    void cell_GotFocus(int month, Column column);
    void cell_KeyPress(int& keyAscii);
    void cell_LostFocus(int month, Column column);
    void cell_MouseDown(int button);

    void CalcularCoef();
    void CargaCasCoef();  // cells -> gaCoeficientes
    void CargaTxtCoef();  // gaCoeficientes -> cells

    // Buttons and closing.
    void Aceptar();
    void Cancelar();
    // Form_Unload, whoever closes it: box 173 receives the coefficient
    // unless the last action was Cancelar. Nothing when not loaded.
    void unload();

    // Everything the window holds, field by field, to tell two of its
    // states apart.
    QStringList held() const;

private:
    void load();
    void setCellRaw(int month, Column column, const QString& text);

    bool loaded_ = false;
    bool bCancelado = false;
    bool cellsEnabled_ = true;
    bool aceptarEnabled_ = true;
    QString cells_[13][4];
    int maxLength_[13][4] = {};
    QString labels_[13];
    QString txtCoe_;
};

}  // namespace declaration
