#pragma once

// A data type as a statement writes it: one or more words ("national character
// varying", "double precision"), bracketed or owned ("[dbo].[int]"), with its
// arguments ("(max)", "(18, 2)").
#include "ado/embedded/Lexico.h"
#include "ado/embedded/Tipos.h"

#include <QString>
#include <vector>

namespace ado::embedded {

// Reads the type at `i` (before `b`) and advances past it; its text for
// leerTipo ("national character varying(10)"), empty when `i` holds no name.
QString leerTipoEscrito(const std::vector<Token>& t, int& i, int b);

// The type a column, variable or conversion is declared with; SQL Server's
// error for a name it does not know (2715) or a fraction outside 0-7 (1002).
// An alias type (TiposAlias.h) is its base type; `noNulo`, when given, says
// whether the type makes a column NOT NULL unless it says otherwise (sysname
// and aliases declared NOT NULL).
TipoSql tipoDeclarado(const QString& escrito, bool* noNulo = nullptr);

}  // namespace ado::embedded
