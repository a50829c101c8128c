// The questions around the income-tax payment on account: the payment
// system, the special regime's activity and supply numbers, the agrarian
// cooperative, the three suspension questions with the resolution's
// fields, and the opening and closing of the IGV own-account sales boxes.
#include "declaration/questions/question_helpers.h"
#include "declaration/questions/questions.h"
#include "platform/text.h"

namespace declaration {

using namespace questions;

// Index 1 leaves box 380 open and 2 leaves box 315 open. The payment is worked out last, because
// it reads the boxes in the state the choice gives them. Another index changes no box but still
// runs the payment.
void Opt_A_Click(DeclarationModel& m, int index) {
    enter(m, "Opt_A", index);
    // The system closes the other one's box: what each box then holds
    // (none for the closed one) is the payment's.
    if (index == 1) {
        m.setEnabled(315, false);
        m.setBackground(315, Background::ButtonFace);
        m.setEnabled(380, true);
        highlight(m, 380);
    } else if (index == 2) {
        m.setEnabled(380, false);
        m.setBackground(380, Background::ButtonFace);
        m.setEnabled(315, true);
        m.setBackground(315, Background::White);
        m.setLocked(315, false);
    }
    paymentFollows(m);
}

void optAct_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "optAct", index);
    // The answer picks the type of the rate, "1" for "Si" and "2" for "No". It is stored before
    // box 301's change runs, so that whatever reads gsTasaRer there finds the new rate. The text
    // is empty when no rate is in force.
    gsTasaRer =
        m.lookups().tasaVigenteTipo(QStringLiteral("031101"), QStringLiteral("805"),
                                    index == Si ? QStringLiteral("1") : QStringLiteral("2"));
    m.txtvalor_Change(301);
    enable(m, QStringLiteral("Frame99"));
}

// A "No" given while the declaration loads only disables the controls; nothing is counted, asked
// or erased. Afterwards it stands at once if there are no supplies, and needs a confirmation if
// there are.
void optSum_Click(DeclarationModel& m, int index) {
    enter(m, "optSum", index);
    const QStringList list = {QStringLiteral("fraSum"), QStringLiteral("cmdSum(0)"),
                              QStringLiteral("cmdSum(1)"), QStringLiteral("dbgSum")};
    if (index == No) {
        for (const QString& c : list) disable(m, c);
        if (!m.state.bFormCargado) return;
        const auto supplies = listCount([&m] { return callHook(m.hooks.NumSuministros).toInt(); });
        // This tests whether the count could be read, not whether it is zero. An unreadable count
        // goes back to "Si", so supplies that may exist are not dropped; a count of 0 falls
        // through and the "No" stands.
        if (!supplies) {
            m.answers.optSum.choose(Si);
        } else if (*supplies >= 1) {
            if (confirm(m, QStringLiteral("Ya ha registrado números de suministros. Si cambia se "
                                          "borrará esta información. ¿Esta seguro?"))) {
                // The supplies are erased here and now, unlike the voucher lists, which a "No"
                // leaves for the save to drop. The label is reset to match.
                callHook(m.hooks.BorraSuministros);
                m.controls.setText(QStringLiteral("lblNumSum"), QStringLiteral("0 Suministros"));
            } else {
                m.answers.optSum.choose(Si);
            }
        }
    } else if (index == Si) {
        for (const QString& c : list) enable(m, c);
    }
}

// Ignored during the load, so the stored regime and box 301 are not overwritten. "Si" fixes the
// regime to Especial and disables Frame19; "No" gives the frame back. Both empty box 301, whose
// amount belonged to the previous answer.
void optCopAgra_Click(DeclarationModel& m, int index) {
    if (!m.state.bFormCargado) return;
    enter(m, "optCopAgra", index);
    if (index == No) {
        // Only the Especial option is switched off; no other regime is chosen in its place.
        m.answers.optRenta.setValue(renta::Especial, false);
        m.setBackground(301, Background::White);
        enable(m, QStringLiteral("Frame19"));
        callHook(m.hooks.BorraCasAsi301);
        m.setText(301, QString());
    } else if (index == Si) {
        m.answers.optRenta.choose(renta::Especial);
        m.setBackground(301, Background::Cyan);
        m.setText(301, QString());
        disable(m, QStringLiteral("Frame19"));
    }
}

void optSusPag_Click(DeclarationModel& m, int index) {
    enter(m, "optSusPag", index);
    if (index == No) {
        showFrame(m, QStringLiteral("fracoef"), false);
        highlight(m, 380);
    } else if (index == Si) {
        showFrame(m, QStringLiteral("fracoef"), true);
        // Makes room for fracoef. OptConv_Click moves Frame99 up to 3500 when it hides that frame.
        m.controls.setTop(QStringLiteral("Frame99"), 4000);
        // The question inside the frame starts at "No" each time the frame is opened by this
        // answer, before the payment is worked out.
        m.answers.optcoef.choose(No);
    }
    paymentFollows(m);
}

void optcoef_Click(DeclarationModel& m, int index) {
    enter(m, "optcoef", index);
    if (index == No) {
        highlight(m, 380);
    } else if (index == Si) {
        // Below the limit nothing is paid: the payment writes its 0s. The
        // closed percentage and coefficient are 0 whatever the other
        // answers, also while a question the payment reads waits for its
        // answer.
        m.Descasilla(380);
        m.Descasilla(315);
        m.Habcasilla(301);
        // The 0s are written after the boxes are closed and before paymentFollows, so the payment
        // finds them in place. Box 380 takes its 0 through formaText, box 315 as plain text.
        m.setText(315, QStringLiteral("0"));
        m.setText(380, m.formaText(380, QStringLiteral("0")));
    }
    paymentFollows(m);
}

