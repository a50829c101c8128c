// The tax administration's own taxpayer number: the agent of the
// perceptions made in customs declarations. The detail lists count them,
// the perception window and the perception import tell them apart.
#pragma once

#include <QString>

namespace core {

// Eleven digits passing the RUC check digit.
inline const QString kRucAdministracion = QStringLiteral("20131000007");

}  // namespace core
