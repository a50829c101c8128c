// The withholdings (frmrepret) and perceptions (frmrepper) listing
// windows: a taxpayer and a period with a saved declaration give one grid
// row per payment voucher; three buttons preview (kept in the spool),
// print directly, or send the listing to the spool.
#pragma once

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace reports {

class FrmRepRetPer : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Retenciones, Percepciones };
    explicit FrmRepRetPer(Kind kind, QWidget* parent = nullptr);
    ~FrmRepRetPer() override;

    bool HayData = false;
    // False when the load was given up (its database error told): the
    // window is not to be shown.
    bool loaded() const { return loaded_; }

    // Loads the value list of grid column 6; the number of voucher types.
    double CargarRepPer(const QString& tipoLista);
    // Runs the listing query for gsRuc and gsPeriodo into goRsReporte; a
    // failure is told, and the grid, HayData and Label5 stay as they were.
    void CargarGrilla();
    bool ValidaPerConsulta() const;
    void BotonesActivos();

    void cmdPreliminar_Click();
    void cmdImprimir_Click();
    void cmdSpool_Click();

    QComboBox* CmbRuc = nullptr;
    QLineEdit* MkePeriodo = nullptr;
    QTableView* dbgrepper = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdPreliminar = nullptr;
    QPushButton* cmdSpool = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;

    // The text of a grid cell as shown (row and column from 0).
    QString cellText(int row, int column) const;
    int rowCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void taxpayerChosen();
    void periodChanged();
    // CargarGrilla's work; throws DbError.
    void readGrid();
    // Runs a step of the window whole; a database error is told with the
    // window's own message (a wait the user stopped with its own text).
    bool guarded(const std::function<void()>& action);
    // Steps 1 and 4 of every report action around its own work on the
    // database, and what shows its outcome after it.
    void reportAction(const QString& emptyMessage, bool stopWhenEmpty,
                      const std::function<void()>& work, const std::function<void()>& after);
    // The listing registered in the spool and written, in one go.
    std::optional<QString> registerAndWrite();
    QString reportCode() const;

    Kind kind_;
    bool loading_ = true;
    bool loaded_ = false;
    // The taxpayer and the period text the grid was last read for, and
    // where the period's cursor stood then: a choice or a key whose
    // listing cannot be read goes back to them.
    int taxpayerShown_ = -1;
    QString periodShown_;
    int periodCursor_ = 0;
    QSqlQueryModel* model_ = nullptr;
    QHash<int, QString> voucherTypes_;  // value list of column 6
};

}  // namespace reports
