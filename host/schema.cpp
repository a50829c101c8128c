// The host suite's tables, one block per table, columns in stored order.
//
// Tables whose rows carry a record check code keep two rules: the columns
// that the code sums as numbers stand first (their count is given beside
// the table), and the code's own column `cNumero` stands last. History
// copies add `correl` (the number of the send): the header and box copies
// after `semana`, the other copies right after `formulario`.
#include "host/schema.h"

#include "platform/db.h"

namespace host {

using namespace platform;

namespace {

// The declaration key every declaration table starts with.
QList<ColumnDef> declarationKey() {
    return {colByte("tip_doc_d"), colText("doc_id_d", 15), colText("periodo", 6),
            colText("formulario", 4)};
}

QStringList declarationKeyNames() {
    return {"tip_doc_d", "doc_id_d", "periodo", "formulario"};
}

QList<TableDef> makeTables() {
    QList<TableDef> t;

    // ---- Service tables -------------------------------------------------

    // Parameter rows. The updater inserts them by position: Numero,
    // Argumento, Funcion, Correl_param.
    t.append({"PARAM",
              {colText("Numero", 3), colText("Argumento", 20), colText("Funcion", 255),
               colText("Correl_param", 10)},
              "PK_PARAM",
              {"Numero", "Argumento"},
              {}});

    // Taxpayers: the document number is the second column and the name the
    // fourth (read by position).
    t.append({"CONT",
              {colByte("Tip_doc_d"), colText("Doc_id_d", 15), colByte("Tipo_Ingreso"),
               colText("Nombre", 100), colText("Usuario", 20), colText("Direccion", 100)},
              "PK_CONT",
              {"Tip_doc_d", "Doc_id_d"},
              {}});

    // Users of the host suite. Tipo "0" sees every taxpayer. Passwords are
    // the workgroup file's business, never kept here.
    t.append({"CLAVES",
              {colText("Usuario", 20), colText("Nombre", 60), colText("Tipo", 1)},
              "PK_CLAVES",
              {"Usuario"},
              {}});

    // Identities of the taxpayers registered with the tax administration.
    t.append({"IDENT",
              {colByte("TIP_DOC_D"), colText("DOC_ID_D", 15), colText("NOMBRE", 100)},
              "PK_IDENT",
              {"TIP_DOC_D", "DOC_ID_D"},
              {}});

    // Message texts by four-digit code; "|" in a text marks a line break.
    t.append({"ERROR",
              {colText("CodError", 4), colText("DescError", 255)},
              "PK_ERROR",
              {"CodError"},
              {}});

    // Report files registered for the report manager.
    t.append(
        {"SPOOL",
         {colText("CodRep", 6), colText("Secuencia", 6), colText("Archivo", 12), colDate("Fecha"),
          colText("Usuario", 20), colByte("tip_doc_d"), colText("Doc_id_d", 15)},
         "PK_SPOOL",
         {"Archivo"},
         {}});

    // Report titles by report code (inserted by position).
    t.append({"reportes",
              {colText("CodRep", 6), colText("DesRep", 80), colByte("Estado")},
              "PK_reportes",
              {"CodRep"},
              {}});

    // Tables whose rows make up a sent declaration, by form (inserted by
    // position, 13 columns).
    t.append(
        {"envio_t",
         {colText("formulario", 4), colText("tabla_o", 30), colText("tabla_d", 30),
          colText("tabla_ext", 30), colByte("indice"), colByte("obliga"), colByte("c_tip_doc_d"),
          colDouble("c_doc_id_d"), colDouble("c_Formulario"), colDouble("c_periodo"),
          colDouble("c_estado"), colDouble("c_envio"), colDouble("c_semana")},
         "PK_envio_t",
         {"formulario", "tabla_o"},
         {}});

    // ---- Declarations ---------------------------------------------------

    // Header. Check code over 5: the key and semana.
    {
        TableDef d{"CAB", declarationKey(), "PK_CAB", declarationKeyNames(), {}};
        d.columns << colText("semana", 1) << colText("fec_pro", 10) << colText("bcolibrad", 10)
                  << colText("nrocheque", 20) << colText("cheque", 15) << colText("efectivo", 15)
                  << colText("rectifica", 1) << colByte("estado") << colText("cNumero", 6);
        t.append(d);
    }

    // Box rows. Check code over 6: the key, semana and casilla.
    {
        TableDef d{"DET", declarationKey(), "PK_DET", declarationKeyNames() << "casilla", {}};
        d.columns << colText("semana", 1) << colText("casilla", 3) << colText("i_valor", 50)
                  << colText("idcasilla", 2) << colByte("estado") << colText("cNumero", 6);
        t.append(d);
    }

    // IGV proportion figures, one row per month. Check code over 5: the key
    // and per_dec_mto.
    {
        TableDef d{"COEF", declarationKey(), "PK_COEF", declarationKeyNames() << "per_dec_mto", {}};
        d.columns << colText("per_dec_mto", 6) << colText("mto_ven_nac", 15)
                  << colText("mto_exporta", 15) << colText("mto_ven_nogra", 15)
                  << colText("cNumero", 6);
        t.append(d);
    }

    // Income-tax coefficient figures. Check code over 4: the key.
    {
        TableDef d{"COEF_RTA", declarationKey(), "PK_COEF_RTA", declarationKeyNames(), {}};
        d.columns << colDouble("mto_det") << colDouble("mto_net") << colText("cNumero", 6);
        t.append(d);
    }

    // ---- History copies of sent declarations ----------------------------

    // Sent header. Check code over 6: the key, semana and correl.
    {
        TableDef d{"HCAB", declarationKey(), "PK_HCAB", declarationKeyNames() << "correl", {}};
        d.columns << colText("semana", 1) << colText("correl", 3) << colText("fec_pro", 10)
                  << colText("bcolibrad", 10) << colText("nrocheque", 20) << colText("cheque", 15)
                  << colText("efectivo", 15) << colText("rectifica", 1) << colByte("estado")
                  << colText("norden", 17) << colDate("fec_env") << colText("control", 17)
                  << colText("cNumero", 6);
        t.append(d);
    }

    {
        TableDef d{"HDET",
                   declarationKey(),
                   "PK_HDET",
                   declarationKeyNames() << "correl"
                                         << "casilla",
                   {}};
        d.columns << colText("semana", 1) << colText("correl", 3) << colText("casilla", 3)
                  << colText("i_valor", 50) << colText("idcasilla", 2) << colByte("estado")
                  << colText("cNumero", 6);
        t.append(d);
    }

    {
        TableDef d{"HCOEF",
                   declarationKey(),
                   "PK_HCOEF",
                   declarationKeyNames() << "correl"
                                         << "per_dec_mto",
                   {}};
        d.columns << colText("correl", 3) << colText("per_dec_mto", 6) << colText("mto_ven_nac", 15)
                  << colText("mto_exporta", 15) << colText("mto_ven_nogra", 15)
                  << colText("cNumero", 6);
        t.append(d);
    }

    {
        TableDef d{
            "HCOEF_RTA", declarationKey(), "PK_HCOEF_RTA", declarationKeyNames() << "correl", {}};
        d.columns << colText("correl", 3) << colDouble("mto_det") << colDouble("mto_net")
                  << colText("cNumero", 6);
        t.append(d);
    }

    // ---- Fee receipts of independent workers ----------------------------

    // The worker columns of a header after the 7 leading ones.
    const QList<ColumnDef> workerTail = {
        colText("Apellido_p", 40), colText("Apellido_m", 40), colText("Nombre_1", 40),
        colText("nombre_2", 40),   colDouble("mto_otros"),    colByte("ruc_estado"),
        colByte("ind_domicilio"),  colLong("ctd_recib"),      colDouble("mto_renta"),
        colDouble("mto_ret_rta"),  colDouble("mto_ret_fon"),  colText("cNumero", 6)};
    // The receipt columns of a detail row after the 10 leading ones.
    const QList<ColumnDef> receiptTail = {
        colDouble("mto_rec"), colText("ind_rta", 1), colDouble("por_rta"),
        colDouble("mto_rta"), colText("ind_ies", 1), colDouble("por_ies"),
        colDouble("mto_ies"), colText("num_for", 8), colText("cNumero", 6)};

    // Workers of a saved declaration. Check code over 7: the key,
    // tip_retencion, tip_doc_ret and num_doc_ret.
    {
        TableDef d{"F985RDCAB",
                   declarationKey(),
                   "PK_F985RDCAB",
                   declarationKeyNames() << "tip_retencion"
                                         << "tip_doc_ret"
                                         << "num_doc_ret",
                   {}};
        d.columns << colText("tip_retencion", 1) << colByte("tip_doc_ret")
                  << colText("num_doc_ret", 15) << workerTail;
        t.append(d);
    }

    // Receipts of a saved declaration. Check code over 10: the key and the
    // worker's receipt (tip_retencion to fec_emi).
    {
        TableDef d{"F985RDDET",
                   declarationKey(),
                   "PK_F985RDDET",
                   declarationKeyNames() << "tip_retencion"
                                         << "tip_doc_ret"
                                         << "num_doc_ret"
                                         << "num_ser"
                                         << "num_rec"
                                         << "fec_emi",
                   {}};
        d.columns << colText("tip_retencion", 1) << colByte("tip_doc_ret")
                  << colText("num_doc_ret", 15) << colText("num_ser", 4) << colText("num_rec", 8)
                  << colDate("fec_emi") << receiptTail;
        t.append(d);
    }

    // Working workers of the open declaration (no declaration key, no code).
    // Keyed as the saved workers are, so that the fee-receipt import sees a
    // worker it already holds refused as a duplicate.
    t.append({"TMPF985RDCAB",
              {colText("num_doc_ret", 15), colText("Tip_Retencion", 1), colByte("tip_doc_ret"),
               colText("Des_Pat", 40), colText("Des_Mat", 40), colText("Des_No1", 40),
               colText("Des_No2", 40), colByte("ruc_estado"), colByte("ind_domicilio")},
              "PK_TMPF985RDCAB",
              {"Tip_Retencion", "tip_doc_ret", "num_doc_ret"},
              {}});

    // Working receipts of the open declaration; the checks read the third
    // and fifth columns by position. Keyed as the saved receipts are: the
    // fee-receipt import rejects a receipt the key already holds (0228).
    t.append(
        {"TMPF985RDDET",
         {colText("tip_retencion", 1), colByte("tip_doc_ret"), colText("num_doc_ret", 15),
          colText("num_ser", 4), colText("num_rec", 8), colDate("fec_emi"), colDouble("mto_rec"),
          colText("ind_rta", 1), colDouble("por_rta"), colDouble("mto_rta"), colText("ind_ies", 1),
          colDouble("por_ies"), colDouble("mto_ies"), colText("num_for", 8)},
         "PK_TMPF985RDDET",
         {"tip_retencion", "tip_doc_ret", "num_doc_ret", "num_ser", "num_rec", "fec_emi"},
         {}});

    {
        TableDef d{"HF985RDCAB",
                   declarationKey(),
                   "PK_HF985RDCAB",
                   declarationKeyNames() << "correl"
                                         << "tip_retencion"
                                         << "tip_doc_ret"
                                         << "num_doc_ret",
                   {}};
        d.columns << colText("correl", 3) << colText("tip_retencion", 1) << colByte("tip_doc_ret")
                  << colText("num_doc_ret", 15) << workerTail;
        t.append(d);
    }

    {
        TableDef d{"HF985RDDET",
                   declarationKey(),
                   "PK_HF985RDDET",
                   declarationKeyNames() << "correl"
                                         << "tip_retencion"
                                         << "tip_doc_ret"
                                         << "num_doc_ret"
                                         << "num_ser"
                                         << "num_rec"
                                         << "fec_emi",
                   {}};
        d.columns << colText("correl", 3) << colText("tip_retencion", 1) << colByte("tip_doc_ret")
                  << colText("num_doc_ret", 15) << colText("num_ser", 4) << colText("num_rec", 8)
                  << colDate("fec_emi") << receiptTail;
        t.append(d);
    }

    return t;
}

}  // namespace

const QList<TableDef>& hostTables() {
    static const QList<TableDef> tables = makeTables();
    return tables;
}

const TableDef* hostTable(const QString& name) {
    for (const TableDef& table : hostTables())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0) return &table;
    return nullptr;
}

void createHostTables(Database& db) {
    for (const TableDef& table : hostTables())
        if (!db.tableExists(table.name)) db.createTable(table);
}

}  // namespace host
