#include "core/ui/lookup_bancos.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include "core/globals.h"
#include "core/ui/keyboard_moves.h"
#include "platform/db.h"

namespace {
int px(int twips) {
    return qRound(twips / 15.0);
}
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
    Form_Load();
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(QStringLiteral("Consulta de Bancos"));
    if (goBaseDatos) {
        QSqlQuery query(goBaseDatos->qt());
        query.exec(bankQuery());
        model_->setQuery(std::move(query));
        while (model_->canFetchMore()) model_->fetchMore();
    }
    model_->setHeaderData(0, Qt::Horizontal, QStringLiteral("Código"));
    model_->setHeaderData(1, Qt::Horizontal, QStringLiteral("Descripción"));
    grid_->setModel(model_);
    grid_->setEnabled(model_->rowCount() > 0);
    grid_->setColumnWidth(0, px(900));
    grid_->horizontalHeader()->setStretchLastSection(true);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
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
