#include "receipts/receipt_dialog.h"

#include <QDate>
#include <vector>

#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/renta.h"
#include "declaration/details/action_writes.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "receipts/worker_dialog.h"

namespace receipts {

using declaration::Background;
using platform::DbError;
using platform::ExecMode;
using platform::MsgBox;
using platform::trimBlanks;
namespace vb = platform::vb;

namespace {

const QString kSer = QStringLiteral("TxtNum_Ser");
const QString kRec = QStringLiteral("TxtNum_Rec");
const QString kFec = QStringLiteral("mskFec_Emi");
const QString kMto = QStringLiteral("TxtMto_Rec");
const QString kRta = QStringLiteral("TxtMto_Rta");
const QString kIes = QStringLiteral("TxtMto_IES");
const QString kFor = QStringLiteral("TxtNum_For");
const QString kMtoD = QStringLiteral("txtMtoDieta");
const QString kCtaD = QStringLiteral("txtCtaDieta");
const QString kRetD = QStringLiteral("txtRetencion");
const QString kEmptyMask = QStringLiteral("__/__/____");
const QString kAmount = QStringLiteral("##,###,###,##0.#0");
const QString kSigned = QStringLiteral("##,###,###,##0.#0;(#,###,###,##0.#0)");

platform::Utilitario& util() {
    return *platform::goUtilitario();
}

// A number of a box as the boxes show it: "1,000.00", "(100.00)"; 0 for
// anything else.
double boxValue(const QString& text) {
    return vb::CDbl(text).value_or(0);
}

// The plain value of an amount text, thousands separators ignored.
double amountValue(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(','));
    return vb::Val(t);
}

bool blankOrZero(const QString& text) {
    const QString t = trimBlanks(text);
    return t.isEmpty() || t == QLatin1String(".") || amountValue(t) == 0;
}

// A value computed here is written as its plain text and read back before
// it is formatted, so a box always shows its two-decimal value.
double through15(double v) {
    return vb::Val(platform::valueText(v));
}

QDate typedDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

// "15/01/2006" of a grid cell or a stored value, as dd/mm/yyyy.
QString ddmmyyyy(const QString& text) {
    return vb::FormatDate(text, QStringLiteral("dd/mm/yyyy"));
}

struct Column {
    QString name;
    QVariant value;
};

}  // namespace

ReceiptDialog::ReceiptDialog(WorkerDialog& worker) : worker_(worker) {
    controls.onTextChange[kMto] = [this] {
        Calcula_Rta();
        applySuspension(SuspensionTrigger::AmountChanged);
    };
    controls.onTextChange[kMtoD] = [this] { Calcula_Rta_Dietas(); };
    // Display-only boxes and the suspension-form number start disabled; the
    // rate lists start hidden behind their labels.
    for (const QString& c : {kRta, kIes, kCtaD, kRetD, kFor}) controls.at(c).enabled = false;
    for (const char* c : {"CmbPor_Rta", "CmbPor_Rta_Dietas", "precta", "preies", "fraDietas"})
        controls.at(QLatin1String(c)).visible = false;
    for (const QString& c : {kSer, kRec, kFec, kMto, kMtoD})
        controls.at(c).background = Background::White;
    controls.at(kFec).text = kEmptyMask;
    limits_ = {{kSer, 4}, {kRec, 8}, {kFec, 10}, {kMto, 12}, {kFor, 8}, {kMtoD, 12}};
}

int ReceiptDialog::maxLength(const QString& control) const {
    const auto it = limits_.find(control);
    return it == limits_.end() ? 0 : it->second;
}

void ReceiptDialog::focus(const QString& control) {
    if (ports.focus) ports.focus(control);
}

void ReceiptDialog::focusIfEnabled(const QString& control) {
    if (controls.get(control).enabled) focus(control);
}

void ReceiptDialog::nextField() {
    if (ports.nextField) ports.nextField();
}

void ReceiptDialog::close() {
    if (closed_) return;
    closed_ = true;
    declaration::details::onActionDone([this] {
        if (ports.close) ports.close();
    });
}

ReceiptDialog::State ReceiptDialog::state() const {
    return {controls.states(), cmbDocRet,    CmbPor_Rta,        CmbPor_Rta_Dietas,
            OptInd_Rta,        OptInd_IES,   OptInd_Rta_Dietas, OptInd_IES_Dietas,
            sNumRecDieta,      sFecEmiDieta, closed_,           worker_.state(),
            gbErrorBase,       gsSql};
}

void ReceiptDialog::restore(const State& s) {
    controls.restore(s.controls, {});
    cmbDocRet = s.cmbDocRet;
    CmbPor_Rta = s.CmbPor_Rta;
    CmbPor_Rta_Dietas = s.CmbPor_Rta_Dietas;
    OptInd_Rta = s.OptInd_Rta;
    OptInd_IES = s.OptInd_IES;
    OptInd_Rta_Dietas = s.OptInd_Rta_Dietas;
    OptInd_IES_Dietas = s.OptInd_IES_Dietas;
    sNumRecDieta = s.sNumRecDieta;
    sFecEmiDieta = s.sFecEmiDieta;
    closed_ = s.closed;
    worker_.restore(s.worker);
    gbErrorBase = s.errorBase;
    gsSql = s.sql;
}

