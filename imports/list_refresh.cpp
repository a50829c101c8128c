/*
 * Re-reads the declaration form's list of the imported kind and writes its row count to a label.
 * The kind picks a data control and a label; one statement built from the model then serves both
 * the rebind and the count, so the number shown comes from the list's own query.
 */
#include "imports/list_refresh.h"

#include "declaration/boxes/declaration_model.h"
#include "declaration/details/detail_lists.h"
#include "platform/db.h"

namespace imports {

void refreshDeclarationList(declaration::DeclarationModel& model, platform::Database& db,
                            ImportKind kind) {
    using declaration::details::DataControl;
    // Perceptions are the default, so a kind not tested below would refresh that list.
    DataControl control = DataControl::Percepciones;
    QString label = QStringLiteral("lblregistros(2)");
    if (kind == ImportKind::Retenciones) {
        control = DataControl::Retenciones;
        label = QStringLiteral("lblregistros(0)");
    } else if (kind == ImportKind::Liquidaciones) {
        control = DataControl::Tercera;
        label = QStringLiteral("lblregistros(1)");
    } else if (kind == ImportKind::Recibos) {
        control = DataControl::Trabajadores;
        label = QStringLiteral("lblNumTrab");
    }
    const QString statement = declaration::details::boundStatement(model, control);
    declaration::details::rebindDataControl(model, control, statement);
    // The statement becomes a subquery here, so it must be one SELECT without a closing semicolon.
    const int rows =
        db.scalar(QStringLiteral("SELECT count(*) FROM (") + statement + QLatin1Char(')')).toInt();
    if (kind == ImportKind::Recibos)
        // The workers label shows its caption, which the form's load has set.
        model.controls.setCaption(label,
                                  QStringLiteral("Independientes : ") + QString::number(rows));
    else
        model.controls.setText(label, QString::number(rows) + QStringLiteral("  Registros"));
}

}  // namespace imports
