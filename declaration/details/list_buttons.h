// The buttons under the declaration form's detail lists, their grids'
// double clicks and the amount format of the voucher grids, without
// widgets: each handler works on a ListGrid (the Qt panels wrap a
// QTableView over a QSqlQueryModel in one) and opens the lists' windows by
// name through the form's window registry.
#pragma once

#include <QString>
#include <QVariantMap>

namespace declaration::details {

class DetailLists;

// A list's grid as its buttons see it. Field names are in lower case.
class ListGrid {
public:
    virtual ~ListGrid() = default;
    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0;  // -1 when no row is current
    virtual void setCurrentRow(int row) = 0;
    virtual QVariantMap rowFields(int row) const = 0;
    // Re-reads the data control and redraws.
    virtual void requery() = 0;
    // Moves the focus to a control of the form ("cmdRetencion(0)",
    // "dbgpercepcion(2)", "txtvalor(322)").
    virtual void focus(const QString& control) = 0;
};

class ListButtons {
public:
    explicit ListButtons(DetailLists& lists) : lists_(lists) {}

    void cmdRetencion_Click(int index, ListGrid& grid);
    void cmdPercepcion_Click(int index, ListGrid& grid);
    void cmdTercera_Click(int index, ListGrid& grid);
    void cmdSum_Click(int index, ListGrid& grid);

    void CmdNuevaRazon_Click(ListGrid& workers);
    void cmdDietas_Click(ListGrid& workers);
    void CmdModificaRazon_Click(ListGrid& workers);
    void CmdEliminaRazon_Click(ListGrid& workers);
    void CmdImportar_Click(ListGrid& workers);

    // Grid index 0 withholdings, 1 third category, 2 perceptions.
    void dbgpercepcion_DblClick(int index, ListGrid& grid);
    void GrdDatos_DblClick(ListGrid& workers);

    // The voucher grids show the amount (column 4) in
    // "###,###,###,##0.#0", the other columns as stored.
    static QString dbgpercepcion_FormatText(int column, const QString& value);
    // The window a button opens ("cmdRetencion(0)" gives "frmRetCab"), or
    // an empty text for a button that opens none.
    static QString windowOf(const QString& button);

    struct VoucherList;  // the buttons, window and focus targets of a voucher list

private:
    void voucherClick(const VoucherList& list, int index, ListGrid& grid);
    void workerWindow(ListGrid& workers, const QString& tipoRecibo);
    void workerCountOut(ListGrid& workers);

    DetailLists& lists_;
};

}  // namespace declaration::details
