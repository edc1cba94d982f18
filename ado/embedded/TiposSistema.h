#pragma once

// SQL Server's system types as its catalogue gives them: sys.types' rows, and
// the system_type_id / max_length / precision / scale of a declared type as
// sys.columns shows them ("nvarchar(20)" is 231 with 40 bytes).
#include <QString>
#include <optional>

namespace ado::embedded {

struct TipoSistema {
    const char* nombre;
    int id;       // system_type_id
    int usuario;  // user_type_id: the same but for sysname
    int largo;    // max_length
    int precision;
    int escala;
    bool texto;  // has a collation
};

// Every system type, in system_type_id order.
const TipoSistema* tiposSistema(int* cuantos);
const TipoSistema* tipoSistema(const QString& nombre);
const TipoSistema* tipoSistemaPorId(int usuario);

// What sys.columns says of a column declared `declarado`.
struct TipoColumna {
    int id = 0;
    int usuario = 0;
    int largo = 0;
    int precision = 0;
    int escala = 0;
    bool texto = false;
};
TipoColumna tipoColumna(const QString& declarado);

// The collation of the server, its databases and their text columns.
inline constexpr const char* kColacionServidor = "SQL_Latin1_General_CP1_CI_AS";

}  // namespace ado::embedded
