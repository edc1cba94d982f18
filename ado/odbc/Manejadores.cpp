#include "ado/odbc/Manejadores.h"

namespace ado::odbc {

std::vector<RegistroDiag> leerRegistros(SQLSMALLINT tipo, SQLHANDLE h) {
    std::vector<RegistroDiag> registros;
    if (h == nullptr) {
        return registros;
    }
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR estado[6] = {};
        SQLINTEGER nativo = 0;
        std::vector<SQLWCHAR> texto(1024);
        SQLSMALLINT largo = 0;
        SQLRETURN rc = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(),
                                      static_cast<SQLSMALLINT>(texto.size()), &largo);
        if (rc == SQL_SUCCESS_WITH_INFO && largo >= static_cast<SQLSMALLINT>(texto.size())) {
            texto.resize(static_cast<std::size_t>(largo) + 1);
            rc = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(),
                                static_cast<SQLSMALLINT>(texto.size()), &largo);
        }
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        const qsizetype n = std::min<qsizetype>(largo, static_cast<qsizetype>(texto.size()) - 1);
        registros.push_back(
            RegistroDiag{deWc(estado, 5), static_cast<long>(nativo), deWc(texto.data(), n)});
    }
    return registros;
}

}  // namespace ado::odbc
