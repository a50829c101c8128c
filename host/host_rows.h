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

// The user written as SysUser of a new installation (type "0").
QString defaultSysUser();

// Inserts every row above into a database that holds the host tables;
// rows whose key already exists are left as they are. Throws
// platform::DbError when a statement cannot run.
void insertHostRows(platform::Database& db);

}  // namespace host
