// The IGV box assistant (frmAsisIgv): up to four rows of a base and a tax
// sub-box, one row per IGV rate in force (rate mode) or per bound row of
// box 126 (bound mode); its totals become the box and its tax box.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "assistants/assistant_field.h"

namespace declaration {
class DeclarationModel;
class DeclarationLookups;
}  // namespace declaration

namespace platform {
class Database;
}

namespace assistants {

// The parameter rows the assistant reads, behind an interface so that the
// model runs without a database.
class AssistantLookups {
public:
    virtual ~AssistantLookups() = default;
    // PARAM 998 rows of the tax code whose start period is not after
    // `upTo`, ordered by start period: (start period, rate text).
    virtual QList<QPair<QString, QString>> rateRows(const QString& codigo, const QString& upTo) = 0;
    // PARAM 816 bound rows of kind 2 applying to the assistant whose start
    // is not after the period, ordered by argument: (argument, function).
    virtual QList<QPair<QString, QString>> boundRows(const QString& periodo) = 0;
};

class DbAssistantLookups : public AssistantLookups {
public:
    explicit DbAssistantLookups(platform::Database& db) : db_(db) {}
    QList<QPair<QString, QString>> rateRows(const QString& codigo, const QString& upTo) override;
    QList<QPair<QString, QString>> boundRows(const QString& periodo) override;

private:
    platform::Database& db_;
};

class AsisIgv {
public:
    AsisIgv(declaration::DeclarationModel& model, declaration::DeclarationLookups& params,
            AssistantLookups& lookups);

    WindowHooks hooks;

    // ---- State of the window --------------------------------------------------
    int CasIndice = 0;
    bool bCargoAsis = false;
    QString aTasas[9];  // 1-based
    int nFilas = 0;
    bool bAvisoLimite = false;
    QString sAvisoLimite;
    double dLimiteInf = 0;
    double dLimiteSup = 0;

    QString caption;
    int helpContext = 1022;
    Field TxtValorIgv[11];  // 1..10
    struct Label {
        QString caption;
        bool visible = true;
    };
    Label lblNumCas[11];  // 1..10
    Label lblTasVig[5];   // 1..4
    bool frame1Enabled = true;
    bool aceptarEnabled = true;
    bool boundMode() const { return CasIndice == 126; }
    // Fields in the order Tab visits them.
    QList<int> tabOrder;

    // ---- Procedures -------------------------------------------------------------
    void Form_Load(int casIndice);
    void IniIgvAsi(const QString& codigo);
    void IniLimitesAsi();
    void CargoIgv();
    void CalcularBase();
    void CalcularTributo();
    bool ValidaAsis();
    void GraboArray();

    // ---- Events (the window forwards them) --------------------------------------
    // A field's text as typed or written; its change handler runs when it differs.
    void setText(int i, const QString& text);
    void TxtValorIgv_Change(int i);
    void TxtValorIgv_GotFocus(int i);
    void TxtValorIgv_KeyPress(int i, int& keyAscii);
    void TxtValorIgv_LostFocus(int i);
    void TxtValorIgv_KeyDown(int i, int keyCode, int shift);
    void TxtValorIgv_MouseDown(int i, int button);
    // 0 Aceptar, 1 Salir; answers whether the window closes.
    bool cmdAceptar_Click(int index);

private:
    bool isBase(int i) const { return i >= 1 && i <= 8 && i % 2 == 1; }
    bool isTax(int i) const { return i >= 1 && i <= 8 && i % 2 == 0; }
    int labelBox(int i) const { return lblNumCas[i].caption.toInt(); }
    void changed() {
        if (hooks.changed) hooks.changed();
    }

    declaration::DeclarationModel& model_;
    declaration::DeclarationLookups& params_;
    AssistantLookups& lookups_;
};

}  // namespace assistants
