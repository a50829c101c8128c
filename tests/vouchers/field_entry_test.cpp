// The header fields of the withholding and settlement windows, typed key
// by key through their handlers and left.
#include <gtest/gtest.h>

#include "tests/vouchers/vouchers_fixture.h"
#include "vouchers/field_rules.h"
#include "vouchers/settlement.h"

namespace vouchers::testing {
namespace {

// Types keys as a text box would: each key through the handler, then
// into the text unless dropped or past the limit (which bounds typing).
template <typename M>
void typeInto(M& m, void (M::*press)(int&), const QString& field, const QString& keys) {
    for (QChar c : keys) {
        // The handler takes the key by reference and may change it: 0 drops it, and another code
        // replaces it, as when a thirteenth digit becomes a point.
        int k = c.unicode();
        (m.*press)(k);
        // Read after the handler has run, so a change the handler itself makes to the field is
        // kept.
        QString t = m.text(field);
        if (k == 0 || k == 13) continue;
        // Backspace is handled before the limit, so it also works in a full field; chop on an
        // empty text does nothing.
        if (k == 8) {
            t.chop(1);
        } else {
            // A field without an entry gives 0, which counts as no limit.
            const int limit = m.maxLength.value(field);
            if (limit > 0 && t.size() >= limit) continue;
            t += QChar(k);
        }
        // Stored after each key, because the next call of the handler judges its key by the text
        // so far.
        m.setFieldText(field, t);
    }
}

// Drives the header without any widgets: the tests call the focus and key handlers themselves, so
// the order a window would give them has to be kept by hand.
class FieldEntryTest : public VouchersTest {
protected:
    FieldEntryTest() {
        gbNuevoDetalle = true;
        withholding.Form_Load();
    }
    VoucherHeader withholding{VoucherKind::Retencion, model, *db};
};

TEST_F(FieldEntryTest, WithholdingAmountSeriesAndNumber) {
    using H = VoucherHeader;
    withholding.txtImpRet_GotFocus();
    // The thirteenth digit turns into the point, so both points typed after it are dropped.
    typeInto(withholding, &H::txtImpRet_KeyPress, H::kImporte, "1234567890123..");
    EXPECT_EQ(withholding.text(H::kImporte), QStringLiteral("123456789012."));
    EXPECT_TRUE(withholding.bCabeceraModificada);
    withholding.setFieldText(H::kImporte, "1000.5");
    withholding.txtImpRet_LostFocus();
    EXPECT_EQ(withholding.text(H::kImporte), QStringLiteral("1,000.50"));
    withholding.txtImpRet_GotFocus();
    EXPECT_EQ(withholding.text(H::kImporte), QStringLiteral("1000.50"));

    // Only a series made of digits is filled to four characters; one with a letter stays as typed.
    // The hyphen in the third case never gets into the text.
    const QList<std::pair<QString, QString>> series = {{"12", "0012"}, {"A1", "A1"}, {"A1-", "A1"}};
    for (const auto& [typed, left] : series) {
        // Emptied first because typeInto adds to whatever the field holds.
        withholding.setFieldText(H::kSerie, QString());
        typeInto(withholding, &H::txtSerDes_KeyPress, H::kSerie, typed);
        withholding.txtSerDes_LostFocus();
        EXPECT_EQ(withholding.text(H::kSerie), left) << typed.toStdString();
    }
    typeInto(withholding, &H::txtNumDes_KeyPress, H::kNumero, "1a23");
    withholding.txtNumDes_LostFocus();
    EXPECT_EQ(withholding.text(H::kNumero), QStringLiteral("00000123"));
}

TEST_F(FieldEntryTest, EnterAloneMarksTheWindowModifiedAndMovesOn) {
    int moved = 0;
    withholding.onFocusNext = [&] { ++moved; };
    int enter = 13;
    // Enter is used up by the handler, which sets the key to 0 and asks for the next field. The
    // window counts as modified although no text changed.
    withholding.txtrucdes_KeyPress(enter);
    EXPECT_TRUE(withholding.bModificado);
    EXPECT_EQ(enter, 0);
    enter = 13;
    withholding.setFieldText("txtSerDes", QString());
    withholding.txtSerDes_KeyPress(enter);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar el Número de Serie"));
    // Still one: Enter in an empty series shows the message and keeps the focus where it is.
    EXPECT_EQ(moved, 1);
}

TEST_F(FieldEntryTest, ClipboardGuardsByField) {
    int cleared = 0;
    withholding.onClearClipboard = [&] { ++cleared; };
    withholding.KeyDown("txtImpRet", 45, 1);
    withholding.MouseDown("txtrucdes", 2);
    EXPECT_EQ(cleared, 2);
    Settlement s(model, *db);
    s.onClearClipboard = [&] { ++cleared; };
    s.MouseDown("txtrucdes", 2);
    // The count is shared by both windows, so staying at 2 means this click cleared nothing.
    EXPECT_EQ(cleared, 2) << "the settlement's RUC has no mouse guard";
    s.MouseDown("txtSerDes", 2);
    s.KeyDown("txtrucdes", 45, 1);
    EXPECT_EQ(cleared, 4);
}

TEST_F(FieldEntryTest, SettlementSeriesByPeriod) {
    struct Case {
        const char* periodo;
        const char* typed;
        const char* left;
        int notices;
    };
    // For 201711 the series is three characters of digits: the E of E12 is dropped without a
    // notice and the rest filled to 012. For 201712 it has four and may begin with E, where E5
    // ends as E001. An E after a digit is kept but brings one notice each time, so 1EE gives two
    // and is filled to 01EE.
    const QList<Case> cases = {
        {"201711", "7", "007", 0},    {"201711", "E12", "012", 0},  {"201711", "1234", "123", 0},
        {"201712", "7", "0007", 0},   {"201712", "E5", "E001", 0},  {"201712", "1E", "001E", 1},
        {"201712", "1EE", "01EE", 2}, {"201712", "a-1", "0001", 0},
    };
    for (const Case& c : cases) {
        // Set before the settlement is built and loaded, since the rules for the series depend on
        // the period.
        gsPeriodo = QLatin1String(c.periodo);
        Settlement s(model, *db);
        s.Form_Load();
        // Leaves only the notices of this case to be counted.
        messages.clear();
        typeInto(s, &Settlement::txtSerDes_KeyPress, Settlement::kSerie, QLatin1String(c.typed));
        s.txtSerDes_LostFocus();
        EXPECT_EQ(s.text(Settlement::kSerie), QLatin1String(c.left)) << c.periodo << " " << c.typed;
        EXPECT_EQ(messages.count(), c.notices) << c.periodo << " " << c.typed;
        for (const auto& b : messages.shown()) {
            EXPECT_EQ(b.prompt,
                      QStringLiteral("Solo puede ingresar en la serie números o que inicie con E"));
            EXPECT_EQ(b.icon(), platform::vbInformation);
        }
    }
    // Runs under 201712, the period left by the last case.
    Settlement s(model, *db);
    s.Form_Load();
    typeInto(s, &Settlement::txtNumDes_KeyPress, Settlement::kNumero, "123");
    EXPECT_EQ(s.text(Settlement::kNumero), QStringLiteral("123")) << "never filled";
}

// The second argument is how many characters were typed, the third the new width, and the larger
// of the two is what remains, counted from the right. 00000123 with 3 and 6 keeps six; 00012345
// with 8 typed keeps all eight, its zeros being the user's own; 00001234567 with 7 typed loses its
// four zeros but no typed digit, though seven is over the width.
TEST(FillTest, ASecondShorterFillDropsOnlyTheAddedZeros) {
    EXPECT_EQ(ajusta(QStringLiteral("00000123"), 3, 6), QStringLiteral("000123"));
    EXPECT_EQ(ajusta(QStringLiteral("00012345"), 8, 6), QStringLiteral("00012345"));
    EXPECT_EQ(ajusta(QStringLiteral("00001234567"), 7, 6), QStringLiteral("1234567"));
}

}  // namespace
}  // namespace vouchers::testing
