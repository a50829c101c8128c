// Check digits of the order number of a sent declaration.
#include "core/modgen01.h"
#include "platform/text.h"

namespace {

// Weights by position from the right end.
constexpr int kWeights[17] = {2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6};

}  // namespace

QString DigitoVerificador(QString& texto) {
    texto = platform::trimBlanks(texto.left(17));
    if (texto.isEmpty()) return QString();
    int sum = 0;
    const int n = static_cast<int>(texto.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = texto.at(n - 1 - i);
        // Anything but a decimal digit counts 0 and keeps its place.
        const int value = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
        sum += value * kWeights[i];
    }
    int d = 11 - sum % 11;
    if (d == 11) d = 1;
    if (d == 10) d = 0;
    return texto + QString::number(d);
}

QString GeneraVerificador(QString& control, const QString& orden) {
    const QString x = DigitoVerificador(control);
    const QString d1 = x.size() >= 9 ? x.mid(8, 1) : QString();
    QString y = control + orden + d1;
    const QString z = DigitoVerificador(y);
    const QString d2 = z.right(1);
    return d1 + d2;
}

bool ValidaVerificador(QString& control, const QString& orden, const QString& codigo) {
    return codigo == GeneraVerificador(control, orden);
}
