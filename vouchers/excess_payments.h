// The excess payments behind box 336 without widgets: the list window
// (frmLstDetFuenteExt) with its total, and the entry of one payment
// (frmDetalleFuenteExt). Rows of the declaration in hand only.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "declaration/control_states.h"

namespace platform {
class Database;
}

namespace vouchers {

// The list's seven columns, in the order the entry window reads them.
extern const char* const kExcessColumns[7];

class ExcessList {
public:
    explicit ExcessList(platform::Database& db) : db_(db) {}

    static QString caption() { return QStringLiteral("Asistente de la Casilla 336"); }
    platform::Database& database() { return db_; }

    // Opens the entry window (new or on the current row); set by the view
    // (tests answer it themselves).
    std::function<void(const QVariantMap& row)> onDetail;
    std::function<void()> onClose;
    std::function<void()> onRowsChanged;

    std::vector<QVariantMap> rows;  // the seven columns by name
    int current = -1;
    QString TxtTotalEmpresas;
    bool closed = false;

    // The statement of the grid and its bound values.
    static QString statement();
    static QVariantList params();

    // What an action may change, to be put back when it is given up.
    struct State {
        std::vector<QVariantMap> rows;
        int current;
        QString TxtTotalEmpresas;
        bool closed, nuevoDetalle;
    };
    State state() const;
    void restore(const State& s);

    void Form_Load();
    void cmdAccion_Click(int index);  // 0 Nuevo, 1 Modificar, 2 Eliminar, 3 Salir
    void grdDetalleCasilla_DblClick() { cmdAccion_Click(1); }
    QVariantMap currentRow() const;
    // The total text of the working rows ("" without rows); a statement
    // that fails throws, as the form's reading of it.
    static QString total(platform::Database& db);

private:
    void refresh();
    void finalSteps(int position);
    void close();

    platform::Database& db_;
};

class ExcessDetail {
public:
    explicit ExcessDetail(platform::Database& db);

    static QString caption() {
        return QStringLiteral(
            "Detalle de la casilla 336 - Pagos a cuenta en exceso del presente ejercicio");
    }
    static QStringList formItems();
    static QStringList taxItems();

    std::function<void(const QString& control)> onFocus;
    std::function<void()> onFocusNext;
    std::function<void()> onClose;
    std::function<void()> onClearClipboard;
    std::function<void(bool on)> onHourglass;

    declaration::ControlStates ctl;
    QStringList forms = formItems();  // CboTipDocND
    QStringList taxes = taxItems();   // CboTributo
    int formIndex = -1;
    int taxIndex = -1;
    bool bCargando = false;
    bool bModificado = false;
    bool closed = false;

    QString text(const QString& control) const { return ctl.text(control); }
    void setFieldText(const QString& control, const QString& text) { ctl.at(control).text = text; }

    void Form_Load(const QVariantMap& row = {});
    void cmdAccion_Click(int index);  // 0 Aceptar, 1 Salir
    void txtNumDocND_KeyPress(int& key);
    void TxtMtoImpuesto_KeyPress(int& key);
    void KeyDown(const QString& control, int keyCode, int shift);
    void MouseDown(const QString& control, int button);

    // What an action may change, to be put back when it is given up.
    struct State {
        std::map<QString, declaration::ControlState> ctl;
        int formIndex, taxIndex;
        bool bCargando, bModificado, closed;
    };
    State state() const {
        return {ctl.states(), formIndex, taxIndex, bCargando, bModificado, closed};
    }
    void restore(const State& s);
    platform::Database& database() { return db_; }

    void LimpiaTextos();
    static int BuscaCombo(const QStringList& items, const QString& busqueda, int lenLlave);
    bool ValidaDetalle();
    bool GrabarDetalle();

    static inline const QString kForm = QStringLiteral("CboTipDocND");
    static inline const QString kOrden = QStringLiteral("txtNumDocND");
    static inline const QString kPeriodo = QStringLiteral("MkePer");
    static inline const QString kFecha = QStringLiteral("mskFecPres");
    static inline const QString kTributo = QStringLiteral("CboTributo");
    static inline const QString kImporte = QStringLiteral("TxtMtoImpuesto");

private:
    void focus(const QString& control);
    // Closes once the action in course stands.
    void close();
    bool fail(const QString& text, const QString& focus);
    bool save();

    platform::Database& db_;
};

}  // namespace vouchers
