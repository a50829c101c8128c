// The host's own rows. Parameter rows keep their fields at fixed character
// positions, so each row is built field by field at its position.
#include "host/host_rows.h"

#include "platform/db.h"

namespace host {

using platform::Database;
using platform::DbError;
using platform::ExecMode;

namespace {

// A text with fields placed at 1-based character positions; the gaps are
// blanks.
class Fields {
public:
    // Writes `value` over the text from `position`, counted from 1, first lengthening the text
    // with blanks if it ends too soon. It returns the object so that calls chain. at(1,
    // "18.00").at(9, "18.00") gives 13 characters: the first rate at 1-5, blanks at 6-8, the
    // second rate at 9-13. Fields may come in any order, but where two overlap the later call
    // wins.
    Fields& at(int position, const QString& value) {
        // `end` is the 1-based position of the field's last character, and so also the length the
        // text needs: position 9 with five characters gives 8 + 5 = 13.
        const int end = position - 1 + static_cast<int>(value.size());
        // The padding must come before the replace, which cannot write past the end of the text. A
        // text that is already long enough is left alone, so a field set earlier further to the
        // right survives.
        if (text_.size() < end) text_ = text_.leftJustified(end, QLatin1Char(' '));
        // As many characters are taken out as are put in, so whatever stands to the right keeps
        // its position.
        text_.replace(position - 1, value.size(), value);
        return *this;
    }
    // The text ends with the last character of the furthest field; no blanks are added up to a
    // fixed row length.
    QString text() const { return text_; }

private:
    // Grows only as at() needs it and is never shortened, so its length is the furthest `end`
    // reached so far.
    QString text_;
};

// Identity-document type (044): name 1-30, abbreviation 32-41, length of
// its numbers 46-47, place in lists 56-57, one flag column per list from
// 60 to 80 (74 the query of saved workers, 75 the worker window and the
// abbreviation table), data kind 128 ("0" digits only), length kind 130
// ("0" at most the length, "1" exactly).
ParamRow documentType(const QString& code, const QString& name, const QString& abbreviation,
                      const QString& length, const QString& place, const QString& dataKind,
                      const QString& lengthKind) {
    // For the DNI row this gives "08" at 46-47, "02" at 56-57, "0" at 128 and "1" at 130: a number
    // of exactly eight digits, second in lists.
    Fields f;
    // leftJustified() pads but does not cut. A name of more than 31 characters would reach
    // position 32, where the abbreviation then overwrites its tail, so names have to fit their 30
    // characters.
    f.at(1, name.leftJustified(30)).at(32, abbreviation.leftJustified(10)).at(46, length);
    // The order matters here: the 21 zeros fill all the flag columns 60-80 first, then the two "1"
    // replace the zeros at 74 and 75. Set the other way round, the zeros would wipe out both
    // flags.
    f.at(56, place).at(60, QString(21, QLatin1Char('0'))).at(74, "1").at(75, "1");
    // These two fields take the text to 130 characters; at() fills the unused positions 81-127
    // with blanks, and position 129 too.
    f.at(128, dataKind).at(130, lengthKind);
    // The members follow the order of ParamRow: numero, argumento, funcion, correl. The code goes
    // in argumento and is not part of the positioned text.
    return {"044", code, f.text(), "000"};
}

// Bank (004): name 1-36, short name 38-49, further codes 50-61.
ParamRow bank(const QString& code, const QString& name, const QString& shortName) {
    Fields f;
    // The further codes begin with the bank's own code: "02" gives "02 1 2 3 110", which is 12
    // characters and fills 50-61 exactly. A code that is not two characters long would shift the
    // codes behind it.
    f.at(1, name.leftJustified(36)).at(38, shortName.leftJustified(12)).at(50, code + " 1 2 3 110");
    return {"004", code, f.text(), ""};
}

// Department (030): a two-digit code, and a text that is the name alone, padded to 26 characters.
// The same two digits begin the codes of its provinces and districts.
ParamRow department(const QString& code, const QString& name) {
    return {"030", code, name.leftJustified(26), "000"};
}

// Province (031): a four-digit code whose first two digits are the department, with the name
// padded to 26 characters as for departments. "0809" is LA CONVENCION in department "08", CUSCO.
ParamRow province(const QString& code, const QString& name) {
    return {"031", code, name.leftJustified(26), "000"};
}

// District (001): name 1-31, further codes 32-56, the zone flags 60-69 and
// the frontier flags 71-80; the first "1" gives the zone.
ParamRow district(const QString& code, const QString& name, const QString& zoneFlags,
                  const QString& frontierFlags, const QString& correl = "000",
                  bool furtherCodes = true) {
    // The code carries the place in the hierarchy: "250107" lies in province "2501" and department
    // "25". Only the name, the further codes and the flags go into the text.
    Fields f;
    // Each flag string has to be ten characters long to fill its field, 60-69 or 71-80; position
    // 70 stays blank between them. With kZone2 as the zone flags the "1" falls at 61, with kZone1
    // at 60.
    f.at(1, name.leftJustified(31)).at(60, zoneFlags).at(71, frontierFlags);
    // The 25 characters land at 32-56, inside a text that is already 80 long, so the flags do not
    // move. Without them the positions stay blank and the flags are still found at 60 and 71.
    if (furtherCodes) f.at(32, "0103 03 03 05 ...... 0101");
    return {"001", code, f.text(), correl};
}

// Flag strings for district(), used for the zone field and the frontier field alike. The position
// of the "1" is the zone number, and ten zeros mean none. They are built during static
// initialisation, so the parameter rows should first be asked for after that.
const QString kNoZone = "0000000000";
const QString kZone1 = "1000000000";
const QString kZone2 = "0100000000";

// Tax unit (404) of a year, from 1 January: eight digits, a point and two
// decimals.
ParamRow taxUnit(int year, int amount, const QString& correl = "000") {
    // taxUnit(2024, 5150) gives the argument "20240101" and the text "00005150.00". The amount is
    // a whole number, so the decimals are always ".00"; the zeros in front keep the point at
    // position 9 for amounts of up to eight digits.
    return {"404", QString::number(year) + "0101",
            QString::number(amount).rightJustified(8, QLatin1Char('0')) + ".00", correl};
}

// Builds the whole parameter list in the order insertHostRows() later writes it. The larger tables
// go through the helpers above, which fix the table number and the field positions; the small ones
// are written out as ParamRow literals, whose texts must keep their positions by hand.
QList<ParamRow> makeParamRows() {
    QList<ParamRow> rows;

    // Identity-document types.
    rows << documentType("1", "DOC. NACIONAL DE IDENTIDAD", "DNI", "08", "02", "0", "1")
         << documentType("4", "CARNET DE EXTRANJERIA", "CARNET EXT", "12", "03", "1", "0")
         << documentType("6", "REG. UNICO DE CONTRIBUYENTES", "RUC", "11", "01", "0", "1")
         << documentType("7", "PASAPORTE", "PASAPORTE", "12", "04", "1", "0");

    // Banks; "00" stands for no bank and is left out of the bank list.
    rows << bank("00", "NINGUNO", "NINGUNO") << bank("02", "BANCO DE CREDITO DEL PERU", "BCP")
         << bank("03", "INTERBANK", "INTERBANK") << bank("09", "SCOTIABANK PERU", "SCOTIABANK")
         << bank("11", "BBVA CONTINENTAL", "BBVA") << bank("18", "BANCO DE LA NACION", "B.NACION");

    // Departments.
    const QList<QPair<QString, QString>> departments = {
        {"01", "AMAZONAS"},      {"02", "ANCASH"},     {"03", "APURIMAC"}, {"04", "AREQUIPA"},
        {"05", "AYACUCHO"},      {"06", "CAJAMARCA"},  {"07", "CALLAO"},   {"08", "CUSCO"},
        {"09", "HUANCAVELICA"},  {"10", "HUANUCO"},    {"11", "ICA"},      {"12", "JUNIN"},
        {"13", "LA LIBERTAD"},   {"14", "LAMBAYEQUE"}, {"15", "LIMA"},     {"16", "LORETO"},
        {"17", "MADRE DE DIOS"}, {"18", "MOQUEGUA"},   {"19", "PASCO"},    {"20", "PIURA"},
        {"21", "PUNO"},          {"22", "SAN MARTIN"}, {"23", "TACNA"},    {"24", "TUMBES"},
        {"25", "UCAYALI"}};
    // Each pair holds the code and then the name.
    for (const auto& d : departments) rows << department(d.first, d.second);

    // Provinces of the districts below.
    const QList<QPair<QString, QString>> provinces = {
        {"0101", "CHACHAPOYAS"},     {"0201", "HUARAZ"},
        {"0301", "ABANCAY"},         {"0601", "CAJAMARCA"},
        {"0901", "HUANCAVELICA"},    {"1101", "ICA"},
        {"1201", "HUANCAYO"},        {"1801", "MARISCAL NIETO"},
        {"1901", "PASCO"},           {"2101", "PUNO"},
        {"0401", "AREQUIPA"},        {"0504", "HUANTA"},
        {"0505", "LA MAR"},          {"0701", "CALLAO"},
        {"0801", "CUSCO"},           {"0809", "LA CONVENCION"},
        {"1001", "HUANUCO"},         {"1301", "TRUJILLO"},
        {"1401", "CHICLAYO"},        {"1501", "LIMA"},
        {"1601", "MAYNAS"},          {"1605", "REQUENA"},
        {"1701", "TAMBOPATA"},       {"1702", "MANU"},
        {"2001", "PIURA"},           {"2201", "MOYOBAMBA"},
        {"2209", "SAN MARTIN"},      {"2301", "TACNA"},
        {"2304", "TARATA"},          {"2401", "TUMBES"},
        {"2501", "CORONEL PORTILLO"}};
    // Only provinces that a district below needs are listed, so a new district may call for a new
    // pair here: "160511" needs "1605" as well as "1601" for "160101".
    for (const auto& p : provinces) rows << province(p.first, p.second);

    // Districts: every one has its department and province above.
    rows << district("010101", "CHACHAPOYAS", kZone1, kNoZone)
         << district("020101", "HUARAZ", kNoZone, kNoZone)
         << district("030101", "ABANCAY", kNoZone, kNoZone)
         << district("040101", "AREQUIPA", kNoZone, kNoZone)
         << district("050408", "LLOCHEGUA", kZone1, kNoZone, "")
         << district("050409", "CANAYRE", kZone1, kNoZone)
         << district("050509", "SAMUGARI", kZone1, kNoZone)
         << district("060101", "CAJAMARCA", kNoZone, kNoZone)
         << district("070101", "CALLAO", kNoZone, kNoZone)
         << district("080101", "CUSCO", kNoZone, kNoZone)
         << district("080910", "PICHARI", kZone1, kNoZone)
         << district("090101", "HUANCAVELICA", kNoZone, kNoZone)
         << district("100111", "PILLCO MARCA", kZone1, kNoZone, "")
         << district("110101", "ICA", kNoZone, kNoZone)
         << district("120101", "HUANCAYO", kNoZone, kNoZone)
         << district("130101", "TRUJILLO", kNoZone, kNoZone)
         << district("140101", "CHICLAYO", kNoZone, kNoZone)
         << district("150101", "LIMA", kNoZone, kNoZone)
         << district("150122", "MIRAFLORES", kNoZone, kNoZone)
         << district("160101", "IQUITOS", kZone2, kNoZone)
         << district("160511", "YAQUERANA", kZone2, kNoZone, "")
         << district("170101", "TAMBOPATA", kZone2, kNoZone)
         << district("170204", "HUEPETUHE", kZone2, kNoZone, "", false)
         << district("180101", "MOQUEGUA", kNoZone, kNoZone)
         << district("190101", "CHAUPIMARCA", kNoZone, kNoZone)
         << district("200101", "PIURA", kNoZone, kNoZone)
         << district("210101", "PUNO", kNoZone, kNoZone)
         << district("220101", "MOYOBAMBA", kZone1, kNoZone)
         << district("220901", "TARAPOTO", kZone1, kNoZone)
         << district("230101", "TACNA", kNoZone, kZone1)
         << district("230402", "HEROES ALBARRACIN", kZone1, kZone1, "")
         << district("240101", "TUMBES", kNoZone, kZone1)
         << district("250101", "CALLERIA", kZone1, kNoZone)
         << district("250107", "MANANTAY", kZone1, kNoZone, "");

    // IGV in force before the update's rows (0.19 from 200308, 0.18 from
    // 201103): 0.18 from the first period the programs accept.
    rows << ParamRow{"998", "010101019980101", "0 0.18 IGV - OPERACIONES INTERNAS - CTA. PROPIA",
                     "000"};
    // Fourth-category withholding rates offered by the fee-receipt windows.
    rows << ParamRow{"998", "030402019920101", "0 0.05 RENTA DE 4TA RETENCIONES", "001"}
         << ParamRow{"998", "030402019990101", "0 0.10 RENTA DE 4TA RETENCIONES", "002"};

    // Tax units by year.
    const QList<QPair<int, int>> units = {
        {1998, 2600}, {1999, 2800}, {2000, 2900}, {2001, 3000}, {2002, 3100}, {2003, 3100},
        {2004, 3200}, {2005, 3300}, {2006, 3400}, {2008, 3500}, {2009, 3550}, {2010, 3600},
        {2011, 3600}, {2012, 3650}, {2013, 3700}, {2014, 3800}, {2015, 3850}, {2016, 3950},
        {2019, 4200}, {2020, 4300}, {2021, 4400}, {2022, 4600}, {2023, 4950}, {2024, 5150},
        {2025, 5350}, {2026, 5500}};
    // 2007, 2017 and 2018 are missing from the list because they are added just below. Together
    // the two places give each year from 1998 to 2026 one row; adding one of the three here would
    // give that year a second.
    for (const auto& u : units) rows << taxUnit(u.first, u.second);
    // The years the update also writes, with its values.
    rows << taxUnit(2007, 3450, "014") << taxUnit(2017, 4050) << taxUnit(2018, 4150);

    // Fee-receipt thresholds (the update writes the same rows).
    rows << ParamRow{"977", "20010101", "700.00", "001"}
         << ParamRow{"977", "20070101", "1500.00", "002"};

    // Board fees of non-domiciled recipients: factor 1-5, rate 7-11.
    rows << ParamRow{"974", "985001", "1.000 0.300", "000"};

    // Stability agreement of a demo taxpayer: sales rate 1-7, purchase rate
    // 9-15, in percent.
    rows << ParamRow{"972", "20470112230", Fields().at(1, "18.00").at(9, "18.00").text(), "000"};

    return rows;
}

// The codes are text, so their leading zeros count, and they are kept in ascending order. Several
// codes share one text, such as "0201", "0532" and "0911", so a message is identified by its code
// and not by its wording. Long texts are split into adjacent literals that the compiler joins; the
// blank at the end of a piece is the gap between two words. QString reads these literals as UTF-8,
// so the file has to stay in that encoding for the accents.
QList<MessageRow> makeMessages() {
    return {
        {"0001", "El número de RUC no es válido"},
        {"0010", "El número de RUC ingresado no es válido, verifíquelo por favor"},
        {"0151", "La declaración se grabó satisfactoriamente y no presenta inconsistencias."},
        {"0152",
         "La declaración se grabó con inconsistencias. Utilice la opción Validar para "
         "revisarlas."},
        {"0200", "El primer campo de la línea no es numérico"},
        {"0201", "Faltan campos en su archivo de transferencia"},
        {"0221", "El número de RUC no puede ser el mismo del declarante"},
        {"0222", "Falta ingresar un dato obligatorio"},
        {"0228", "El registro ya existe"},
        {"0239", "El nombre contiene caracteres no válidos"},
        {"0532", "Faltan campos en su archivo de transferencia"},
        {"0850", "La longitud del período tributario no es válida"},
        {"0851", "El período tributario no es válido"},
        {"0852", "El número de RUC del trabajador no es válido"},
        {"0853", "Falta el apellido paterno del trabajador"},
        {"0854", "El apellido materno del trabajador no es válido"},
        {"0855", "Los nombres del trabajador no son válidos"},
        {"0857", "La serie del recibo no es válida"},
        {"0858", "El número del recibo no es válido"},
        {"0859", "La fecha de emisión del recibo no es válida"},
        {"0860", "El importe del recibo no puede estar en blanco ni ser cero"},
        {"0861", "El importe del recibo contiene más de un punto decimal"},
        {"0862", "El importe del recibo es demasiado grande"},
        {"0863", "El indicador de renta debe ser 1 ó 0"},
        {"0864", "El porcentaje de renta no es válido"},
        {"0865", "El indicador de IES debe ser 1 ó 0"},
        {"0866", "El número de formulario de suspensión no es válido"},
        {"0867", "La fecha del sistema es menor a la del comprobante"},
        {"0868", "La fecha de emisión es mayor que el período declarado"},
        {"0869", "El importe contiene letras o caracteres no válidos"},
        {"0870", "El RUC del declarante no corresponde a la declaración"},
        {"0871", "El formulario de suspensión no puede ser anterior a enero de 1996"},
        {"0872", "No corresponde ingresar el número de formulario de suspensión"},
        {"0878", "El indicador de renta debe ser 1"},
        {"0879", "El indicador de IES debe ser 1"},
        {"0900", "No existe el tipo de documento del comprobante de pago"},
        {"0901", "La serie del comprobante no es válida"},
        {"0902", "El número del comprobante no es válido"},
        {"0903", "La fecha de emisión del comprobante no es válida"},
        {"0904", "Para este periodo no existe IES"},
        {"0905", "El importe del comprobante no es válido"},
        {"0906", "El importe del comprobante contiene letras o caracteres no válidos"},
        {"0907", "El importe del comprobante contiene más de un punto decimal"},
        {"0908", "El importe del comprobante es demasiado grande"},
        {"0911", "Faltan campos en su archivo de transferencia"},
        {"0914", "El número de RUC del agente no puede estar en blanco"},
        {"0915", "La serie del comprobante no puede estar en blanco"},
        {"0916", "El número del comprobante no puede estar en blanco"},
        {"0921", "La fecha de emisión del comprobante no puede estar en blanco"},
        {"0922", "El importe en soles del comprobante no puede estar en blanco"},
        {"0923", "El tipo de comprobante de pago no puede estar en blanco"},
        {"0924", "La serie del comprobante de pago no puede estar en blanco"},
        {"0925", "El número del comprobante de pago no puede estar en blanco"},
        {"0926", "La fecha de emisión del comprobante de pago no puede estar en blanco"},
        {"0927", "El importe del comprobante de pago no puede estar en blanco"},
        {"0932", "La fecha de emisión del doc. origen es mayor que el período declarado"},
        {"0933",
         "El mes de la fecha de emisión del comprobante es mayor que el período "
         "declarado"},
        {"0938", "La serie del comprobante de pago no es válida"},
        {"0939", "El número del comprobante de pago no es válido"},
        {"0943", "La fecha del comprobante es anterior a la permitida"},
        {"0944", "El importe del comprobante de pago no es válido"},
        {"0945", "El importe del comprobante de pago es demasiado grande"},
        {"0946", "El importe del comprobante de pago contiene letras o caracteres no válidos"},
        {"0948", "La fecha de emisión del comprobante de pago no es válida para esta serie"},
        {"0951", "La serie o la fecha del comprobante no es válida"},
        {"0952", "El tipo de doc. del comprob. de pago no es válido"},
        {"0953", "El tipo de doc. del comprob. de pago no es válido"},
        {"0954", "La fecha de emisión de la DUA no puede ser anterior al 17/11/2003"},
        {"0955", "No puede declarar el RUC de KORVA en percepciones de ventas internas"},
        {"0956", "No existe este tipo de documento para percepciones de ventas internas"},
        {"0957",
         "La fecha del comprobante de pago usado como comprobante de percepción no "
         "puede ser menor al 01/01/2005"},
        {"0958", "La fecha y/o el monto del comprobante de percepción no coincide"},
        {"0959",
         "La serie del comprobante de pago usado como comprobante de percepción no "
         "puede estar en blanco"},
        {"0960",
         "El número comprobante de pago usado como comprobante de percepción no puede "
         "estar en blanco"},
        {"0961",
         "La fecha de emisión del comprobante de pago usado como comprobante de "
         "percepción no puede estar en blanco"},
        {"0962",
         "El importe en soles del comprobante de pago usado como comprobante de "
         "percepción no puede estar en blanco"},
        {"0965", "La fecha de emisión para esta serie debe ser a partir del 2009."},
        {"0970",
         "El importe del comprobante de pago utilizado como comprobante de percepción "
         "contiene letras o caracteres no válidos"},
    };
}

}  // namespace

// The list is built on the first call and kept until the program ends, so the reference stays
// valid and later calls cost nothing. It is shared by all callers and const; a caller who wants
// other rows has to copy it.
const QList<ParamRow>& hostParamRows() {
    static const QList<ParamRow> rows = makeParamRows();
    return rows;
}

// Built once on the first call and then shared, in the same way as hostParamRows().
const QList<MessageRow>& hostMessages() {
    static const QList<MessageRow> rows = makeMessages();
    return rows;
}

// The names in the first column are repeated as the owners in demoTaxpayers(), and "ADMIN" also in
// defaultSysUser(), so renaming a user means changing those places too.
const QList<UserRow>& hostUsers() {
    static const QList<UserRow> rows = {
        {"ADMIN", "Administrador del sistema", "0"},
        {"CONTADOR", "Contador de la empresa", "1"},
    };
    return rows;
}

// The last column has to be a user of hostUsers(): two taxpayers belong to ADMIN and three to
// CONTADOR. Two of the RUCs are used elsewhere: the demo declarations are saved and sent under
// 20501234568, and the stability agreement row (972) has 20470112230 as its argument.
const QList<TaxpayerRow>& demoTaxpayers() {
    static const QList<TaxpayerRow> rows = {
        {"20501234568", "COMERCIAL LOS ANDES S.A.C.", "ADMIN"},
        {"20513456787", "TRANSPORTES FRONTERA NORTE S.R.L.", "ADMIN"},
        {"20604567891", "INVERSIONES SELVA VERDE E.I.R.L.", "CONTADOR"},
        {"20470112230", "INDUSTRIAS DEL SUR S.A.", "CONTADOR"},
        {"10408123459", "QUISPE MAMANI JUAN CARLOS", "CONTADOR"},
    };
    return rows;
}

// Has to name a user of hostUsers() whose type is "0"; CONTADOR, of type "1", would see only his
// own taxpayers.
QString defaultSysUser() {
    return "ADMIN";
}

namespace {

// Runs one insert with its values bound to the question marks in order, and turns a result that is
// not ok into an exception, so that the first failure stops insertHostRows() at that row.
void run(Database& db, const QString& sql, const QVariantList& values) {
    // Skip is the mode behind the promise that rows whose key already exists stay as they are,
    // which lets the rows be inserted again into a database that has them.
    const platform::ExecResult r = db.exec(sql, values, ExecMode::Skip);
    if (!r.ok) throw DbError(r.errorNumber, r.description);
}

}  // namespace

// Writes the lists table by table: parameters, messages, users, then taxpayers, whose rows name
// those users. It opens no transaction, so rows written before an exception are undone only if the
// caller holds one around the call.
void insertHostRows(Database& db) {
    for (const ParamRow& p : hostParamRows())
        run(db, "INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?,?,?,?)",
            {p.numero, p.argumento, p.funcion, p.correl});
    for (const MessageRow& m : hostMessages())
        run(db, "INSERT INTO ERROR (CodError, DescError) VALUES (?,?)", {m.code, m.text});
    for (const UserRow& u : hostUsers())
        run(db, "INSERT INTO CLAVES (Usuario, Nombre, Tipo) VALUES (?,?,?)",
            {u.user, u.name, u.type});
    // Each taxpayer takes two rows, one in CONT with its owner and address and one in IDENT with
    // just the name.
    for (const TaxpayerRow& t : demoTaxpayers()) {
        // The 6 is the document type, the code that documentType() gives the RUC. Every demo
        // taxpayer gets the same address.
        run(db,
            "INSERT INTO CONT (Tip_doc_d, Doc_id_d, Tipo_Ingreso, Nombre, Usuario, Direccion) "
            "VALUES (?,?,?,?,?,?)",
            {6, t.ruc, 1, t.name, t.user, QString("AV. PRINCIPAL 123")});
        // Document type and number must match those of the CONT row, since they are what ties the
        // two rows to the same taxpayer.
        run(db, "INSERT INTO IDENT (TIP_DOC_D, DOC_ID_D, NOMBRE) VALUES (?,?,?)",
            {6, t.ruc, t.name});
    }
}

}  // namespace host
