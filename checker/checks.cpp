// The consistency checks: 22 comparisons of boxes and header rows with
// the detail tables, each failure one numbered line of the report file.
#include <QCoreApplication>
#include <cmath>
#include <functional>

#include "checker/brisel.h"
#include "checker/internal.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/text.h"

namespace checker {

using platform::DbError;
using platform::Recordset;
using platform::vb::Val;

namespace {

// The amounts agree when neither exceeds the other by more than 1.
bool amountsAgree(double box, double total, bool absolute = true) {
    if (absolute) {
        box = std::fabs(box);
        total = std::fabs(total);
    }
    return !(total + 1 < box || total - 1 > box);
}

// A total written as text in the number format and read back ("." is the
// decimal point here, so only the 15-digit precision is applied).
double throughText(double value) {
    return Val(platform::valueText(value));
}

// A header column compared as a number: Null passes (nullopt), a number
// or a numeric text gives its value, any other text fails (NaN).
std::optional<double> headerNumber(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        if (auto number = platform::vb::CDbl(value.toString())) return *number;
        return std::nan("");
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : std::nan("");
}

// A header row whose own values cannot be used (a Null document type):
// its count check fails, as a failed conversion did.
struct UnreadableRow {};

// The third character of box 871 decides: "1" holds, another digit fails,
// a missing or non-digit character holds.
bool box871Holds(const QString& value) {
    if (value.size() < 3) return true;
    const QChar c = value.at(2);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
    return c == QLatin1Char('1');
}

const char* const kMsg[23] = {
    nullptr,
    ") El valor de la casilla 320 no coincide con el monto de la renta.",
    ") El valor de la casilla 547 no coincide con el monto de los recibos de dieta.",
    ") El número de comprobantes de percepción recibido no coincide con el valor de la casilla "
    "510.",
    ") El número de tuplas del detalle de retenciones no coincide con la cantidad total en la "
    "cabecera",
    ") El número de tuplas del detalle de percepciones no coincide con la cantidad total en la "
    "cabecera",
    ") El número de tuplas del detalle de recibos no coincide con la cantidad total en la "
    "cabecera",
    ") El Monto de la base imponible de la cabecera no coincide con el detalle",
    ") El Monto de las retenciones de renta la cabecera no coincide con el detalle",
    ") El número de tuplas del detalle de dietas no coincide con la cantidad total en la cabecera",
    ") El Monto de la base imponible de la cabecera (Dietas) no coincide con el detalle",
    ") El Monto de la casilla 179 Retenciones IGV del periodo no coincide con el total de la "
    "tabla F985retcab",
    ") El Monto de la casilla 171 Percepciones IGV del periodo no coincide con el total de la "
    "tabla F985percab",
    ") No existe cabecera para el comprobante de Percepción",
    ")  No existe cabecera para el comprobante de Retención",
    ") El número de comprobante de retención recibido no coincide con el valor de la casilla 509.",
    ") La cantidad de registros que existen en la tabla F985retcab no coincide con el valor de la "
    "casilla 517.",
    ") La cantidad de registros que existen en la tabla F985pevein no coincide con el valor de la "
    "casilla 518.",
    ") La cantidad de registros que existen en la tabla F985retdet no coincide con el valor de la "
    "casilla 519.",
    ") La sumatoria del monto de las retenciones por IES por recibos no coincide con el valor de "
    "la casilla 540.",
    ") La sumatoria del monto de las retenciones por IES de las dietas no coincide con el valor "
    "de la casilla 541.",
    ") La sumatoria del monto de las retenciones por honorarios no coincide con la casilla 321",
    ") La sumatoria del monto de las retenciones por dietas no coincide con el valor de la "
    "casilla 322.",
};

}  // namespace

bool Main000::ValidaInformacion(const QString& tip_doc_d, const QString& doc_id_d,
                                const QString& formulario, const QString& periodo,
                                const QString& semana, const QString& path) {
    Q_UNUSED(semana);
    bool resultado = true;
    qint32 fallas = 0;

    // The whole check reads in one transaction: one snapshot of the
    // declaration, and no lock taken and released for every query.
    struct Lectura {
        platform::Database* db;
        explicit Lectura(platform::Database* d) : db(d) {
            if (db && !db->exec(QStringLiteral("BEGIN"), {}, platform::ExecMode::Skip).ok)
                db = nullptr;
        }
        ~Lectura() {
            if (db) db->exec(QStringLiteral("COMMIT"), {}, platform::ExecMode::Skip);
        }
    } lectura(goBaseDatos.get());

    // 1. The report file, replacing an older one.
    // A link planted at the name is refused, never followed out of the
    // result folder.
    giArchivo = std::make_unique<QFile>();
    giArchivoRuta = path;
    if (!platform::openResultFile(*giArchivo, platform::nativePath(path))) {
        noteWriteFailure(path);
        giArchivo.reset();
    }

    // 2. Header lines.
    const QDateTime ahora = platform::now();
    ImprimeLinea(platform::vb::FormatDate(ahora, QStringLiteral("dd/mm/yyyy")) +
                 QString(70, QLatin1Char(' ')) +
                 platform::vb::FormatDate(ahora, QStringLiteral("hh:nn:ss")));
    ImprimeLinea(QString());
    ImprimeLinea(QString());
    ImprimeLinea(
        QString(20, QLatin1Char(' ')) +
        QStringLiteral("Resumen de Inconsistencias en Información a Enviar - Formulario 0985"));

    auto falla = [&](int check) {
        resultado = false;
        ++fallas;
        ImprimeLinea(QString::number(fallas).rightJustified(3, QLatin1Char('0')) +
                     QString::fromUtf8(kMsg[check]));
        QCoreApplication::processEvents();
    };
    // A value the checks cannot fetch is taken as zero (or empty) and the
    // checks go on; the failed read is kept for the end of the run.
    auto number = [&](const QString& where, const std::function<double()>& read) {
        try {
            return read();
        } catch (const DbError& e) {
            noteReadFailure(where, e);
            return 0.0;
        }
    };
    auto casilla = [&](const char* box) {
        try {
            return LeeCasilla(QLatin1String(box), tip_doc_d, doc_id_d, periodo, formulario);
        } catch (const DbError& e) {
            noteReadFailure(QStringLiteral("casilla ") + QLatin1String(box), e);
            return QString();
        }
    };
    auto valor = [&](const char* box) { return Val(casilla(box)); };
    auto suma = [&](const QString& where, const char* tipo, const char* tabla, const char* campo) {
        return number(where, [&] {
            return SumaCampo(tip_doc_d, doc_id_d, periodo, formulario, QLatin1String(tipo),
                             QLatin1String(tabla), QLatin1String(campo));
        });
    };
    auto registros = [&](const char* tabla) {
        return number(QStringLiteral("registros de ") + QLatin1String(tabla),
                      [&] { return CuentaRegistros(QLatin1String(tabla), periodo, doc_id_d); });
    };
    // A header loop: the rows of one kind in one header table, in the
    // order the database gives them, with the columns its checks read
    // (every column would convert each row's dates for nothing).
    auto recorrer = [&](const char* tabla, const char* tipo, const char* columnas,
                        const std::function<void(const Recordset&)>& fila) {
        QVariantList params;
        params << Val(tip_doc_d) << trimBlanks(doc_id_d) << periodo << formulario
               << QLatin1String(tipo);
        gsSql = QStringLiteral("SELECT ") + QLatin1String(columnas) + QStringLiteral(" FROM ") +
                QLatin1String(tabla) +
                QStringLiteral(
                    " WHERE tip_doc_d = ? AND doc_id_d = ? AND periodo = ? AND formulario = ? "
                    "AND tip_retencion = ?");
        std::optional<Recordset> rs;
        try {
            if (!goBaseDatos) throw DbError(platform::dberr::Reserved, QString());
            rs.emplace(Recordset::openSnapshot(*goBaseDatos, gsSql, params));
        } catch (const DbError& e) {
            noteReadFailure(QLatin1String(tabla), e);
            return;
        }
        for (; !rs->eof(); rs->moveNext()) {
            try {
                fila(*rs);
            } catch (const DbError& e) {
                noteReadFailure(QLatin1String(tabla), e);
            }
        }
    };
    // A count check of a header row: any error fails the check.
    auto cuentaCabecera = [&](const Recordset& rs, const char* columna,
                              const std::function<double(const Recordset&)>& detalle) {
        try {
            const std::optional<double> declarado = headerNumber(rs.value(QLatin1String(columna)));
            const double contado = detalle(rs);
            if (!declarado) return true;
            return *declarado == contado;
        } catch (const DbError& e) {
            noteReadFailure(QStringLiteral("cabecera ") + QLatin1String(columna), e);
            return false;
        } catch (const UnreadableRow&) {
            return false;
        }
    };
    // An amount check of a header row: Null passes, a value that is no
    // number fails.
    auto montoCabecera = [&](const Recordset& rs, const char* columna, double total,
                             bool absolute) {
        std::optional<double> declarado;
        try {
            declarado = headerNumber(rs.value(QLatin1String(columna)));
        } catch (const DbError&) {
            return false;
        }
        if (!declarado) return true;
        if (std::isnan(*declarado)) return false;
        return amountsAgree(*declarado, total, absolute);
    };

    // 3. The rectification case.
    const double rectifica = valor("005");
    const bool corren12 = rectifica == 0 || (rectifica == 1 && box871Holds(casilla("871")));

    // 4. The checks, in order.
    if (corren12) {
        const double a = valor("320");
        const double t = throughText(
            suma(QStringLiteral("F985RDCAB mto_renta R"), "R", "F985RDCAB", "mto_renta"));
        if (!amountsAgree(a, t)) falla(1);
    }
    if (corren12) {
        const double a = valor("547");
        const double t = throughText(
            suma(QStringLiteral("F985RDCAB mto_renta D"), "D", "F985RDCAB", "mto_renta"));
        if (!amountsAgree(a, t)) falla(2);
    }
    {
        const double a = valor("510");
        QString cuenta;
        try {
            cuenta =
                CuentaComprobantes(tip_doc_d, doc_id_d, periodo, formulario, QStringLiteral("P"));
        } catch (const DbError& e) {
            noteReadFailure(QStringLiteral("comprobantes de percepción"), e);
        }
        if (a != Val(cuenta)) falla(3);
    }

    // Checks 4 and 5: the payment vouchers under each certificate or
    // perception voucher.
    for (const auto& [tabla, tipo, check] :
         {std::tuple{"F985RETCAB", "R", 4}, std::tuple{"F985PERCAB", "P", 5}}) {
        recorrer(
            tabla, tipo, "ctd_cp, num_doc_ret, num_serie_cr, num_cr", [&](const Recordset& rs) {
                const bool ok = cuentaCabecera(rs, "ctd_cp", [&](const Recordset& r) {
                    return CuentaDetalle(tip_doc_d, doc_id_d, periodo, formulario,
                                         QLatin1String(tipo), r.text(QStringLiteral("num_doc_ret")),
                                         r.text(QStringLiteral("num_serie_cr")),
                                         r.text(QStringLiteral("num_cr")));
                });
                if (!ok) falla(check);
            });
    }

    // Checks 6 to 8: the issuers of fee receipts.
    recorrer(
        "F985RDCAB", "R", "num_doc_ret, ctd_recib, mto_renta, mto_ret_rta",
        [&](const Recordset& rs) {
            const QString num = rs.text(QStringLiteral("num_doc_ret"));
            if (!cuentaCabecera(rs, "ctd_recib", [&](const Recordset&) {
                    return CuentaDetalleRecibos(tip_doc_d, doc_id_d, periodo, formulario,
                                                QStringLiteral("R"), num, 6);
                }))
                falla(6);
            const double base = number(QStringLiteral("F985RDDET mto_rec ") + num, [&] {
                return SumaDetalleRecibos(tip_doc_d, doc_id_d, periodo, formulario,
                                          QStringLiteral("R"), num, 6, QStringLiteral("mto_rec"));
            });
            if (!montoCabecera(rs, "mto_renta", base, true)) falla(7);
            const double retenido = number(QStringLiteral("F985RDDET mto_rta ") + num, [&] {
                return SumaDetalleRecibos(tip_doc_d, doc_id_d, periodo, formulario,
                                          QStringLiteral("R"), num, 6, QStringLiteral("mto_rta"));
            });
            if (!montoCabecera(rs, "mto_ret_rta", retenido, true)) falla(8);
        });

    // Checks 9 and 10: the recipients of board fees, by their own
    // document type.
    recorrer("F985RDCAB", "D", "num_doc_ret, tip_doc_ret, ctd_recib, mto_renta",
             [&](const Recordset& rs) {
                 const QString num = rs.text(QStringLiteral("num_doc_ret"));
                 const QVariant tipo = rs.value(QStringLiteral("tip_doc_ret"));
                 const bool tipoLeido = !tipo.isNull();
                 if (!cuentaCabecera(rs, "ctd_recib", [&](const Recordset&) -> double {
                         if (!tipoLeido) throw UnreadableRow{};
                         return CuentaDetalleRecibos(tip_doc_d, doc_id_d, periodo, formulario,
                                                     QStringLiteral("D"), num, tipo.toInt());
                     }))
                     falla(9);
                 // Without its document type the row has no details to add (its
                 // count line above already tells).
                 const double base =
                     !tipoLeido ? 0.0 : number(QStringLiteral("F985RDDET mto_rec ") + num, [&] {
                         return SumaDetalleRecibos(tip_doc_d, doc_id_d, periodo, formulario,
                                                   QStringLiteral("D"), num, tipo.toInt(),
                                                   QStringLiteral("mto_rec"));
                     });
                 if (!montoCabecera(rs, "mto_renta", base, false)) falla(10);
             });

    {
        const double a = valor("179");
        const double t = number(QStringLiteral("F985RETCAB mto_imp_cr"), [&] {
            return SumaImporteCabecera(tip_doc_d, doc_id_d, periodo, formulario,
                                       QStringLiteral("R"));
        });
        if (!amountsAgree(a, t)) falla(11);
    }
    {
        const double a = valor("171");
        const double t = number(QStringLiteral("F985PERCAB mto_imp_cr"), [&] {
            return SumaImporteCabecera(tip_doc_d, doc_id_d, periodo, formulario,
                                       QStringLiteral("P"));
        });
        if (!amountsAgree(a, t)) falla(12);
    }
    for (const auto& [tipo, check] : {std::pair{"P", 13}, std::pair{"R", 14}}) {
        const double huerfanos = number(
            QStringLiteral("F985") + QLatin1String(tipo[0] == 'P' ? "PERDET" : "RETDET"), [&] {
                return CuentaDetalleSinCabecera(tip_doc_d, doc_id_d, periodo, formulario,
                                                QLatin1String(tipo));
            });
        if (static_cast<qint16>(huerfanos) > 0) falla(check);
    }
    if (valor("509") != registros("F985RETCAB")) falla(15);

    if (valor("721") >= 4.8) {
        if (valor("517") != registros("F985PERCAB") + registros("F985RETCAB")) falla(16);
        if (valor("518") != registros("F985PEVEIN")) falla(17);
        if (valor("519") != registros("F985PERDET") + registros("F985RETDET")) falla(18);
    }

    struct Retencion {
        const char* box;
        const char* tipo;
        const char* campo;
        int check;
    };
    for (const Retencion& r :
         {Retencion{"540", "R", "mto_ret_fon", 19}, Retencion{"541", "D", "mto_ret_fon", 20},
          Retencion{"321", "R", "MTO_RET_RTA", 21}, Retencion{"322", "D", "MTO_RET_RTA", 22}}) {
        const double a = throughText(valor(r.box));
        const double t = throughText(suma(QStringLiteral("F985RDCAB ") + QLatin1String(r.campo) +
                                              QLatin1Char(' ') + QLatin1String(r.tipo),
                                          r.tipo, "F985RDCAB", r.campo));
        if (!amountsAgree(a, t)) falla(r.check);
    }

    // 5. Close the file.
    if (giArchivo) {
        giArchivo->close();
        if (giArchivo->error() != QFileDevice::NoError) noteWriteFailure(path);
        giArchivo.reset();
    }
    return resultado;
}

}  // namespace checker
