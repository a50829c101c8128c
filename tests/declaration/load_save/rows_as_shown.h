// What Grabar stores of the boxes as the form shows them, against the box
// rows it stored: a box shown empty writes no row, one that shows 0 writes
// 0, every other the amount it shows.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <string>

#include "declaration/boxes/box_array.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/load_save/persistence.h"

namespace declaration::testing {

// Every box the save keeps, by its three-digit number: the value its row
// takes from what the box shows ("" for no row).
inline std::map<QString, QString> rowsAsShown(const DeclarationModel& m) {
    std::map<QString, QString> rows;
    for (int n : kBoxNumbers) {
        if (!m.saveStores(n)) continue;
        const QString box = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        rows[box] = storedBoxValue(box, m.text(n)).value_or(QString());
    }
    return rows;
}

// The boxes whose row is not what the form showed ("" when every one is).
inline std::string storedOtherwiseThanShown(const std::map<QString, QString>& shown,
                                            const std::map<QString, QString>& rows) {
    QStringList out;
    for (const auto& [box, value] : shown) {
        const auto it = rows.find(box);
        const QString row = it == rows.end() ? QString() : it->second;
        if (row != value) out << QStringLiteral("%1 shown '%2', row '%3'").arg(box, value, row);
    }
    return out.join(QStringLiteral("; ")).toStdString();
}

}  // namespace declaration::testing
