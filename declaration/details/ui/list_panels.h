// The panels of the declaration form's detail lists: the withholding
// certificates, the perception vouchers, the third-category withholdings
// and the supply numbers, each a grid over its working table with its
// buttons and labels; and the worker buttons acting on the form's own
// workers grid. The windows only bind: the handlers are ListButtons'.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "declaration/details/detail_lists.h"
#include "declaration/details/list_buttons.h"

class QWidget;
class QTableView;
class QSqlQueryModel;

namespace declaration::details {

// A grid on the screen: a QTableView over a QSqlQueryModel that runs the
// statement its data control is bound to, requeried when the list
// reports a change. `focus` gets the controls that are not the grid's.
class QtListGrid : public ListGrid {
public:
    QtListGrid(DeclarationModel& model, platform::Database& db, DataControl control,
               QTableView* view, QSqlQueryModel* data,
               std::function<void(const QString&)> focus = {});
    ~QtListGrid() override;
    QtListGrid(const QtListGrid&) = delete;
    QtListGrid& operator=(const QtListGrid&) = delete;

    int rowCount() const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    QVariantMap rowFields(int row) const override;
    void requery() override;
    void focus(const QString& control) override;
    // Whether the grid's last read went through (none yet: false).
    bool read() const { return read_; }

    // Runs after every requery (the panels refresh their labels).
    std::function<void()> requeried;

private:
    DeclarationModel& model_;
    platform::Database& db_;
    DataControl control_;
    QTableView* view_;
    QSqlQueryModel* data_;
    std::function<void(const QString&)> focus_;
    int listener_ = 0;
    bool read_ = false;
};

// The four panels, each in `parent`.
QWidget* createRetencionesPanel(DeclarationModel& model, platform::Database& db, QWidget* parent);
QWidget* createPercepcionesPanel(DeclarationModel& model, platform::Database& db, QWidget* parent);
QWidget* createTerceraPanel(DeclarationModel& model, platform::Database& db, QWidget* parent);
QWidget* createSuministrosPanel(DeclarationModel& model, platform::Database& db, QWidget* parent);

// Shows again, in every panel under `root`, the labels, buttons and grid
// state the model holds (the form's procedures change them while a panel
// is out of sight).
void refreshListPanels(QWidget* root);

// Reads again the grid of every panel under `root` whose last read did not
// go through (a grid made with the form reads before the declaration is
// loaded, and passes a failure over); throws the database's error when one
// fails again.
void readPanelsNotRead(QWidget* root);

// Puts each panel into the form's place of that name ("retenciones",
// "percepciones", "tercera", "suministros"); a missing place is skipped.
// Installs the list hooks first when the model has none.
void installListPanels(std::function<QWidget*(const QString&)> place, DeclarationModel& model,
                       platform::Database& db);

// The worker buttons' handlers on the form's GrdDatos and its DtaNew. The
// form connects its buttons (CmdNuevaRazon, cmdDietas, CmdModificaRazon,
// CmdEliminaRazon, CmdImportar) and the grid's double click to these.
class WorkerButtons {
public:
    WorkerButtons(DeclarationModel& model, platform::Database& db, QTableView* GrdDatos,
                  QSqlQueryModel* DtaNew, std::function<void(const QString&)> focus = {});
    void CmdNuevaRazon_Click() { buttons_.CmdNuevaRazon_Click(grid_); }
    void cmdDietas_Click() { buttons_.cmdDietas_Click(grid_); }
    void CmdModificaRazon_Click() { buttons_.CmdModificaRazon_Click(grid_); }
    void CmdEliminaRazon_Click() { buttons_.CmdEliminaRazon_Click(grid_); }
    void CmdImportar_Click() { buttons_.CmdImportar_Click(grid_); }
    void GrdDatos_DblClick() { buttons_.GrdDatos_DblClick(grid_); }
    ListGrid& grid() { return grid_; }
    // As readPanelsNotRead, for the workers' grid.
    void readIfNotRead() {
        if (!grid_.read()) grid_.requery();
    }

private:
    std::shared_ptr<DetailLists> lists_;
    QtListGrid grid_;
    ListButtons buttons_;
};

}  // namespace declaration::details
