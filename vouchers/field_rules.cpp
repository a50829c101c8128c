/*
 * Judges single keystrokes and reshapes field texts for voucher entry, keeping no state of its
 * own. The key functions first apply rules that depend on the text already typed, then leave the
 * last word to the filters of goUtilitario, while the text functions strip, format or zero-fill a
 * value when a field is entered or left.
 */
#include "vouchers/field_rules.h"

#include "platform/text.h"
#include "platform/utilitario.h"

namespace vouchers {

namespace {
// ASCII only, so an accented letter or "ñ" is refused here although QChar would count it as a
// letter.
bool alnum(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
}  // namespace

int rucKey(int key) {
    const int upper = QChar(key).toUpper().unicode();
    return platform::goUtilitario()->FiltraTeclaNumerica(upper, false, 0, 0);
}

int serieKey(const QString& serie, int key, bool alphanumeric) {
    if (!alphanumeric) return (key == kBackspace || (key >= '0' && key <= '9')) ? key : 0;
    if (key != kBackspace && !serie.trimmed().isEmpty()) {
        // The key is tested as if added at the end of the series. A first character typed into a
        // blank series skips this test and meets the document filter alone.
        const QString s = serie + QChar(key);
        for (QChar c : s)
            if (!alnum(c)) return 0;
    }
    return platform::goUtilitario()->FiltraTeclaDocumento(key, false, false);
}

int numeroKey(int key) {
    return platform::goUtilitario()->FiltraTeclaNumerica(key, false, 0, 0);
}

int importeKey(const QString& text, int key, int limit) {
    const bool point = text.contains(QLatin1Char('.'));
    // The key typed at the limit is replaced, not kept: "123456789012" followed by 3 becomes
    // "123456789012.".
    if (text.size() == limit && key != kBackspace && !point) return '.';
    if (key == '.' && point) return 0;
    return platform::goUtilitario()->FiltraTeclaNumerica(key, true, 0, 0);
}

QString sinComas(const QString& text) {
    QString t = text;
    return t.remove(QLatin1Char(','));
}

QString importeMostrado(const QString& text) {
    return platform::vb::Format(text, QStringLiteral("###,###,###,##0.#0"));
}

QString rellena(const QString& text, int n) {
    return platform::goUtilitario()->RellenaIzquierda(text, n, QLatin1Char('0'));
}

QString ajusta(const QString& filled, int typed, int n) {
    // With "123" filled to "00000123", typed 3 and n 6, two zeros go and "000123" is left. A zero
    // the user typed is kept even if the result stays longer than n.
    QString s = filled;
    while (s.size() > n && s.size() > typed && s.startsWith(QLatin1Char('0'))) s.remove(0, 1);
    return s;
}

bool hasLetter(const QString& text) {
    for (QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

}  // namespace vouchers