void ReceiptDialog::setText(const QString& control, const QString& text) {
    controls.setText(control, text);
}

double ReceiptDialog::sign() const {
    return cmbDocRet.text().left(1) == QLatin1String("N") ? -1 : 1;
}

QString ReceiptDialog::rateOf(const ComboState& combo) const {
    return combo.text().left(2);
}

// ---- Loading -----------------------------------------------------------------------------

void ReceiptDialog::Form_Load() {
    dietas_ = gsTipoRecibo == QLatin1String("D");
    modify_ = gsModoRecibo != QLatin1String("0");
    const QString month = gsPeriodo.mid(4, 2);
    try {
        cmbDocRet.items = paramComboItems(QStringLiteral("882"), QStringLiteral("*"), 20, 1);
        if (gsPeriodo >= "200101") {
            controls.setVisible(kFor, false);
            controls.setVisible(QStringLiteral("Label10"), false);
        }
        if (gsPeriodo >= "200107" && month >= "07") {
            // Room for the two suspension notices.
            const std::pair<const char*, int> down[] = {
                {"Label6", 960 + 240},      {"Label7", 1320 + 240},    {"lblTasa", 960 + 240},
                {"TxtMto_Rta", 1320 + 240}, {"Label8", 1800 + 240},    {"Frame4", 1680 + 240},
                {"Label9", 2400 + 480},     {"TxtMto_IES", 2400 + 480}};
            for (const auto& [name, top] : down) controls.setTop(QLatin1String(name), top);
        }
        controls.setCaption(
            QStringLiteral("Label11"),
            worker_.number() + QLatin1Char(' ') +
                worker_.controls.text(QStringLiteral("TxtDes_Pat")) + QLatin1Char(' ') +
                worker_.controls.text(QStringLiteral("TxtDes_Mat")) + QStringLiteral(", ") +
                worker_.controls.text(QStringLiteral("TxtDes_No1")) + QLatin1Char(' '));
        const QString ies = TasaVigente(QStringLiteral("050802"), QStringLiteral("804"));
        gdTasaIes = trimBlanks(ies).isEmpty() ? 5 : 100 * vb::Val(ies);
        gbTasasDesde1999 = vb::Val(gsPeriodo) >= 199901;
        CmbPor_Rta.items = Renta::fourthCategoryRateItems(QStringLiteral("998"));
        CmbPor_Rta_Dietas.items = CmbPor_Rta.items;
        CmbPor_Rta_Click(0);
        CmbPor_Rta_Dietas_Click(0);
    } catch (const DbError& e) {
        declaration::details::passToActionGuard(e);
        MensajeErrorDAO(gbErrorBase, e);
    }

    const QVariantMap stored = worker_.grid.currentRow() >= 0
                                   ? worker_.grid.row(worker_.grid.currentRow())
                                   : QVariantMap();
    auto cell = [&](int c) { return worker_.grid.currentCell(c); };
    auto isSi = [](const QString& s) {
        return s.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    };
    auto loadRate = [&](const QString& group, ComboState& combo, const QString& comboName) {
        if (isSi(cell(4))) {
            setOption(group, 1);
            const int at = comboMatchIndex(combo.items, cell(5), 2);
            // Walked item by item, as the list's click runs at every step.
            for (int i = 0; i <= at; ++i) selectRate(combo, comboName, i);
        } else {
            setOption(group, 0);
            combo.index = -1;
        }
    };

    if (!dietas_) {
        controls.setVisible(QStringLiteral("fraDietas"), false);
        controls.setVisible(QStringLiteral("fraRecibo"), true);
        controls.setVisible(QStringLiteral("fraMontos"), true);
        if (!modify_) {
            cmbDocRet_Click(1);
        } else {
            setText(kSer, cell(0));
            setText(kRec, cell(1));
            setText(kFec, ddmmyyyy(cell(2)));
            for (const QString& c : {kSer, kRec, kFec}) {
                controls.setBackground(c, Background::ButtonFace);
                controls.setEnabled(c, false);
            }
            setText(kMto, platform::valueText(std::abs(boxValue(cell(3)))));
            controls.setEnabled(QStringLiteral("cmbDocRet"), false);
            const int kindAt = comboMatchIndex(
                cmbDocRet.items,
                trimBlanks(stored.value(QStringLiteral("tip_retencion")).toString()), 1);
            for (int i = 0; i <= kindAt; ++i) cmbDocRet_Click(i);
            loadRate(QStringLiteral("OptInd_Rta"), CmbPor_Rta, QStringLiteral("CmbPor_Rta"));
            setText(kRta, cell(6));
            applySuspension(SuspensionTrigger::Loaded);
            if (gsPeriodo < "200412") {
                setOption(QStringLiteral("OptInd_IES"), isSi(cell(7)) ? 1 : 0);
                setText(kIes, cell(9));
            }
            setText(kFor, cell(10));
        }
    } else {
        if (modify_) {
            setText(kMtoD, cell(3));
            setText(kCtaD, cell(6));
            if (gsPeriodo < "200412") setText(kRetD, cell(9));
            sNumRecDieta = cell(1);
            sFecEmiDieta = ddmmyyyy(cell(2));
            loadRate(QStringLiteral("OptInd_Rta_Dietas"), CmbPor_Rta_Dietas,
                     QStringLiteral("CmbPor_Rta_Dietas"));
            if (gsPeriodo < "200412")
                setOption(QStringLiteral("OptInd_IES_Dietas"), isSi(cell(7)) ? 1 : 0);
        }
        caption_ = QStringLiteral("Dieta");
        controls.setVisible(QStringLiteral("fraDietas"), true);
        controls.setVisible(QStringLiteral("fraRecibo"), false);
        controls.setVisible(QStringLiteral("fraMontos"), false);
        if (!worker_.domiciled()) {
            for (const char* c : {"Frame1", "Frame2", "CmbPor_Rta_Dietas", "Label15", "Label17",
                                  "Label18", "lblTasaDieta"})
                controls.setVisible(QLatin1String(c), false);
            controls.setTop(kCtaD, 810);
            controls.setTop(QStringLiteral("Label13"), 810);
            controls.setTop(kRetD, 1340);
            controls.setTop(QStringLiteral("Label14"), 1340);
            controls.setHeight(QStringLiteral("fraDietas"), 2300);
        }
    }

    if (gbTasasDesde1999) {
        controls.setVisible(QStringLiteral("CmbPor_Rta"), false);
        controls.setVisible(QStringLiteral("CmbPor_Rta_Dietas"), false);
        controls.setLeft(QStringLiteral("lblTasa"), 2160);
        controls.setLeft(QStringLiteral("lblTasaDieta"), 2040);
        auto shown = [](const ComboState& c) {
            return trimBlanks(c.text()).isEmpty() ? QStringLiteral("0") : c.text().left(2);
        };
        controls.setCaption(QStringLiteral("lblTasa"), shown(CmbPor_Rta));
        controls.setCaption(QStringLiteral("lblTasaDieta"), shown(CmbPor_Rta_Dietas));
        controls.setVisible(QStringLiteral("lblTasa"), true);
        if (dietas_ && worker_.domiciled())
            controls.setVisible(QStringLiteral("lblTasaDieta"), true);
    } else {
        controls.setVisible(QStringLiteral("CmbPor_Rta"), true);
        controls.setVisible(QStringLiteral("CmbPor_Rta_Dietas"), true);
        controls.setVisible(QStringLiteral("lblTasa"), false);
        controls.setVisible(QStringLiteral("lblTasaDieta"), false);
    }

    if (gbHistorico) {
        for (const char* g : {"OptInd_Rta", "OptInd_IES", "OptInd_Rta_Dietas", "OptInd_IES_Dietas"})
            for (int i : {0, 1})
                controls.setEnabled(QStringLiteral("%1(%2)").arg(QLatin1String(g)).arg(i), false);
        for (const QString& c : {kMto, QStringLiteral("CmbPor_Rta"), kIes, kFor,
                                 QStringLiteral("CmdAceptarRec"), kRetD, kMtoD, kCtaD})
            controls.setEnabled(c, false);
        for (const QString& c : {kMto, kRetD, kMtoD, kCtaD})
            controls.setBackground(c, Background::ButtonFace);
    }

    if (gsPeriodo >= "200412") {
        deselect(QStringLiteral("OptInd_IES"));
        setText(kIes, QString());
        controls.setEnabled(kIes, false);
        deselect(QStringLiteral("OptInd_IES_Dietas"));
        for (const char* g : {"OptInd_IES", "OptInd_IES_Dietas"})
            for (int i : {0, 1})
                controls.setEnabled(QStringLiteral("%1(%2)").arg(QLatin1String(g)).arg(i), false);
    }
}

