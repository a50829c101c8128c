/*
 * Keeps a twelve-month grid of amounts as text and derives one coefficient from it: the share of
 * the first two columns in the sum of all three. A load fills the grid from gaCoeficientes or from
 * the stored rows, then lets the declaration push its own figures. Once loaded, a changed cell
 * goes through setCellRaw, which recomputes the coefficient at once. Closing hands the coefficient
 * to box 173 unless it was cancelled, and sets gbCoefCargado so that the next load starts from
 * gaCoeficientes.
 */
#include "declaration/coeficiente_igv.h"

#include "core/globals.h"
#include "platform/text.h"

namespace declaration {

namespace {

const QString kAmount = QStringLiteral("###,###,###,##0");

// A cell's amount: its number rounded to whole units; an empty or
// unreadable cell counts 0.
double cellAmount(const QString& text) {
    auto v = platform::vb::CDbl(text.trimmed());
    return v ? platform::vb::RoundHalfAway(*v, 0) : 0.0;
}

}  // namespace

void CoeficienteIgv::ensureLoaded() {
    if (!loaded_) load();
}

void CoeficienteIgv::load() {
    // Loaded from here on: the declaration's pushes during the load address
    // this same instance.
    loaded_ = true;
    // Starts false so that a close by neither button still writes box 173 in unload.
    bCancelado = false;
    cellsEnabled_ = true;
    aceptarEnabled_ = true;
    for (auto& row : cells_)
        for (auto& c : row) c.clear();
    txtCoe_.clear();
    if (hourglass) hourglass(true);

    // Row 12 is the declared month and the rows count back from it: for gsPeriodo 201803, row 10
    // is 01-2018, row 9 is 12-2017 and row 1 is 04-2017.
    int month = gsPeriodo.mid(4, 2).toInt();
    int year = gsPeriodo.left(4).toInt();
    for (int row = 12; row >= 1; --row) {
        labels_[row] = QStringLiteral("%1-%2")
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(year, 4, 10, QLatin1Char('0'));
        if (--month == 0) {
            month = 12;
            --year;
        }
    }

    // Once gbCoefCargado is set the stored rows are not read again. That is why the other branch
    // also copies them to gaCoeficientes: a reopening after Cancelar would otherwise miss them.
    if (gbCoefCargado) {
        CargaTxtCoef();
    } else if (readStoredRows) {
        const int p = gsPeriodo.mid(4, 2).toInt();
        auto cellText = [](const std::optional<double>& v) {
            return v ? platform::vb::Format(*v, kAmount) : QString();
        };
        auto entryText = [](const std::optional<double>& v) {
            return v ? platform::valueText(*v) : QString();
        };
        for (const CoefRow& r : readStoredRows()) {
            const int m = r.perDecMto.mid(4, 2).toInt();
            if (m < 1 || m > 12) continue;  // a month the grid has no row for
            // Places a stored month in step with the labels. With p = 3, January gives d = 2 and
            // row 10, December d = -9 and row 9, April d = -1 and row 1.
            const int d = p - m;
            const int row = d > 0 ? 12 - d : (d == 0 ? 12 : -d);
            setCellRaw(row, VenNac, cellText(r.venNac));
            setCellRaw(row, Exporta, cellText(r.exporta));
            setCellRaw(row, VenNoGra, cellText(r.venNoGra));
            // Kept by grid row, as the accepted grid is: the next opening
            // shows each entry in the row it came from.
            gaCoeficientes[row][VenNac] = entryText(r.venNac);
            gaCoeficientes[row][Exporta] = entryText(r.exporta);
            gaCoeficientes[row][VenNoGra] = entryText(r.venNoGra);
        }
    }
    // Runs after the grid is filled, so that the pushed figures replace what was loaded for the
    // declared month.
    if (pushDeclaredMonth) pushDeclaredMonth();
    if (gbHistorico) {
        // These flags are for the window to obey; setCell does not test them, so a write by the
        // declaration still lands.
        cellsEnabled_ = false;
        aceptarEnabled_ = false;
    }
    if (hourglass) hourglass(false);
}

QString CoeficienteIgv::cell(int month, Column column) {
    ensureLoaded();
    if (month < 1 || month > 12) return {};
    return cells_[month][column];
}

void CoeficienteIgv::setCell(int month, Column column, const QString& text) {
    ensureLoaded();
    setCellRaw(month, column, text);
}

// Writes without loading, which load needs while it fills the grid. An equal text returns before
// CalcularCoef, so a grid that stays empty after a load leaves txtCoe_ empty.
void CoeficienteIgv::setCellRaw(int month, Column column, const QString& text) {
    if (month < 1 || month > 12) return;
    if (cells_[month][column] == text) return;
    cells_[month][column] = text;
    CalcularCoef();  // the cell's change handler
}

QString CoeficienteIgv::rowLabel(int month) {
    ensureLoaded();
    return month >= 1 && month <= 12 ? labels_[month] : QString();
}

QString CoeficienteIgv::TxtCoe() {
    ensureLoaded();
    return txtCoe_;
}

int CoeficienteIgv::cellMaxLength(int month, Column column) const {
    return month >= 1 && month <= 12 ? maxLength_[month][column] : 0;
}

void CoeficienteIgv::cell_GotFocus(int month, Column column) {
    if (month < 1 || month > 12) return;
    maxLength_[month][column] = 13;
    // Plain digits for editing; a text that is no number stays as it is.
    setCell(month, column,
            platform::vb::Format(cells_[month][column], QStringLiteral("###########0")));
}

void CoeficienteIgv::cell_KeyPress(int& keyAscii) {
    if (keyAscii == 13) {
        if (sendTab) sendTab();
        keyAscii = 0;
        return;
    }
    // Backspace and digits pass; a sign, separator or decimal point cannot be typed, though
    // setCell can still bring one in.
    if (keyAscii == 8 || (keyAscii >= '0' && keyAscii <= '9')) return;
    keyAscii = 0;
}

void CoeficienteIgv::cell_LostFocus(int month, Column column) {
    if (month < 1 || month > 12) return;
    // Seventeen characters hold twelve digits, three separators and the parentheses of a negative
    // amount, as in (999,999,999,999).
    maxLength_[month][column] = 17;
    const auto v = platform::vb::IsNumeric(cells_[month][column])
                       ? platform::vb::CDbl(cells_[month][column])
                       : std::nullopt;
    // Stays empty for a text that is no number, so leaving the cell clears it. A negative loses
    // its sign because the parentheses stand for it: -1500 shows as (1,500).
    QString shown;
    if (v)
        shown = *v < 0 ? platform::vb::Format(-*v, QStringLiteral("(###,###,###,##0)"))
                       : platform::vb::Format(*v, kAmount);
    setCell(month, column, shown);
}

void CoeficienteIgv::cell_MouseDown(int button) {
    if (button == 2 && clearClipboard) clearClipboard();
}

void CoeficienteIgv::CalcularCoef() {
    // A recompute withdraws an earlier cancel, so the next unload writes box 173.
    bCancelado = false;
    double numerator = 0;
    double denominator = 0;
    for (int m = 1; m <= 12; ++m) {
        const double nac = cellAmount(cells_[m][VenNac]);
        const double exp = cellAmount(cells_[m][Exporta]);
        const double noGra = cellAmount(cells_[m][VenNoGra]);
        numerator += nac + exp;
        denominator += nac + exp + noGra;
    }
    // Totals of 600 and 200 against 200 in the third column give 800 / 1000 = 0.8; a zero total
    // gives 0 instead of a division by zero.
    const double coef = denominator == 0 ? 0.0 : numerator / denominator;
    txtCoe_ = platform::vb::Format(coef, QStringLiteral("0.#000"));
}

// Copies the texts as shown, separators included. CargaTxtCoef parses and formats them again, and
// so also takes the plain texts that load leaves there.
void CoeficienteIgv::CargaCasCoef() {
    for (int m = 1; m <= 12; ++m)
        for (int k = 1; k <= 3; ++k) gaCoeficientes[m][k] = cells_[m][k];
}

void CoeficienteIgv::CargaTxtCoef() {
    for (int m = 1; m <= 12; ++m) {
        for (int k = 1; k <= 3; ++k) {
            const QString& entry = gaCoeficientes[m][k];
            auto v = platform::vb::IsNumeric(entry) ? platform::vb::CDbl(entry) : std::nullopt;
            setCellRaw(m, static_cast<Column>(k), v ? platform::vb::Format(*v, kAmount) : entry);
        }
    }
}

// The grid is copied before unload because the next load reads it from gaCoeficientes; accepted
// runs last, when the window already counts as closed.
void CoeficienteIgv::Aceptar() {
    ensureLoaded();
    CargaCasCoef();
    const QString coe = txtCoe_.trimmed();
    if (platform::vb::IsNumeric(coe))
        gsCoefIgv = platform::valueText(std::abs(*platform::vb::CDbl(coe)));
    if (writeBox173) writeBox173(txtCoe_);
    if (calculoMayMen) calculoMayMen();
    unload();
    gbCoefCargado = true;
    if (accepted) accepted();
}

void CoeficienteIgv::Cancelar() {
    bCancelado = true;
    // Set here too because unload returns at once when nothing is loaded. The cells are not copied
    // to gaCoeficientes, so the edits are dropped.
    gbCoefCargado = true;
    unload();
}

void CoeficienteIgv::unload() {
    if (!loaded_) return;
    gbCoefCargado = true;
    if (!bCancelado) {
        if (writeBox173) writeBox173(txtCoe_.trimmed());
        bCancelado = true;
    }
    // Cleared last, so that a hook reading the coefficient while box 173 is written finds this
    // grid and does not start a new load.
    loaded_ = false;
}

// Reads the fields without loading, so taking the list does not alter the state being compared.
QStringList CoeficienteIgv::held() const {
    QStringList h{QString::number(loaded_), QString::number(bCancelado),
                  QString::number(cellsEnabled_), QString::number(aceptarEnabled_), txtCoe_};
    for (int month = 0; month < 13; ++month) {
        h << labels_[month];
        for (int column = 0; column < 4; ++column)
            h << cells_[month][column] << QString::number(maxLength_[month][column]);
    }
    return h;
}

}  // namespace declaration
