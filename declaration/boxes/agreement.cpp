// Stability-agreement IGV rates and the recomputation of the boxes after
// a change of rates or factors.
#include "core/globals.h"
#include "core/renta.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/boxes/numbers.h"
#include "platform/messagebox.h"
#include "platform/utilitario.h"

namespace declaration {

using namespace num;

// The general rate in percent: the upper limit of the sales rate.
double DeclarationModel::limit() const {
    // gsTasaIgv is a fraction: 0.18 gives 18. The rounding matters because VerificarConvenio
    // compares this result with ==.
    return platform::round15(cdbl(gsTasaIgv) * 100);
}

// A missing agreement and one with a blank text both give an empty text here; TieneConvenio tells
// them apart.
QString DeclarationModel::CargarConvenio() {
    return lookups_->agreementText(gsRuc).value_or(QString()).trimmed();
}

bool DeclarationModel::TieneConvenio() {
    return lookups_->agreementText(gsRuc).has_value();
}

void DeclarationModel::VerificarConvenio() {
    const QString agreement = CargarConvenio();
    const double lim = limit();
    if (platform::round15(platform::vb::Val(agreement.mid(0, 7))) == lim) {
        TxtTasaVen.enabled = false;
        TxtTasaVen.background = Background::ButtonFace;
    }
    if (platform::round15(platform::vb::Val(agreement.mid(8, 7))) == lim) {
        txtTasaCom.enabled = false;
        txtTasaCom.background = Background::ButtonFace;
    }
}

// The change handler runs only when the text differs, and after it is stored, since the handler
// reads the field.
void DeclarationModel::setTasaVenText(const QString& text) {
    if (TxtTasaVen.text == text) return;
    TxtTasaVen.text = text;
    TxtTasaVen_Change();
}

void DeclarationModel::setTasaComText(const QString& text) {
    if (txtTasaCom.text == text) return;
    txtTasaCom.text = text;
    txtTasaCom_Change();
}

// The field holds a percentage and gsTasaVenta a fraction as text: 10 becomes 10 / 100 = 0.1. A
// blank or unreadable field falls back to the general rate. Without an agreement the sales rate is
// left alone, a test the purchase handler does not make.
void DeclarationModel::TxtTasaVen_Change() {
    if (!state.bConvenio) return;
    const QString t = TxtTasaVen.text.trimmed();
    gsTasaVenta = !t.isEmpty() && isNum(t) ? plain(cdbl(t) / 100) : gsTasaIgv;
}

void DeclarationModel::txtTasaCom_Change() {
    const QString t = txtTasaCom.text.trimmed();
    gsTasaCompra = !t.isEmpty() && isNum(t) ? plain(cdbl(t) / 100) : gsTasaIgv;
}

// key is changed in place, and 0 swallows the keystroke. A second decimal point is refused before
// the numeric filter sees it.
void DeclarationModel::rateFieldKeyPress(RateField& field, bool sales, int& key) {
    if (key == 46 && field.text.contains(u'.')) {
        key = 0;
        return;
    }
    // When the filter answers other than 0, the key goes on as the filter left it. Otherwise only
    // Enter has work to do, and the key is swallowed at the end.
    if (platform::goUtilitario()->FiltraTeclaNumerica(key, true, 0, 0) != 0) return;
    if (key == 13 && isNum(field.text)) {
        auto clear = [&] {
            if (sales)
                setTasaVenText(QString());
            else
                setTasaComText(QString());
        };
        // Enter checks the rate before moving to the next field. Purchases are held to a fixed 18,
        // sales to the general rate; 0 is refused for both. A refused rate is cleared through the
        // setter, so the change handler runs too.
        const double v = cdbl(field.text);
        QString s = plain(v).trimmed();
        if (!Renta::ValidaImporte(s, 2)) {
            clear();
        } else if (!sales && !(v > 0 && v <= 18)) {
            msg(QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 18"),
                platform::vbCritical);
            clear();
        } else if (sales && !(v > 0 && v <= limit())) {
            msg(QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a  ") +
                    plain(limit()),
                platform::vbCritical);
            clear();
        } else {
            port_->focusControl(Control::NextField);
        }
    }
    key = 0;
}

void DeclarationModel::TxtTasaVen_KeyPress(int& key) {
    rateFieldKeyPress(TxtTasaVen, true, key);
}

void DeclarationModel::txtTasaCom_KeyPress(int& key) {
    rateFieldKeyPress(txtTasaCom, false, key);
}

void DeclarationModel::TxtTasaVen_LostFocus() {
    // Formatting goes through the setter, so 10 turned into 10.00 runs the change handler before
    // the checks below.
    setTasaVenText(fmtText(TxtTasaVen.text, QStringLiteral("##0.00")));
    const QString t = TxtTasaVen.text;
    if (isNum(t)) {
        QString s = t;
        if (!Renta::ValidaImporte(s, 2)) return;
        const double v = cdbl(t);
        if (v > limit()) {
            msg(QStringLiteral("La tasa debe ser menor o igual a ") + plain(limit()),
                platform::vbCritical);
            return;
        }
        // The rate must be in place before RecalculaVentas, whose box handlers run at once.
        gsTasaVenta = plain(v / 100);
        port_->setHourglass(true);
        RecalculaVentas();
        port_->setHourglass(false);
    } else if (state.agreementTabEnabled) {
        // A field without a number is reported only while the agreement tab is open to the user.
        msg(QStringLiteral("Debe ingresar la tasa correspondiente "), platform::vbCritical);
        port_->selectTab(TabStrip::SSTab2, 0);
    }
}

// With an agreement, the sales rate must be filled in and not above the limit; a rate equal to the
// limit passes. The purchase rate is not looked at.
bool DeclarationModel::agreementRatesHold() const {
    if (!state.bConvenio) return true;
    const QString& t = TxtTasaVen.text;
    return !(platform::vb::Val(t) > limit()) && !t.trimmed().isEmpty();
}

bool DeclarationModel::ValConvenio(const QString& modo) {
    if (agreementRatesHold()) return true;
    // The check fails for two reasons only, so a rate that is not above the limit here must be a
    // blank one.
    const bool above = platform::vb::Val(TxtTasaVen.text) > limit();
    port_->selectTab(TabStrip::SSTab1, 1);
    gsMensaje = above ? QStringLiteral("La tasa IGV de débito debe ser menor a ") + plain(limit())
                      : QStringLiteral("Ingrese la tasa IGV de débito");
    // Mode "0" shows no message box: the text goes to the message line writer if one is set, or
    // else is kept in reportLines.
    if (modo == QLatin1String("0")) {
        if (writeMessageLine)
            writeMessageLine(gsMensaje);
        else
            reportLines.append(gsMensaje);
    } else {
        msg(gsMensaje, platform::vbCritical);
        port_->selectTab(TabStrip::SSTab1, 1);
    }
    return false;
}

// ---- Recomputation ---------------------------------------------------------------------

void DeclarationModel::recalcula(const char* list) {
    const QString boxesList = QString::fromLatin1(list);
    // Boxes are recomputed in the order of aCasillas, not in that of the list passed in, which
    // only selects them. A number that aCasillas repeats is run each time.
    for (int n : state.aCasillas) {
        if (!boxes_.has(n)) continue;  // numbers of the list without a box
        if (!boxesList.contains(QString::number(n))) continue;
        const Box& b = boxes_[n];
        // The text stays as it is; running its change handler is what brings the dependent values
        // up to date. Closed boxes and those without a number are skipped.
        if (b.enabled && isNum(b.text)) txtvalor_Change(n);
    }
}

void DeclarationModel::RecalculaVentas() {
    note("RecalculaVentas");
    recalcula("100-124-160-106-127-105-112-101-125-161-131-109");
}

void DeclarationModel::RecalculaCompras() {
    note("RecalculaCompras");
    recalcula("107-152-110-174-113-114-116-119-120-122-173");
}

// Sets the bounds for box 125 from the size of box 124, whatever its sign: with -1000 and a factor
// of 0.5 the bound is 500. A blank box 124 keeps the former bounds.
void DeclarationModel::Actualizo() {
    if (boxes_[124].text.trimmed().isEmpty()) return;
    const double v = std::abs(cdbl(boxes_[124].text));
    // Formatting and reading back gives the bound the same rounding as an amount in kAmount
    // format.
    state.dTopeMax125 = cdbl(fmt(v * state.dFactorMax125, kAmount));
    state.dTopeMin125 = cdbl(fmt(v * state.dFactorMin125, kAmount));
}

}  // namespace declaration