// Works only after 201301 and in months 02 to 07: 201302 counts, while 201308 and 201401 change
// nothing.
void OptResSusRenta_Click(DeclarationModel& m, int index) {
    enter(m, "OptResSusRenta", index);
    if (gsPeriodo <= QLatin1String("201301")) return;
    const bool first = monthIn("02", "04");
    const bool second = monthIn("05", "07");
    if (!first && !second) return;
    const QString fields[] = {QStringLiteral("txtNumeroRI"), QStringLiteral("mkefecnot"),
                              QStringLiteral("txtcoefsus")};
    // The stored answer decides, not the index, so a question without an answer is treated as
    // "No".
    if (!m.answers.OptResSusRenta.is(Si)) {
        m.controls.setText(fields[0], QString());
        m.controls.setText(fields[2], QString());
        // An empty date is the bare mask, not an empty text.
        m.controls.setText(fields[1], QStringLiteral("__/__/____"));
        for (const QString& f : fields) {
            disable(m, f);
            m.controls.setBackground(f, Background::ButtonFace);
        }
        // From May to July the resolution and the income statement exclude each other: "No" gives
        // the statement's frame back, and "Si" disables it and clears OptConv.
        if (second) {
            enable(m, QStringLiteral("frmEstGanPer"));
            enable(m, QStringLiteral("lblEstGanPerd"));
        }
        m.setEnabled(380, true);
        paymentFollows(m);
        return;
    }
    for (const QString& f : fields) {
        enable(m, f);
        m.controls.setBackground(f, Background::White);
    }
    if (second) {
        disable(m, QStringLiteral("frmEstGanPer"));
        disable(m, QStringLiteral("lblEstGanPerd"));
        // Cleared before the payment is worked out, so that an earlier statement answer does not
        // count beside the resolution.
        m.answers.OptConv.clear();
    }
    // An approved resolution leaves no payment: the payment writes its 0s.
    m.setEnabled(380, false);
    paymentFollows(m);
}

// ---- The resolution's fields ------------------------------------------------------------

namespace {

// The key code comes by value, so the key cannot be refused here; the clipboard is emptied instead
// and a paste finds nothing. Key 45 counts only when shift is exactly 1, key 93 with any shift.
void clipboardKeys(DeclarationModel& m, int keyCode, int shift) {
    if ((keyCode == 45 && shift == 1) || keyCode == 93) m.port().clearClipboard();
}

// Works through the reference: a refused key becomes 0. Digits and code 8 (backspace in ASCII)
// pass, and the point only when `point` is set, so '.' survives in txtcoefsus and becomes 0 in
// txtNumeroRI. Even a refused key marks the declaration as modified.
void digitsOnly(DeclarationModel& m, int& keyAscii, bool point) {
    m.state.bModificado = true;
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    if (!digit && keyAscii != 8 && !(point && keyAscii == '.')) keyAscii = 0;
}

void rightButton(DeclarationModel& m, int button) {
    if (button == 2) m.port().clearClipboard();
}

}  // namespace

void txtcoefsus_KeyDown(DeclarationModel& m, int keyCode, int shift) {
    clipboardKeys(m, keyCode, shift);
}
void txtcoefsus_KeyPress(DeclarationModel& m, int& keyAscii) {
    digitsOnly(m, keyAscii, true);
}
void txtcoefsus_MouseDown(DeclarationModel& m, int button) {
    rightButton(m, button);
}
void txtNumeroRI_KeyDown(DeclarationModel& m, int keyCode, int shift) {
    clipboardKeys(m, keyCode, shift);
}
void txtNumeroRI_KeyPress(DeclarationModel& m, int& keyAscii) {
    digitsOnly(m, keyAscii, false);
}
void txtNumeroRI_MouseDown(DeclarationModel& m, int button) {
    rightButton(m, button);
}

// ---- IGV own-account sales boxes --------------------------------------------------------

void HabCuenta(DeclarationModel& m) {
    enter(m, "HabCuenta");
    m.Habcasilla(100);
    m.Habcasilla(124);
    if (m.answers.optRenta.is(renta::Amazonia)) {
        m.Habcasilla(160);
        if (from("200308")) openCyan(m, 162);
    }
    for (int n : {106, 127, 105, 112, 125}) m.Habcasilla(n);
    for (int n : {101, 161, 131, 163}) m.xHabcasCalcula(n);
    m.Habcasilla(109);
    // Boxes 105 and 109 were opened just above, so this must come after them. In 200612 with
    // optGra at "No" both end closed; in 200701 both stay open, as optGra_Click leaves them.
    if (before("200701") && m.answers.optGra.is(No)) {
        m.Descasilla(109);
        m.Descasilla(105);
    }
    if (from("201711")) m.setBackground(127, Background::Cyan);
}

void DesCuenta(DeclarationModel& m) {
    enter(m, "DesCuenta");
    // The list is the same for every regime and period: it includes 160 and 162, which HabCuenta
    // opens only for Amazonia, so nothing stays open if the regime has changed since.
    for (int n : {100, 124, 127, 160, 162, 106, 105, 112, 125, 109}) freeze(m, n);
    for (int n : {101, 161, 131, 163}) m.setEnabled(n, false);
}

}  // namespace declaration