void ReceiptDialog::Form_Activate() {
    if (dietas_) {
        const bool dom = worker_.domiciled();
        for (const char* b : {"CmdAceptarRec", "CmdSalirRec"})
            controls.setTop(QLatin1String(b), dom ? 4600 : 3000);
        height_ = dom ? 5500 : 4000;
        if (!dom) controls.setVisible(QStringLiteral("CmbPor_Rta_Dietas"), false);
        top_ = 900;
        controls.setVisible(QStringLiteral("fraDietas"), true);
        if (!modify_) focus(kMtoD);
        helpContext_ = 1028;
    } else {
        if (!modify_)
            focus(kSer);
        else if (!gbHistorico)
            focus(kMto);
        helpContext_ = 1027;
    }
    if (gsPeriodo >= "200412") controls.setCaption(QStringLiteral("preies"), QString());
}

// ---- Lists and options -------------------------------------------------------------------

void ReceiptDialog::cmbDocRet_Click(int index) {
    if (index < 0 || index >= cmbDocRet.items.size()) return;
    cmbDocRet.index = index;
    controls.setCaption(QStringLiteral("lbldocret"), cmbDocRet.text().mid(17, 15));
    if (controls.changed) controls.changed(QStringLiteral("cmbDocRet"));
}

void ReceiptDialog::selectRate(ComboState& combo, const QString& name, int index) {
    if (index < 0 || index >= combo.items.size()) return;
    combo.index = index;
    if (controls.changed) controls.changed(name);
    if (&combo == &CmbPor_Rta)
        Calcula_Rta();
    else
        Calcula_Rta_Dietas();
}

