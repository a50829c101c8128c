// A user's action on the declaration form as a whole: a database error in
// the middle of it leaves the form, the values it sets program-wide and
// the database as they stood before it, and is told.
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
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
    // What an action keeps of a list it may change: the list's first `kept`
    // items stand as they were when the action began, and `tail` holds the
    // items that stood after them. A list the action only adds to keeps
    // nothing but its length, however long it is.
    template <typename T>
    struct KeptTail {
        explicit KeptTail(const std::vector<T>& list) : kept(list.size()) {}
        // Before the list changes from its item `from` on.
        void changing(const std::vector<T>& list, size_t from) {
            if (from >= kept) return;
            tail.insert(tail.begin(), list.begin() + static_cast<std::ptrdiff_t>(from),
                        list.begin() + static_cast<std::ptrdiff_t>(kept));
            kept = from;
        }
        void putBack(std::vector<T>& list) const {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
            list.insert(list.end(), tail.begin(), tail.end());
        }

        size_t kept;
        std::vector<T> tail;
    };

    explicit Checkpoint(const FormLogic& f)
        : form(FormSnapshot::capture(f)),
          loaded(f.loaded_),
          unansweredAtOpening(f.unansweredAtOpening_),
          hadStart(f.start_.has_value()),
          given(f.given_),
          typed(f.typed_),
          resolution(f.resolution_),
          refusals(f.refusals_),
          refusedIn(f.refusedIn_),
          laidOutFor(f.laidOutFor_),
          layOutAgain(f.layOutAgain_),
          storedPercentage(f.storedPercentage_),
          storedCoefficient(f.storedCoefficient_),
          coefficientFigures(f.m_.coefficientFigures),
          percentageTyped(f.m_.percentageTyped),
          coefficientTyped(f.m_.coefficientTyped),
          caption(f.m_.caption),
          values(copiesOf(actionValues())) {
        for (int i = 0; i < 4; ++i)
            panels[i] = core::statusPanels().panel(static_cast<core::StatusPanel>(i));
    }

    void restore(FormLogic& f) const {
        form.restore(f);
        f.loaded_ = loaded;
        f.unansweredAtOpening_ = unansweredAtOpening;
        // The start is taken once, by the first period accepted, and kept.
        if (!hadStart) f.start_.reset();
        // An action running around this one keeps what this one changed.
        f.changingGiven(given.kept);
        f.changingTyped(typed.kept);
        given.putBack(f.given_);
        typed.putBack(f.typed_);
        f.resolution_ = resolution;
        f.refusals_ = refusals;
        f.refusedIn_ = refusedIn;
        f.laidOutFor_ = laidOutFor;
        f.layOutAgain_ = layOutAgain;
        f.storedPercentage_ = storedPercentage;
        f.storedCoefficient_ = storedCoefficient;
        f.m_.coefficientFigures = coefficientFigures;
        f.m_.percentageTyped = percentageTyped;
        f.m_.coefficientTyped = coefficientTyped;
        f.m_.caption = caption;
        actionValues() = values;
        for (int i = 0; i < 4; ++i)
            core::statusPanels().setPanel(static_cast<core::StatusPanel>(i), panels[i]);
    }

    FormSnapshot form;
    bool loaded;
    unsigned unansweredAtOpening;
    bool hadStart;
    KeptTail<Step> given;
    KeptTail<std::pair<int, QString>> typed;
    FormState::SetAsideResolution resolution;
    std::vector<platform::QuietMessages::Box> refusals;
    QString refusedIn;
    QString laidOutFor;
    bool layOutAgain;
    // The payment's inputs that the form's snapshot leaves to their writers.
    QString storedPercentage, storedCoefficient;
    std::optional<std::pair<double, double>> coefficientFigures;
    bool percentageTyped, coefficientTyped;
    QString caption;
    decltype(copiesOf(actionValues())) values;
    std::array<QString, 4> panels;
};

void FormLogic::changingGiven(size_t from) {
    for (Checkpoint* c : checkpoints_) c->given.changing(given_, from);
}

void FormLogic::changingTyped(size_t from) {
    for (Checkpoint* c : checkpoints_) c->typed.changing(typed_, from);
}

void FormLogic::wholeOrNothing(const std::function<void()>& step) {
    Checkpoint before(*this);
    checkpoints_.push_back(&before);
    try {
        step();
    } catch (const platform::DbError&) {
        checkpoints_.pop_back();
        before.restore(*this);
        throw;
    } catch (...) {
        checkpoints_.pop_back();
        throw;
    }
    checkpoints_.pop_back();
}

// Each action keeps its own point to go back to, also one run inside
// another (a key whose handler the field's own change handler follows, a
// click in a dialog the action opened): the error stops at the nearest
// guard and never passes through the toolkit's event code between them.
// The outer action then gives itself up too, once it returns, and the user
// is told once.
bool FormLogic::runAction(const std::function<void()>& action) {
    // A statement that fails inside the action ends it here, told once,
    // rather than in a box of its own with the action going on.
    const platform::ActionScope scope;
    Checkpoint before(*this);
    const bool outermost = actionDepth_ == 0;
    if (outermost) {
        givenUp_ = false;
        periodFieldGivenUp_.clear();
    }
    auto giveUp = [&] {
        // Nothing the action began to write stays.
        if (db_ && db_->inTransaction()) try {
                db_->rollback();
            } catch (const platform::DbError&) {
            }
        before.restore(*this);
        // A change of period given up (stopped, or a fault): the field
        // shows the period the window stands for. Typed over part of another
        // period, whose keys changed the window, that period is laid out
        // again as the field is left.
        QString& field = m_.controls.at(QStringLiteral("MkePeriodo")).text;
        if (!periodFieldGivenUp_.isEmpty() && field != periodFieldGivenUp_) {
            field = periodFieldGivenUp_;
            layOutAgain_ = true;
        }
        if (actionGivenUp) actionGivenUp();
    };
    ++actionDepth_;
    checkpoints_.push_back(&before);
    auto leave = [&] {
        --actionDepth_;
        checkpoints_.pop_back();
    };
    try {
        action();
    } catch (const platform::DbError& e) {
        leave();
        giveUp();
        givenUp_ = !outermost;
        reportActionDbError(e);
        return false;
    } catch (...) {
        leave();
        throw;
    }
    leave();
    if (outermost && std::exchange(givenUp_, false)) {
        giveUp();
        return false;
    }
    return true;
}

}  // namespace declaration
