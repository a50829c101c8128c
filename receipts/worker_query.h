// The query of the workers saved with declarations (frmConsulta01) without
// widgets: the declarant and period, the filters, the order, the rows found
// (which are also the workers listing's rows) and the three outputs.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>

#include "declaration/control_states.h"
#include "receipts/dialog_ports.h"

namespace platform {
class Database;
class DbError;
}  // namespace platform

namespace receipts {

inline constexpr int kQueryColumns = 15;

class WorkerQuery {
public:
    explicit WorkerQuery(platform::Database& db);

    DialogPorts ports;
    std::function<void(bool on)> hourglass;
    // The viewer: "Vprevia" previews the file (a bare name in the report
    // folder), any other type prints it.
    std::function<void(const QString& name, const QString& tipo)> muestraReporte;

    // The draws of the print's file name (0 up to 1); empty: the run's own.
    std::function<double()> random;

    static QString caption() { return QStringLiteral("Independientes "); }

    // ---- Controls ----
    ComboState CmbRuc, cmbRep;
    QString MkePeriodo = QStringLiteral("__/____");  // MM/YYYY with its "_"
    // Texts of txtNroRuc, txtPaterno, txtMaterno, txtNombre1; caption of
    // Label5; Frame6 visible; the output buttons enabled.
    declaration::ControlStates controls;
    int Option1 = 0;  // order
    int Option3 = 0;  // RUC state
    bool HayData = false;
    QString sOrden, sTipo;

    // The rows shown (15 columns, as the grid shows them) and the current one.
    const std::vector<QStringList>& gridRows() const { return grid_; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    static QString columnCaption(int column);
    static int maxLength(const QString& control);

    // The last statement run and its values.
    const QString& lastSql() const { return lastSql_; }
    const QVariantList& lastParams() const { return lastParams_; }

    // ---- Actions ----
    // Runs one event of the window whole: on a database error the window
    // and what it set for the listing are put back as they were, and the
    // error is told once (a wait the user stopped with its own text).
    // False when given up.
    bool act(const std::function<void()>& action);

    // ---- Procedures ----
    void Form_Load();
    void CargarDesCon();
    void BuscaIndependientes();
    bool ValidaPerConsulta() const;
    void BotonesActivos();

    // ---- Events ----
    void CmbRuc_Click(int index);
    void cmbRep_Click(int index);
    void Option1_Click(int index);
    void Option3_Click(int index);
    void MkePeriodo_Change(const QString& text);
    void setText(const QString& control, const QString& text);  // the four filter boxes
    void GotFocus(const QString& control);
    // KeyDown of CmbRuc: true when the key is discarded (all but F1).
    static bool CmbRuc_KeyDown(int keyCode) { return keyCode != 112; }
    void KeyPress(const QString& control, int& keyAscii);
    void cmdPreliminar_Click();
    void cmdImprimir_Click();
    void cmdSpool_Click();
    void cmdSalir_Click();
    void dbgNombre_DblClick() { cmdPreliminar_Click(); }

private:
    struct State;
    State state() const;
    void restore(const State& state);
    void open(const QString& sql, const QVariantList& params, bool load);
    // An output's failure: its own message, a stopped wait with its text.
    void outputFailed(const platform::DbError& error, bool fileNotFoundSilent);
    // Preview and spool: a spool row, the listing written into its file.
    QString writeListing(bool& whole);
    void endOutput(int remembered);
    void focus(const QString& control);

    platform::Database& db_;
    std::vector<QStringList> grid_;
    int current_ = -1;
    std::map<int, QString> typeNames_;  // column 14's value list
    QString lastSql_;
    QVariantList lastParams_;
};

// "Error tecnico: " with the signed number, the standard text of the number
// and "Intente nuevamente por favor." (critical, title "Error").
void showTechnicalError(int number);

// A typed text as the beginning of a LIKE pattern: "%", "_" and the escape
// character itself stand for themselves.
QString likePrefix(const QString& text);

}  // namespace receipts
