#pragma once

// Lets GoogleTest print QStrings (from the shared test support) and QVariants as
// text in failure messages.
#include "tests/support/TestEnv.h"

#include <QVariant>
#include <ostream>

inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ')';
}
