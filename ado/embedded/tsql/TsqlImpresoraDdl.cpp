/*
 * Writes DDL, permission, maintenance and DECLARE nodes back as T-SQL through the shared
 * Impresora. Small helpers carry the recurring pieces: imprimirElementos writes the
 * column-and-constraint list used by CREATE TABLE, ALTER TABLE ADD, a table-valued RETURNS and
 * table variables. imprimirRestriccion writes an optional CONSTRAINT name, and
 * imprimirColumnasIndice writes key columns with their direction. Optional parts are written only
 * when their field is non-empty, so an empty field leaves no keyword behind.
 */
#include "ado/embedded/tsql/TsqlArbolDdl.h"
#include "ado/embedded/tsql/TsqlImpresora.h"

namespace ado::embedded::tsql {

namespace {

// Direction is written only for Asc or Desc; any other sentido writes none.
void imprimirColumnasIndice(Impresora& o, const std::vector<ColumnaIndice>& c) {
    o << "(";
    for (size_t i = 0; i < c.size(); ++i) {
        o << (i > 0 ? ", " : "") << c[i].nombre;
        if (c[i].sentido == OrdenItem::Sentido::Asc) {
            o << " ASC";
        } else if (c[i].sentido == OrdenItem::Sentido::Desc) {
            o << " DESC";
        }
    }
    o << ")";
}

// The trailing blank lets the caller write the constraint kind right after.
void imprimirRestriccion(Impresora& o, const Identificador& nombre) {
    if (!nombre.vacio()) {
        o << "CONSTRAINT " << nombre << " ";
    }
}

void imprimirElementos(Impresora& o, const std::vector<DefinicionColumna>& columnas,
                       const std::vector<RestriccionTabla>& restricciones) {
    // separador starts empty so the first element has none; all columns are written before any
    // table constraint.
    const char* separador = "";
    for (const auto& c : columnas) {
        o << separador;
        c.imprimir(o);
        separador = ", ";
    }
    for (const auto& r : restricciones) {
        o << separador;
        r.imprimir(o);
        separador = ", ";
    }
}

// Writes `antes` and the options bare, without parentheses, and nothing at all when the list is
// empty.
void imprimirOpciones(Impresora& o, const char* antes, const std::vector<QString>& opciones) {
    if (!opciones.empty()) {
        o << antes;
        o.palabras(opciones);
    }
}

}  // namespace

void Referencia::imprimir(Impresora& o) const {
    o << "REFERENCES " << tabla;
    if (!columnas.empty()) {
        o << " (";
        o.nombres(columnas);
        o << ")";
    }
    // The actions are stored strings written as they are after ON DELETE and ON UPDATE.
    if (!alBorrar.isEmpty()) {
        o << " ON DELETE " << alBorrar;
    }
    if (!alActualizar.isEmpty()) {
        o << " ON UPDATE " << alActualizar;
    }
    if (noReplicacion) {
        o << " NOT FOR REPLICATION";
    }
}

void AtributoColumna::imprimir(Impresora& o) const {
    imprimirRestriccion(o, restriccion);
    switch (tipo) {
        case Tipo::Nulo:
            o << "NULL";
            break;
        case Tipo::NoNulo:
            o << "NOT NULL";
            break;
        case Tipo::Identidad:
            o << "IDENTITY";
            // Seed and increment are written as a pair only when a seed is present; otherwise
            // IDENTITY stands alone.
            if (!semilla.isEmpty()) {
                o << "(" << semilla << ", " << incremento << ")";
            }
            break;
        case Tipo::Defecto:
            o << "DEFAULT " << *valor;
            if (conValores) {
                o << " WITH VALUES";
            }
            break;
        case Tipo::ClavePrimaria:
        case Tipo::Unica:
            // Both key types share the optional agrupacion word after the keyword.
            o << (tipo == Tipo::Unica ? "UNIQUE" : "PRIMARY KEY");
            if (!agrupacion.isEmpty()) {
                o << " " << agrupacion;
            }
            break;
        case Tipo::Check:
            o << "CHECK (" << *valor << ")";
            break;
        case Tipo::Referencias:
            referencia.imprimir(o);
            break;
        case Tipo::Colacion:
            o << "COLLATE " << colacion;
            break;
        case Tipo::RowGuidCol:
            o << "ROWGUIDCOL";
            break;
        case Tipo::NoReplicacion:
            o << "NOT FOR REPLICATION";
            break;
        case Tipo::Sparse:
            o << "SPARSE";
            break;
    }
}

void DefinicionColumna::imprimir(Impresora& o) const {
    o << nombre;
    // A computed column writes AS and its expression in place of a type; otherwise the type is
    // written only when not empty.
    if (calculada) {
        o << " AS " << *calculada;
        if (persistida) {
            o << " PERSISTED";
        }
    } else if (!tipo.vacio()) {
        o << " " << tipo;
    }
    // Each attribute is preceded by one blank, in stored order.
    for (const auto& a : atributos) {
        o << " ";
        a.imprimir(o);
    }
}

void RestriccionTabla::imprimir(Impresora& o) const {
    imprimirRestriccion(o, nombre);
    switch (tipo) {
        case Tipo::ClavePrimaria:
        case Tipo::Unica:
            o << (tipo == Tipo::Unica ? "UNIQUE " : "PRIMARY KEY ");
            if (!agrupacion.isEmpty()) {
                o << agrupacion << " ";
            }
            imprimirColumnasIndice(o, columnas);
            break;
        case Tipo::Foranea:
            o << "FOREIGN KEY ";
            imprimirColumnasIndice(o, columnas);
            o << " ";
            referencia.imprimir(o);
            break;
        case Tipo::Check:
            o << "CHECK ";
            // NOT FOR REPLICATION sits between CHECK and the parenthesised condition.
            if (noReplicacion) {
                o << "NOT FOR REPLICATION ";
            }
            o << "(" << *valor << ")";
            break;
        case Tipo::Defecto:
            // The table-level default names its column after FOR.
            o << "DEFAULT " << *valor << " FOR " << columnaDefecto;
            if (conValores) {
                o << " WITH VALUES";
            }
            break;
    }
    // Options and filegroup apply to every constraint type and follow its body.
    if (!opciones.empty()) {
        o << " WITH (";
        o.palabras(opciones);
        o << ")";
    }
    if (!grupo.vacio()) {
        o << " ON " << grupo;
    }
}

void CreateTable::imprimir(Impresora& o) const {
    o << "CREATE TABLE " << nombre << " (";
    imprimirElementos(o, columnas, restricciones);
    o << ")";
    if (!grupo.vacio()) {
        o << " ON " << grupo;
    }
    if (!grupoTexto.vacio()) {
        o << " TEXTIMAGE_ON " << grupoTexto;
    }
}

void AlterTable::imprimir(Impresora& o) const {
    o << "ALTER TABLE " << tabla << " ";
    // comprobacion, when set, is written between the table and the action.
    if (!comprobacion.isEmpty()) {
        o << comprobacion << " ";
    }
    switch (accion) {
        case Accion::Add:
            o << "ADD ";
            imprimirElementos(o, columnas, restricciones);
            break;
        case Accion::AlterColumn:
            o << "ALTER COLUMN ";
            // Only columnas[0] is written, so this action needs at least one column.
            columnas[0].imprimir(o);
            break;
        case Accion::Drop:
            o << "DROP ";
            for (size_t i = 0; i < eliminados.size(); ++i) {
                const Eliminado& e = eliminados[i];
                o << (i > 0 ? ", " : "");
                // Each dropped item may carry its own type word and IF EXISTS.
                if (!e.palabra.isEmpty()) {
                    o << e.palabra << " ";
                }
                if (e.siExiste) {
                    o << "IF EXISTS ";
                }
                o << e.nombre;
            }
            break;
        case Accion::Restricciones:
        case Accion::Disparadores:
            if (accion == Accion::Restricciones) {
                o << (habilitar ? "CHECK CONSTRAINT " : "NOCHECK CONSTRAINT ");
            } else {
                o << (habilitar ? "ENABLE TRIGGER " : "DISABLE TRIGGER ");
            }
            // An empty name list writes ALL.
            if (nombres.empty()) {
                o << "ALL";
            } else {
                o.nombres(nombres);
            }
            break;
        case Accion::Opciones:
            o << "SET (";
            o.palabras(opciones);
            o << ")";
            break;
        case Accion::SeguimientoCambios:
            o << (habilitar ? "ENABLE CHANGE_TRACKING" : "DISABLE CHANGE_TRACKING");
            if (!opciones.empty()) {
                o << " WITH (";
                o.palabras(opciones);
                o << ")";
            }
            break;
    }
}

void Drop::imprimir(Impresora& o) const {
    o << "DROP " << tipo << " ";
    if (siExiste) {
        o << "IF EXISTS ";
    }
    for (size_t i = 0; i < nombres.size(); ++i) {
        o << (i > 0 ? ", " : "") << nombres[i];
        // tablas runs parallel to nombres and may be shorter or hold empty entries; only a
        // non-empty entry adds ON table, as in DROP INDEX ix ON t.
        if (i < tablas.size() && !tablas[i].vacio()) {
            o << " ON " << tablas[i];
        }
    }
}

void CreateIndex::imprimir(Impresora& o) const {
    o << "CREATE ";
    // Statistics write no UNIQUE, no clustering word and no INDEX keyword, but share the rest of
    // the layout.
    if (estadisticas) {
        o << "STATISTICS ";
    } else {
        o << (unico ? "UNIQUE " : "");
        if (!agrupacion.isEmpty()) {
            o << agrupacion << " ";
        }
        o << "INDEX ";
    }
    o << nombre << " ON " << tabla << " ";
    imprimirColumnasIndice(o, columnas);
    if (!incluidas.empty()) {
        o << " INCLUDE (";
        o.nombres(incluidas);
        o << ")";
    }
    if (where) {
        o << " WHERE " << *where;
    }
    if (estadisticas) {
        imprimirOpciones(o, " WITH ", opciones);  // CREATE STATISTICS takes no parentheses
    } else if (!opciones.empty()) {
        o << " WITH (";
        o.palabras(opciones);
        o << ")";
    }
    if (!grupo.vacio()) {
        o << " ON " << grupo;
    }
}

namespace {

void imprimirParametros(Impresora& o, const CreateModulo& m) {
    // With parentheses no blank comes before "(", giving name(@a INT); without them a blank is
    // written only if there are parameters, and an empty parenthesised list still prints ().
    if (m.parametrosEntreParentesis) {
        o << "(";
    } else if (!m.parametros.empty()) {
        o << " ";
    }
    for (size_t i = 0; i < m.parametros.size(); ++i) {
        const Parametro& p = m.parametros[i];
        o << (i > 0 ? ", " : "") << p.nombre << " " << p.tipo;
        if (p.variable) {
            o << " VARYING";
        }
        if (p.defecto) {
            o << " = " << *p.defecto;
        }
        // salida is written as stored, after the type and the default.
        if (!p.salida.isEmpty()) {
            o << " " << p.salida;
        }
        if (p.soloLectura) {
            o << " READONLY";
        }
    }
    if (m.parametrosEntreParentesis) {
        o << ")";
    }
}

void imprimirRetorno(Impresora& o, const CreateModulo& m) {
    o << " RETURNS ";
    // Three return forms: a named table with its definition, as in RETURNS @t TABLE (...), a bare
    // TABLE, or the scalar type in retorno.
    if (!m.tablaRetorno.isEmpty()) {
        o << m.tablaRetorno << " TABLE (";
        imprimirElementos(o, m.columnasRetorno, m.restriccionesRetorno);
        o << ")";
    } else if (m.retornaTabla) {
        o << "TABLE";
    } else {
        o << m.retorno;
    }
}

}  // namespace

void CreateModulo::imprimir(Impresora& o) const {
    // Alter and Create print their own verb; any other verbo prints CREATE OR ALTER.
    o << (verbo == Verbo::Alter ? "ALTER " : verbo == Verbo::Create ? "CREATE " : "CREATE OR ALTER ");
    o << palabra << " " << nombre;
    switch (tipo) {
        case Tipo::Vista:
            if (!columnas.empty()) {
                o << " (";
                o.nombres(columnas);
                o << ")";
            }
            imprimirOpciones(o, " WITH ", opciones);
            o << " AS " << *consulta;
            if (conCheckOption) {
                o << " WITH CHECK OPTION";
            }
            // A view's body is its query, so it returns before the shared AS and statement list.
            return;
        case Tipo::Procedimiento:
            imprimirParametros(o, *this);
            imprimirOpciones(o, " WITH ", opciones);
            break;
        case Tipo::Funcion:
            imprimirParametros(o, *this);
            imprimirRetorno(o, *this);
            imprimirOpciones(o, " WITH ", opciones);
            break;
        case Tipo::Disparador:
            o << " ON " << tabla;
            imprimirOpciones(o, " WITH ", opciones);
            // momento is written before the event list, both as stored strings.
            o << " " << momento << " ";
            o.palabras(eventos);
            if (noReplicacion) {
                o << " NOT FOR REPLICATION";
            }
            break;
    }
    // Statements are joined by semicolons with none after the last: two statements print " AS s1;
    // s2".
    o << " AS";
    for (size_t i = 0; i < cuerpo.size(); ++i) {
        o << " " << *cuerpo[i] << (i + 1 < cuerpo.size() ? ";" : "");
    }
}

void CreateType::imprimir(Impresora& o) const {
    o << "CREATE TYPE " << nombre << " FROM " << base;
    if (!nulos.isEmpty()) {
        o << " " << nulos;
    }
}

void CreateSchema::imprimir(Impresora& o) const {
    o << "CREATE SCHEMA " << nombre;
    if (!propietario.vacio()) {
        o << " AUTHORIZATION " << propietario;
    }
}

void Truncate::imprimir(Impresora& o) const { o << "TRUNCATE TABLE " << tabla; }

void Permisos::imprimir(Impresora& o) const {
    o << verbo << " ";
    if (opcionDeConceder) {
        o << "GRANT OPTION FOR ";
    }
    o.palabras(permisos);
    if (!columnas.empty()) {
        o << " (";
        o.nombres(columnas);
        o << ")";
    }
    if (!objeto.vacio()) {
        o << " ON ";
        if (!claseObjeto.isEmpty()) {
            // The object class is written with :: before the object name.
            o << claseObjeto << "::";
        }
        o << objeto;
    }
    // REVOKE takes FROM before its principals; every other verb takes TO.
    o << (verbo == QLatin1String("REVOKE") ? " FROM " : " TO ");
    o.nombres(principales);
    if (conOpcionDeConceder) {
        o << " WITH GRANT OPTION";
    }
    if (cascada) {
        o << " CASCADE";
    }
    if (!como.vacio()) {
        o << " AS " << como;
    }
}

void Principal::imprimir(Impresora& o) const {
    o << verbo << " " << tipo << " " << nombre;
    if (!clausula.isEmpty()) {
        o << " " << clausula;
    }
    for (size_t i = 0; i < opciones.size(); ++i) {
        // The first option is introduced by WITH and the rest by commas, each as name = value.
        o << (i > 0 ? ", " : " WITH ") << opciones[i].first << " = " << *opciones[i].second;
    }
}

void Mantenimiento::imprimir(Impresora& o) const {
    switch (tipo) {
        case Tipo::Checkpoint:
            o << "CHECKPOINT";
            if (!argumentos.empty()) {
                // Only the first argument is written for CHECKPOINT.
                o << " " << *argumentos[0];
            }
            break;
        case Tipo::Estadisticas:
            o << "UPDATE STATISTICS " << tabla;
            if (!estadisticas.empty()) {
                // parentesis decides whether the statistics names are wrapped.
                o << (parentesis ? " (" : " ");
                o.nombres(estadisticas);
                o << (parentesis ? ")" : "");
            }
            break;
        case Tipo::Dbcc:
            o << "DBCC " << comando;
            // DBCC arguments are written only in the parenthesised form.
            if (parentesis) {
                o << "(";
                o.lista(argumentos);
                o << ")";
            }
            break;
    }
    // Options follow every maintenance type.
    imprimirOpciones(o, " WITH ", opciones);
}

}  // namespace ado::embedded::tsql

