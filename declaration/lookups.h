// The database reads the box engine needs, behind a small interface so
// that the model runs (and is tested) without a database.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace platform {
class Database;
}

namespace declaration {

// A PARAM 881 row: the main box of an IGV assistant, its base and tax
// boxes and its sub-boxes (each 200 to 499), in the order of the row.
struct AssistantRow {
    int mainBox = 0;
    int baseBox = 0;
    int taxBox = 0;
    QList<int> subBoxes;
};

// A stored month of the IGV proportion (COEF / HCOEF).
struct CoefRow {
    QString perDecMto;                                // YYYYMM
    std::optional<double> venNac, exporta, venNoGra;  // nullopt for Null
};

class DeclarationLookups {
public:
    virtual ~DeclarationLookups() = default;
    // Characters 1 to 15 of Funcion of the PARAM 972 row of the taxpayer
    // (the stability agreement), trimmed; nullopt when there is no row.
    virtual std::optional<QString> agreementText(const QString& ruc) = 0;
    // The stored months of the declaration's IGV proportion; from HCOEF by
    // correlative when `historico`.
    virtual QList<CoefRow> coefficientRows(const QString& ruc, const QString& formulario,
                                           const QString& periodo, bool historico,
                                           const QString& correl) = 0;
    // The PARAM 881 rows in the order the table gives them (the assistants'
    // sub-boxes); a sub-box outside 200 to 499 is left out.
    virtual QList<AssistantRow> assistantRows() { return {}; }
    // A saved declaration (CAB, TIP_DOC_D 6) of that RUC, period and form
    // exists. Throws platform::DbError when it cannot be read.
    virtual bool declarationExists(const QString& /*ruc*/, const QString& /*periodo*/,
                                   const QString& /*formulario*/) {
        return false;
    }
    // TasaVigenteTipo of core for the period in hand (rate text, "" when
    // none is in force).
    virtual QString tasaVigenteTipo(const QString& /*codigo*/, const QString& /*numero*/,
                                    const QString& /*tipo*/) {
        return {};
    }
};

// No database: no agreement, no stored months.
class NoLookups : public DeclarationLookups {
public:
    std::optional<QString> agreementText(const QString&) override { return std::nullopt; }
    QList<CoefRow> coefficientRows(const QString&, const QString&, const QString&, bool,
                                   const QString&) override {
        return {};
    }
};

// The reads on the declaration database (bound parameters only).
class DbLookups : public DeclarationLookups {
public:
    explicit DbLookups(platform::Database& db) : db_(db) {}
    std::optional<QString> agreementText(const QString& ruc) override;
    QList<CoefRow> coefficientRows(const QString& ruc, const QString& formulario,
                                   const QString& periodo, bool historico,
                                   const QString& correl) override;
    QList<AssistantRow> assistantRows() override;
    bool declarationExists(const QString& ruc, const QString& periodo,
                           const QString& formulario) override;
    QString tasaVigenteTipo(const QString& codigo, const QString& numero,
                            const QString& tipo) override;

private:
    platform::Database& db_;
};

}  // namespace declaration
