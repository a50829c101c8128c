// The rows a host installation starts with: the parameter rows the host
// keeps itself (code tables, tax units, rates the update does not bring),
// the message texts read by code, the users and a few demo taxpayers.
// Test fixtures may use them too.
#pragma once

#include <QList>
#include <QString>

namespace platform {
class Database;
}

namespace host {

struct ParamRow {
    QString numero;
    QString argumento;
    QString funcion;
    QString correl;
};

struct MessageRow {
    QString code;  // four digits
    QString text;
};

struct UserRow {
    QString user;
    QString name;
    QString type;  // "0" sees every taxpayer
};

struct TaxpayerRow {
    QString ruc;
    QString name;
    QString user;  // the user the taxpayer belongs to
};

// Parameter rows of the host (PARAM), in insertion order.
const QList<ParamRow>& hostParamRows();
// Message texts (ERROR) by code.
const QList<MessageRow>& hostMessages();
// Users (CLAVES): one of type "0" and one who sees only his own taxpayers.
const QList<UserRow>& hostUsers();
// Demo taxpayers (CONT and IDENT), all of document type 6 with valid RUCs.
const QList<TaxpayerRow>& demoTaxpayers();

// A box row of a declaration (DET, HDET): the box and its value as stored.
struct BoxRow {
    QString box;
    QString value;
};
// The box rows of the demo's saved declaration of March 2024 for the
// taxpayer `ruc`: sales and purchases at 18 %, the General regime, every
// question "No", saved by the declaration program of `version`. They are
// the rows that program's Grabar stores for it, so that its first
// Modificar opens it as saved; only the rows whose values come from the
// installation's parameter rows (the control sum 722 and the version date
// the PARAM 856 row names) are left to the one who writes them.
QList<BoxRow> demoSavedDeclarationRows(const QString& ruc, const QString& version);

// The user written as SysUser of a new installation (type "0").
QString defaultSysUser();

// Inserts every row above into a database that holds the host tables;
// rows whose key already exists are left as they are. Throws
// platform::DbError when a statement cannot run.
void insertHostRows(platform::Database& db);

}  // namespace host
