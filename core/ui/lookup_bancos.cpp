#include "core/ui/lookup_bancos.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

#include "core/globals.h"
#include "core/ui/keyboard_moves.h"
#include "core/ui/window_action.h"
#include "platform/db.h"

namespace {
int px(int twips) {
    return qRound(twips / 15.0);
}

// The hourglass over the load; the default pointer after it, however it
// ended (before a message says why it was given up).
struct LoadPointer {
    LoadPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~LoadPointer() {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
};
}  // namespace

FrmConsultas::FrmConsultas(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    grid_ = new QTableView(this);
    letTabLeaveGrid(grid_);
    grid_->setObjectName(QStringLiteral("grdBancos"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setGeometry(px(120), px(120), px(6720), px(3000));
    model_ = new QSqlQueryModel(this);
    salir_ = new QPushButton(QStringLiteral("&Salir"), this);
    salir_->setGeometry(px(5520), px(3240), px(1320), px(420));
    connect(salir_, &QPushButton::clicked, this, &FrmConsultas::CmdSalir_Click);
    // A list that cannot be read is not shown in part: the load is given
    // up whole, and told once.
    loaded_ = runWindowAction([this] { Form_Load(); });
}

FrmConsultas::~FrmConsultas() = default;

QString FrmConsultas::bankQuery() {
    return QStringLiteral("SELECT MID(ARGUMENTO,1,2) as codigo,mid(FUNCION,1,36) as descrip ") +
           QStringLiteral("FROM PARAM ") +
           QStringLiteral("WHERE NUMERO='004' AND TRIM(ARGUMENTO)<> '00'");
}

void FrmConsultas::Form_Load() {
    // The size given counts the frame and the caption, as the window
    // system measures it.
    setFixedSize(px(7065) - 8, px(4140) - 28);
    const LoadPointer pointer;
    setWindowTitle(QStringLiteral("Consulta de Bancos"));
    if (goBaseDatos) readInto(model_, *goBaseDatos, bankQuery());
    model_->setHeaderData(0, Qt::Horizontal, QStringLiteral("Código"));
    model_->setHeaderData(1, Qt::Horizontal, QStringLiteral("Descripción"));
    grid_->setModel(model_);
    grid_->setEnabled(model_->rowCount() > 0);
    grid_->setColumnWidth(0, px(900));
    grid_->horizontalHeader()->setStretchLastSection(true);
}

void FrmConsultas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (grid_->isEnabled()) grid_->setFocus();
}

void FrmConsultas::CmdSalir_Click() {
    grid_->setModel(nullptr);
    model_->clear();
    close();
}
