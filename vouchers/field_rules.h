// What the header fields of the voucher windows do with a key and when
// they are left, as functions of the field's text: the windows (and the
// settlement window) call them from their key and leave handlers. A key
// function returns the key to use, or 0 to drop it.
#pragma once

#include <QString>

namespace vouchers {

inline constexpr int kBackspace = 8;
inline constexpr int kEnter = 13;

// The agent's RUC: upper case, then digits and backspace only.
int rucKey(int key);
// A series key after the key conversion (the caller has dropped "." and
// handled Enter): with `alphanumeric`, a key that would leave a
// non-alphanumeric character in the series is dropped, then the document
// filter decides; otherwise only digits and backspace pass.
int serieKey(const QString& serie, int key, bool alphanumeric);
// A voucher number: digits and backspace.
int numeroKey(int key);
// An amount: the 13th character without a point becomes "."; a second
// point is dropped; else digits, backspace and the point. `limit` is the
// number of integer digits (12, 11 for a credit note).
int importeKey(const QString& text, int key, int limit = 12);

// The amount without thousands separators (focus gained).
QString sinComas(const QString& text);
// The amount as it is shown when left: "###,###,###,##0.#0"; a text that
// is no number stays as it is.
QString importeMostrado(const QString& text);

// Fills a text on the left with zeros to n characters.
QString rellena(const QString& text, int n);
// A second fill to a shorter field: only zeros that an earlier fill added
// (beyond the `typed` characters) are dropped, down to n.
QString ajusta(const QString& filled, int typed, int n);

bool hasLetter(const QString& text);

}  // namespace vouchers
