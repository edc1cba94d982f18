#pragma once

// For running the tests a second time the way the family runs against SQL
// Server: with QUILLON_POR_TDS=1 in the environment, a connection to a local
// embedded server goes through the ODBC provider and the FreeTDS driver to an
// endpoint of this process that serves that server on a free loopback port.
#include "ado/Proveedor.h"

#include <QString>
#include <memory>

namespace ado::tds {

// Whether QUILLON_POR_TDS asks for it.
bool porTds();

// Connects to database `base` of local server `servidor` through its endpoint
// (started on first use, kept for the life of the process). Throws
// FalloProveedor as the ODBC provider does.
std::unique_ptr<ConexionProveedor> conectarPorTds(const QString& servidor, const QString& base,
                                                  const QString& usuario, const QString& clave);

}  // namespace ado::tds
