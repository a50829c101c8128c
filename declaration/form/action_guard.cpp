// A user's action on the declaration form as a whole: a database error in
// the middle of it leaves the form, the values it sets program-wide and
// the database as they stood before it, and is told.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/conexion.h"
#include "core/globals.h"
#include "core/status_panels.h"
#include "declaration/form/form_logic.h"
#include "declaration/form/form_snapshot.h"
#include "platform/db.h"

namespace declaration {

namespace {

// The process-wide values an action of the form can set that the form's
// snapshot leaves to their own writers: the declaration in hand, the rates
// of its period and what its lists and dialogs note.
auto actionValues() {
    return std::tie(gsRuc, gsRazonSocial, gsPeriodo, gsCorrel, gsNroOrden, gsControl,
                    gbOrdenCambiado, gsTasaIgv, gsTasaMenor, gsTasaMayor, gsTasaIev, gsTasaIgvArroz,
                    gsTasaIvap, gsTasaCuarta, gsTasaIes, gsTasaMype, gsTopeRecibo, gsDietaTasa,
                    gsDietaFactor, gsUit, gaTasasIgv, gbDesde1999, gdTasaIes, gdTasaCuarta,
                    gbDatosModificados, gbErrorBase, gsTipoRetencion);
}

template <typename... T>
std::tuple<std::remove_cvref_t<T>...> copiesOf(std::tuple<T&...> refs) {
    return refs;
}

}  // namespace

struct FormLogic::Checkpoint {
    explicit Checkpoint(const FormLogic& f)
        : form(FormSnapshot::capture(f)),
          loaded(f.loaded_),
          unansweredAtOpening(f.unansweredAtOpening_),
          start(f.start_),
          given(f.given_),
          typed(f.typed_),
          refusals(f.refusals_),
          refusedIn(f.refusedIn_),
          laidOutFor(f.laidOutFor_),
          storedPercentage(f.storedPercentage_),
          storedCoefficient(f.storedCoefficient_),
          coefficientFigures(f.m_.coefficientFigures),
          percentageTyped(f.m_.percentageTyped),
          coefficientTyped(f.m_.coefficientTyped),
          percentageStands(f.m_.percentageStands),
          coefficientStands(f.m_.coefficientStands),
          caption(f.m_.caption),
          values(copiesOf(actionValues())) {
        for (int i = 0; i < 4; ++i)
            panels[i] = core::statusPanels().panel(static_cast<core::StatusPanel>(i));
    }

    void restore(FormLogic& f) const {
        form.restore(f);
        f.loaded_ = loaded;
        f.unansweredAtOpening_ = unansweredAtOpening;
        f.start_ = start;
        f.given_ = given;
        f.typed_ = typed;
        f.refusals_ = refusals;
        f.refusedIn_ = refusedIn;
        f.laidOutFor_ = laidOutFor;
        f.storedPercentage_ = storedPercentage;
        f.storedCoefficient_ = storedCoefficient;
        f.m_.coefficientFigures = coefficientFigures;
        f.m_.percentageTyped = percentageTyped;
        f.m_.coefficientTyped = coefficientTyped;
        f.m_.percentageStands = percentageStands;
        f.m_.coefficientStands = coefficientStands;
        f.m_.caption = caption;
        actionValues() = values;
        for (int i = 0; i < 4; ++i)
            core::statusPanels().setPanel(static_cast<core::StatusPanel>(i), panels[i]);
    }

    FormSnapshot form;
    bool loaded;
    unsigned unansweredAtOpening;
    std::optional<FormSnapshot> start;
    std::vector<Step> given;
    std::vector<std::pair<int, QString>> typed;
    std::vector<platform::QuietMessages::Box> refusals;
    QString refusedIn;
    QString laidOutFor;
    // The payment's inputs that the form's snapshot leaves to their writers.
    QString storedPercentage, storedCoefficient;
    std::optional<std::pair<double, double>> coefficientFigures;
    bool percentageTyped, coefficientTyped;
    std::optional<QString> percentageStands, coefficientStands;
    QString caption;
    decltype(copiesOf(actionValues())) values;
    std::array<QString, 4> panels;
};

// Each action keeps its own point to go back to, also one run inside
// another (a key whose handler the field's own change handler follows, a
// click in a dialog the action opened): the error stops at the nearest
// guard and never passes through the toolkit's event code between them.
// The outer action then gives itself up too, once it returns, and the user
// is told once.
bool FormLogic::runAction(const std::function<void()>& action) {
    const Checkpoint before(*this);
    const bool outermost = actionDepth_ == 0;
    if (outermost) givenUp_ = false;
    auto giveUp = [&] {
        // Nothing the action began to write stays.
        if (db_ && db_->inTransaction()) try {
                db_->rollback();
            } catch (const platform::DbError&) {
            }
        before.restore(*this);
        if (actionGivenUp) actionGivenUp();
    };
    ++actionDepth_;
    try {
        action();
    } catch (const platform::DbError& e) {
        --actionDepth_;
        giveUp();
        givenUp_ = !outermost;
        reportActionDbError(e);
        return false;
    } catch (...) {
        --actionDepth_;
        throw;
    }
    --actionDepth_;
    if (outermost && std::exchange(givenUp_, false)) {
        giveUp();
        return false;
    }
    return true;
}

}  // namespace declaration
