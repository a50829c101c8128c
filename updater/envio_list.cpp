// Reading the list of tables to send. Each line is cut at its first 13
// "|"; a line that does not hold them, or whose numbers do not convert,
// is reported and left out instead of stopping the whole run.
#include <QVariant>
#include <cmath>

#include "platform/paths.h"
#include "platform/text.h"
#include "updater/updater.h"

namespace updater {

namespace {

constexpr int kFields = 13;

// CByte: the number rounded half to even, refused outside 0 to 255.
std::optional<int> toByte(const QString& field) {
    auto d = platform::vb::CDbl(field);
    if (!d) return std::nullopt;
    double r = std::nearbyint(*d);
    if (r < 0 || r > 255) return std::nullopt;
    return static_cast<int>(r);
}

}  // namespace

QVariantList EnvioRow::values() const {
    return {formulario, tablaO,      tablaD,   tablaExt, indice, obliga, cTipDocD,
            cDocIdD,    cFormulario, cPeriodo, cEstado,  cEnvio, cSemana};
}

EnvioList readEnvioList(const QString& path) {
    EnvioList list;
    auto lines = platform::readTextLines(platform::nativePath(path), kEnvioListLimit);
    if (!lines) return list;
    list.opened = true;
    int lineNo = 0;
    for (const QString& line : *lines) {
        ++lineNo;
        if (trimBlanks(line).isEmpty()) break;

        QStringList f;
        qsizetype pos = 0;
        while (f.size() < kFields) {
            qsizetype bar = line.indexOf(u'|', pos);
            if (bar < 0) break;
            f << line.mid(pos, bar - pos);
            pos = bar + 1;
        }
        if (f.size() < kFields) {
            list.badLines.append({lineNo, QStringLiteral("faltan campos")});
            continue;
        }

        EnvioRow row;
        row.line = lineNo;
        row.formulario = trimBlanks(f[0]);
        row.tablaO = trimBlanks(f[1]);
        row.tablaD = trimBlanks(f[2]);
        row.tablaExt = trimBlanks(f[3]);
        int* bytes[] = {&row.indice, &row.obliga, &row.cTipDocD};
        double* numbers[] = {&row.cDocIdD, &row.cFormulario, &row.cPeriodo,
                             &row.cEstado, &row.cEnvio,      &row.cSemana};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            auto v = toByte(f[4 + i]);
            if (v)
                *bytes[i] = *v;
            else
                ok = false;
        }
        for (int i = 0; i < 6 && ok; ++i) {
            auto v = platform::vb::CDbl(f[7 + i]);
            if (v)
                *numbers[i] = *v;
            else
                ok = false;
        }
        if (!ok) {
            list.badLines.append({lineNo, QStringLiteral("un campo numérico no es válido")});
            continue;
        }
        list.rows.append(row);
    }
    return list;
}

}  // namespace updater
