// The tabs of the declaration form, the layout of its debt determination by
// period, its columns and scrolling, and the read-only view.
#include <span>
#include <unordered_map>

#include "core/globals.h"
#include "core/modgen01.h"
#include "declaration/form/box_lines.h"
#include "declaration/form/form_logic.h"

namespace declaration {

// ---- Design of the debt section ------------------------------------------------------

const std::vector<DebtFrame>& debtFrames() {
    // Values run name, parent, left, top, width, height and, for a tax concept's column, the
    // concept's number. Frame8 has no row of its own, which is where a climb through the parents
    // ends. Several columns start at the same left, 1920 or 3840; OrdenaDeuda decides which of
    // them shows and where.
    static const std::vector<DebtFrame> frames = {
        {"Frame3", "Frame8", 120, 600, 3195, 2615},
        {"fraEtiquetas", "Frame3", 0, 0, 3195, 2615},
        {"FraEtiquetas3", "fraEtiquetas", 0, 840, 3195, 585},
        {"fraEtiquetas1", "fraEtiquetas", 0, 1420, 3195, 585},
        {"fraetiquetas2", "fraEtiquetas", 0, 1995, 3195, 1710},
        {"Frame11", "Frame8", 3300, 600, 5775, 2660},
        {"fraDeudaPropia", "Frame11", 0, 0, 1935, 3945, 0},
        {"fraIgv3", "fraDeudaPropia", 0, 845, 1935, 550},
        {"fraigv1", "fraDeudaPropia", 0, 1415, 1935, 550},
        {"fraIgv2", "fraDeudaPropia", 0, 2435, 1935, 1300},
        {"fraDeudaRenta", "Frame11", 1920, 0, 1935, 3945, 1},
        {"fraTerceraDeter", "fraDeudaRenta", 0, 1420, 1935, 585},
        {"fraRentas1", "fraDeudaRenta", 0, 2000, 1935, 1740},
        {"fraDeuda4ta", "Frame11", 3840, 0, 1935, 3945, 2},
        {"fraDetCuarta1", "fraDeuda4ta", 0, 2550, 1935, 1200},
        {"fraDeudaIes", "Frame11", 3840, 0, 1935, 3945, 2},
        {"fraDeties1", "fraDeudaIes", 0, 2530, 1935, 1200},
        {"fraImpArroz", "Frame11", 1920, 0, 1935, 2650, 3},
        {"fraDeudaAgrario", "Frame11", 1920, 0, 1935, 2650, 0},
        {"fraDeuAgrario1", "fraDeudaAgrario", 0, 1415, 1935, 1200},
        {"fraIvapDeuda", "Frame11", 3840, 0, 1935, 3945, 4},
        {"fraIvapDeuda1", "fraIvapDeuda", 0, 1640, 1935, 2100},
    };
    return frames;
}

// The third value is the row's top inside its frame, the fourth the name of its number label, or
// nullptr when debtLabel has to build one. Boxes 303 and 318 share row 285, and so do 306, 336 and
// 328: the period procedures move or hide them so that they do not cover each other.
const std::vector<DebtBox>& debtBoxes() {
    static const std::vector<DebtBox> boxes = {
        {"fraDeudaPropia", 140, 0, nullptr},
        {"fraDeudaPropia", 145, 285, "lblNum(70)"},
        {"fraDeudaPropia", 184, 570, "lblNum(71)"},
        {"fraIgv3", 171, 0, nullptr},
        {"fraIgv3", 168, 290, nullptr},
        {"fraIgv3", 164, 540, nullptr},
        {"fraigv1", 179, 0, nullptr},
        {"fraigv1", 176, 290, nullptr},
        {"fraigv1", 165, 540, nullptr},
        {"fraIgv2", 185, 120, nullptr},
        {"fraIgv2", 187, 405, nullptr},
        {"fraIgv2", 188, 690, nullptr},
        {"fraIgv2", 189, 975, nullptr},
        {"fraDeudaRenta", 302, 0, nullptr},
        {"fraDeudaRenta", 303, 285, "lblNum(84)"},
        {"fraDeudaRenta", 304, 570, "lblNum(94)"},
        {"fraDeudaRenta", 318, 285, "lblNum(318)"},
        {"fraTerceraDeter", 326, 0, nullptr},
        {"fraTerceraDeter", 327, 290, nullptr},
        {"fraRentas1", 305, 0, nullptr},
        {"fraRentas1", 306, 285, "lblNum(96)"},
        {"fraRentas1", 336, 285, nullptr},
        {"fraRentas1", 328, 285, "lblNum(64)"},
        {"fraRentas1", 317, 570, "lblNum(85)"},
        {"fraRentas1", 319, 855, "lblNum(87)"},
        {"fraRentas1", 324, 1140, "lblNum(88)"},
        {"fraRentas1", 307, 1425, "lblNum(89)"},
        {"fraDeuda4ta", 371, 570, "lblNum(107)"},
        {"fraDetCuarta1", 372, 0, nullptr},
        {"fraDetCuarta1", 374, 285, nullptr},
        {"fraDetCuarta1", 375, 570, nullptr},
        {"fraDetCuarta1", 379, 855, nullptr},
        {"fraDeudaIes", 542, 570, "lblNum(113)"},
        {"fraDeties1", 543, 0, nullptr},
        {"fraDeties1", 545, 285, nullptr},
        {"fraDeties1", 546, 570, nullptr},
        {"fraDeties1", 551, 855, nullptr},
        {"fraImpArroz", 194, 0, nullptr},
        {"fraImpArroz", 381, 1420, nullptr},
        {"fraImpArroz", 383, 1720, nullptr},
        {"fraImpArroz", 384, 2005, nullptr},
        {"fraImpArroz", 385, 2300, nullptr},
        {"fraDeudaAgrario", 1810, 0, nullptr},
        {"fraDeuAgrario1", 199, 0, nullptr},
        {"fraDeuAgrario1", 197, 285, nullptr},
        {"fraDeuAgrario1", 196, 570, nullptr},
        {"fraDeuAgrario1", 195, 855, nullptr},
        {"fraIvapDeuda", 353, 0, nullptr},
        {"fraIvapDeuda", 351, 570, "lblNum(55)"},
        {"fraIvapDeuda", 352, 840, "lblNum(59)"},
        {"fraIvapDeuda1", 347, 330, "lblNum(57)"},
        {"fraIvapDeuda1", 342, 900, nullptr},
        {"fraIvapDeuda1", 343, 1185, nullptr},
        {"fraIvapDeuda1", 344, 1470, nullptr},
        {"fraIvapDeuda1", 345, 1755, nullptr},
    };
    return boxes;
}

// Tops follow the rows of debtBoxes so that a caption stands beside its boxes: 285 in fraEtiquetas
// is the row of 145 and 303. Label28 shares that row with lbldet(1) and is therefore hidden by
// designLayout until a period needs it.
const std::vector<DebtCaption>& debtCaptions() {
    static const std::vector<DebtCaption> captions = {
        {"fraEtiquetas", "lbldet(0)", 0, "Impuesto Resultante o Saldo a Favor"},
        {"fraEtiquetas", "lbldet(1)", 285, "Saldo a Favor del Período Anterior"},
        {"fraEtiquetas", "Label165(0)", 570, "Tributo a Pagar o Saldo a favor"},
        {"fraEtiquetas", "Label28", 285, "Crédito por Anticipo de Renta (Ley 27804)"},
        {"FraEtiquetas3", "Label165(2)", 0, "Percepciones declaradas en el período"},
        {"FraEtiquetas3", "Label165(4)", 285, "Percep. declaradas en períodos anteriores"},
        {"FraEtiquetas3", "Label165(6)", 600, "Saldo de percepciones no aplicados"},
        {"fraEtiquetas1", "Label165(1)", 0, "Retenciones declaradas en el período"},
        {"fraEtiquetas1", "Label165(3)", 300, "Retenc. declaradas en períodos anteriores"},
        {"fraEtiquetas1", "Label165(5)", 600, "Saldo de retenciones no aplicados"},
        {"fraetiquetas2", "lblVentas(38)", 0, "Compensación saldo a favor del exportador"},
        {"fraetiquetas2", "lblVentas(37)", 285, "Otros créditos permitidos por ley."},
        {"fraetiquetas2", "Label156", 570, "Pagos previos"},
        {"fraetiquetas2", "Label158", 840, "Interés Moratorio"},
        {"fraetiquetas2", "Label159", 1135, "Total de deuda tributaria"},
        {"fraetiquetas2", "Label160", 1425, "Importe a pagar"},
    };
    return captions;
}

// Flattens the debt section and the box tables into one list of box, tab, frame and sub-tab. The
// order of the calls counts, because placeOf keeps the first entry of a box that appears twice.
const std::vector<BoxPlace>& boxPlaces() {
    static const std::vector<BoxPlace> places = [] {
        std::vector<BoxPlace> p;
        auto add = [&p](int n, int tab, const char* frame, int subTab = -1) {
            // A 0 in a BoxLine is an empty column, not a box, and would otherwise get a place of
            // its own.
            if (n) p.push_back({n, tab, frame, subTab});
        };
        // Every box of a table takes the table's frame, not one of its line. A sub-tab of -1 means
        // the box does not depend on SSTab2.
        auto addTables = [&](const std::vector<BoxTable>& tables, int tab, int subTab) {
            for (const BoxTable& t : tables)
                for (const BoxLine& l : t.lines)
                    for (int n : l.boxes) add(n, tab, t.frame, subTab);
        };
        // 7 is the index of the debt tab in the caption list of designLayout; the other tab
        // numbers below count the same way.
        for (const DebtBox& b : debtBoxes()) add(b.box, 7, b.frame);
        // The IGV tab's sales and purchases, each on its tab of SSTab2.
        addTables(salesTables(), 1, 1);
        addTables(purchaseTables(), 1, 2);
        for (int n : paymentSystemBoxes()) add(n, 2, paymentTable().frame);
        addTables({paymentTable()}, 2, -1);
        add(areaBox(), 2, areaFrame());
        for (int n : incomeBoxesWithoutLine()) add(n, 2, nullptr);
        addTables({feeTable()}, 3, -1);
        // Tab -1 is the mark for a box without a page.
        for (int n : boxesWithoutPage()) add(n, -1, nullptr);
        return p;
    }();
    return places;
}

BoxPlace placeOf(int n) {
    // Each box's first place in the tables.
    static const std::unordered_map<int, const BoxPlace*> index = [] {
        // The pointers refer to the static vector of boxPlaces, which is not changed once built,
        // so they stay valid. emplace leaves an existing key alone, and that makes the first place
        // win.
        std::unordered_map<int, const BoxPlace*> first;
        for (const BoxPlace& p : boxPlaces()) first.emplace(p.box, &p);
        return first;
    }();
    const auto it = index.find(n);
    // A box the tables do not know gets tab -1, the same answer as one of boxesWithoutPage, so
    // callers test the tab and need no separate check for unknown numbers.
    return it != index.end() ? *it->second : BoxPlace{n, -1, nullptr};
}

// Callers climb until the result is empty: fraIgv3 gives fraDeudaPropia, then Frame11, then
// Frame8, and Frame8 gives an empty string because it has no row. A cycle among the parents in
// debtFrames would make those climbs endless.
QString parentFrame(const QString& frame) {
    for (const DebtFrame& d : debtFrames())
        if (frame == QLatin1String(d.name)) return QLatin1String(d.parent);
    return {};
}

// The frame itself is tried before its parents. fraDetCuarta1 has no concept, so its parent
// fraDeuda4ta answers with concept 2; Frame3 climbs to Frame8 and ends in nullptr. The pointer
// leads into the static table and is not the caller's to free.
const DebtFrame* conceptColumnOf(const QString& frame) {
    for (QString f = frame; !f.isEmpty(); f = parentFrame(f))
        for (const DebtFrame& d : debtFrames())
            if (f == QLatin1String(d.name) && d.taxConcept >= 0) return &d;
    return nullptr;
}

// `k` counts as the boxes of chkConcepto do: 0 IGV, 1 income tax, 2 fourth category and IES, 3
// IEV, 4 IVAP. The last two have no tab of their own and point to tab 1. The debt tab, 7, is
// listed under none.
const std::vector<int>& tabsOfConcept(int k) {
    // IGV: its own tab with the IEV and the IVAP, the perceptions and the
    // withholdings of the IGV; the income tax: its tab and the
    // third-category withholdings; the fourth category: its tab.
    static const std::vector<int> tabs[5] = {{1, 5, 6}, {2, 4}, {3}, {1}, {1}};
    static const std::vector<int> none;
    // An index outside 0 to 4 gives an empty list, so a loop over the result simply does nothing.
    return k >= 0 && k < 5 ? tabs[k] : none;
}

// The "c" in a built name such as lblNum(c140) keeps it apart from the form's own numbering, which
// does not follow the boxes: lblNum(107) is the label of box 371, not of 107. Box 336 answers with
// the label of 306, so moving either one's label moves both.
QString debtLabel(const DebtBox& b) {
    if (b.box == 336) return QStringLiteral("lblNum(96)");
    return b.label ? QString::fromLatin1(b.label) : QStringLiteral("lblNum(c%1)").arg(b.box);
}

// Writes the starting captions, places and visibility to `c` alone. The period procedures further
// down change some of these later, so a value set here is a starting point and not what every
// period shows.
void FormLogic::designLayout(ControlStates& c) {
    static const char* tabs1[] = {"Identi&ficac.",
                                  "IG&V/IEV",
                                  "&Renta",
                                  "Retenc. Trab. Inde&pend.",
                                  "Retenciones Renta de 3ra.",
                                  "Percepción de IGV",
                                  "&Retenci&ones de IGV",
                                  "Determinac. de la Deuda"};
    // The index in this list is the tab number used throughout: boxPlaces, tabsOfConcept and
    // SSTab1_Click all count from it. The texts are read as UTF-8 because of the accented letters.
    for (int i = 0; i < 8; ++i) c.setCaption(tabName("SSTab1", i), QString::fromUtf8(tabs1[i]));
    c.setCaption(tabName("SSTab2", 0), QStringLiteral("&Convenios"));
    c.setCaption(tabName("SSTab2", 1), QStringLiteral("Ventas"));
    c.setCaption(tabName("SSTab2", 2), QStringLiteral("Compras"));
    // The notification date's mask, empty: a new declaration and an opened
    // one without a date show and store the same.
    c.setText(QStringLiteral("mkefecnot"), QStringLiteral("__/__/____"));
    for (const DebtFrame& f : debtFrames())
        c.move(QLatin1String(f.name), f.left, f.top, f.width, f.height);
    // A row is a number label 350 wide at the left edge and the field from 360 on. Box 1810 is
    // labelled 181, the number already used as a key by the rice sales box, which is why the debt
    // row needs another key.
    for (const DebtBox& b : debtBoxes()) {
        c.move(QStringLiteral("txtvalor(%1)").arg(b.box), 360, b.top, 1580, 285);
        c.move(debtLabel(b), 0, b.top, 350, 285);
        // Boxes 306 and 336 share their number's label: it reads 306 until
        // the period that brings box 336 in.
        if (b.box != 336) c.setCaption(debtLabel(b), QString::number(b.box == 1810 ? 181 : b.box));
    }
    // Captions are as wide as fraEtiquetas (3195) and start at its left edge, one 285 row high
    // like the fields they describe.
    for (const DebtCaption& l : debtCaptions()) {
        c.move(QLatin1String(l.name), 0, l.top, 3195, 285);
        c.setCaption(QLatin1String(l.name), QString::fromUtf8(l.caption));
    }
    // The three headings stand 1920 apart (3240, 5160, 7080), the same step by which OrdenaDeuda
    // places the columns. A change to one needs the other.
    c.move(QStringLiteral("eti(0)"), 3240, 200, 1920, 285);
    c.move(QStringLiteral("eti(1)"), 5160, 200, 1920, 285);
    c.move(QStringLiteral("eti(2)"), 7080, 200, 1920, 285);
    c.setCaption(QStringLiteral("eti(0)"), QStringLiteral("IGV Cta Propia"));
    c.setCaption(QStringLiteral("eti(1)"), QStringLiteral("Renta"));
    c.setCaption(QStringLiteral("eti(2)"), QStringLiteral("4ta Categoría (Retenc.)"));
    c.move(QStringLiteral("HScroll1"), 3300, 3135, 5775, 255);
    // Starts level with Frame11 and as high as it, just right of its edge (3300 + 5775 = 9075).
    // Hidden here; the layouts with withholding rows bring it in.
    c.move(QStringLiteral("vsVertical"), 9100, 600, 255, 2660);
    c.setVisible(QStringLiteral("vsVertical"), false);
    c.setVisible(QStringLiteral("Label28"), false);
    // Frames of the income-tax tab that the period, the regime and the
    // limit question bring forward.
    for (const char* f : {"frmResolucion", "frmNuevasCasillas", "fracoef", "frasuspen", "fraSum1",
                          "fraSum2", "fraSum3"})
        c.setVisible(QLatin1String(f), false);
    // Each of these columns starts at the same left as another one that is shown, so it stays
    // hidden until OrdenaDeuda picks it for the current scroll place.
    for (const char* f : {"fraImpArroz", "fraDeudaAgrario", "fraDeudaIes", "fraIvapDeuda"})
        c.setVisible(QLatin1String(f), false);
    c.move(QStringLiteral("frmOrden"), 6000, 1600, 3000, 900);
    c.setCaption(QStringLiteral("frmOrden"), QStringLiteral("Número de Orden"));
    // The frame and the field inside it have separate flags; both have to be shown for the order
    // number to appear.
    c.setVisible(QStringLiteral("frmOrden"), false);
    c.setVisible(QStringLiteral("txtOrden"), false);
    c.setCaption(QStringLiteral("CmdGrabar"), QStringLiteral("&Grabar"));
    c.move(QStringLiteral("CmdGrabar"), 6600, 0, 1305, 375);
    c.setCaption(QStringLiteral("cmdValidar"), QStringLiteral("V&alidar"));
    c.setCaption(QStringLiteral("CmdCancelar"), QStringLiteral("&Salir"));
    c.setCaption(QStringLiteral("Frame20"), QStringLiteral("Ley de promoción del Sector Agrario"));
    c.setWidth(QStringLiteral("Frame20"), 2900);
    c.setCaption(QStringLiteral("lblNumTrab"), QStringLiteral("Total de trabajadores : 0"));
    c.setCaption(QStringLiteral("Label4"), QStringLiteral("Zona:"));
    c.setCaption(QStringLiteral("Label38"), QStringLiteral("Código:"));
    c.setCaption(QStringLiteral("Label39"), QStringLiteral("Desc:"));
    c.setCaption(QStringLiteral("Label40"), QStringLiteral("Señale la ubicación de su domicilio"));
    // The position is the index of chkConcepto and also the concept number that tabsOfConcept,
    // DesDeuda and HabDeuda take, so the order must not change on its own.
    static const char* concepts[] = {"IGV", "Renta (3ra-RER)", "Retenciones de 4ta e IES", "IEV",
                                     "IVAP"};
    for (int i = 0; i < 5; ++i)
        c.setCaption(controlName("chkConcepto", i), QString::fromLatin1(concepts[i]));
    c.setCaption(QStringLiteral("cmdRetencion(0)"), QStringLiteral("&Nuevo"));
    c.setCaption(QStringLiteral("cmdRetencion(1)"), QStringLiteral("&Modificar"));
    c.setCaption(QStringLiteral("cmdRetencion(2)"), QStringLiteral("&Eliminar"));
    c.setCaption(QStringLiteral("cmdRetencion(3)"), QStringLiteral("&Importar"));
    // These buttons count from 1, while cmdRetencion and cmdTercera count from 0. The modify
    // button is therefore number 2 here and number 1 in the other two, which DesTodo relies on.
    c.setCaption(QStringLiteral("cmdPercepcion(1)"), QStringLiteral("&Nuevo"));
    c.setCaption(QStringLiteral("cmdPercepcion(2)"), QStringLiteral("&Modificar"));
    c.setCaption(QStringLiteral("cmdPercepcion(3)"), QStringLiteral("&Eliminar"));
    c.setCaption(QStringLiteral("cmdPercepcion(4)"), QStringLiteral("&Importar"));
    c.setCaption(QStringLiteral("cmdTercera(0)"), QStringLiteral("&Nuevo"));
    c.setCaption(QStringLiteral("cmdTercera(1)"), QStringLiteral("&Modificar"));
    c.setCaption(QStringLiteral("cmdTercera(2)"), QStringLiteral("&Eliminar"));
    c.setCaption(QStringLiteral("cmdTercera(3)"), QStringLiteral("&Importar"));
}

void FormLogic::place(const QString& name, int top) {
    m_.controls.setTop(name, top);
}

// Moves the field and its number label in one go so that they cannot end up on different rows. The
// label is passed in because its name does not always follow from the box number.
void FormLogic::placeBox(int box, const QString& label, int top) {
    m_.controls.setTop(QStringLiteral("txtvalor(%1)").arg(box), top);
    m_.controls.setTop(label, top);
}

// ---- Tabs ------------------------------------------------------------------------------

namespace {

// What entering a tab lays out otherwise than the form stands before it:
// the debt tab puts box 328 in the row of 318 from 03/2005 and box 336 in
// the row of 306 from 03/2020 (Determinacion2006); the income-tax tab of
// the special regime hides the area and the supply numbers from 01/2007,
// and the activity after 09/2008 (SSTab1_Click).
std::optional<bool> boxShownOnEntry(const QString& per, int n) {
    // Periods are six digits, year then month, so comparing them as text orders them by date. For
    // 202003 this gives true for 336 and false for 306; an empty result means that entering the
    // tab changes nothing and the box's own flag counts.
    if (per >= QLatin1String("202003") && (n == 306 || n == 336)) return n == 336;
    if (per >= QLatin1String("200503") && (n == 318 || n == 328)) return n == 328;
    return std::nullopt;
}

QStringList supplyFramesHiddenOnEntry(const QString& per) {
    // The later limit has to be tested first, since such a period also passes the test below.
    // 200809 still hides two frames, 200810 hides three.
    if (per > QLatin1String("200809"))
        return {QStringLiteral("fraSum1"), QStringLiteral("fraSum2"), QStringLiteral("fraSum3")};
    if (per >= QLatin1String("200701"))
        return {QStringLiteral("fraSum2"), QStringLiteral("fraSum3")};
    return {};
}

}  // namespace

// Makes `tab` current, shows it and runs the strip's handler with the tab that was left. The
// handlers may call back here to return to a tab whose check failed, so the current tab is stored
// before they run.
void FormLogic::selectTab(TabStrip strip, int tab) {
    int& current = strip == TabStrip::SSTab1 ? tab1_ : tab2_;
    // Already in front: the widget is told again, but no handler runs. This also keeps a handler
    // that asks for the tab it is on from starting itself over.
    if (current == tab) {
        if (showTab) showTab(strip, tab);
        return;
    }
    const int previous = current;
    current = tab;
    if (showTab) showTab(strip, tab);
    publishState();
    if (strip == TabStrip::SSTab1) {
        // Noted before the handler, which can clear the income-statement answer after a change of
        // regime. The comparison afterwards tells paymentAfterAction whether that happened.
        const int statement = m_.answers.OptConv.chosen();
        SSTab1_Click(previous);
        // The tab's handling empties the coefficient after a change of
        // regime: the payment is what the inputs give. A look at a tab
        // computes box 301's chain only where that changes box 315 or 380,
        // or the income statement's answer the chain reads (cleared by a
        // change of regime).
        if (m_.state.bFormCargado) paymentAfterAction(m_.answers.OptConv.chosen() != statement);
    } else {
        SSTab2_Click(previous);
    }
}

namespace {
// Both ends count: monthIn(7, 5, 7) is true.
bool monthIn(int month, int from, int to) {
    return month >= from && month <= to;
}
}  // namespace

// Runs after tab1_ already holds the new tab. It first sets what depends on period and regime for
// whichever tab was entered, then lays out the income-tax tab, then checks the tab that was left,
// and last lays out the debt tab and computes the payment. A failing check returns early, so steps
// placed after the checks are not reached in that case.
void FormLogic::SSTab1_Click(int previousTab) {
    ControlStates& c = m_.controls;
    Answers& a = m_.answers;
    FormState& s = m_.state;
    const QString per = gsPeriodo;
    // Characters five and six of the period, so 201208 gives 8. A period too short to hold a month
    // gives 0, which lies in none of the month ranges below.
    const int month = per.mid(4, 2).toInt();
    const int entered = tab1_;
    auto from = [&](const char* p) { return per >= QLatin1String(p); };

    gsUit = ObtenerUIT();
    if (from("201711")) m_.setBackground(127, Background::Cyan);
    // From this period the debt columns are taller (4800 in kDeterminacion2006From200707), so the
    // vertical bar gets a further place.
    if (from("200707")) {
        vsMax = 4;
        publishState();
    }
    // Closes the fourth-category and IES columns again on every change of tab, and empties boxes
    // 379 and 551 with them.
    if (from("200801")) DesDeuda(2);
    if (!from("201702")) c.setVisible(QStringLiteral("frmIgvJusto"), false);
    // The income-statement question is hidden and its options closed on the identification tab,
    // and come back on the others.
    c.setVisible(QStringLiteral("lblEstGanPerd"), entered != 0);
    a.OptConv.setAllEnabled(entered != 0);
    // Cleared together first because the dated question further down sets the flag of its own
    // date; without this the flag of an earlier period could stay set beside it.
    gbEstGanMarzo = gbEstGanJunio = gbEstGanAbril = gbEstGanJulio = false;

    const bool mype = a.optRenta.is(renta::Mype);
    if (mype) {
        // Until the limit question is answered the payment frame is closed, along with the frames
        // of the month range. January falls in neither range, so then Frame99 alone closes.
        if (!a.OptLimite.answered()) {
            c.setEnabled(QStringLiteral("Frame99"), false);
            if (monthIn(month, 2, 4)) {
                for (const char* f : {"frmResolucion", "frmNuevasCasillas", "fracoef"})
                    c.setEnabled(QLatin1String(f), false);
                c.setTop(QStringLiteral("fraLimites"), 3000);
            } else if (monthIn(month, 5, 12)) {
                for (const char* f : {"frmResolucion", "frmNuevasCasillas", "frmEstGanPer"})
                    c.setEnabled(QLatin1String(f), false);
                c.move(QStringLiteral("fraLimites"), 200, 4200);
                c.setLeft(QStringLiteral("Frame99"), 3500);
            }
        } else {
            c.setEnabled(QStringLiteral("Frame99"), true);
            // Repeats the position of the unanswered case for May to July. For August to December
            // the same move is made in `common`, through its last argument.
            if (monthIn(month, 5, 7)) {
                c.move(QStringLiteral("fraLimites"), 200, 4200);
                c.setLeft(QStringLiteral("Frame99"), 3500);
            }
        }
    }
    // A rectification that leaves the IGV out cannot answer this question: the model's frame flag
    // and the control's are both closed, and an answer given earlier is cleared so that it does
    // not stay behind unseen.
    if (from("201702") && a.OptRectifica.is(Si) && !a.chkConcepto.ticked(0)) {
        m_.frmIgvJusto.frameEnabled = false;
        c.setEnabled(QStringLiteral("frmIgvJusto"), false);
        a.optIgvJusto.setAllEnabled(false);
        a.optIgvJusto.clear();
    }
    // A coefficient typed for the regime before goes with it; the payment
    // (asked for once the tab is left) gives box 380 for the regime now
    // chosen.
    if (from("201208") && s.bCambioRegimen) {
        m_.coefficientTyped = false;
        a.OptConv.clear();
    }
    // Reset for every period, also those before 201208 that do nothing with it, so that a change
    // of regime is acted on at one change of tab and not again at the next.
    s.bCambioRegimen = false;

    // Payment-on-account presentation and the income-statement question.
    const bool general = a.optRenta.is(renta::General) || a.optRenta.is(renta::Amazonia) ||
                         a.optRenta.is(renta::Frontera) || a.optRenta.is(renta::Convenio);
    const bool asks = asksDatedQuestion(a, per);
    // The two option buttons and the two plain labels stand in for each other: exactly one pair is
    // visible. `enabled` matters separately, as the last branch shows the buttons but keeps them
    // closed.
    auto showOptA = [&](bool shown, bool enabled) {
        c.setVisible(QStringLiteral("Opt_A(1)"), shown);
        c.setVisible(QStringLiteral("Opt_A(2)"), shown);
        a.Opt_A.setAllEnabled(enabled);
        c.setVisible(QStringLiteral("lblOptA"), !shown);
        c.setVisible(QStringLiteral("lblOptB"), !shown);
    };
    const QString note = QStringLiteral(
        "Para los períodos del ejercicio 2017 y enero y febrero del 2018, esta casilla se "
        "encuentra ajustada con el factor 0.80000, según lo establecido en la primera "
        "Disposición Complementaria Transitoria del D.S. 403-2016-EF ");
    // The shared presentation, by flags: `b` opens the coefficient box 380, `d` applies the month
    // rules, `f` shows the dated question, `g` reopens the frames closed for the limit question,
    // and `widenD` moves the payment frame aside from August on. The order inside counts, since
    // later steps reopen or close what earlier ones set.
    auto common = [&](bool b, bool d, bool f, bool g, bool widenD) {
        // Passes the present state of the options back in, so hiding them leaves them as enabled
        // or disabled as they were.
        showOptA(false, a.Opt_A.enabled(1));
        // Answering yes to both questions keeps 380 as it stands; one yes is not enough to do so.
        if (b && !(a.optcoef.is(Si) && a.optSusPag.is(Si))) {
            m_.Habcasilla(380);
            m_.setBackground(380, Background::Cyan);
        }
        // The percentage box is closed for everyone first and reopened below for the agreement
        // regime alone, so these lines must stay ahead of that test.
        m_.setEnabled(315, false);
        m_.setBackground(315, Background::ButtonFace);
        if (d) {
            // Comes after box 380 was opened above and takes it back in February to July when
            // OptResSusRenta is answered yes.
            if (per > QLatin1String("201301") && monthIn(month, 2, 7) && a.OptResSusRenta.is(Si))
                m_.setEnabled(380, false);
            if (widenD && per > QLatin1String("201301") && monthIn(month, 8, 12)) {
                c.move(QStringLiteral("fraLimites"), 200, 4200);
                c.setLeft(QStringLiteral("Frame99"), 3500);
            }
        }
        // Three conditions together: the agreement regime, optDl885 answered no, and the
        // income-statement question not answered yes. An unanswered optDl885 does not open the
        // box.
        if (a.optRenta.is(renta::Convenio) && a.optDl885.is(No) && !a.OptConv.is(Si))
            m_.Habcasilla(315);
        QString date;
        // The frame is shown first and hidden again if the period's question has no date. With `f`
        // false the frame keeps its state and `date` stays empty.
        if (f) {
            c.setVisible(QStringLiteral("frmEstGanPer"), true);
            const DatedQuestion q = datedQuestion(per);
            if (q.flag) *q.flag = true;
            date = QString::fromUtf8(q.date);
            if (date.isEmpty()) c.setVisible(QStringLiteral("frmEstGanPer"), false);
        }
        // Undoes the closing done above for an unanswered limit question, over the same month
        // ranges. Without it a user who goes from that regime to a general one would find the
        // frames still closed.
        if (g && from("201301")) {
            if (monthIn(month, 2, 4)) {
                for (const char* x : {"frmResolucion", "frmNuevasCasillas", "fracoef"})
                    c.setEnabled(QLatin1String(x), true);
            } else if (monthIn(month, 5, 12)) {
                for (const char* x : {"frmResolucion", "frmNuevasCasillas", "frmEstGanPer"})
                    c.setEnabled(QLatin1String(x), true);
            }
        }
        // Written on every run, with a gap where the date belongs when there is none; in that case
        // the frame has been hidden or was not asked for.
        c.setCaption(QStringLiteral("lblEstGanPerd"),
                     QStringLiteral("¿Ha presentado un Formulario MXR 739 con Estado de Ganancias "
                                    "y Pérdidas actualizado al ") +
                         date + QStringLiteral(" para este ejercicio?"));
    };
    // These periods choose between the two Opt_A systems by hand, so the buttons show and are open
    // and `common` is not run: boxes 380 and 315 keep their state here.
    if (general && !from("201208")) {
        showOptA(true, true);
        // No row keeps the income-statement answer before 201208.
        c.setVisible(QStringLiteral("frmEstGanPer"), false);
    } else if (general) {
        common(true, true, asks, true, false);
    } else if (mype && a.OptLimite.is(No)) {
        // Above the limit's no: box 380 is not opened by this branch and the month rules are
        // skipped, but box 315 is still closed.
        common(false, false, asks, false, false);
        c.setCaption(QStringLiteral("Label46"), note);
    } else if (mype && a.OptLimite.is(Si)) {
        common(true, true, asks, false, true);
        c.setCaption(QStringLiteral("Label46"), note);
    } else if (mype) {
        // Limit not answered yet: the same as a yes except for the move of the frames and the note
        // in Label46. Frame99 was disabled further up, which holds the payment back meanwhile.
        common(true, true, asks, false, false);
    } else {
        // The remaining regimes, the special one among them, see the options without being able to
        // change them.
        showOptA(true, false);
        c.setVisible(QStringLiteral("frmEstGanPer"), false);
    }

    if (entered == 2) {
        if (a.optRenta.is(renta::Especial)) {
            c.setLeft(QStringLiteral("Frame99"), 1680);
            // Three layouts of the special regime by period. From 200401 to 200612 the payment
            // waits for the activity question; from 200701 the supply frames go one by one.
            if (per < QLatin1String("200401")) {
                c.setEnabled(QStringLiteral("Frame99"), true);
                c.setTop(QStringLiteral("Frame99"), 960);
            } else if (per <= QLatin1String("200612")) {
                c.setEnabled(QStringLiteral("Frame99"), a.optAct.answered());
                c.setTop(QStringLiteral("Frame99"), 2880);
            } else {
                for (const QString& f : supplyFramesHiddenOnEntry(per)) {
                    c.setEnabled(f, false);
                    c.setVisible(f, false);
                }
                c.setLeft(QStringLiteral("fraSum1"), 3650);
                // With the activity frame still there (up to 200809) the payment stands below it
                // at 2880; once that is hidden too, it moves up to 1680.
                c.setTop(QStringLiteral("Frame99"), per <= QLatin1String("200809") ? 2880 : 1680);
            }
            c.setVisible(QStringLiteral("frmResolucion"), false);
            c.setVisible(QStringLiteral("frmNuevasCasillas"), false);
        } else {
            // The MYPE regime is left out because its frame may have been moved beside the limit
            // question above, and this would put it back on top of it.
            if (!mype) c.move(QStringLiteral("Frame99"), 1440, 960);
            // 4110 leaves room for the two frames shown from February to July. In the other months
            // they are hidden and the payment moves up to 2880; for August to December the end of
            // this procedure then sets its own tops, unless a failed check returns first.
            if (per > QLatin1String("201301")) {
                c.setTop(QStringLiteral("Frame99"), 4110);
                if (monthIn(month, 2, 7)) {
                    c.setVisible(QStringLiteral("frmResolucion"), true);
                    c.setVisible(QStringLiteral("frmNuevasCasillas"), true);
                } else {
                    c.setVisible(QStringLiteral("frmResolucion"), false);
                    c.setVisible(QStringLiteral("frmNuevasCasillas"), false);
                    c.setTop(QStringLiteral("Frame99"), 2880);
                    c.setTop(QStringLiteral("frmEstGanPer"), 1500);
                }
            }
        }
    }

    // The section left is checked; a failing check ends the run here.
    if (previousTab == 0) {
        // Leaving the identification. The checks run in this order and the first failure ends the
        // run, so the ones after it, the layout of the debt tab and the payment are skipped.
        if (!callHook(m_.hooks.ValIdent, QStringLiteral("1"))) return;
        if (!m_.ValConvenio(QStringLiteral("1"))) return;
        if (!callHook(m_.hooks.ValPreguntas, QStringLiteral("1"))) {
            // Goes back through selectTab so that the stored tab, the window and the layout agree
            // again. The return keeps this outer run from going on for a tab that is no longer in
            // front.
            selectTab(TabStrip::SSTab1, 0);
            return;
        }
        if (s.bConvenio) {
            m_.VerificarConvenio();
            m_.TxtTasaVen_LostFocus();
        }
        // In this mode the taxpayer and the period are fixed once the identification has passed
        // its checks; they stay open as long as one fails.
        if (giModo == 1) {
            c.setEnabled(QStringLiteral("CmbRuc"), false);
            c.setEnabled(QStringLiteral("MkePeriodo"), false);
        }
    } else if (previousTab == 1) {
        // Leaving the sales and purchases tab with a failing agreement check brings it back to the
        // front, and nothing is recalculated. When it passes, the totals are brought up to date
        // before the debt tab below can show them.
        if (!m_.ValConvenio(QStringLiteral("1"))) {
            selectTab(TabStrip::SSTab1, 1);
            return;
        }
        m_.RecalculaVentas();
        m_.RecalculaCompras();
    }

    if (entered == 7) {
        // The columns are chosen first, then the rows are laid and the vertical place applied.
        // Determinacion2006 returns at once for periods before 200503, so this order serves the
        // older ones too.
        OrdenaDeuda();
        // These cases start from the first place of both bars; Subeframe(1) gives a top of 0, so
        // the columns show from their first row.
        if ((from("200304") && per < QLatin1String("200411")) || giModo == 1) {
            setScroll(hScroll, 1);
            Subeframe(1);
        }
        // November 2004 to February 2005: the IVAP's two rows stand 30 below the captions' 285 and
        // 555. From 200503 the tables of Determinacion2006 place them instead.
        if (from("200411") && per < QLatin1String("200503")) {
            placeBox(351, QStringLiteral("lblNum(55)"), 315);
            placeBox(352, QStringLiteral("lblNum(59)"), 585);
        }
        Determinacion2006();
        // Keeps a user who had scrolled down at the same place after the rows were laid again.
        if (c.get(QStringLiteral("vsVertical")).visible && (vsValue == 2 || vsValue == 3))
            Subeframe(vsValue);
    }
    static const int helpIds[] = {1018, 1022, 1024, 1026, 1050, 1036, 1029, 1016};
    // The list has one entry per tab, and the bounds test keeps an index outside it from being
    // read.
    if (entered >= 0 && entered < 8) c.setHelpId(QStringLiteral("SSTab1"), helpIds[entered]);
    // With the IGV left out of a rectification its perceptions and withholdings must not be typed,
    // so both boxes are closed after the layout above has run.
    if (entered == 7 && a.OptRectifica.is(Si) && !a.chkConcepto.ticked(0)) {
        for (int n : {168, 176}) {
            m_.setEnabled(n, false);
            m_.setBackground(n, Background::ButtonFace);
        }
    }
    // Closes the IES boxes from December 2004 on, whichever tab is entered.
    if (from("200412"))
        for (int n : {542, 543, 545, 546, 551}) m_.Descasilla(n);
    // Three wordings by period: before 200308, from 200308 to 200401, and after. The last drops
    // the mention of sales assumed by the state, which have a line of their own in the sales
    // table.
    c.setCaption(QStringLiteral("lblCompras(1)"),
                 per < QLatin1String("200308")
                     ? QStringLiteral("Ventas Netas (incluye las asumidas por el estado)")
                 : per <= QLatin1String("200401")
                     ? QStringLiteral("Ventas (incluye las asumidas por el estado)")
                     : QStringLiteral("Ventas Netas"));
    // A rectification of the IGV with an agreement opens the agreement sub-tab and brings it to
    // the front at each change of main tab. bConvenio is set after that, so the handler this
    // starts still sees the earlier value.
    if (a.OptRectifica.is(Si) && a.chkConcepto.ticked(0) && m_.TieneConvenio()) {
        c.setEnabled(tabName("SSTab2", 0), true);
        c.setVisible(tabName("SSTab2", 0), true);
        s.agreementTabEnabled = true;
        selectTab(TabStrip::SSTab2, 0);
        s.bConvenio = true;
    }
    if (from("201208")) {
        // The payment on account as box 301's change computes it for the
        // regime chosen, box 302 with it (Calcular312 alone leaves box 302
        // as the change of box 312 writes it, from box 331); the special
        // regime's own computation empties its percentage and coefficient.
        if (a.optRenta.is(renta::Especial))
            m_.Calcular312();
        else
            m_.txtvalor_Change(301);
        // August to December has its own arrangement, and it comes last so that it replaces the
        // tops given above: the question at 900 and the payment at 4000, or at 3400 for the
        // special regime, which also loses two frames.
        if (from("201301") && monthIn(month, 8, 12)) {
            c.setTop(QStringLiteral("frmEstGanPer"), 900);
            if (a.optRenta.is(renta::Especial)) {
                c.setVisible(QStringLiteral("fracoef"), false);
                c.setVisible(QStringLiteral("frasuspen"), false);
                c.setTop(QStringLiteral("Frame99"), 3400);
            } else {
                c.setTop(QStringLiteral("Frame99"), 4000);
            }
        }
    }
    if (from("201711")) m_.setBackground(127, Background::Cyan);
}

// Sub-tab 0 is the agreement. Leaving it is checked when an agreement is in hand: on success the
// sales and then the purchases are recalculated, otherwise it returns to the front.
void FormLogic::SSTab2_Click(int previousTab) {
    if (tab2_ == 1) m_.controls.setHelpId(QStringLiteral("SSTab2"), 1023);
    if (tab2_ == 2) m_.controls.setHelpId(QStringLiteral("SSTab2"), 1020);
    if (m_.state.bConvenio && previousTab == 0) {
        if (m_.ValConvenio(QStringLiteral("1"))) {
            m_.RecalculaVentas();
            m_.RecalculaCompras();
        } else {
            // This runs the handler again with 1 or 2 as the tab left, so the check is not
            // repeated and the calls end there.
            selectTab(TabStrip::SSTab2, 0);
        }
    }
}

// ---- Scroll bars ---------------------------------------------------------------------

void FormLogic::setScroll(int h, int v) {
    // Stores and publishes both places but moves nothing. A caller that wants the columns or rows
    // to follow has to run OrdenaDeuda or Subeframe itself, as SSTab1_Click does.
    hScroll = h;
    vsValue = v;
    publishState();
}

// The new place must be stored before OrdenaDeuda, which takes it from hScroll and not from an
// argument.
void FormLogic::HScroll1_Change(int value) {
    hScroll = value;
    publishState();
    OrdenaDeuda();
}

// Sideways movement swaps whole columns; this one shifts them up or down and leaves the choice of
// columns alone.
void FormLogic::vsVertical_Change(int value) {
    vsValue = value;
    publishState();
    Subeframe(value);
}

// ---- Rows of the debt determination by period -------------------------------------

namespace {

// One line of a layout procedure as data: a control's top, its height or
// whether it shows, in twips (kKeep leaves the value as it stands). A box
// row moves the box's field "txtvalor(box)" with its number label. The
// tables keep one row per line of the procedure they were taken from, in
// the order it ran them (a loop over frames gives a row per frame).
constexpr int kKeep = -1;
// kKeep is -1 so that a top of 0 remains a real position. `visible` is a number for the same
// reason: it needs a third state, untouched, beside shown and hidden. A `box` of 0 means that the
// row moves one control alone.
struct Placement {
    const char* control;
    int top = kKeep;
    int height = kKeep;
    int visible = kKeep;  // 1 shown, 0 hidden
    int box = 0;
};
constexpr Placement at(const char* control, int top) {
    return {control, top};
}
constexpr Placement tall(const char* control, int height) {
    return {control, kKeep, height};
}
constexpr Placement shown(const char* control) {
    return {control, kKeep, kKeep, 1};
}
constexpr Placement hidden(const char* control) {
    return {control, kKeep, kKeep, 0};
}
// The label goes into `control`, so lay() moves it like any other control and adds the field
// because `box` is set.
constexpr Placement boxAt(int box, const char* label, int top) {
    return {label, top, kKeep, kKeep, box};
}

// Runs the rows in their order; `offset` is added to every top.
void lay(ControlStates& c, std::span<const Placement> rows, int offset = 0) {
    // Later rows win when two name the same control, which is how a second table corrects a first
    // one. The offset goes to tops alone: with 285, the row boxAt(145, ..., 285) lands at 570,
    // while heights stay as written.
    for (const Placement& r : rows) {
        const QString name = QLatin1String(r.control);
        if (r.top != kKeep) {
            if (r.box) c.setTop(QStringLiteral("txtvalor(%1)").arg(r.box), offset + r.top);
            c.setTop(name, offset + r.top);
        }
        if (r.height != kKeep) c.setHeight(name, r.height);
        if (r.visible != kKeep) c.setVisible(name, r.visible == 1);
    }
}

// One row to a line, as the procedures ran them.
// clang-format off
// The second and third rows of each column, below `aum`.
constexpr Placement kSaldoTributo[] = {
    boxAt(145, "lblNum(70)", 285),
    boxAt(184, "lblNum(71)", 570),
    at("fraIgv3", 845),
    at("fraigv1", 1415),
    boxAt(303, "lblNum(84)", 285),
    boxAt(304, "lblNum(94)", 570),
    boxAt(371, "lblNum(107)", 570),
    boxAt(542, "lblNum(113)", 570),
};

// The income column's rows under box 306 (336), and the IVAP column's.
constexpr Placement kSaldoTributo2006[] = {
    boxAt(317, "lblNum(85)", 855),
    boxAt(319, "lblNum(87)", 1140),
    boxAt(324, "lblNum(88)", 1425),
    boxAt(307, "lblNum(89)", 1710),
    boxAt(351, "lblNum(55)", 285),
    boxAt(352, "lblNum(59)", 570),
    boxAt(347, "lblNum(57)", 45),
};

// The rows as the design has them, box 318 on the second row.
constexpr Placement kPosInicial[] = {
    boxAt(318, "lblNum(318)", 285),
    shown("lblNum(318)"),
    shown("fraIgv3"),
    shown("FraEtiquetas3"),
    at("FraEtiquetas3", 840),
    at("lbldet(1)", 285),
    at("Label165(0)", 570),
    at("fraEtiquetas1", 1420),
    shown("fraEtiquetas1"),
    at("fraIgv2", 2435),
    shown("fraigv1"),
    at("fraDetCuarta1", 2550),
    at("fraRentas1", 2000),
    at("fraDeties1", 2530),
    at("fraIvapDeuda1", 1640),
    at("fraetiquetas2", 1995),
    at("fraDeuAgrario1", 1415),
    tall("Frame11", 2660),
    at("HScroll1", 3135),
    hidden("vsVertical"),
    tall("fraEtiquetas", 2615),
    tall("Frame3", 2615),
    tall("fraDeudaPropia", 3945),
    tall("fraDeuda4ta", 3945),
    tall("fraDeudaIes", 3945),
    tall("fraIvapDeuda", 3945),
    hidden("Label28"),
};

// Before withholdings: no withholding or perception rows. The scroll bar's
// check runs after the table.
constexpr Placement kAntigua[] = {
    at("fraIgv2", 1300),
    hidden("fraigv1"),
    at("fraRentas1", 855),
    at("fraDetCuarta1", 1425),
    at("fraDeties1", 1425),
    hidden("fraEtiquetas1"),
    at("fraetiquetas2", 870),
    hidden("fraIgv3"),
    hidden("FraEtiquetas3"),
    hidden("fraProveedor"),
};

// The withholding rows.
constexpr Placement kNueva[] = {
    at("fraIgv2", 1845),
    shown("fraigv1"),
    at("fraDetCuarta1", 1965),
    at("fraRentas1", 1400),
    at("fraDeties1", 1965),
    tall("Frame11", 2560),
    shown("fraEtiquetas1"),
    at("fraetiquetas2", 1415),
    at("fraDeuAgrario1", 1415),
    at("HScroll1", 3135),
    shown("vsVertical"),
};
// Before October 2002 the withholdings take the perceptions' row.
constexpr Placement kNuevaSinPercepciones[] = {
    hidden("fraIgv3"),
    hidden("FraEtiquetas3"),
    at("fraigv1", 850),
    at("fraEtiquetas1", 850),
};

// The perception rows above the withholding rows.
constexpr Placement kNuevaPercepciones[] = {
    shown("fraIgv3"),
    shown("FraEtiquetas3"),
    at("fraEtiquetas1", 1420),
    at("fraIgv2", 2435),
    shown("fraigv1"),
    at("fraDetCuarta1", 2550),
    at("fraRentas1", 2000),
    at("fraDeties1", 2530),
    tall("Frame11", 2660),
    shown("fraEtiquetas1"),
    at("fraetiquetas2", 1995),
    at("fraDeuAgrario1", 1415),
    at("HScroll1", 3135),
    shown("vsVertical"),
};

// The credit row (box 318, later 328) under the first row: everything
// below it one row down.
constexpr Placement kNuevaCredito[] = {
    boxAt(318, "lblNum(318)", 285),
    shown("lblNum(318)"),
    shown("fraIgv3"),
    shown("FraEtiquetas3"),
    at("FraEtiquetas3", 1125),
    at("lbldet(1)", 570),
    at("Label165(0)", 855),
    at("fraEtiquetas1", 1705),
    at("fraIgv2", 2720),
    shown("fraigv1"),
    at("fraDetCuarta1", 2835),
    at("fraRentas1", 2285),
    at("fraDeties1", 2815),
    at("fraIvapDeuda1", 1925),
    tall("Frame11", 2945),
    shown("fraEtiquetas1"),
    at("fraetiquetas2", 2280),
    at("fraDeuAgrario1", 1700),
    at("HScroll1", 3420),
    shown("vsVertical"),
    tall("fraEtiquetas", 2850),
    tall("Frame3", 2850),
    tall("fraDeudaPropia", 4230),
    tall("fraDeudaRenta", 4230),
    tall("fraDeuda4ta", 4230),
    tall("fraDeudaIes", 4230),
    shown("Label28"),
};

// From March 2005: the captions' rows, then the rows of the period.
constexpr Placement kDeterminacion2006[] = {
    at("lbldet(1)", 285),
    at("Label165(0)", 570),
    at("FraEtiquetas3", 840),
};
// fraetiquetas2 is not listed and keeps its top, 2280 after kNuevaCredito. Label28 at 1990 then
// stands beside box 305 (fraRentas1 at 2000) and the first caption of fraetiquetas2 beside box
// 328, at 2285.
constexpr Placement kDeterminacion2006Before200707[] = {
    at("fraEtiquetas1", 1420),
    at("Label28", 1990),
};
// From July 2007 the withholding block has three rows.
constexpr Placement kDeterminacion2006From200707[] = {
    at("fraEtiquetas1", 1705),
    at("fraetiquetas2", 2850),
    at("Label28", 2560),
    at("fraDeties1", 3385),
    at("fraDetCuarta1", 3405),
    at("fraIvapDeuda1", 2495),
    at("fraIgv2", 3290),
    at("fraTerceraDeter", 1705),
    at("fraRentas1", 2570),
    tall("fraDeudaIes", 4800),
    tall("fraDeuda4ta", 4800),
    tall("fraIvapDeuda", 4800),
    tall("fraDeudaPropia", 4800),
    tall("fraDeudaRenta", 4530),
    tall("fraEtiquetas1", 870),
    tall("FraEtiquetas3", 870),
};
// clang-format on

}  // namespace

// `aum` is how far the rows below the first are pushed down. With 0 they stand as designed; with
// 285 box 145 goes to 570 and fraIgv3 to 1130, which makes room for the credit row. It is taken by
// reference but not changed here.
void FormLogic::MoverSaldoTributo(int& aum) {
    lay(m_.controls, kSaldoTributo, aum);
}

void FormLogic::MoverSaldoTributo2006(int& aum) {
    MoverSaldoTributo(aum);
    ControlStates& c = m_.controls;
    // Higher than the design's 1740 because box 307 goes down to 1710 and needs 285 more, 1995 in
    // all. The July 2007 table later moves the frame's top but keeps this height.
    c.setTop(QStringLiteral("fraRentas1"), 2000);
    c.setHeight(QStringLiteral("fraRentas1"), 2040);
    // The excess-payments row goes to 570, which frees 285 for box 328. From 202003 box 336 takes
    // the row; 306 has to be hidden then, as both would stand on the same spot with one label.
    if (gsPeriodo < QLatin1String("202003")) {
        placeBox(306, QStringLiteral("lblNum(96)"), 570);
    } else {
        m_.setVisible(306, false);
        m_.setVisible(336, true);
        m_.setBackground(336, Background::Cyan);
        placeBox(336, QStringLiteral("lblNum(96)"), 570);
    }
    // Laid without the offset: these tops count inside their own frames, and for 351 and 352 they
    // replace whatever place an earlier period gave them.
    lay(c, kSaldoTributo2006);
}

// The withholding block gets its third row: it moves down one row. The
// rows of the other columns stay on their captions.
void FormLogic::MoverSaldoTributo200605(int& aum) {
    // The height of 870 holds three rows, the last of which starts at 540; the designed 550 would
    // cut it off. Adding 285 also changes the caller's variable: from 0 it becomes 285 and fraigv1
    // goes to 1700, beside its captions at 1705.
    MoverSaldoTributo2006(aum);
    m_.controls.setHeight(QStringLiteral("fraIgv3"), 870);
    aum += 285;
    place(QStringLiteral("fraigv1"), aum + 1415);
    m_.controls.setHeight(QStringLiteral("fraigv1"), 870);
}

// Puts the rows back to the design before a period's own layout is applied, so that nothing of the
// period before remains. Call it ahead of the Deter procedures, not after them.
void FormLogic::MoverPosInicial() {
    ControlStates& c = m_.controls;
    m_.setVisible(318, true);  // the box; its field and label are in the table
    lay(c, kPosInicial);
    int aum = 0;
    MoverSaldoTributo(aum);
    // The table has just shown box 318's label, so this has to follow it. Outside April 2003 to
    // October 2004 the credit does not exist, and its box, label and caption are closed and
    // hidden.
    if (!(gsPeriodo >= QLatin1String("200304") && gsPeriodo < QLatin1String("200411"))) {
        m_.Descasilla(318);
        m_.setVisible(318, false);
        c.setVisible(QStringLiteral("lblNum(318)"), false);
        c.setVisible(QStringLiteral("Label28"), false);
    }
    publishState();
}

// Closes up the gaps left by the hidden perception and withholding blocks: the remaining rows move
// up under the first three.
void FormLogic::DeterAntigua() {
    ControlStates& c = m_.controls;
    lay(c, kAntigua);
    // The columns now fit without scrolling. The stored place goes back to 1 before the bar
    // disappears, since the user could no longer change it.
    if (c.get(QStringLiteral("vsVertical")).visible) {
        vsValue = 1;
        c.setVisible(QStringLiteral("vsVertical"), false);
    }
    // Without perceptions in these periods their tab is closed as well.
    c.setEnabled(tabName("SSTab1", 5), false);
    publishState();
}

void FormLogic::DeterNueva() {
    // The withholding rows are laid first and then corrected: before 200210 they move up into the
    // place of the perceptions, from then on the perception layout replaces most of these tops.
    // Swapping the two steps would undo the correction.
    lay(m_.controls, kNueva);
    if (gsPeriodo < QLatin1String("200210"))
        lay(m_.controls, kNuevaSinPercepciones);
    else
        DeterNuevaPercepciones();
    publishState();
}

void FormLogic::DeterNuevaSinRet() {
    DeterNueva();
    // Box 176 is reopened here for an original declaration or one that rectifies the IGV, but not
    // in the historical view.
    if (!gbHistorico && rectifiesIgvOrNot()) m_.Habcasilla(176);
}

void FormLogic::DeterNuevaPercepciones() {
    lay(m_.controls, kNuevaPercepciones);
    const QString& per = gsPeriodo;
    // October 2002 is the one period that shows the perception rows but keeps box 168 closed; it
    // opens from the month after.
    if (per > QLatin1String("200210")) {
        if (rectifiesIgvOrNot()) m_.Habcasilla(168);
    } else {
        m_.Descasilla(168);
    }
    // Two spans have the extra credit row: 200304 to 200410 with box 318 and from 200503 with box
    // 328. The months between them keep the layout without it.
    if ((per >= QLatin1String("200304") && per < QLatin1String("200411")) ||
        per >= QLatin1String("200503"))
        DeterNuevaCredito();
}

void FormLogic::DeterNuevaCredito() {
    ControlStates& c = m_.controls;
    m_.setVisible(318, true);  // the box; its field and label are in the table
    lay(c, kNuevaCredito);
    // One row of 285 is inserted under the first. The table above has moved captions and frames by
    // hand; this moves the boxes to match, for example fraIgv3 to 1130 beside FraEtiquetas3 at
    // 1125.
    int aum = 285;
    MoverSaldoTributo(aum);
    const int month = gsPeriodo.mid(4, 2).toInt();
    // January to March have no such credit: in 200402 the row is shown with its box closed.
    if (month < 4) m_.Descasilla(318);
    // Box 328 takes over the row, so the label of 318 is made to read 328 and box 318 is closed
    // and hidden. Determinacion2006 later hides that label and uses lblNum(64) in its place.
    if (gsPeriodo >= QLatin1String("200503")) {
        c.setCaption(QStringLiteral("lblNum(318)"), QStringLiteral("328"));
        m_.setVisible(328, true);
        place(QStringLiteral("txtvalor(328)"), 285);
        m_.Habcasilla(328);
        m_.Descasilla(318);
        m_.setVisible(318, false);
        c.setCaption(QStringLiteral("Label28"),
                     QStringLiteral("Impues.Temp.Activos Netos(Ley N°28424)"));
        // January and February have no temporary tax on net assets.
        if (month < 3) closeByRule(328);
    }
}

// The final arrangement for periods from 200503, laid when the debt tab is entered. It works over
// what DeterNuevaCredito left: the credit row under the first row disappears and box 328 moves
// down into the payment block.
void FormLogic::Determinacion2006() {
    const QString& per = gsPeriodo;
    if (per < QLatin1String("200503")) return;
    ControlStates& c = m_.controls;
    // Starting from 0 takes back the 285 by which DeterNuevaCredito had pushed the boxes down.
    int aum = 0;
    if (per < QLatin1String("200707"))
        MoverSaldoTributo2006(aum);
    else
        MoverSaldoTributo200605(aum);
    // The number now comes from lblNum(64), the label that stands in fraRentas1 with box 328; the
    // other belongs to the first block and would be left there alone.
    c.setVisible(QStringLiteral("lblNum(318)"), false);
    c.setCaption(QStringLiteral("lblNum(64)"), QStringLiteral("328"));
    place(QStringLiteral("lblNum(64)"), 285);
    c.setVisible(QStringLiteral("lblNum(64)"), true);
    m_.setVisible(328, true);
    place(QStringLiteral("txtvalor(328)"), 285);
    // Opened in any month first, then closed again at the end for January and February. The order
    // matters, since opening it last would leave it open in those months.
    m_.Habcasilla(328);
    m_.Descasilla(318);
    m_.setVisible(318, false);
    // The two captions trade texts because Label28 now stands one row above the block. From 200707
    // it is at 2560 beside box 305 (2570), and lblVentas(38) at 2850 beside box 328 (2570 + 285 =
    // 2855).
    c.setCaption(QStringLiteral("Label28"),
                 QStringLiteral("Compensación saldo a favor del exportador"));
    c.setCaption(QStringLiteral("lblVentas(38)"),
                 QStringLiteral("Impues.Temp.Activos Netos(Ley N°28424)"));
    // The rows common to both spans go first. The second table then places the withholding
    // captions: at 1420 with two rows up to June 2007, at 1705 from July on, when the perceptions
    // above them have grown to three rows.
    lay(c, kDeterminacion2006);
    if (per < QLatin1String("200707"))
        lay(c, kDeterminacion2006Before200707);
    else
        lay(c, kDeterminacion2006From200707);
    if (per.mid(4, 2).toInt() < 3) closeByRule(328);
}

// ---- Columns and scrolling ---------------------------------------------------------------

namespace {

// The tax concepts' columns the debt section shows at place `h` of its
// scroll bar, left to right, with their headings; nullopt at the place
// that shows nothing new (the IVAP's, before it).
struct DebtColumns {
    // `frames` and `heads` match by position. `heads` can be longer, with an empty text for a
    // place without a column.
    QStringList frames;
    QStringList heads;
};
// Decides from the answers, the period and the place alone and changes nothing, so PagesShown can
// ask about places the user has not scrolled to.
std::optional<DebtColumns> debtColumnsAt(const Answers& a, const QString& per, int h) {
    const bool after = per >= QLatin1String("200011");
    const QString cuarta = QStringLiteral("4ta Categoría (Retenc.)");
    const QString ies = QStringLiteral("IES (Retenciones)");
    switch (h) {
        case 1:
            // The IEV column exists from 200011 to 200104 and only with its question answered yes,
            // so this is tested ahead of the general case of the same periods. Before 200011 the
            // rice producer's column takes the same middle place.
            if (after && a.optIev.is(Si) && per <= QLatin1String("200104"))
                return DebtColumns{{"fraDeudaPropia", "fraImpArroz", "fraDeudaRenta"},
                                   {"IGV Cta Propia", "IEV", "Renta"}};
            if (after)
                return DebtColumns{
                    {"fraDeudaPropia", "fraDeudaRenta", "fraDeuda4ta"},
                    {"IGV Cta Propia", "Renta", QStringLiteral("4ta categoría (Retenc.)")}};
            if (a.optArroz.is(Si))
                return DebtColumns{{"fraDeudaPropia", "fraDeudaAgrario", "fraDeudaRenta"},
                                   {"IGV Cta Propia", "IGV Productor de arroz", "Renta"}};
            return DebtColumns{{"fraDeudaPropia", "fraDeudaRenta", "fraDeuda4ta"},
                               {"IGV Cta Propia", "Renta", cuarta}};
        case 2:
            // With the rice column there are four to pass before the IES, so place 2 moves on by
            // one column. Without it, it can already show the last three.
            if (!after && a.optArroz.is(Si))
                return DebtColumns{{"fraDeudaAgrario", "fraDeudaRenta", "fraDeuda4ta"},
                                   {"IGV Productor de Arroz", "Renta", cuarta}};
            return DebtColumns{{"fraDeudaRenta", "fraDeuda4ta", "fraDeudaIes"},
                               {"Renta", cuarta, ies}};
        case 3:
            // From 200011 this place shows the same three columns as place 2. Before that it moves
            // on to the last two and leaves the third heading empty.
            if (after)
                return DebtColumns{{"fraDeudaRenta", "fraDeuda4ta", "fraDeudaIes"},
                                   {"Renta", cuarta, ies}};
            return DebtColumns{{"fraDeuda4ta", "fraDeudaIes"}, {cuarta, ies, QString()}};
        default:
            // The IVAP column came with April 2004. For an earlier period there is nothing further
            // to the right and the caller keeps what is on show.
            if (per < QLatin1String("200404")) return std::nullopt;
            return DebtColumns{{"fraDeuda4ta", "fraDeudaIes", "fraIvapDeuda"},
                               {cuarta, ies, "IVAP"}};
    }
}

}  // namespace

// Shows the columns of the current scroll place side by side and hides the others. It takes the
// period from the mask on the form, not from gsPeriodo, and reads hScroll, which must be set
// before the call.
void FormLogic::OrdenaDeuda() {
    ControlStates& c = m_.controls;
    const QString per = periodFromMask();
    // Shown again first, because a place with two columns hides it at the end and the next place
    // may have three.
    c.setVisible(QStringLiteral("eti(2)"), true);
    const auto columns = debtColumnsAt(m_.answers, per, hScroll);
    if (!columns) return;
    const QStringList& cols = columns->frames;
    const QStringList& heads = columns->heads;
    if (hScroll == 1 && cols.contains(QStringLiteral("fraDeudaAgrario")))
        place(QStringLiteral("fraDeuAgrario1"), 1430);
    // Goes through the seven columns, not just the chosen ones, so that those of the previous
    // place are hidden. The position in the list gives the left: the second column stands at 1920,
    // the third at 3840.
    for (const char* f : {"fraDeudaPropia", "fraImpArroz", "fraDeudaAgrario", "fraDeudaRenta",
                          "fraDeuda4ta", "fraDeudaIes", "fraIvapDeuda"}) {
        const int i = cols.indexOf(QLatin1String(f));
        if (i >= 0) {
            c.setLeft(QLatin1String(f), i * 1920);
            c.setVisible(QLatin1String(f), true);
        } else {
            c.setVisible(QLatin1String(f), false);
        }
    }
    // value() gives an empty text past the end of the list, so a short list clears the remaining
    // headings.
    for (int i = 0; i < 3; ++i) c.setCaption(controlName("eti", i), heads.value(i));
    if (cols.size() < 3) c.setVisible(QStringLiteral("eti(2)"), false);
    if (hScroll <= 2)
        for (const char* l : {"lblVentas(37)", "lbldet(0)", "lbldet(1)", "lblVentas(38)"})
            c.setEnabled(QLatin1String(l), true);
    // Focus is asked for only where the box can take it, as box 145 is closed whenever its concept
    // is.
    auto focusIfOpen = [&](int n) {
        if (m_.box(n).enabled && m_.box(n).visible) port_->focusBox(n);
    };
    if (hScroll == 1) focusIfOpen(145);
    if (hScroll >= 3) focusIfOpen(303);
}

// Builds a fresh PagesShown for one question. For many boxes of the same form state it is cheaper
// to keep one object, as it remembers the last tab, the tabs' states and the columns.
bool shownOnSomePage(const DeclarationModel& m, int n, unsigned answering) {
    return PagesShown(m, answering)(n);
}

// The period is read once, here, and other answers are kept after first use. An object made before
// the form changes can therefore answer for the old state: make a new one after each change.
PagesShown::PagesShown(const DeclarationModel& m, unsigned answering)
    : m_(m),
      answering_(answering),
      per_(periodOfMask(m.controls.text(QStringLiteral("MkePeriodo")))) {}

// With questions still open that `answering_` names, the hook tells how far the user could get
// once they are answered. Otherwise it is how far the form lets the user go now, and without a
// hook 7, which holds no tab back.
int PagesShown::lastTab() const {
    if (!lastTab_)
        lastTab_ = answering_ && m_.hooks.lastTabOnceAnswered
                       ? m_.hooks.lastTabOnceAnswered(answering_)
                   : m_.hooks.lastTabReached ? m_.hooks.lastTabReached()
                                             : 7;
    return *lastTab_;
}

const ControlState& PagesShown::tab(const char* strip, int index) const {
    // The reference is to the stored pointer itself, so filling it on first use keeps it for later
    // boxes. It points at the model's own state, not at a copy.
    const ControlState*& state = tabs_[{strip, index}];
    if (!state) state = &m_.controls.get(tabName(strip, index));
    return *state;
}

// Answers whether a user could find the box on some page, whatever tab is in front now. The box,
// its tab, its sub-tab and then each frame around it must let it show; the first that does not
// ends the search.
bool PagesShown::operator()(int n) const {
    const DeclarationModel& m = m_;
    const QString& per = per_;
    if (!m.hasBox(n)) return false;
    // Entering the debt tab may swap boxes, so the box's flag is replaced by what that entry will
    // do: in 202003 box 336 counts as shown even if its flag still says hidden.
    if (!boxShownOnEntry(per, n).value_or(m.box(n).visible)) return false;
    const BoxPlace place = placeOf(n);
    if (place.tab < 0) return false;
    // A tab the checks of leaving the identification hold back shows
    // nothing, unless an answer still to be given is all that holds it.
    if (place.tab > 0 && place.tab > lastTab()) return false;
    const ControlState& page = tab("SSTab1", place.tab);
    // A rectification still to tick its concepts keeps closed only the tabs
    // of the concepts the user has not ticked yet: each one a tick opens.
    const bool tickOpens = (answering_ & kUnansweredConcepto) && m.answers.OptRectifica.is(Si) &&
                           (place.tab == 1 || place.tab == 2 ||
                            (place.tab == 3 && per < QLatin1String("200801") &&
                             !m.answers.optRenta.is(renta::Especial)));
    if ((!page.enabled && !tickOpens) || !page.visible) return false;
    if (place.subTab >= 0) {
        // (The IGV's tick opens its purchases, which a tick of the IEV
        // alone closed.)
        const ControlState& sub = tab("SSTab2", place.subTab);
        // Limited to sub-tab 2, the purchases. A closed agreement or sales sub-tab is not excused
        // by a tick still to come.
        const bool subTickOpens = (answering_ & kUnansweredConcepto) &&
                                  m.answers.OptRectifica.is(Si) && place.subTab == 2;
        if ((!sub.enabled && !subTickOpens) || !sub.visible) return false;
    }
    const bool especial = m.answers.optRenta.is(renta::Especial);
    // Climbs from the innermost frame outward. For box 171 that is fraIgv3 by its flag,
    // fraDeudaPropia as a column, then Frame11 and Frame8 by their flags. A box without a frame
    // skips the loop and shows with its tab.
    for (QString f = place.frame ? QLatin1String(place.frame) : QString(); !f.isEmpty();) {
        const QString parent = parentFrame(f);
        const bool column = parent == QLatin1String("Frame11");
        // A column's own flag tells only about the present scroll place, so it is not used. The
        // columns of places 1 to 4 are gathered once instead, and any of them counts as reachable.
        if (column && !columns_) {
            // The tax concepts' columns of the debt section that some place
            // of its scroll bar shows.
            columns_.emplace();
            for (int h = 1; h <= 4; ++h)
                if (const auto c = debtColumnsAt(m.answers, per, h)) *columns_ += c->frames;
        }
        if (column ? !columns_->contains(f)
                   : !m.controls.get(f).visible ||
                         (especial && supplyFramesHiddenOnEntry(per).contains(f)))
            return false;
        f = parent;
    }
    return true;
}

// One place is 570, two rows. Place 1 gives top 0 and place 2 gives -570. The height of
// fraEtiquetas grows by as much as its top rises, so its lower edge stays at 2850 and the captions
// reach down at every place.
void FormLogic::Subeframe(int posicion) {
    ControlStates& c = m_.controls;
    for (const char* f : {"fraDeudaPropia", "fraDeudaRenta", "fraDeuda4ta", "fraDeudaIes",
                          "fraIvapDeuda", "fraEtiquetas"})
        c.setTop(QLatin1String(f), 570 - posicion * 570);
    c.setHeight(QStringLiteral("fraEtiquetas"), posicion * 570 + 2280);
}

// `iTipo` is the concept number, 0 to 4; another number does nothing. HabDeuda is the way back.
// Boxes the user types in are locked, disabled and greyed, while those in the `disable` lists lose
// only their enabled state.
void FormLogic::DesDeuda(int iTipo) {
    const Answers& a = m_.answers;
    auto closeLocked = [&](std::initializer_list<int> boxes) {
        for (int n : boxes) {
            m_.setLocked(n, true);
            m_.setEnabled(n, false);
            m_.setBackground(n, Background::ButtonFace);
        }
    };
    auto disable = [&](std::initializer_list<int> boxes) {
        for (int n : boxes) m_.setEnabled(n, false);
    };
    // A stored rectification's concept left out empties its whole column.
    // Its opening again gives back its payable amount and box 336's list
    // total, and computes the payment's rows (302, 304, 324) from their
    // inputs; whatever else the column held is gone for good.
    auto emptyList = [&](const QString& list) {
        // `list` holds three digits and a dash per box, so entry i starts at i * 4: in "353-351-"
        // entry 1 is 351. The final dash is needed, since the count is the length divided by 4,
        // and a four-digit box could not be written this way.
        static const QSet<int> givenBack = {302, 304, 307, 324, 336, 345};
        for (int i = 0; i < list.size() / 4; ++i) {
            const int n = list.mid(i * 4, 3).toInt();
            // Asked before the text is emptied, as afterwards every box would look empty and
            // nothing would be noted as lost.
            if (!m_.Vacio(n) && !givenBack.contains(n)) emptiedForGood_.insert(n);
            m_.setText(n, QString());
        }
    };
    switch (iTipo) {
        case 0:
            closeLocked({145, 185, 187, 189, 199, 197, 195, 176, 168});
            disable({140, 184, 188, 1810, 196});
            // The amount to pay goes to 0 and not to empty. The rice column's amount, 195, follows
            // it only up to 200011.
            m_.setText(189, QStringLiteral("0"));
            if (gsPeriodo <= QLatin1String("200011")) m_.setText(195, QStringLiteral("0"));
            break;
        case 1:
            closeLocked({303, 318, 305, 306, 336, 317, 319, 307, 327});
            for (int n : {304, 326}) {
                m_.setLocked(n, true);
                m_.setEnabled(n, false);
            }
            disable({302, 324});
            m_.setText(307, QStringLiteral("0"));
            // The 0 just set becomes empty when the rectification leaves the income tax out. The
            // rest of the column is emptied only for a rectification that was loaded; the list
            // names 306 or, from 202003, 336, whichever the period uses.
            if (a.OptRectifica.is(Si) && !a.chkConcepto.ticked(1)) {
                m_.setText(307, QString());
                if (m_.state.bRectificaCargada)
                    emptyList(
                        gsPeriodo < QLatin1String("202003")
                            ? QStringLiteral("302-303-304-326-327-305-306-328-317-319-324-307-")
                            : QStringLiteral("302-303-304-326-327-305-336-328-317-319-324-307-"));
            }
            break;
        case 2:
            closeLocked({372, 374, 379, 543, 545, 551});
            disable({371, 375, 542, 546});
            // Up to 200712 a closed column pays 0; from 200801 its amounts are left empty.
            // SSTab1_Click comes through here at every change of tab from that period on.
            if (gsPeriodo < QLatin1String("200801")) {
                m_.setText(379, QStringLiteral("0"));
                m_.setText(551, QStringLiteral("0"));
            } else {
                m_.setText(379, QString());
                m_.setText(551, QString());
            }
            break;
        case 3:
            closeLocked({194, 381, 383, 385});
            disable({384});
            m_.setText(385, QStringLiteral("0"));
            break;
        case 4:
            // Reaches beyond the debt section: 340 and 341 are the IVAP sales and 182 the
            // purchases' IVAP credit, so the whole concept closes on every tab.
            closeLocked({340, 341, 342, 343, 344, 345, 347, 351, 352, 353, 182});
            m_.setText(345, QStringLiteral("0"));
            if (a.OptRectifica.is(Si) && !a.chkConcepto.ticked(4)) {
                m_.setText(345, QString());
                if (m_.state.bRectificaCargada)
                    emptyList(QStringLiteral("353-351-352-347-342-343-344-345-"));
            }
            break;
        default:
            break;
    }
}

// Opens the concept that DesDeuda closed and puts its amount to pay back from aValorCargado, where
// DesDeuda had written 0 or nothing. What can be typed depends on the regime and the period as
// well as the concept.
void FormLogic::HabDeuda(int iTipo) {
    const Answers& a = m_.answers;
    // The positions are fixed per box: 0 for 189, 1 for 195, 2 for 307, 3 for 385, 4 for 379, 5
    // for 551 and 10 for 345.
    const QString* v = m_.state.aValorCargado;
    auto open = [&](std::initializer_list<int> boxes) {
        for (int n : boxes) m_.Habcasilla(n);
    };
    auto enable = [&](std::initializer_list<int> boxes) {
        for (int n : boxes) m_.setEnabled(n, true);
    };
    const QString& per = gsPeriodo;
    switch (iTipo) {
        case 0:
            open({145, 185, 187, 189, 176, 168});
            enable({140, 184, 188});
            m_.setText(189, v[0]);
            // The rice column opens with its own question answered yes. Otherwise 196 is disabled
            // again, while the IGV column beside it stays open.
            if (a.optArroz.is(Si)) {
                enable({1810, 196});
                open({199, 197, 195});
                m_.setText(195, v[1]);
            } else {
                m_.setEnabled(196, false);
            }
            break;
        case 1: {
            const bool general = a.optRenta.is(renta::General) || a.optRenta.is(renta::Amazonia) ||
                                 a.optRenta.is(renta::Frontera) || a.optRenta.is(renta::Convenio) ||
                                 a.optRenta.is(renta::Mype);
            if (general) {
                open({303, 305});
                // One of the two excess-payment boxes opens by period. Box 336 also gets its total
                // shown again, because closing the concept may have emptied it.
                if (per < QLatin1String("202003")) {
                    m_.Habcasilla(306);
                } else {
                    m_.Habcasilla(336);
                    m_.setBackground(336, Background::Cyan);
                    m_.showExcessPaymentsTotal();
                }
                open({317, 319});
                enable({304, 324});
                m_.setText(307, v[2]);
                if (per > QLatin1String("200602")) m_.Habcasilla(327);
            }
            if (a.optTercera.is(Si) &&
                (a.optRenta.is(renta::General) || a.optRenta.is(renta::Convenio)) &&
                per > QLatin1String("200602"))
                m_.Habcasilla(327);
            // The special regime also gets 302 enabled, which the general branch leaves alone, and
            // has no excess-payments box.
            if (a.optRenta.is(renta::Especial)) {
                open({303, 305, 317, 319});
                enable({302, 304, 324});
                m_.setText(307, v[2]);
            }
            // Stands outside the regime tests, so the amount to pay opens even while no regime has
            // been chosen.
            m_.Habcasilla(307);
            // The credit of the income-tax advance opens with the concept
            // in the months it is taken (from April, 200304 to 200410).
            if (!gbHistorico && per >= QLatin1String("200304") && per < QLatin1String("200411") &&
                per.mid(4, 2) >= QLatin1String("04"))
                m_.Habcasilla(318);
            break;
        }
        case 2:
            m_.setText(551, v[5]);
            enable({542, 546});
            // The MYPE and special regimes are not in this test: they get 551's amount back and
            // 542 and 546 enabled, but the typed boxes of both columns stay closed.
            if (a.optRenta.is(renta::General) || a.optRenta.is(renta::Amazonia) ||
                a.optRenta.is(renta::Frontera) || a.optRenta.is(renta::Convenio)) {
                open({372, 374, 379});
                m_.xHabcasCalcula(371);
                m_.xHabcasCalcula(375);
                open({543, 545, 551});
                m_.setText(379, v[4]);
            }
            break;
        case 3:
            open({194, 381, 383, 385});
            m_.setText(385, v[3]);
            enable({194, 384});
            break;
        case 4:
            // The boxes to type and the amount are opened in full; 353 and 352 are just enabled,
            // as they were not given a colour of their own to restore here.
            open({351, 347, 342, 343, 345});
            m_.setText(345, v[10]);
            enable({353, 352});
            break;
        default:
            break;
    }
}

// ---- Read-only view ----------------------------------------------------------------------

void FormLogic::DesTodo() {
    // Turns the form into a view of a stored declaration: lists can be looked into but not
    // changed, and saving becomes the entry of an order number. Nothing here reopens the controls,
    // so a form to be edited needs its normal layout run again.
    ControlStates& c = m_.controls;
    Answers& a = m_.answers;
    // The four buttons are closed first and the modify button is opened again under the caption
    // for details, so its line has to follow the loop. The perceptions do the same with number 2.
    for (int i = 0; i <= 3; ++i) c.setEnabled(controlName("cmdRetencion", i), false);
    c.setCaption(QStringLiteral("cmdRetencion(1)"), QStringLiteral("&Detalle"));
    c.setEnabled(QStringLiteral("cmdRetencion(1)"), true);
    for (int i = 1; i <= 4; ++i) c.setEnabled(controlName("cmdPercepcion", i), false);
    c.setCaption(QStringLiteral("cmdPercepcion(2)"), QStringLiteral("&Detalle"));
    c.setEnabled(QStringLiteral("cmdPercepcion(2)"), true);
    // The payment control's Habilitado: "0" is its read-only view.
    c.setText(QStringLiteral("FormaDePagoMXR1"), QStringLiteral("0"));
    c.setLeft(QStringLiteral("optDl885(0)"), 600);
    c.setLeft(QStringLiteral("optDl885(1)"), 1560);
    for (const char* f : {"TxtNumRuc", "TxtRazon", "MkePeriodo"})
        c.setBackground(QLatin1String(f), Background::ButtonFace);
    for (const char* f : {"Frame17", "Frame19", "frmConcepto", "cmdUbicacion", "frame9", "Frame16"})
        c.setEnabled(QLatin1String(f), false);
    a.Opt_A.setAllEnabled(false);
    c.setWidth(QStringLiteral("Frame20"), 2295);
    c.setEnabled(QStringLiteral("Frame20"), false);
    c.setVisible(QStringLiteral("cmdValidar"), false);
    c.setEnabled(QStringLiteral("cmdDietas"), false);
    c.setCaption(QStringLiteral("CmdGrabar"), QStringLiteral("&Registrar Nro. Orden"));
    c.setWidth(QStringLiteral("CmdGrabar"), 2000);
    c.setLeft(QStringLiteral("CmdGrabar"), 5500);
    for (const char* f : {"CmdNuevaRazon", "CmdEliminaRazon", "CmdImportar", "fraVentasIev",
                          "fraLiquidaciones", "fraProductorArroz", "fraIvap"})
        c.setEnabled(QLatin1String(f), false);
    // The rates have a flag in the model and one among the controls; both are closed so that they
    // agree.
    m_.TxtTasaVen.enabled = false;
    m_.txtTasaCom.enabled = false;
    c.setEnabled(QStringLiteral("TxtTasaVen"), false);
    c.setEnabled(QStringLiteral("txtTasaCom"), false);
    for (const char* f : {"fraProveedor", "fraCliente", "FraExonerado"})
        c.setEnabled(QLatin1String(f), false);
    // From this period the listed boxes keep their state while the others close. Box 173 is passed
    // over in every period, and numbers the model has no box for are skipped before anything is
    // set on them.
    const bool assisted = gsPeriodo >= QLatin1String("200308");
    for (int n : m_.state.aCasillas) {
        if (n == 173 || !m_.hasBox(n)) continue;
        if (assisted &&
            (n == 102 || n == 126 || n == 162 || n == 107 || n == 110 || n == 114 || n == 116))
            continue;
        m_.setEnabled(n, false);
        m_.setBackground(n, Background::ButtonFace);
    }
    // Nor do the boxes that are not in the box list take typing: the view
    // saves nothing.
    for (int n : {315, 302, 1810, 130, 132, 224}) {
        m_.setEnabled(n, false);
        m_.setBackground(n, Background::ButtonFace);
    }
    c.setBackground(QStringLiteral("lblUbigeo"), Background::ButtonFace);
    c.setBackground(QStringLiteral("DesUbigeo"), Background::ButtonFace);
    for (const char* f : {"fraSum1", "fraSum2", "cmdSum(0)", "cmdSum(1)", "fraTercera",
                          "cmdTercera(0)", "cmdTercera(2)", "cmdTercera(3)"})
        c.setEnabled(QLatin1String(f), false);
    a.optSum.setAllEnabled(false);
    // Not in the list of controls closed just above, so the button still works and serves to look
    // at an entry.
    c.setCaption(QStringLiteral("cmdTercera(1)"), QStringLiteral("&Detalle"));
    c.setEnabled(QStringLiteral("Frame99"), false);
    m_.Descasilla(109);
    m_.Descasilla(105);
    // Recovering a declaration gives the button and Frame20 back the size, place and caption of
    // designLayout. The button stays disabled, so this must come after the changes above.
    if (gbRecuperar) {
        c.setWidth(QStringLiteral("Frame20"), 2900);
        c.setEnabled(QStringLiteral("CmdGrabar"), false);
        c.setCaption(QStringLiteral("CmdGrabar"), QStringLiteral("&Grabar"));
        c.setLeft(QStringLiteral("CmdGrabar"), 6600);
        c.setWidth(QStringLiteral("CmdGrabar"), 1305);
    }
}

void FormLogic::DibPantalla() {
    const Answers& a = m_.answers;
    // A no to the first question gives the lowest frame whatever the second says. Otherwise, and
    // also while the first is unanswered, a yes to optGra gives 3720 and anything else 3200. The
    // height is kept in layoutHeight as well as set on the frame.
    layoutHeight = a.optAdqArroz.is(No) ? 2800 : a.optGra.is(Si) ? 3720 : 3200;
    m_.controls.setHeight(QStringLiteral("Frame2"), layoutHeight);
}

}  // namespace declaration
