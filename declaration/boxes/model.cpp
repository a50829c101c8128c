/*
 * Keeps the declaration's numbered boxes and the basic operations on them: reading an amount,
 * writing and formatting text, opening and closing a box. Text written through setText updates the
 * user's mark, tells the port and then runs the box's change rules, which may write further boxes.
 * The constructor ties the two coefficient windows to the model through callbacks. Payment code
 * uses the same primitives, so a change to setText or Forma reaches the computed payment too. Two
 * read-only checks stand beside this: excluded locations and amounts paid below the debt.
 */
#include <cmath>
#include <utility>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/boxes/numbers.h"
#include "platform/db.h"
#include "platform/messagebox.h"

namespace declaration {

using namespace num;

namespace {

// Boxes whose value Vale reads as an absolute value.
bool readsAbsoluteValue(int n) {
    // 171, 172, 179 and 326 must stay in this list: formaText shows them in parentheses whatever
    // their sign, and a text in parentheses reads back as negative. Vale takes that sign off
    // again.
    switch (n) {
        case 102:
        case 103:
        case 124:
        case 125:
        case 145:
        case 162:
        case 163:
        case 168:
        case 169:
        case 171:
        case 172:
        case 176:
        case 179:
        case 182:
        case 185:
        case 199:
        case 303:
        case 305:
        case 306:
        case 317:
        case 318:
        case 326:
        case 327:
        case 328:
        case 336:
        case 342:
        case 347:
        case 351:
        case 372:
        case 381:
        case 543:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The callbacks capture this, so the model has to stay at the same address while the windows can
// call them. They look up port_ and lookups_ when they run, so a later setPort or setLookups takes
// effect without wiring them again.
DeclarationModel::DeclarationModel(FormPort* port, DeclarationLookups* lookups)
    : port_(nullptr), lookups_(nullptr) {
    setPort(port);
    setLookups(lookups);
    FrmCoeficiente.readStoredRows = [this] {
        // Months that cannot be read end the user's action that reads them
        // (the opening of the declaration, a click): box 173 is never
        // worked out again without them. Outside an action the failed read
        // is shown as a failed statement and the grid loads without them.
        try {
            return lookups_->coefficientRows(gsRuc, gsFormulario, gsPeriodo, gbHistorico, gsCorrel);
        } catch (const platform::DbError& e) {
            platform::endActionIfWaitGivenUp(e);
            if (platform::ActionScope::active()) throw;
            platform::MsgBox(QStringLiteral("Error Número : ") + QString::number(e.number()) +
                                 QLatin1Char('\n') + e.description(),
                             platform::vbCritical | platform::vbOKOnly,
                             QStringLiteral("Error al Ejecutar Sentencia SQL"));
            return QList<CoefRow>{};
        }
    };
    FrmCoeficiente.pushDeclaredMonth = [this] {
        CalcularVenNoGra();
        CalcularExporta();
        CalcularVenNaGra();
    };
    // Goes through setText, so a coefficient written by the window runs box 173's change rules as
    // any other write does.
    FrmCoeficiente.writeBox173 = [this](const QString& t) { setText(173, t); };
    FrmCoeficiente.calculoMayMen = [this] { CalculoMayMen(); };
    FrmCoeficiente.hourglass = [this](bool on) { port_->setHourglass(on); };
    FrmCoeficiente.sendTab = [this] { port_->focusControl(Control::NextField); };
    FrmCoeficiente.clearClipboard = [this] { port_->clearClipboard(); };
    frmcoef1.sendTab = [this] { port_->focusControl(Control::NextField); };
    FrmCoeficiente.accepted = [this] { boxWindowAccepted(); };
    frmcoef1.accepted = [this] { boxWindowAccepted(); };
    reset();
}

DeclarationModel::~DeclarationModel() = default;

// A null port is replaced by a NullFormPort, made once and reused, so port_ can be used everywhere
// without a check. A port passed in is only borrowed and must outlive its use here.
void DeclarationModel::setPort(FormPort* port) {
    if (port) {
        port_ = port;
    } else {
        if (!nullPort_) nullPort_ = std::make_unique<NullFormPort>();
        port_ = nullPort_.get();
    }
}

void DeclarationModel::setLookups(DeclarationLookups* lookups) {
    if (lookups) {
        lookups_ = lookups;
    } else {
        if (!noLookups_) noLookups_ = std::make_unique<NoLookups>();
        lookups_ = noLookups_.get();
    }
}

// Puts boxes, form state and trace back to their defaults. It neither runs change rules nor tells
// the port, and it leaves the answers as they are.
void DeclarationModel::reset() {
    for (Box& b : boxes_.all()) {
        // Box() would wipe the number, which formatTypedBoxes later passes to Forma.
        const int n = b.number;
        b = Box();
        b.number = n;
    }
    state = FormState();
    state.aCasillas.assign(kACasillas.begin(), kACasillas.end());
    trace_.clear();
}

const QString& DeclarationModel::riceIgvRate() {
    return gsTasaIev;
}
const QString& DeclarationModel::ievRate() {
    return gsTasaIgvArroz;
}

void DeclarationModel::msg(const QString& text, int style) {
    platform::MsgBox(text, style, caption);
}

void DeclarationModel::changed(int n) {
    port_->boxChanged(n);
}

// ---- Box array ---------------------------------------------------------------

void DeclarationModel::setText(int n, const QString& text) {
    Box& b = boxes_[n];
    // An unchanged text stops here. Rules that write each other's boxes therefore come to rest
    // once their values settle.
    if (b.text == text) return;
    // The same amount in another format (the box's leave, the parentheses
    // of an amount that is subtracted) is still the user's.
    const std::optional<double> was = platform::vb::CDbl(b.text);
    // Signs are ignored: going from "1500" to "(1,500)" keeps the user's mark although the second
    // reads as -1500. Emptying the box, or a text that is no number on either side, drops the
    // mark.
    const std::optional<double> now = platform::vb::CDbl(text);
    if (!was || !now || std::abs(*was) != std::abs(*now)) state.givenByUser.remove(n);
    b.text = text;
    b.textChanged();
    changed(n);
    // Runs last, so the rules already find the new text in the box.
    txtvalor_Change(n);
}

// Writes what the user typed, if the box takes editing. typedBox_ names the box only while setText
// and the rules it sets off are running.
void DeclarationModel::typeText(int n, const QString& text) {
    if (!takesEditing(n)) return;
    typedBox_ = n;
    setText(n, text);
    typedBox_ = 0;
    // Has to follow setText, which removes the mark when the amount changes. Typing an empty text
    // also counts as given by the user.
    state.givenByUser.insert(n);
    if (onTyped) onTyped(n);
}

// Guards a stretch of code in which a window may fill box n: the constructor notes the text and
// the count of windows opened, and the destructor compares them.
DeclarationModel::WindowOfBox::WindowOfBox(DeclarationModel& m, int n)
    : m_(m), n_(n), was_(m.text(n)), windows_(m.windowsOpened_) {
    m_.windowAccepted_ = false;
}

DeclarationModel::WindowOfBox::~WindowOfBox() {
    // Accepting a window counts as the user's input even if the text stays the same. Without a
    // window opened in between, a changed text does not count.
    if (m_.windowsOpened_ != windows_ && (m_.text(n_) != was_ || m_.windowAccepted_))
        m_.state.givenByUser.insert(n_);
    m_.windowAccepted_ = false;
}

// Puts saved boxes back as they were, without setText: the change rules would compute other boxes
// again over the restored values. The port hears only of boxes that differ, and the user's marks
// are not touched here.
void DeclarationModel::restoreBoxes(const std::vector<Box>& saved) {
    for (const Box& was : saved) {
        Box& b = boxes_[was.number];
        if (b.text == was.text && b.enabled == was.enabled && b.locked == was.locked &&
            b.background == was.background && b.visible == was.visible &&
            b.maxLength == was.maxLength && b.formatWaits == was.formatWaits &&
            b.notStored == was.notStored)
            continue;
        b = was;
        b.textChanged();
        changed(was.number);
    }
}

void DeclarationModel::formatTypedBoxes() {
    // The flag is cleared before Forma runs, so change rules set off by the formatting do not find
    // the box still waiting.
    for (Box& b : boxes_.all())
        if (std::exchange(b.formatWaits, false)) Forma(b.number);
}

namespace {
// An empty text counts as blank too.
bool blank(const QString& t) {
    for (QChar c : t)
        if (!c.isSpace()) return false;
    return true;
}
}  // namespace

bool DeclarationModel::readsAbsolute(int n) {
    return readsAbsoluteValue(n);
}

// The number a box stands for in computations. "(1,500)" gives 1500 in box 171, which is read as
// an absolute value, but -1500 in box 301. "2.5" gives 3, while the leading number of a text such
// as "12.5x" stays 12.5.
double DeclarationModel::Vale(int n) const {
    const Box& b = boxes_[n];
    if (blank(b.text)) return 0;
    // Format "##############0" read back: the number rounded to whole units
    // (halves away from zero); a text that is no number reads its leading
    // number.
    const auto& v = b.numeric();
    double r;
    if (v)
        r = isWhole(*v) ? *v : platform::vb::RoundHalfAway(*v, 0);
    else
        r = platform::vb::Val(b.text.trimmed());
    return readsAbsolute(n) ? std::abs(r) : r;
}

bool DeclarationModel::Vacio(int n) const {
    return blank(boxes_[n].text);
}

// Formatting twice is harmless: the second pass yields the same text and setText returns at once.
// A text that is no number empties the box.
void DeclarationModel::Forma(int n) {
    setText(n, formaText(n, boxes_[n].text));
}

// For 1234 most boxes show "1,234", and for -1234 "(1,234)". The four subtracted boxes show
// "(1,234)" for both, and 173 and 380 keep their decimals.
QString DeclarationModel::formaText(int n, const QString& value) const {
    const auto v = platform::vb::CDbl(value);
    if (!v) return QString();
    switch (n) {
        case 171:
        case 172:
        case 179:
        case 326:
            return fmt(std::abs(*v), kParen);
        case 173:
        case 380:
            return fmt(*v, kCoef);
        default:
            return *v >= 0 ? fmt(*v, kAmount) : fmt(std::abs(*v), kParen);
    }
}

// Changes the caller's string as well as returning it. "1,234,567" becomes "1234567"; letters
// before a removed comma turn to upper case, so "ab,cd" gives "ABcd".
QString DeclarationModel::Sincoma(QString& texto) {
    qsizetype i;
    while ((i = texto.indexOf(u',')) >= 0) texto = texto.left(i).toUpper() + texto.mid(i + 1);
    return texto;
}

void DeclarationModel::Habcasilla(int n) {
    Box& b = boxes_[n];
    b.enabled = true;
    b.background = Background::White;
    b.locked = false;
    changed(n);
}

// Empties the box before closing it, so the change rules run for the lost amount. Use closeKeeping
// where the amount must survive.
void DeclarationModel::Descasilla(int n) {
    setText(n, QString());
    Box& b = boxes_[n];
    b.enabled = false;
    b.background = Background::ButtonFace;
    b.locked = true;
    changed(n);
}

void DeclarationModel::closeKeeping(int n) {
    Box& b = boxes_[n];
    b.enabled = false;
    b.background = Background::ButtonFace;
    b.locked = true;
    changed(n);
}

// Empties and locks the box but leaves enabled as it was, unlike Descasilla.
void DeclarationModel::DescasCalcula(int n) {
    setText(n, QString());
    Box& b = boxes_[n];
    b.background = Background::ButtonFace;
    b.locked = true;
    changed(n);
}

// Enabled yet locked: code that asks for both enabled and unlocked, as derivePayment does, treats
// the box as closed. The text is kept.
void DeclarationModel::xHabcasCalcula(int n) {
    Box& b = boxes_[n];
    b.enabled = true;
    b.background = Background::ButtonFace;
    b.locked = true;
    changed(n);
}

void DeclarationModel::setEnabled(int n, bool enabled) {
    boxes_[n].enabled = enabled;
    changed(n);
}

void DeclarationModel::setLocked(int n, bool locked) {
    boxes_[n].locked = locked;
    changed(n);
}

void DeclarationModel::setBackground(int n, Background background) {
    boxes_[n].background = background;
    changed(n);
}

void DeclarationModel::setVisible(int n, bool visible) {
    boxes_[n].visible = visible;
    changed(n);
}

void DeclarationModel::setMaxLength(int n, int length) {
    boxes_[n].maxLength = length;
}

// ---- Locations excluded from the special credit --------------------------------

bool DeclarationModel::UbigeosExcluidos_CF(const QString& codigo) const {
    // Codes are read as two digits each for department, province and district, and a listed prefix
    // excludes everything below it. "060801" is excluded through province "0608"; "050402" only
    // through its own entry, so "050401" is not.
    static const char* const kDepartments[] = {"01", "17", "25"};
    static const char* const kProvinces[] = {"0608", "0609", "0809", "1006", "1007", "1008",
                                             "1009", "1203", "1206", "1602", "1903"};
    static const char* const kDistricts[] = {
        "050402", "050407", "050501", "050503", "050507", "080408", "081106", "081203",
        "081209", "090707", "090718", "100101", "100102", "100103", "100104", "100109",
        "100111", "100201", "100204", "100208", "100507", "130807", "200303", "210303",
        "210304", "210307", "210308", "210309", "211201", "211203", "211204", "211205",
        "211207", "211208", "211209", "050408", "211210"};
    // The department and the province are read from the label, the
    // district from the code; every caller passes the label's code.
    const QString label = location.lblUbigeo;
    const QString dep = label.left(2);
    for (const char* d : kDepartments)
        if (dep == QLatin1String(d)) return true;
    const QString depProv = dep + label.mid(2, 2);
    if (depProv.size() == 4)
        for (const char* p : kProvinces)
            if (depProv == QLatin1String(p)) return true;
    for (const char* d : kDistricts)
        if (codigo == QLatin1String(d)) return true;
    // The province is tried again from the code itself, which matters when the label is empty or
    // differs.
    const QString prov = codigo.left(4);
    if (prov.size() == 4)
        for (const char* p : kProvinces)
            if (prov == QLatin1String(p)) return true;
    return false;
}

// ---- Amount-paid warnings -------------------------------------------------------

void DeclarationModel::SaldoaPagar(bool igv, bool renta, bool cuarta, bool iev, bool ivap) {
    // Compares each amount paid with its debt for the taxes asked for and gathers the warnings
    // into a single message.
    struct Pair {
        bool run;
        int paid;
        int debt;
        const char* warning;
    };
    const int regime = answers.optRenta.chosen();
    const bool rentaGeneral = regime == renta::General || regime == renta::Amazonia ||
                              regime == renta::Frontera || regime == renta::Convenio;
    // Boxes 307 and 324 appear twice with different wording; the regime lets at most one of the
    // two rows run.
    const Pair pairs[] = {
        {igv, 189, 188,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de IGV Cta Propia en su "
         "buzón QEL"},
        {igv, 195, 196,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de IGV - Productor "
         "agrario de arroz en su buzón QEL"},
        {iev, 385, 384,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de IEV en su buzón QEL "},
        {renta && rentaGeneral, 307, 324,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de Renta de 3ra en su "
         "buzón QEL"},
        {renta && regime == renta::Especial, 307, 324,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de RER en su buzón QEL"},
        {cuarta, 379, 375,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de 4ta Categoría en su "
         "buzón QEL"},
        {cuarta, 551, 546,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de IES en su buzón QEL"},
        {ivap, 345, 344,
         "La KORVA le podrá notificar una Orden de Pago por la diferencia de IVAP en su buzón QEL"},
    };
    QString joined;
    for (const Pair& p : pairs) {
        if (!p.run) continue;
        const auto& paid = boxes_[p.paid].numeric();
        const auto& debt = boxes_[p.debt].numeric();
        // An empty box on either side gives no warning: an unpaid debt is reported only if the
        // paid box holds a number such as 0.
        if (!paid || !debt) continue;
        if (boxes_[p.paid].text == QLatin1String("0") && *debt < 0) continue;
        // Paying 100 of 150 warns; paying 150 or more does not.
        if (*paid < *debt) joined += QString::fromUtf8(p.warning) + QChar(10);
    }
    if (!joined.trimmed().isEmpty()) msg(joined, platform::vbInformation);
}

}  // namespace declaration
