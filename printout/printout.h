// The printed image of a declaration (report kind 2, code "IGV010"): the
// driver, the four pages and the annexes, written into the report file
// through the record writer. The print chooser fills the state below and
// asks the dispatcher for kind 2; nothing here knows a window.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

// ---- What the printout prints (filled by the chooser's CargarCasillas) ----------
// Box values as stored, by box number: 1 to 850 and 861 to 999.
inline std::array<QString, 851> gaCasillaImp;
inline std::array<QString, 1000> gaCasillaImp861;  // entries 861 to 999
// Payment values of the declaration's header row.
inline QString gsBanco;
inline QString gsCheque;
inline QString gsNroCheque;
inline QString gsEfectivo;

namespace printout {

// What the chooser asks for: optImp 0 the declaration, 1 the annexes,
// 2 both; ChkAnexo 0 to 6 the annexes ticked.
struct PrintChoice {
    int optImp = 0;
    std::array<bool, 7> ChkAnexo{};
};
inline PrintChoice gChoice;

// Registers ImprimeDeclaracion as kind 2 of the report dispatcher.
void installPrintoutReport();

// The driver: opens gsArchivoRep, writes the declaration and the ticked
// annexes, closes the file. Raises on the first failure (the dispatcher
// reports it).
void ImprimeDeclaracion();

// The box arrays and payment values of a declaration: saved, or the sent
// copy gsCorrel when gbEnviadas. Binds every value.
void BorraArray();
void CargarCasillas(const QString& periodo);

// The declaration's supply numbers: element 0 empty, then each num_sum.
QStringList CargaSuministros();

// ---- Pages and annexes ----------------------------------------------------------
void ImprimeVentas();
void ImprimeCompras();
void ImprimeRenta();
void ImprimeDeterminacionDeuda();
void ImprimeIdentificacion();
void ImprimeAnexoCoeficientes();
void ImprimeAnexoTrabajadores();
void ImprimeAnexoRetenciones();
void ImprimeAnexoPercepciones();
void ImprimeAnexoDescuentos();
void ImprimeAnexoDescuentosCompras();
void ImprimeAnexoLiquidaciones();
void ImprimeAnexoSocioAgrario();

// ---- Shared by the pages ----------------------------------------------------------
// A box's stored value (either array; "" for a box without an entry).
QString casilla(int box);
// The four tag lines a report begins with, with its sheet count.
void headerTags(int sheets);
// The page header block: title at (3750, 400), page label at (8600, 700),
// the control and order row of a sent declaration; `splitFrame` draws the
// last frame 8500,1100 to 11000,1370.
void pageHeader(const QString& title, const QString& pageLabel, int sheet, bool splitFrame = true);
// A page after the first: giPagina = sheet, the page break, the colour tag
// offered to the line writer.
void startSheet(int sheet);
// An amount as the pages write it: the mask (negatives in parentheses),
// right-justified to 15, or 16 when negative; 15 blanks for an empty text.
QString amountText(const QString& stored,
                   const QString& mask = QStringLiteral("###,###,###,##0;(###,###,###,##0)"));
// A box in the base (x 6600 / 7050) or tax (8825 / 9275) column: its
// three-digit number, then its amount.
void baseBox(int box, int y, int sheet);
void taxBox(int box, int y, int sheet);
// The box number and amount at given x positions.
void boxAt(int box, int numberX, int amountX, int y, int sheet,
           const QString& mask = QStringLiteral("###,###,###,##0;(###,###,###,##0)"));
// Whether the report file has had an item yet (the declaration or an
// earlier annex): an annex that is the first item opens the file with the
// header tag lines and sheet 0.
bool& reportStarted();

}  // namespace printout
