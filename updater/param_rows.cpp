// The parameter rows of this version, as data: each PARAM row is written
// by its number and argument with the exact Funcion text (blanks place its
// fields at fixed positions; leading zeros belong to the values), and four
// rows that this version no longer has are deleted. The version mark
// (856) goes last, so that a run cut short never claims the new version.
#include "updater/updater.h"

namespace updater {

namespace {

// {Numero, Argumento, Funcion, Correl_param}; a null Funcion deletes.
// clang-format off
constexpr ParamStep kParamSteps[] = {
    {"977", "20010101", "700.00", "001"},
    {"977", "20070101", "1500.00", "002"},
    {"805", "031101320080801", nullptr, nullptr},
    {"801", "010103019990901", "0 0.05 IGV - PRODUCTORES DE ARROZ", "001"},
    {"802", "010105020001001", "0 0.04 IMPUESTO ESPECIAL A LAS VENTAS", "001"},
    {"803", "030402019920101", "0 0.05 RENTA DE 4TA RETENCIONES", "001"},
    {"803", "030402019990101", "0 0.10 RENTA DE 4TA RETENCIONES", "002"},
    {"804", "050802019980901", "0 0.05 IESCTT IES-RETENC. A INDEP.", "001"},
    {"804", "050802020010901", "0 0.02 IESCTT IES-RETENC. A INDEP.", "002"},
    {"804", "050802020040101", "0 0.017IESCTT IES-RETENC. A INDEP.", "003"},
    {"805", "031101019950101", "0 0.010RENTA - REGIMEN ESPECIAL", "001"},
    {"805", "031101019960101", "0 0.030RENTA - REGIMEN ESPECIAL", "002"},
    {"805", "031101019990101", "0 0.025RENTA - REGIMEN ESPECIAL", "003"},
    {"805", "031101120040101", "0 0.025RENTA - REGIMEN ESPECIAL", "004"},
    {"805", "031101220040101", "0 0.035RENTA - REGIMEN ESPECIAL", "005"},
    {"805", "031101220070101", "0 0.025RENTA - REGIMEN ESPECIAL", "006"},
    {"805", "031101120070101", "0 0.015RENTA - REGIMEN ESPECIAL", "007"},
    {"805", "031101320081001", "0 0.015RENTA - REGIMEN ESPECIAL", "008"},
    {"404", "20070101", "00003450.00", "014"},
    {"404", "20170101", "00004050.00", "000"},
    {"404", "20180101", "00004150.00", "000"},
    {"996", "102", "F985RETCAB     R 1000   9", ""},
    {"996", "103", "HF985RETCAB    R 1000  10", ""},
    {"996", "208", "F985RETDET     R 1000  10", ""},
    {"996", "209", "HF985RETDET    R 1000  10", ""},
    {"996", "220", "F985PERCAB     R 1000   9", ""},
    {"996", "221", "HF985PERCAB    R 1000  10", ""},
    {"882", "N", "Nota de crédito", ""},
    {"882", "R", "Recibos", ""},
    {"996", "222", "F985PERDET     R 1000  10", ""},
    {"996", "223", "HF985PERDET    R 1000  10", ""},
    {"233", "55", "DUA (DECLARACION UNICA DE ADUANAS)            00000 0 0 DUAS 00010", ""},
    {"233", "07", "NOTA DE CREDITO                               00001 1 1 CRED 1111011", ""},
    {"233", "99", "OTROS                                         10100 0 0 OTRO 01111 0", ""},
    {"233", "01", "FACTURA                                       10100 0 1 FACT 011111", ""},
    {"233", "08", "NOTA DE DEBITO                                10100 0 1 DEBI 011111", ""},
    {"233", "12", "TICKET DE MAQUINA REGISTRADORA                10100 0 0 TICK 011111", ""},
    {"001", "080910",
     "PICHARI                        0103 03 03 05 ...... 0101   1000000000 0000000000", "000"},
    {"004", "54", "BANCO FALABELLA PERU                 FALABELLA   15 1 2 3 110", ""},
    {"001", "050509",
     "SAMUGARI                       0103 07 07 07 ...... 0101   1000000000 0000000000", "000"},
    {"001", "050409",
     "CANAYRE                        0243 02 02 03 ...... 0241   1000000000 0000000000", "000"},
    {"881", "102", "102103200201202203204205206207", "0"},
    {"881", "126", "126128210211212213214215216217", "0"},
    {"881", "162", "162163220221222223224225226227", "0"},
    {"816", "199203011", "LIM1 0.18       LIM2 0.18054          10", "001"},
    {"816", "200308011", "LIM1 0.18       LIM2 0.19000          10", "002"},
    {"816", "199203012", "LIM1 0.18       LIM2 0.18054          01", "003"},
    {"816", "200308012", "LIM1 0.19       LIM2 0.19000          01", "004"},
    {"998", "010101020030801", "0 0.19 IGV - OPERACIONES INTERNAS - CTA. PROPIA", "017"},
    {"998", "010101020110301", "0 0.18 IGV - OPERACIONES INTERNAS - CTA. PROPIA", "000"},
    {"998", "031201020170101", "0 0.01 RTA - REGIMEN MYPE TRIBUTARIO", "000"},
    {"881", "107", "107108400401402403404405406407", "0"},
    {"881", "110", "110111410411412413414415416417", "0"},
    {"881", "114", "114115420421422423424425426427", "0"},
    {"881", "116", "116117430431432433434435436437", "0"},
    {"996", "262", "F985SUMINI     R 1000   5", "000"},
    {"996", "263", "HF985SUMINI    R 1000   5", "000"},
    {"808", "010106020040401", "0 0.04 IVAP - IMP VENTAS ARROZ PILADO", "001"},
    {"981", "0985", "998 977 801 802 803 804 805 816 808", "003"},
    {"996", "278", "F985PEVEIN     R 1000  10", "000"},
    {"996", "279", "HF985PEVEIN    R 1000  10", "000"},
    {"996", "412", "F985RETLIQ     R 1000  10", "000"},
    {"996", "413", "HF985RETLIQ    R 1000  10", "000"},
    {"996", "417", "F985PAGCTAEX   R 1000   6", "000"},
    {"996", "418", "HF985PAGCTAEX  R 1000   7", "000"},
    {"880", "0985", "1 20070601 20991231 20070301", "000"},
    {"845", "0985 321 TO", nullptr, nullptr},
    {"845", "0985 322 TO", nullptr, nullptr},
    {"845", "0985 899 TO", "F985RDCAB           CUENTA    MTO_RENTA", "000"},
    {"845", "0985 512 TO", "F985SUMINI          CUENTA    NUM_SUM", "000"},
    {"845", "0985 509 TO", "F985RETCAB          CUENTA    TIP_RETENCION       TIP_RETENCION='R'",
     "000"},
    {"845", "0985 513 TO", "F985RETLIQ          CUENTA    TIP_RETENCION       TIP_RETENCION='R'",
     "000"},
    {"001", "250107",
     "MANANTAY                       0153 02 03 05 ...... 0151   1000000000 0000000000", ""},
    {"001", "160111", nullptr, nullptr},
    {"001", "160511",
     "YAQUERANA                      0123 03 03 05 ...... 0121   0100000000 0000000000", ""},
    {"001", "100111",
     "PILLCO MARCA                   0193 03 03 05 ...... 0191   1000000000 0000000000", ""},
    {"001", "230402",
     "HEROES ALBARRACIN              0113 03 03 05 ...... 0111   1000000000 1000000000", ""},
    {"001", "170204",
     "HUEPETUHE                                                  0100000000 0000000000", ""},
    {"001", "050408",
     "LLOCHEGUA                      0103 03 03 05 ...... 0101   1000000000 0000000000", ""},
    {"856", "0985", "5.7 05/03/2021     790", "000"},
};
// clang-format on

constexpr ReportRow kReportRows[] = {
    {"IGV011", "Resumen de declaración generada - 985"},
    {"IGV014", "Reporte de Retenciones"},
    {"IGV015", "Reporte de Importación - Retenciones"},
    {"IGV016", "Reporte de Percepciones"},
    {"IGV017", "Reporte de Importación - Percepciones"},
    {"IGV018", "Reporte de Importación - Retenciones"},
};

}  // namespace

// Hands out the steps in the order written, which callers must keep for the version mark to stay
// last; a new step belongs above the 856 entry. Test Funcion for null before reading it: in the
// four deleting steps Correl_param is null as well, while in the others both are set, though
// Correl_param may be an empty text. No pair of Numero and Argumento occurs twice, so no step
// overrides an earlier one. Adding a second step for a pair would make the result depend on the
// order.
std::span<const ParamStep> paramSteps() {
    // The span takes its length from the array, so adding a row needs no count changed. Take care
    // with the blanks inside a Funcion: in "0 0.05 IGV" and "0 0.017IESCTT" the name starts at the
    // eighth character, because the rate fills five places and the shorter one is padded. Likewise
    // the table names in the 996 rows are padded to 15 characters before the R, five blanks after
    // F985RETCAB and two after HF985PAGCTAEX. Trimming or collapsing these blanks would shift all
    // that follows.
    return kParamSteps;
}

// Pairs a report code with its title. The code is what identifies a row: IGV015 and IGV018 carry
// the same title, so a search by title could not tell them apart. The codes also jump from IGV011
// to IGV014, so a code cannot be worked out from the position in the list; the second row is
// IGV014, not IGV012.
std::span<const ReportRow> reportRows() {
    // Like the parameter steps, this is a view of a constant array that lives as long as the
    // program, so nothing is copied and the caller may keep the span but cannot change the rows
    // through it.
    return kReportRows;
}

}  // namespace updater
