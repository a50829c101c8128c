// The checks of the voucher windows as pure functions of the values typed:
// they return the messages in the order they are shown, each with its
// channel and the field that takes the focus, and the result. The windows
// show them (vouchers/voucher_messages.h) and move the focus.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace vouchers {

enum class Channel {
    Box,       // critical message box, the window's caption as title
    Host,      // the host's message (options 1, 1, 1)
    Question,  // Yes/No question, exclamation icon
};

struct CheckMessage {
    QString text;
    Channel channel;
    QString focus;  // the field that takes the focus (when enabled); "" none
    bool operator==(const CheckMessage&) const = default;
};

struct CheckResult {
    bool ok = true;
    QList<CheckMessage> messages;
};

// Answers a question of a check: true for Yes.
using Ask = std::function<bool(const QString& text)>;

// ---- Voucher headers ----------------------------------------------------------

// The switch dates as the series rules compare them.
inline constexpr const char* kElectronicos = "20121201";
inline constexpr const char* kAlfanumericos = "20100719";
inline constexpr const char* kSerieE = "20090101";

// The composed messages of the series rules.
QString mensajeE1();  // perceptions (F or P)
QString mensajeE2();  // withholdings (F or R)
QString mensajeA1();
QString mensajeA2();
QString mensajeA3();

struct HeaderValues {
    QString ruc;     // as typed
    QString serie;   // as typed
    QString numero;  // as typed
    QString importe;
    QString fecha;  // the masked text, "__/__/____" when empty
    QString gsRuc;
    QString gsPeriodo;
    bool rucLengthOk = true;  // the document check of type 6 on the trimmed RUC
    bool rucValid = true;     // the check digit of the trimmed RUC
    bool K = false;           // the RUC is the administration's own, as typed
    bool esRucKorva = false;  // the window's flag (rule 34)
    bool si = false;          // the sale question answered "Si"
    QString T;                // the sale voucher's type code, "" when none chosen
    QString cmbText;          // the type list's text
};

// The key yyyymmdd of a date text dd/mm/yyyy, compared as text.
QString dateKey(const QString& fecha);
// True when a character at positions 2 to n (1-based) of the series is a
// letter.
bool letterAfterFirst(const QString& serie, int n);

CheckResult validaCabPercepcion(const HeaderValues& v, bool nuevoDecla);
CheckResult validaCabRetencion(const HeaderValues& v, bool nuevoDecla);

// The withholding on a purchase settlement (frmRetTercera): the RUC, the
// series and number, the date and the amount.
CheckResult validaCabTercera(const HeaderValues& v);

// ---- Payment vouchers of a perception -------------------------------------------

struct PaymentValues {
    QString tipo;           // the type code, "" when none chosen
    QString serie;          // as typed
    QString numero;         // as typed
    QString fecha;          // masked text
    QString importe;        // the amount as the box shows it (thousands separators)
    QString fechaCabecera;  // the perception voucher's date
    bool esRucKorva = false;
    QString gsPeriodo;
    bool nuevo = true;
    bool duplicate = false;  // a row exists at the payment voucher's key
};

CheckResult validaDetPercepcion(const PaymentValues& v, const Ask& ask);
// The payment vouchers of a withholding voucher (frmRetDet).
CheckResult validaDetRetencion(const PaymentValues& v, const Ask& ask);

}  // namespace vouchers
