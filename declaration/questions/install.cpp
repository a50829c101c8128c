#include "declaration/boxes/declaration_model.h"
#include "declaration/questions/questions.h"

namespace declaration {

namespace {

template <typename Group>
void bind(DeclarationModel& m, Group& group, void (*handler)(DeclarationModel&, int)) {
    group.onClick = [&m, handler](int index) { handler(m, index); };
}

}  // namespace

void installQuestionHandlers(DeclarationModel& m) {
    Answers& a = m.answers;
    bind(m, a.optRenta, optRenta_Click);
    bind(m, a.Opt_A, Opt_A_Click);
    bind(m, a.optAct, optAct_Click);
    bind(m, a.optSum, optSum_Click);
    bind(m, a.optCopAgra, optCopAgra_Click);
    bind(m, a.optSusPag, optSusPag_Click);
    bind(m, a.optcoef, optcoef_Click);
    bind(m, a.OptResSusRenta, OptResSusRenta_Click);
    bind(m, a.OptConv, OptConv_Click);
    bind(m, a.optDl885, optDl885_Click);
    bind(m, a.optExonerado, optExonerado_Click);
    bind(m, a.OptLimite, OptLimite_Click);
    bind(m, a.optArroz, optArroz_Click);
    bind(m, a.optAdqArroz, optAdqArroz_Click);
    bind(m, a.optGra, optGra_Click);
    bind(m, a.optIev, optIev_Click);
    bind(m, a.optLiq, optLiq_Click);
    bind(m, a.optIvap, optIvap_Click);
    bind(m, a.optClientes, optClientes_Click);
    bind(m, a.optProveedor, optProveedor_Click);
    bind(m, a.optTercera, optTercera_Click);
    bind(m, a.OptRectifica, OptRectifica_Click);
    bind(m, a.chkConcepto, chkConcepto_Click);

    // The answers as the form is designed; no handler runs for them.
    for (OptionGroup* q : {&a.optArroz, &a.optAdqArroz, &a.optGra, &a.optIev, &a.optLiq, &a.optIvap,
                           &a.optClientes, &a.optProveedor, &a.OptRectifica})
        q->setValue(No, true);
    a.optLiq.setAllEnabled(false);
    // The window as those answers leave it: no rice producer's frame, no
    // rice purchase rows, no rectified concept to tick. A saved declaration
    // of a period whose load never answers these questions again opens so.
    m.controls.setVisible(QStringLiteral("frmArroz"), false);
    m.controls.setEnabled(QStringLiteral("frmArroz"), false);
    showRicePurchaseRows(m, false);
    m.controls.setEnabled(QStringLiteral("frmConcepto"), false);
    a.optTercera.clear();
    a.optTercera.setAllEnabled(false);
    m.controls.setCaption(QStringLiteral("Label46"),
                          QStringLiteral("Para los períodos del ejercicio 2015, esta casilla se "
                                         "encuentra ajustada con el factor 0.9333, según lo "
                                         "establecido por la Decimoprimera disposición "
                                         "complementaria de la Ley 30296."));
}

}  // namespace declaration
