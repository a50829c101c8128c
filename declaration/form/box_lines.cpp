// The texts are those of the form's own labels, or else those the printed
// declaration gives the same boxes, without the blanks that place them on
// the printed sheet.
#include "declaration/form/box_lines.h"

namespace declaration {

namespace {

// Headings and captions that several lines of the tables below repeat. BoxLine keeps the bare
// pointer, so these must stay string literals or other text that lives as long as the program.
const char* const kGravadas = "GRAVADAS";
const char* const kNacionales = "NACIONALES";
const char* const kImportada = "IMPORTADA";
const char* const kNoGravadas = "NO GRAVADAS";
const char* const kComprasNetas = "Compras Netas";
const char* const kArroz = "Comp. de arroz a Prod. Agrarios";

// Columns left out of `boxes` become 0, which means no box there: {106} gives {106, 0, 0}, and {0,
// 131} leaves the first column blank and fills the second. `numbers` goes by the same columns, so
// {nullptr, "lblNum(50)"} names the number label of the second box alone.
BoxLine line(const char* caption, std::array<int, 3> boxes, const char* label = nullptr,
             std::array<const char*, 3> numbers = {}) {
    BoxLine l;
    l.caption = caption;
    l.label = label;
    l.boxes = boxes;
    l.numbers = numbers;
    return l;
}

// Takes the finished line by value, adds its headings and hands it back, so it can wrap line()
// inside a table's initializer. A null group puts the line directly under its section.
BoxLine under(const char* section, const char* group, BoxLine l) {
    l.section = section;
    l.group = group;
    return l;
}

// A box whose line no text names: its number alone.
BoxLine alone(int box) {
    // The other two columns stay 0. A box added this way outside a heading also belongs in
    // boxesWithoutCaption, which is kept by hand.
    return line(nullptr, {box});
}

}  // namespace

// Built at the first call and shared from then on. The tables without a frame name depend on their
// tab alone to be shown; for the others PagesShown also asks whether the named frame is visible,
// so a frame name here must match the one the form's controls use.
const std::vector<BoxTable>& salesTables() {
    static const std::vector<BoxTable> tables = {
        {nullptr,
         nullptr,
         {"Base", "Tributo"},
         {
             under(kGravadas, nullptr, line("Ventas Netas", {100, 101}, "lblCompras(1)")),
             under(kGravadas, nullptr,
                   line("Descuentos Concedidos y/o devoluciones de Ventas", {102, 103})),
             under(kGravadas, nullptr,
                   line("Ventas asumidas por el Estado", {124, 125}, "lblCompras(5)",
                        {"lblNum(4)", "lblNum(16)"})),
             under(kGravadas, nullptr,
                   line("Desc.Concedidos y/o Dev.Ventas(Vta. asumidas por estado)", {126, 128})),
             under(kGravadas, nullptr,
                   line("Ventas de bienes (ley 27037 inc. 11.1,12.1,12.3 y 12.4)", {160, 161})),
             under(kGravadas, nullptr, line("Descuentos y devoluciones (ley 27037)", {162, 163})),
             under(kGravadas, "Exportaciones", line("Facturadas en el período", {106})),
             under(kGravadas, "Exportaciones", line("Embarcadas en el período", {127})),
             line("Ventas no Gravadas (Sin Considerar exportaciones)", {105}),
             line("Ventas no Gravadas (Sin efecto en ratio)", {109}),
             line("Otras ventas(inciso ii),numeral 6.2 - art. 6 del Reglamento", {112}),
             line("Total", {0, 131}),
             alone(130),
             alone(224),
         }},
        {"frmArroz",
         "IGV Productor de Arroz",
         {"Base", "Tributo"},
         {line("GRAVADAS   Ventas Netas (Inc. asumidas por el estado)", {180, 181}), alone(132)}},
        {"fraVentasArroz",
         "Impuesto  Especial a las Ventas",
         {"Base", "Tributo"},
         {line("Ventas gravadas", {190, 191}),
          line("Retenciones Impuesto Especial a las Ventas", {192, 193}, "lblCompras(13)",
               {"lblNum(26)", "lblNum(22)"})}},
        {"fraIvapVentas", "IVAP", {"Base", "Tributo"}, {line("Ventas Gravadas", {340, 341})}},
    };
    return tables;
}

// One table without a frame. boxPlaces puts its boxes on tab 1, sub-tab 2, so a box moved between
// this table and the sales tables changes the page that is checked for it.
const std::vector<BoxTable>& purchaseTables() {
    static const char* const gravadas = "Destinada a ventas gravadas exclusivamente";
    static const char* const mixtas = "Destinada a ventas gravadas y no gravadas";
    static const std::vector<BoxTable> tables = {
        {nullptr,
         nullptr,
         {"Base", "Tributo"},
         {
             under(kNacionales, gravadas, line(kComprasNetas, {107, 108})),
             under(kNacionales, gravadas,
                   line(kArroz, {152, 153}, "lblVentas(22)", {"lblNum(23)", "lblNum(43)"})),
             under(kNacionales, mixtas, line(kComprasNetas, {110, 111})),
             under(kNacionales, mixtas,
                   line(kArroz, {174, 175}, "lblVentas(65)", {"lblNum(90)", "lblNum(92)"})),
             under(kNacionales, "Destinada a ventas no gravadas exclusivamente",
                   line(kComprasNetas, {113})),
             under(kImportada, "Destinadas a ventas gravadas exclusivamente",
                   line(kComprasNetas, {114, 115})),
             under(kImportada, "Destinadas a ventas Gravadas y no gravadas",
                   line(kComprasNetas, {116, 117})),
             under(kImportada, "Destinadas a ventas no gravadas exclusivamente",
                   line(kComprasNetas, {119})),
             under(kNoGravadas, "Internas", line(kComprasNetas, {120})),
             under(kNoGravadas, "Importadas", line(kComprasNetas, {122})),
             line("TOTAL", {0, 178}),
             line("CREDITO FISCAL ESPECIAL", {0, 172}),
             line("OTROS CREDITOS", {0, 169}, "lblVentas(0)", {nullptr, "lblNum(50)"}),
             line("OTROS CREDITOS IVAP", {0, 182}),
             line("Coeficiente", {173}),
         }},
    };
    return tables;
}

// The one table here with three heads, so its lines fill all three columns: 320, 321 and 540 stand
// under receipts, fourth category and IES in that order.
const BoxTable& feeTable() {
    static const BoxTable table = {
        nullptr,
        nullptr,
        {"MONTO DE RECIBOS", "MONTO DE 4TA.", "MONTO IES"},
        {line("TOTAL", {320, 321, 540}), line("Otras Retenciones indep.", {547, 322, 541})}};
    return table;
}

// The order is the rule: first the coefficient's box 380, then the percentage's box 315. boxPlaces
// gives both the frame of paymentTable.
const std::array<int, 2>& paymentSystemBoxes() {
    static const std::array<int, 2> boxes = {380, 315};
    return boxes;
}

// The frame name serves six boxes: the four of this table and, through boxPlaces, 380 and 315.
const BoxTable& paymentTable() {
    static const BoxTable table = {"Frame99",
                                   nullptr,
                                   {"Base", "Tributo"},
                                   {line("Ingreso Neto", {301, 312}), alone(330), alone(331)}};
    return table;
}

// Its frame, fraSum2, is among those supplyFramesHiddenOnEntry names from 200701, so under the
// special regime PagesShown reports this box as not shown from that period on.
int areaBox() {
    return 516;
}

const char* areaFrame() {
    return "fraSum2";
}

// boxPlaces gives these tab 2 and no frame, so no frame can hide them from PagesShown.
const std::vector<int>& incomeBoxesWithoutLine() {
    static const std::vector<int> boxes = {308, 309, 310, 311};
    return boxes;
}

// boxPlaces records these with tab -1, for which PagesShown answers false whatever the box's own
// visible flag says.
const std::vector<int>& boxesWithoutPage() {
    static const std::vector<int> boxes = {837, 838, 839, 843};
    return boxes;
}

// The boxes set with alone() in the tables above (130, 224, 132, 330, 331) and those of
// incomeBoxesWithoutLine. Nothing derives this list, so a change there has to be repeated here.
const std::vector<int>& boxesWithoutCaption() {
    static const std::vector<int> boxes = {130, 224, 132, 330, 331, 308, 309, 310, 311};
    return boxes;
}

}  // namespace declaration