void ReceiptDialog::CmbPor_Rta_Click(int index) {
    selectRate(CmbPor_Rta, QStringLiteral("CmbPor_Rta"), index);
}

void ReceiptDialog::CmbPor_Rta_Dietas_Click(int index) {
    selectRate(CmbPor_Rta_Dietas, QStringLiteral("CmbPor_Rta_Dietas"), index);
}

OptionPair* ReceiptDialog::group(const QString& name) {
    if (name == QLatin1String("OptInd_Rta")) return &OptInd_Rta;
    if (name == QLatin1String("OptInd_IES")) return &OptInd_IES;
    if (name == QLatin1String("OptInd_Rta_Dietas")) return &OptInd_Rta_Dietas;
    if (name == QLatin1String("OptInd_IES_Dietas")) return &OptInd_IES_Dietas;
    return nullptr;
}

void ReceiptDialog::deselect(const QString& name) {
    if (OptionPair* g = group(name)) {
        g->selected = -1;
        if (controls.changed) controls.changed(name);
    }
}

void ReceiptDialog::optionClick(const QString& name, int index) {
    setOption(name, index);
}

void ReceiptDialog::numForOnNo() {
    const bool open = gsPeriodo >= "199601";
    controls.setEnabled(kFor, open);
    controls.setBackground(kFor, open ? Background::White : Background::ButtonFace);
}

void ReceiptDialog::setOption(const QString& name, int index) {
    OptionPair* g = group(name);
    if (!g || (index != 0 && index != 1) || g->selected == index) return;
    g->selected = index;
    if (controls.changed) controls.changed(name);
    const bool si = index == 1;
    auto closeNumFor = [this] {
        setText(kFor, QString());
        controls.setEnabled(kFor, false);
        controls.setBackground(kFor, Background::ButtonFace);
    };
    if (g == &OptInd_Rta) {
        if (si) {
            CmbPor_Rta_Click(0);
            controls.setEnabled(QStringLiteral("CmbPor_Rta"), true);
            Calcula_Rta();
            if (gsPeriodo < "200412" && OptInd_IES.selected == 1) closeNumFor();
            controls.setCaption(QStringLiteral("lblTasa"), CmbPor_Rta.text().left(2));
        } else {
            controls.setEnabled(QStringLiteral("CmbPor_Rta"), false);
            CmbPor_Rta.index = -1;
            if (controls.changed) controls.changed(QStringLiteral("CmbPor_Rta"));
            setText(kRta, QStringLiteral("0.00"));
            numForOnNo();
            controls.setCaption(QStringLiteral("lblTasa"), QStringLiteral("0"));
        }
        applySuspension(SuspensionTrigger::RentaOption);
    } else if (g == &OptInd_IES) {
        if (si) {
            Calcula_Rta();
            if (OptInd_Rta.selected == 1) closeNumFor();
        } else {
            setText(kIes, QStringLiteral("0.00"));
            numForOnNo();
        }
        applySuspension(SuspensionTrigger::IesOption);
    } else if (g == &OptInd_Rta_Dietas) {
        if (si) {
            CmbPor_Rta_Dietas_Click(0);
            controls.setEnabled(QStringLiteral("CmbPor_Rta_Dietas"), true);
            Calcula_Rta_Dietas();
            controls.setCaption(QStringLiteral("lblTasaDieta"), CmbPor_Rta_Dietas.text().left(2));
        } else {
            controls.setEnabled(QStringLiteral("CmbPor_Rta_Dietas"), false);
            CmbPor_Rta_Dietas.index = -1;
            if (controls.changed) controls.changed(QStringLiteral("CmbPor_Rta_Dietas"));
            setText(kCtaD, QStringLiteral("0.00"));
            controls.setCaption(QStringLiteral("lblTasaDieta"), QStringLiteral("0"));
        }
    } else if (g == &OptInd_IES_Dietas) {
        if (si)
            Calcula_Rta_Dietas();
        else if (gsPeriodo < "200412")
            setText(kRetD, QStringLiteral("0.00"));
    }
}

// ---- Suspension rule -----------------------------------------------------------------------

void ReceiptDialog::HabRetenciones() {
    setOption(QStringLiteral("OptInd_Rta"), 1);
    if (gsPeriodo < "200412") setOption(QStringLiteral("OptInd_IES"), 1);
    controls.setEnabled(QStringLiteral("Frame3"), false);
    controls.setEnabled(QStringLiteral("Frame4"), false);
}