namespace ado::embedded::tsql {

Declare::Declare() : Sentencia(Clase::Declare) {}
Declare::~Declare() = default;

void Declare::imprimir(Impresora& o) const {
    o << "DECLARE ";
    // Three forms, tried in order: a cursor when consultaCursor is set, a table variable when
    // tablaVariable is non-empty, otherwise a list of variables.
    if (consultaCursor) {
        o << cursor;
        // INSENSITIVE is written before CURSOR and every other option after it, so the option list
        // is scanned twice.
        for (const QString& op : opcionesCursor) {
            if (op == QLatin1String("INSENSITIVE")) {
                o << " INSENSITIVE";
            }
        }
        o << " CURSOR";
        for (const QString& op : opcionesCursor) {
            if (op != QLatin1String("INSENSITIVE")) {
                o << " " << op;
            }
        }
        o << " FOR " << *consultaCursor;
        if (paraActualizar) {
            o << " FOR UPDATE";
            // FOR UPDATE may name its columns after OF.
            if (!columnasActualizables.empty()) {
                o << " OF ";
                o.nombres(columnasActualizables);
            }
        }
        return;
    }
    if (!tablaVariable.isEmpty()) {
        o << tablaVariable << " TABLE (";
        imprimirElementos(o, columnas, restricciones);
        o << ")";
        return;
    }
    for (size_t i = 0; i < variables.size(); ++i) {
        const Variable& v = variables[i];
        o << (i > 0 ? ", " : "") << v.nombre << " ";
        // A cursor variable gets the word CURSOR and no type or initial value.
        if (v.cursor) {
            o << "CURSOR";
            continue;
        }
        o << v.tipo;
        if (v.valor) {
            o << " = " << *v.valor;
        }
    }
}

}  // namespace ado::embedded::tsql
