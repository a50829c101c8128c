/*
 * Gathers the raw inputs of a header check into one value set, and later plays back that check's
 * messages; the check itself runs between the two calls.
 */
#include "vouchers/voucher_messages.h"

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "declaration/control_states.h"
#include "platform/messagebox.h"
#include "platform/utilitario.h"
#include "vouchers/voucher_header.h"

namespace vouchers {

HeaderValues headerFields(const declaration::ControlStates& ctl) {
    HeaderValues v;
    v.ruc = ctl.text(VoucherHeader::kRuc);
    v.serie = ctl.text(VoucherHeader::kSerie);
    v.numero = ctl.text(VoucherHeader::kNumero);
    v.importe = ctl.text(VoucherHeader::kImporte);
    v.fecha = ctl.text(VoucherHeader::kFecha);
    v.gsRuc = gsRuc;
    v.gsPeriodo = gsPeriodo;
    // Only the two tests see the trimmed text: " 123 " is tested as "123", yet v.ruc keeps its
    // spaces.
    v.rucLengthOk = ValidaNumeroDocumento(QStringLiteral("6"), v.ruc.trimmed());
    v.rucValid = platform::goUtilitario()->ValidaRuc(v.ruc.trimmed());
    return v;
}

void showHeaderMessages(const CheckResult& result, const QString& caption,
                        const std::function<void(const QString& control)>& focus) {
    for (const CheckMessage& m : result.messages) {
        if (m.channel == Channel::Box)
            platform::MsgBox(m.text, platform::vbCritical, caption);
        else
            platform::goUtilitario()->Mensaje(m.text, caption, 1, 1, 1);
        // Runs once per message, so the last message decides the final focus; an empty callback
        // would throw here.
        focus(m.focus);
    }
}

}  // namespace vouchers