void ReceiptDialog::DesRetenciones() {
    controls.setEnabled(QStringLiteral("Frame3"), true);
    controls.setEnabled(QStringLiteral("Frame4"), true);
}

void ReceiptDialog::applySuspension(SuspensionTrigger trigger) {
    if (dietas_) return;
    const SuspensionEffect e = suspensionRule(
        trigger,
        {gsPeriodo, text(kMto), gsTopeRecibo, OptInd_Rta.selected == 1, OptInd_IES.selected == 1});
    if (e.lock == SuspensionEffect::Lock::Obligatory) HabRetenciones();
    if (e.lock == SuspensionEffect::Lock::Free) DesRetenciones();
    if (e.noticesVisible) {
        controls.setVisible(QStringLiteral("precta"), *e.noticesVisible);
        controls.setVisible(QStringLiteral("preies"), *e.noticesVisible);
    }
    if (e.precta) controls.setCaption(QStringLiteral("precta"), *e.precta);
    if (e.preies) controls.setCaption(QStringLiteral("preies"), *e.preies);
}

// ---- Computations --------------------------------------------------------------------------

void ReceiptDialog::Calcula_Rta() {
    const double s = sign();
    const QString mto = text(kMto);
    if (blankOrZero(mto)) {
        setText(kRta, QStringLiteral("0.00"));
        if (gsPeriodo < "200412") setText(kIes, QStringLiteral("0.00"));
        return;
    }
    const double amount = amountValue(mto);
    if (OptInd_Rta.selected == 1) {
        // No rate in force reads as 0.
        const double rate = vb::Val(rateOf(CmbPor_Rta));
        setText(kRta, vb::Format(s * through15(rate * amount / 100), kSigned));
    }
    if (gsPeriodo < "200412" && OptInd_IES.selected == 1)
        setText(kIes, vb::Format(s * through15(amount * gdTasaIes / 100), kSigned));
}

void ReceiptDialog::Calcula_Rta_Dietas() {
    const QString mto = text(kMtoD);
    if (blankOrZero(mto)) {
        setText(kCtaD, QStringLiteral("0.00"));
        if (gsPeriodo < "200412") setText(kRetD, QStringLiteral("0.00"));
        return;
    }
    const double amount = amountValue(mto);
    if (worker_.domiciled()) {
        if (OptInd_Rta_Dietas.selected == 1)
            setText(kCtaD, vb::Format(through15(vb::Val(rateOf(CmbPor_Rta_Dietas)) * amount / 100),
                                      kAmount));
        if (gsPeriodo < "200412" && OptInd_IES_Dietas.selected == 1)
            setText(kRetD, vb::Format(through15(amount * gdTasaIes / 100), kAmount));
    } else {
        // Empty factors (no parameter row) read as 0.
        setText(kCtaD,
                vb::Format(through15(vb::Val(gsDietaTasa) * (amount * vb::Val(gsDietaFactor))),
                           kAmount));
        if (gsPeriodo < "200412")
            setText(kRetD, vb::Format(through15(amount * gdTasaIes / 100), kAmount));
    }
}

// ---- Field events --------------------------------------------------------------------------

ClipboardTriggers ReceiptDialog::clipboardTriggers(const QString& control) {
    if (control == kMto || control == kSer || control == kRec) return {true, true};
    if (control == kMtoD) return {false, true};
    return {false, false};
}

void ReceiptDialog::GotFocus(const QString& control) {
    if (control == kMto || control == kMtoD) {
        limits_[control] = 12;
        QString t = text(control);
        setText(control, QuitaComas(t));
        if (ports.selectAll) ports.selectAll(control);
    }
}

bool ReceiptDialog::amountKey(const QString& control, int& key, const QString& emptyMessage) {
    if (key == '.' && text(control).contains(QLatin1Char('.'))) {
        key = 0;
        return false;
    }
    if (key == kKeyEnter) {
        QString t = text(control);
        if (ValidaImporte(t, 12)) {
            if (blankOrZero(text(control)))
                MensajeError(emptyMessage, caption_);
            else
                nextField();
        }
    }
    key = util().FiltraTeclaNumerica(key, true, 0, 0);
    return true;
}

void ReceiptDialog::KeyPress(const QString& control, int& key) {
    if (control == kMto) {
        amountKey(control, key, QStringLiteral("Debe ingresar el Monto del comprobante de pago"));
    } else if (control == kMtoD) {
        amountKey(control, key, QStringLiteral("Debe ingresar el Monto de la dieta"));
    } else if (control == kSer) {
        key = util().ConvierteTecla(key);
        if (key == '.') {
            MsgBox(QStringLiteral("Caracter no permitido"),
                   platform::vbInformation | platform::vbOKOnly, QStringLiteral("Mensaje"));
            key = 0;
            return;
        }
        if (key == kKeyEnter) {
            if (!trimBlanks(text(kSer)).isEmpty())
                nextField();
            else
                MensajeError(QStringLiteral("Debe ingresar el Número de Serie"), caption_);
        }
        key = util().FiltraTeclaDocumento(key, true, false);
    } else if (control == kRec) {
        if (key == kKeyEnter) {
            if (!trimBlanks(text(kRec)).isEmpty())
                nextField();
            else
                MensajeError(QStringLiteral("Debe ingresar el Número del comprobante de pago"),
                             caption_);
        }
        key = util().FiltraTeclaNumerica(key, false, 0, 0);
    } else if (control == kFor) {
        key = util().FiltraTeclaNumerica(key, false, 0, 0);
    } else if (control == kFec) {
        if (key == kKeyEnter) {
            key = 0;
            if (Valida_mskFec_Emi()) nextField();
        }
    } else if (group(control)) {
        if (key == kKeyEnter) {
            key = 0;
            nextField();
        }
    }
}

