// Which hidden boxes the window's answers would bring onto a page: the
// answers the window takes are tried on the form, which is put back after.
#include <algorithm>
#include <utility>

#include "core/runtime_error.h"
#include "declaration/form/form_logic.h"
#include "platform/db.h"
#include "platform/messagebox.h"

namespace declaration {

namespace {

// The window as the tries see it: a tab an answer brings to the front runs
// its handler on the form, and nothing reaches the widgets.
class PortOfTries : public NullFormPort {
public:
    explicit PortOfTries(FormLogic& logic) : logic_(logic) {}
    void selectTab(TabStrip strip, int tab) override { logic_.selectTab(strip, tab); }

private:
    FormLogic& logic_;
};

}  // namespace

QSet<int> FormLogic::shownByAnswers(const QSet<int>& boxes) {
    QSet<int> shown;
    if (boxes.isEmpty()) return shown;

    // The form as it stands.
    const FormSnapshot before = FormSnapshot::capture(*this);
    auto putBack = [&] { before.restore(*this); };

    // Nothing of the tries reaches the window, the messages, the files or
    // the lists: what the window is told of the form, the tabs and scroll
    // bars it moves, and the procedures that empty a list or an assistant's
    // figures are held back meanwhile; the form is put back as it stood,
    // and they are given back, however the tries end.
    PortOfTries port(*this);
    FormPort* const logicPort = std::exchange(port_, &port);
    FormPort* const modelPort = &m_.port();
    m_.setPort(&port);
    // The handlers the tries run are no step of the form's own.
    const bool tracing = m_.tracing();
    m_.setTracing(false);
    const FormHooks hooks = m_.hooks;
    for (std::function<void()>* hook :
         {&m_.hooks.BorroRer, &m_.hooks.BorraSuministros, &m_.hooks.BorraCasAsi301,
          &m_.hooks.BorraCasCoef, &m_.hooks.unloadForm, &m_.hooks.refrescargrid,
          &m_.hooks.RefrescarGridPER, &m_.hooks.refrescargridTercera})
        *hook = nullptr;
    struct GivenBack {
        std::function<void()> run;
        ~GivenBack() { run(); }
    } givenBack{[&, changed = std::exchange(m_.controls.changed, nullptr),
                 tabShown = std::exchange(showTab, nullptr),
                 scrolls = std::exchange(scrollsChanged, nullptr),
                 taxpayerFocus = std::exchange(focusCmbRuc, nullptr),
                 taxpayers = std::exchange(fillTaxpayers, nullptr),
                 workers = std::exchange(workersChanged, nullptr),
                 close = std::exchange(closeForm, nullptr)] {
        putBack();
        m_.hooks = hooks;
        closeForm = close;
        workersChanged = workers;
        fillTaxpayers = taxpayers;
        focusCmbRuc = taxpayerFocus;
        scrollsChanged = scrolls;
        showTab = tabShown;
        m_.controls.changed = changed;
        m_.setTracing(tracing);
        m_.setPort(modelPort);
        port_ = logicPort;
    }};
    const platform::QuietMessages quiet;

    // The answers the window takes as the form stands: each option of a
    // question but the regime's that is not chosen, and each concept's
    // tick box, given as a click gives it.
    auto offered = [this] {
        std::vector<Given> answers;
        for (const auto& [name, group] : m_.answers.groups()) {
            if (group == &m_.answers.optRenta) continue;
            for (int i = group->first(); i < group->first() + group->count(); ++i) {
                Given g;
                g.group = group;
                g.value = i;
                if (!group->is(i) && windowTakes(g)) answers.push_back(g);
            }
        }
        for (int k = 0; k < 5; ++k) {
            Given g;
            g.tickBox = k;
            g.value = m_.answers.chkConcepto.ticked(k) ? 0 : 1;
            if (windowTakes(g)) answers.push_back(g);
        }
        return answers;
    };
    // The answers given in turn on the form as it stands, as a user gives
    // them once the form is loaded; true once every box shows. A try whose
    // handling fails on what it reads shows nothing; one the engine fails
    // gives the opening up, as a box taken for hidden would lose its amount.
    auto tryAnswers = [&](std::initializer_list<const Given*> given) {
        putBack();
        m_.state.bFormCargado = true;
        try {
            for (const Given* g : given) give(*g);
        } catch (const core::RunTimeError&) {
            return false;
        }
        const PagesShown onSomePage(m_, unansweredAtOpening_);
        for (int n : boxes)
            if (!shown.contains(n) && onSomePage(n)) shown.insert(n);
        return shown.size() == boxes.size();
    };
    const std::vector<Given> first = offered();
    auto offeredFirst = [&first](const Given& b) {
        return std::any_of(first.begin(), first.end(), [&b](const Given& f) {
            return f.sameQuestion(b) && f.value == b.value;
        });
    };
    for (const Given& a : first) {
        if (tryAnswers({&a})) break;
        bool all = false;
        // After it, each answer it opened, and its own question answered
        // again otherwise (a handling need not undo what another did).
        for (const Given& b : offered())
            if ((!offeredFirst(b) || b.sameQuestion(a)) && (all = tryAnswers({&a, &b}))) break;
        if (all) break;
    }
    return shown;
}

}  // namespace declaration
