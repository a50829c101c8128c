// The worker dialog's grid of working receipts (GrdDocumentos over its data
// control): the rows of a statement over TMPF985RDDET as stored, the
// current row, and the thirteen columns as the grid shows them.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <vector>

namespace platform {
class Database;
}

namespace receipts {

inline constexpr int kReceiptColumns = 13;

class ReceiptGrid {
public:
    // Binds the grid to a condition on TMPF985RDDET (bound values) and
    // reads its rows; the first row becomes current. Throws DbError.
    void bind(platform::Database& db, const QString& where, const QVariantList& params);
    void requery(platform::Database& db);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    // A stored row by lower-case column name (rowid included).
    const QVariantMap& row(int index) const { return rows_.at(index); }
    // The text a column shows for a row (captions and formats of the grid).
    QString cell(int row, int column) const;
    QString currentCell(int column) const;
    static QString caption(int column);
    static QString amountText(const QVariant& value);

    const QString& where() const { return where_; }
    const QVariantList& params() const { return params_; }

    std::array<bool, kReceiptColumns> visible{};

    ReceiptGrid() { visible.fill(true); }

private:
    QString where_;
    QVariantList params_;
    std::vector<QVariantMap> rows_;
    int current_ = -1;
};

}  // namespace receipts