void ReceiptDialog::LostFocus(const QString& control) {
    if (control == kMto) {
        const QString t = text(kMto);
        const double v = amountValue(t);
        if (cmbDocRet.index == 1 && !t.isEmpty() && gsPeriodo.left(4) >= "2007" && v > 0 &&
            v <= 1500 &&
            MsgBox(QStringLiteral("Los recibos por honorarios que no excedan el monto de S/. "
                                  "1,500, no se encuentran sujetos a retenciones por impuesto a "
                                  "la renta por 4ta categoría. ¿Esta seguro de querer continuar?"),
                   platform::vbYesNo | platform::vbQuestion,
                   QStringLiteral("Confirmación")) == platform::vbNo)
            focus(kMto);
        limits_[kMto] = 15;
        setText(kMto, vb::Format(text(kMto), kAmount));
        applySuspension(SuspensionTrigger::AmountChanged);
    } else if (control == kMtoD) {
        limits_[kMtoD] = 15;
        setText(kMtoD, vb::Format(text(kMtoD), kAmount));
    } else if (control == kSer) {
        if (!text(kSer).isEmpty()) setText(kSer, util().RellenaIzquierda(text(kSer), 4, '0'));
        const QString t = trimBlanks(text(kSer));
        bool letter = false;
        for (QChar c : t)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letter = true;
        if (t.size() == 4 && letter)
            MensajeInfo(QStringLiteral("La Serie contiene letra(s)"), caption_);
    } else if (control == kRec) {
        if (!text(kRec).isEmpty()) setText(kRec, util().RellenaIzquierda(text(kRec), 8, '0'));
    } else if (control == kFor) {
        setText(kFor, vb::Format(text(kFor), QStringLiteral("0000000#")));
    }
}

// ---- Checks ----------------------------------------------------------------------------------

bool ReceiptDialog::Valida_mskFec_Emi() {
    const QString t = text(kFec);
    if (!util().RangoFecha(t, QStringLiteral("01/01/1850"), QStringLiteral("01/01/2500"))) {
        MensajeError(t == kEmptyMask ? QStringLiteral("Debe registrar la Fecha de emisión ")
                                     : QStringLiteral("Fecha de emisión no válida"),
                     caption_);
        return false;
    }
    const QDate d = typedDate(t);
    if (vb::Val(gsPeriodo) < d.year() * 100 + d.month()) {
        MensajeError(QStringLiteral("Fecha de emisión no debe ser posterior al periodo"), caption_);
        return false;
    }
    if (!ValidaFechaActual(t)) {
        MensajeError(QStringLiteral("Fecha de emisión no puede ser mayor a la fecha del sistema"),
                     caption_);
        return false;
    }
    return true;
}

bool ReceiptDialog::Valida_Recibo() {
    auto fail = [this](const QString& message, const QString& field) {
        MensajeError(message, caption_);
        focusIfEnabled(field);
        return false;
    };
    if (!dietas_) {
        const QString ser = trimBlanks(text(kSer));
        if (controls.get(kSer).enabled && ser.size() <= 3)
            return fail(ser.isEmpty() ? QStringLiteral("Debe ingresar el Número de Serie")
                                      : QStringLiteral("El número de serie es de cuatro dígitos."),
                        kSer);
        if (ser == QLatin1String("XXX"))
            return fail(QStringLiteral("Número de serie inválido"), kSer);
        if (vb::IsNumeric(text(kRec)) && vb::Val(text(kRec)) == 0)
            return fail(QStringLiteral("Número de comprobante inválido"), kRec);
        if (trimBlanks(text(kRec)).isEmpty())
            return fail(QStringLiteral("Debe ingresar el Número del comprobante de pago"), kRec);
        if (!Valida_mskFec_Emi()) {
            focusIfEnabled(kFec);
            return false;
        }
    }
    const QString field = dietas_ ? kMtoD : kMto;
    QString amount = text(field);
    QuitaComas(amount);
    if (!ValidaImporte(amount, 12)) {
        focusIfEnabled(field);
        return false;
    }
    if (blankOrZero(text(field)))
        return fail(dietas_ ? QStringLiteral("Debe ingresar el Monto de la dieta")
                            : QStringLiteral("Debe ingresar el Monto del comprobante de pago"),
                    field);
    return true;
}

// ---- Saving ----------------------------------------------------------------------------------

