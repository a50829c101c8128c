// The supply-number window (frmSum) without widgets: each Aceptar adds one
// number of the declaration in hand; the form's supplies list, its label
// and the count follow at once.
#pragma once

#include <QString>
#include <functional>

namespace platform {
class Database;
}
namespace declaration {
class DeclarationModel;
}

namespace vouchers {

class Supplies {
public:
    Supplies(declaration::DeclarationModel& model, platform::Database& db)
        : model_(model), db_(db) {}

    static QString caption() { return QStringLiteral("Número de suministros"); }
    static constexpr int kMaxLength = 15;

    std::function<void()> onFocusNext;
    std::function<void()> onClose;
    std::function<void()> onClearClipboard;

    QString txtSum;
    bool bModificado = false;
    bool closed = false;

    void cmdNumSum_Click(int index);  // 0 Aceptar, 1 Salir
    void txtSum_KeyPress(int& key);
    void txtSum_KeyDown(int keyCode, int shift);
    void cmdNumSum_MouseDown(int button);

    // What an action may change, to be put back when it is given up.
    struct State {
        QString txtSum;
        bool bModificado, closed;
    };
    State state() const { return {txtSum, bModificado, closed}; }
    void restore(const State& s) {
        txtSum = s.txtSum;
        bModificado = s.bModificado;
        closed = s.closed;
    }
    platform::Database& db() { return db_; }

    bool ValidaSuministro();
    bool GrabarDet();
    void LimpiaTextos() { txtSum.clear(); }
    // The form's supplies list rebound to the working table (the form's
    // deletion calls it too).
    static void refrescargrid(declaration::DeclarationModel& model);

private:
    bool aceptar();
    // Closes once the action in course stands.
    void close();

    declaration::DeclarationModel& model_;
    platform::Database& db_;
};

}  // namespace vouchers
