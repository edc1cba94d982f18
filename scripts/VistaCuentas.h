#pragma once

#include <QString>

namespace scripts {

// The text that replaces a batch creating the view SS_MA_CUENTAS in the views and
// complete scripts: with confidentiality on, each user sees only the accounts of
// his group; otherwise every account.
QString vistaCuentas(bool confidencial);

}  // namespace scripts