bool ReceiptDialog::Graba_Recibo() {
    platform::Database& db = worker_.db();
    const QString worker = worker_.number();
    const double s = cmbDocRet.text().left(1) == QLatin1String("R") ? 1 : -1;
    const bool before200412 = gsPeriodo < "200412";
    const QString kind =
        cmbDocRet.text().left(1) == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("N");
    try {
        if (!dietas_ && gsPeriodo < "200101" && !trimBlanks(text(kFor)).isEmpty()) {
            platform::Recordset rs = platform::Recordset::openSnapshot(
                db,
                QStringLiteral("SELECT num_for FROM TMPF985RDDET WHERE num_doc_ret=? and "
                               "tip_retencion='R' ORDER BY rowid"),
                {worker});
            for (; !rs.eof(); rs.moveNext()) {
                const QString other = trimBlanks(rs.text(QStringLiteral("num_for")));
                if (other.isEmpty() || other == text(kFor)) continue;
                if (MsgBox(
                        QStringLiteral("El número de formulario esta erroneo. ¿Desea Continuar?"),
                        platform::vbOKCancel | platform::vbCritical,
                        QString()) == platform::vbCancel) {
                    focus(kFor);
                    return false;
                }
                break;
            }
        }

        // The row of a receipt is its worker, series, number, date and kind.
        const QDate date = typedDate(text(kFec));
        const QString receiptKey = QStringLiteral(
            "num_doc_ret=? and num_ser=? and num_rec=? and substr(fec_emi,1,10)=? and "
            "tip_retencion=?");
        const QVariantList receiptParams{worker, text(kSer), text(kRec),
                                         date.toString(QStringLiteral("yyyy-MM-dd")), kind};
        if (!dietas_ && !modify_ &&
            db.scalar(QStringLiteral("SELECT count(*) FROM TMPF985RDDET WHERE ") + receiptKey,
                      receiptParams)
                    .toInt() > 0) {
            MensajeInfo(QStringLiteral("El número de serie, Número de documento y Fecha de "
                                       "emisión ") +
                            QLatin1Char('\n') +
                            QStringLiteral("                 ya fueron ingresados. "),
                        caption_);
            focus(kSer);
            return false;
        }

        std::vector<Column> cols;
        auto put = [&cols](const char* name, const QVariant& v) {
            cols.push_back({QLatin1String(name), v});
        };
        const QVariant null;
        if (!dietas_) {
            put("tip_doc_ret", 6);
            put("tip_retencion", kind);
            put("mto_rec", s * amountValue(text(kMto)));
            put("ind_rta", OptInd_Rta.selected == 1 ? "1" : "0");
            const QString rate = trimBlanks(CmbPor_Rta.text()).left(2);
            put("por_rta", rate.isEmpty() ? QVariant(0) : QVariant(vb::Val(rate)));
            put("mto_rta",
                s * (trimBlanks(text(kRta)).isEmpty() ? 0 : std::abs(boxValue(text(kRta)))));
            if (before200412) {
                const bool ies = OptInd_IES.selected == 1;
                put("ind_ies", ies ? "1" : "0");
                put("por_ies", ies ? QVariant(gdTasaIes) : QVariant(QStringLiteral("0")));
                put("mto_ies",
                    s * (trimBlanks(text(kIes)).isEmpty() ? 0 : std::abs(boxValue(text(kIes)))));
            } else {
                put("ind_ies", QString(""));
                put("por_ies", null);
                put("mto_ies", null);
            }
            if (gsPeriodo < "200101") {
                if (!trimBlanks(text(kFor)).isEmpty()) put("num_for", text(kFor));
            } else {
                put("num_for", QString(""));
            }
        } else {
            const bool dom = worker_.domiciled();
            put("tip_doc_ret", vb::Val(gsTipoDocTrab));
            put("tip_retencion", "D");
            put("mto_rec", boxValue(text(kMtoD)));
            put("ind_rta", !dom || OptInd_Rta_Dietas.selected == 1 ? "1" : "0");
            if (dom) {
                const QString rate = trimBlanks(CmbPor_Rta_Dietas.text()).left(2);
                put("por_rta", rate.isEmpty() ? QVariant(0) : QVariant(vb::Val(rate)));
            }
            put("mto_rta", trimBlanks(text(kCtaD)).isEmpty() ? 0.0 : boxValue(text(kCtaD)));
            if (!dom) {
                put("ind_ies", "1");
            } else if (before200412) {
                const bool ies = OptInd_IES_Dietas.selected == 1;
                put("ind_ies", ies ? "1" : "0");
                put("por_ies", ies ? QVariant(gdTasaIes) : QVariant(QStringLiteral("0")));
            } else {
                put("ind_ies", null);
                put("por_ies", null);
            }
            put("mto_ies",
                before200412
                    ? QVariant(trimBlanks(text(kRetD)).isEmpty() ? 0.0 : boxValue(text(kRetD)))
                    : null);
        }

        declaration::details::WorkTransaction t(db);
        if (modify_) {
            QVariant rowid;
            if (!dietas_) {
                rowid = db.scalar(QStringLiteral("SELECT rowid FROM TMPF985RDDET WHERE ") +
                                      receiptKey + QStringLiteral(" ORDER BY rowid LIMIT 1"),
                                  receiptParams);
            } else {
                rowid = db.scalar(
                    QStringLiteral("SELECT rowid FROM TMPF985RDDET WHERE num_doc_ret=? and "
                                   "num_ser='XXX' and num_rec=? and substr(fec_emi,1,10)=? and "
                                   "tip_doc_ret=? ORDER BY rowid LIMIT 1"),
                    {worker, sNumRecDieta,
                     typedDate(sFecEmiDieta).toString(QStringLiteral("yyyy-MM-dd")),
                     vb::Val(gsTipoDocTrab)});
            }
            if (rowid.isNull())
                throw DbError(platform::dberr::UpdateWithoutEdit,
                              platform::genericErrorText(platform::dberr::UpdateWithoutEdit));
            gbErrorBase = true;
            QStringList sets;
            QVariantList params;
            for (const Column& c : cols) {
                sets << c.name + QStringLiteral("=?");
                params << c.value;
            }
            db.exec(QStringLiteral("UPDATE TMPF985RDDET SET ") + sets.join(',') +
                        QStringLiteral(" WHERE rowid=?"),
                    params << rowid, ExecMode::FailOnError);
        } else {
            cols.push_back({QStringLiteral("num_doc_ret"), worker});
            if (!dietas_) {
                cols.push_back({QStringLiteral("num_ser"), text(kSer)});
                cols.push_back({QStringLiteral("num_rec"), text(kRec)});
                cols.push_back({QStringLiteral("fec_emi"), date});
            } else {
                cols.push_back({QStringLiteral("num_ser"), QStringLiteral("XXX")});
                cols.push_back({QStringLiteral("num_rec"), SiguienteNumRec(worker, gsTipoDocTrab)});
                cols.push_back({QStringLiteral("fec_emi"),
                                QDate(gsPeriodo.left(4).toInt(), gsPeriodo.mid(4, 2).toInt(), 1)});
            }
            gbErrorBase = true;
            QStringList names, marks;
            QVariantList params;
            for (const Column& c : cols) {
                names << c.name;
                marks << QStringLiteral("?");
                params << c.value;
            }
            db.exec(QStringLiteral("INSERT INTO TMPF985RDDET (") + names.join(',') +
                        QStringLiteral(") VALUES (") + marks.join(',') + QLatin1Char(')'),
                    params, ExecMode::FailOnError);
        }
        t.commit();
        gbErrorBase = false;
    } catch (const DbError& e) {
        // Inside a user's action its guard tells it, and the dialog stays as
        // it was.
        declaration::details::passToActionGuard(e);
        MensajeErrorDAO(gbErrorBase, e);
        Refresh_Recibos();
        close();
        return false;
    }
    // Told once the action's writes stand (no lock is held over a box).
    declaration::details::onActionDone([caption = caption_] {
        MensajeInfo(QStringLiteral("La información fue grabada satisfactoriamente. "), caption);
    });
    if (gsModoRecibo == QLatin1String("1")) close();
    return true;
}

