/*
 * Builds a small static HTML help set in memory from a fixed table of Spanish topics. Each topic
 * becomes one page named after its context number, and a contents page links to them all in table
 * order. The pages come back as name and byte pairs; writing them to disk is left to the caller.
 * Links are bare file names, so they work only while all pages stay in one folder.
 */
#include "host/hostsim/help_topics.h"

#include <QList>

namespace hostsim {

namespace {

// The number must be unique in the table, since two topics sharing one would yield two entries
// with the same file name.
struct Topic {
    int context;
    // Goes unescaped into the page title, the heading and the index link, so a literal & or < must
    // be written as an HTML entity.
    const char* title;
    // Also inserted unescaped, inside a single paragraph element.
    const char* body;
};

// Every help context number a window of the declaration program sets.
const QList<Topic> kTopics = {
    {1003, "Ventana principal",
     "Desde los menús Declaraciones, Declaraciones Enviadas, Consultas y Ayuda se crean, "
     "modifican, imprimen y recuperan las declaraciones del formulario 0985."},
    {1013, "Declaraciones enviadas",
     "Lista las declaraciones enviadas. Elija una para verla, registrar su número de orden, "
     "imprimirla o recuperarla."},
    {1014, "Declaraciones grabadas",
     "Lista las declaraciones grabadas. Elija una para modificarla o eliminarla."},
    {1016, "Determinación de la deuda",
     "Muestra el cálculo de los tributos por pagar y el importe total a pagar."},
    {1018, "Identificación",
     "Seleccione el contribuyente, ingrese el período tributario (MM/AAAA) e indique si la "
     "declaración es rectificatoria."},
    {1020, "Compras", "Ingrese las adquisiciones del período y sus impuestos."},
    {1022, "IGV / IEV",
     "Ingrese las ventas y compras del período. Los asistentes de casilla detallan una casilla "
     "por tasa."},
    {1023, "Ventas", "Ingrese las ventas gravadas, no gravadas y exportaciones del período."},
    {1024, "Renta", "Indique el régimen del impuesto a la renta y el sistema de pagos a cuenta."},
    {1026, "Retenciones a trabajadores independientes",
     "Registre a los trabajadores independientes y sus recibos por honorarios o dietas."},
    {1027, "Recibos por honorarios",
     "Ingrese la serie, el número, la fecha y el importe de cada recibo del trabajador."},
    {1028, "Dietas y retenciones de no domiciliados",
     "Ingrese las dietas pagadas y las retenciones a no domiciliados."},
    {1029, "Retenciones de IGV",
     "Registre los comprobantes de retención recibidos y sus comprobantes de pago."},
    {1033, "Importación de datos",
     "Elija la carpeta que contiene el archivo de importación y pulse Aceptar. Las líneas "
     "rechazadas se listan al terminar."},
    {1036, "Percepciones de IGV",
     "Registre los comprobantes de percepción recibidos y sus comprobantes de pago."},
    {1050, "Retenciones de Renta de 3ra. categoría",
     "Registre las retenciones sobre liquidaciones de compra."},
    {1150, "Importación de percepciones",
     "Elija Comprobantes de percepción o Comprobante de pago es el Comprobante de Percepción, "
     "la carpeta que contiene el archivo y pulse Aceptar. Las líneas rechazadas se listan al "
     "terminar."},
};

// Both %1 marks take the title. The two-argument arg() fills everything in one pass, so a percent
// sequence inside the title or body is not substituted again, as it could be with chained calls.
QString page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1</title>\n</head>\n<body>\n<h1>%1</h1>\n%2\n</body>\n</html>\n")
        .arg(title, body);
}

QString pageName(const Topic& t) {
    return QString::number(t.context) + QStringLiteral(".html");
}

// The link back to the contents in each topic page spells this name out, so the two must change
// together.
const char* const kIndexName = "index.html";

}  // namespace

QList<std::pair<QString, QByteArray>> helpSet() {
    QList<std::pair<QString, QByteArray>> pages;
    QString list;
    for (const Topic& t : kTopics) {
        const QString name = pageName(t);
        // Context 1020 gives a link to 1020.html with the text Compras; using the same name for
        // link and entry keeps them matched.
        list += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n").arg(name, t.title);
        pages.append(
            {name, page(QString::fromUtf8(t.title),
                        QStringLiteral("<p>") + QString::fromUtf8(t.body) +
                            QStringLiteral("</p>\n<p><a href=\"index.html\">Contenido</a></p>"))
                       .toUtf8()});
    }
    // Appended after the loop because the list of links is complete only then.
    pages.append(
        {QLatin1String(kIndexName), page(QStringLiteral("Contenido de la Ayuda - Formulario 0985"),
                                         QStringLiteral("<ul>\n") + list + QStringLiteral("</ul>"))
                                        .toUtf8()});
    return pages;
}

}  // namespace hostsim
