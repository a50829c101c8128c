#include "declaration/form/form_parts.h"

#include "declaration/details/detail_lists.h"
#include "declaration/form/form_logic.h"
#include "declaration/load_save/persistence.h"
#include "declaration/lookups.h"
#include "declaration/questions/questions.h"
#include "declaration/validation/validation.h"

namespace declaration {

FormParts::FormParts() = default;
FormParts::~FormParts() = default;

std::unique_ptr<FormParts> installFormParts(DeclarationModel& model, platform::Database& db,
                                            FormLogic* form) {
    auto parts = std::make_unique<FormParts>();
    parts->lookups = std::make_unique<DbLookups>(db);
    parts->store = std::make_unique<DeclarationStore>(model, db, *parts->lookups,
                                                      form ? form->port() : nullptr);
    installPersistenceHooks(model);
    parts->lists = installDetailListHooks(model, db);
    installQuestionHandlers(model);
    parts->validation =
        installValidationHooks(model, form ? form->port() : nullptr, parts->lookups.get());
    if (form) {
        form->installHooks();
        DeclarationStore* s = parts->store.get();
        PersistenceCalls& p = form->persistence;
        p.BorroTemporal = [s] { s->BorroTemporal(); };
        p.CargarDesDoc = [s] { return s->CargarDesDoc(); };
        p.Carga_Coefrta = [s] { s->Carga_Coefrta(); };
        p.CargarCab = [s] { s->CargarCab(); };
        p.CargarCasillas = [s] { return s->CargarCasillas(); };
        p.storedRow = [s](int box) { return s->storedRow(box); };
        p.CmdGrabar_Click = [s] { return s->CmdGrabar_Click(); };
        p.cmdValidar_Click = [s] { s->cmdValidar_Click(); };
        p.SalirVistaEnviada = [s] { return s->SalirVistaEnviada(); };
        p.replayAnswers = [s] { s->replayAnswers(); };
        p.computeAgainAfterAnswers = [s] { s->computeAgainAfterAnswers(); };
        p.settleStoredAmounts =
            [s](const QSet<int>& told, const QSet<int>& byRules, const QSet<int>& notShown,
                const std::function<QSet<int>(const QSet<int>&)>& shownByAnswers) {
                s->settleStoredAmounts(told, byRules, notShown, shownByAnswers);
            };
        p.showPaymentAsStored = [s] { s->showPaymentAsStored(); };
        p.rowsGrabarStores = [s] { return s->rowsGrabarStores(); };
        p.rowsGrabarWrites = [s] { return s->rowsGrabarWrites(); };
        p.namedByClick = [s](const ClickWeighing& w) { return s->namedByClick(w); };
    }
    return parts;
}

}  // namespace declaration