void ReceiptDialog::Refresh_Recibos() {
    try {
        worker_.rebindReceipts();
        gsSql = QStringLiteral("SELECT * FROM TMPF985RDDET WHERE ") + worker_.grid.where();
    } catch (const DbError& e) {
        declaration::details::passToActionGuard(e);
        MensajeErrorDAO(gbErrorBase, e);
    }
}

void ReceiptDialog::Limpia_Variables() {
    const bool before200412 = gsPeriodo < "200412";
    if (dietas_) {
        setText(kMtoD, QStringLiteral("0.00"));
        setText(kCtaD, QStringLiteral("0.00"));
        setText(kRetD, before200412 ? QStringLiteral("0.00") : QString());
        return;
    }
    setText(kSer, QString());
    setText(kRec, QString());
    setText(kFor, QString());
    setText(kFec, kEmptyMask);
    setText(kMto, QStringLiteral("0.00"));
    setText(kRta, QStringLiteral("0.00"));
    setOption(QStringLiteral("OptInd_Rta"), 1);
    CmbPor_Rta_Click(0);
    if (before200412)
        setOption(QStringLiteral("OptInd_IES"), 1);
    else
        deselect(QStringLiteral("OptInd_IES"));
    setText(kIes, before200412 ? QStringLiteral("0.00") : QString());
    cmbDocRet_Click(1);
}

void ReceiptDialog::CmdAceptarRec_Click() {
    if (!Valida_Recibo()) return;
    if (!Graba_Recibo()) return;
    Refresh_Recibos();
    if (gsModoRecibo == QLatin1String("1")) return;
    Limpia_Variables();
    if (!dietas_) {
        focus(kSer);
        worker_.lockIdentification(false);
    } else {
        focus(kMtoD);
        worker_.lockIdentification(true);
    }
}

void ReceiptDialog::CmdSalirRec_Click() {
    close();
}

}  // namespace receipts
