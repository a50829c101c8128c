// The report viewer's entry (module ModObjetos).
#pragma once

#include <QString>

class QWidget;

// Shows the report file sNombreArchivo (a bare name in the report folder
// gsDirRpt): sTipo "Vprevia" previews it in a modal "Presentación
// Preliminar" window; any other type prints it at once on the system
// printer. A missing file shows "Archivo Físico del Reporte no Existe".
// Returns true when the file was printed (a preview returns whether its
// "Imprimir" printed).
bool MuestraReporte(const QString& sNombreArchivo, const QString& sTipo, QWidget* parent = nullptr);

namespace ModObjetos {
using ::MuestraReporte;
}
