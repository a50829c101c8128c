// The answers of the declaration form's questions as the box engine reads
// them: option arrays (one chosen at most) and the tick boxes of the
// rectified concepts. The windows of the questions bind to these; choosing
// an option from code runs its click hook as a user's click would.
#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace declaration {

// An option array indexed by meaning (yes/no pairs: 0 "No", 1 "Si").
class OptionGroup {
public:
    // Indices first .. first + count - 1 (Opt_A uses 1 and 2).
    explicit OptionGroup(int count = 2, int first = 0);

    bool is(int index) const;  // the option of that index is chosen
    int chosen() const;        // the chosen index, or -1 when unanswered
    bool answered() const { return chosen() >= 0; }

    // Chooses an option (the others become unchosen) and runs the click
    // hook with its index, as a click or setting Value = True does.
    void choose(int index);
    // Sets an option's value without running the click hook (setting
    // Value = False raises no click).
    void setValue(int index, bool value);
    // Leaves the question unanswered, without the click hook.
    void clear();

    bool enabled(int index) const;
    void setEnabled(int index, bool enabled);
    void setAllEnabled(bool enabled);

    int first() const { return first_; }
    int count() const { return static_cast<int>(values_.size()); }
    // Takes the other group's choice and open options; the click hook stays.
    void takeValues(const OptionGroup& other);

    // The click handler (filled by the questions' handlers).
    std::function<void(int)> onClick;

private:
    bool valid(int index) const { return index >= first_ && index < first_ + count(); }
    int first_;
    std::vector<char> values_;
    std::vector<char> enabled_;
};

// The tick boxes of the concepts a rectifying declaration rectifies:
// 0 "IGV", 1 "Renta (3ra-RER)", 2 "Retenciones de 4ta e IES", 3 "IEV", 4 "IVAP".
class CheckGroup {
public:
    explicit CheckGroup(int count = 5);
    bool ticked(int index) const;
    bool anyTicked() const;
    // Ticks or unticks; the click hook runs when the value changes.
    void setTicked(int index, bool ticked);
    bool enabled(int index) const;
    void setEnabled(int index, bool enabled);
    // Takes the other group's ticks and open boxes; the click hook stays.
    void takeValues(const CheckGroup& other);
    std::function<void(int)> onClick;

private:
    std::vector<char> values_;
    std::vector<char> enabled_;
};

// Income regime indices of optRenta.
namespace renta {
inline constexpr int General = 0;
inline constexpr int Especial = 1;
inline constexpr int Amazonia = 2;
inline constexpr int Frontera = 3;
inline constexpr int Convenio = 4;
inline constexpr int Mype = 5;
}  // namespace renta

inline constexpr int No = 0;
inline constexpr int Si = 1;

// Every answer the box engine reads or writes.
struct Answers {
    // Every option chosen and every concept ticked, as one text.
    QString fingerprint() const;
    // Takes every answer and every open option of `other`, without running
    // a click hook; the hooks stay those of this form.
    void takeValues(const Answers& other);
    // Every option group with the name of its option array on the form, in
    // one order.
    std::vector<std::pair<const char*, OptionGroup*>> groups();
    std::vector<std::pair<const char*, const OptionGroup*>> groups() const;

    OptionGroup OptRectifica;    // "¿La presente declaración rectifica o sustituye a otra?"
    CheckGroup chkConcepto;      // rectified concepts
    OptionGroup optRenta{6};     // income regime (renta::General ...)
    OptionGroup optDl885;        // "¿Se ha acogido a la Ley 27360?"
    OptionGroup Opt_A{2, 1};     // 1 "Sistema A - Coeficiente", 2 "Sistema B (%)"
    OptionGroup OptConv;         // the income-statement question
    OptionGroup OptLimite;       // income above 300 tax units
    OptionGroup optCopAgra;      // partner of an agrarian cooperative
    OptionGroup OptResSusRenta;  // approved suspension of the payments on account
    OptionGroup optIgvJusto;     // IGV JUSTO deferral
    OptionGroup optGra;          // non-taxed or IEV sales in the last 12 months
    OptionGroup optArroz;
    OptionGroup optAdqArroz;
    OptionGroup optClientes;
    OptionGroup optProveedor;
    OptionGroup optTercera;
    OptionGroup optExonerado;
    OptionGroup optIvap;
    OptionGroup optIev;
    OptionGroup optLiq;
    OptionGroup optAct;
    OptionGroup optSum;
    OptionGroup optSusPag;
    OptionGroup optcoef;
};

}  // namespace declaration
