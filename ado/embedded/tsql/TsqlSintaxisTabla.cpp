// CREATE TABLE, ALTER TABLE, columns and constraints, CREATE INDEX/STATISTICS.
#include "ado/embedded/tsql/TsqlSintaxis.h"

namespace ado::embedded::tsql {

// The text is built from an optional minus and an integer or decimal token: `-1` gives "-1", while
// `+1` is rejected.
QString Sintaxis::numeroConSigno() {
    QString texto = aceptaSimbolo("-") ? QStringLiteral("-") : QString();
    if (actual().tipo != TipoFicha::Entero && actual().tipo != TipoFicha::Decimal) {
        error();
    }
    texto += actual().texto;
    avanzar();
    return texto;
}

Ptr<Sentencia> Sintaxis::createTable() {
    auto s = nodo<CreateTable>(actual().pos);
    espera("TABLE");
    s->nombre = nombreObjeto();
    elementosTabla(s->columnas, s->restricciones);
    // ON and TEXTIMAGE_ON may come in either order after the element list. A repeated clause
    // overwrites the earlier one.
    for (;;) {
        if (acepta("ON")) {
            s->grupo = identificador();
        } else if (acepta("TEXTIMAGE_ON")) {
            s->grupoTexto = identificador();
        } else {
            return s;
        }
    }
}

// ( column | constraint, … ); a table constraint may follow the last column
// without a comma, as SQL Server allows.
void Sintaxis::elementosTabla(std::vector<DefinicionColumna>& columnas,
                              std::vector<RestriccionTabla>& restricciones) {
    esperaSimbolo("(");
    for (;;) {
        // Each element is a table constraint or a column, decided by lookahead alone.
        if (empiezaRestriccion()) {
            restricciones.push_back(restriccionTabla());
        } else {
            columnas.push_back(definicionColumna(false));
        }
        if (aceptaSimbolo(",")) {
            continue;
        }
        // This second check lets a table constraint follow a column without a comma. For example,
        // `(a int, b int PRIMARY KEY (a))` yields two columns and one constraint.
        if (empiezaRestriccion()) {
            continue;
        }
        esperaSimbolo(")");
        return;
    }
}

// A table-level constraint starts here (not one that belongs to the column
// before it): FOREIGN KEY, PRIMARY KEY/UNIQUE with a column list, a named one
// of those, or one after a comma.
bool Sintaxis::empiezaRestriccion() const {
    // The check only looks ahead and consumes nothing. When a CONSTRAINT name is present, k = 2
    // skips the keyword and the name.
    int k = 0;
    if (ver(0).es("CONSTRAINT")) {
        k = 2;
    }
    const Ficha& f = ver(k);
    if (f.es("FOREIGN")) {
        return true;
    }
    if (f.es("PRIMARY") || f.es("UNIQUE")) {
        // PRIMARY KEY is two tokens and UNIQUE is one, optionally followed by CLUSTERED or
        // NONCLUSTERED. A `(` then means a column list. For `PRIMARY KEY CLUSTERED (a)`, j goes 2,
        // then 3, then finds `(`, so the result is true.
        int j = k + (f.es("PRIMARY") ? 2 : 1);
        if (ver(j).es("CLUSTERED") || ver(j).es("NONCLUSTERED")) {
            ++j;
        }
        return ver(j).simbolo("(");
    }
    if (f.es("CHECK")) {
        // ver(-1) is relative to the current token, so for `CONSTRAINT c CHECK` it looks at the
        // token before CONSTRAINT. CHECK counts as table-level only after `,`, `(` or ADD.
        return ver(-1).simbolo(",") || ver(-1).simbolo("(") || ver(-1).es("ADD");
    }
    return false;
}

// soloTipo is used for ALTER COLUMN. It skips the computed-column `AS` form, so a type is always
// read.
DefinicionColumna Sintaxis::definicionColumna(bool soloTipo) {
    DefinicionColumna c;
    c.pos = actual().pos;
    c.nombre = identificador();
    if (!soloTipo && acepta("AS")) {
        c.calculada = expresion();
        c.persistida = acepta("PERSISTED");
    } else {
        c.tipo = tipoDato();
    }
    using T = AtributoColumna::Tipo;
    for (;;) {
        // A CHECK is always kept as this column's own constraint, even when the lookahead calls it
        // table-level.
        if (empiezaRestriccion() && !es("CHECK")) {
            return c;
        }
        AtributoColumna a;
        if (acepta("CONSTRAINT")) {
            a.restriccion = identificador();
        }
        if (acepta("NULL")) {
            a.tipo = T::Nulo;
        } else if (es("NOT") && ver(1).es("NULL")) {
            avanzar();
            avanzar();
            a.tipo = T::NoNulo;
        } else if (es("NOT") && ver(1).es("FOR")) {
            avanzar();
            avanzar();
            espera("REPLICATION");
            a.tipo = T::NoReplicacion;
        } else if (acepta("IDENTITY")) {
            a.tipo = T::Identidad;
            if (aceptaSimbolo("(")) {
                // When IDENTITY has parentheses, both seed and increment are required, for example
                // `IDENTITY(1, -1)`.
                a.semilla = numeroConSigno();
                esperaSimbolo(",");
                a.incremento = numeroConSigno();
                esperaSimbolo(")");
            }
        } else if (acepta("DEFAULT")) {
            a.tipo = T::Defecto;
            a.valor = expresion();
            if (es("WITH") && ver(1).es("VALUES")) {
                avanzar();
                avanzar();
                a.conValores = true;
            }
        } else if (es("PRIMARY") || es("UNIQUE")) {
            a.tipo = es("UNIQUE") ? T::Unica : T::ClavePrimaria;
            // PRIMARY must be followed by KEY. Otherwise the current token is UNIQUE and is simply
            // skipped.
            if (acepta("PRIMARY")) {
                espera("KEY");
            } else {
                avanzar();
            }
            if (es("CLUSTERED") || es("NONCLUSTERED")) {
                a.agrupacion = palabraClave();
            }
        } else if (acepta("CHECK")) {
            a.tipo = T::Check;
            esperaSimbolo("(");
            a.valor = expresion();
            esperaSimbolo(")");
        } else if (es("REFERENCES") || es("FOREIGN")) {
            // At column level, `FOREIGN KEY` before REFERENCES is optional.
            if (acepta("FOREIGN")) {
                espera("KEY");
            }
            a.tipo = T::Referencias;
            a.referencia = referencia();
        } else if (acepta("COLLATE")) {
            a.tipo = T::Colacion;
            a.colacion = identificador();
        } else if (acepta("ROWGUIDCOL")) {
            a.tipo = T::RowGuidCol;
        } else if (acepta("SPARSE")) {
            a.tipo = T::Sparse;
        } else if (a.restriccion.vacio()) {
            return c;
        } else {
            error();
        }
        c.atributos.push_back(std::move(a));
    }
}

RestriccionTabla Sintaxis::restriccionTabla() {
    RestriccionTabla r;
    r.pos = actual().pos;
    if (acepta("CONSTRAINT")) {
        r.nombre = identificador();
    }
    using T = RestriccionTabla::Tipo;
    if (es("PRIMARY") || es("UNIQUE")) {
        r.tipo = es("UNIQUE") ? T::Unica : T::ClavePrimaria;
        if (acepta("PRIMARY")) {
            espera("KEY");
        } else {
            avanzar();
        }
        if (es("CLUSTERED") || es("NONCLUSTERED")) {
            r.agrupacion = palabraClave();
        }
        r.columnas = columnasIndice();
    } else if (acepta("FOREIGN")) {
        espera("KEY");
        r.tipo = T::Foranea;
        r.columnas = columnasIndice();
        r.referencia = referencia();
    } else if (acepta("CHECK")) {
        r.tipo = T::Check;
        // NOT FOR REPLICATION comes before the parenthesised condition.
        if (es("NOT")) {
            avanzar();
            espera("FOR");
            espera("REPLICATION");
            r.noReplicacion = true;
        }
        esperaSimbolo("(");
        r.valor = expresion();
        esperaSimbolo(")");
    } else if (acepta("DEFAULT")) {
        r.tipo = T::Defecto;
        r.valor = expresion();
        espera("FOR");
        r.columnaDefecto = identificador();
        if (es("WITH") && ver(1).es("VALUES")) {
            avanzar();
            avanzar();
            r.conValores = true;
        }
        return r;
    } else {
        error();
    }
    // Options are either a parenthesised list or one bare option.
    if (acepta("WITH")) {
        if (esSimbolo("(")) {
            r.opciones = opcionesEntreParentesis();
        } else {
            r.opciones.push_back(textoOpcion());
        }
    }
    if (acepta("ON")) {
        r.grupo = identificador();
    }
    return r;
}

Referencia Sintaxis::referencia() {
    Referencia r;
    espera("REFERENCES");
    r.tabla = nombreObjeto();
    if (esSimbolo("(")) {
        r.columnas = listaNombres();
    }
    // ON DELETE, ON UPDATE and NOT FOR REPLICATION may come in any order. A repeated action
    // overwrites the earlier one.
    for (;;) {
        if (es("ON") && (ver(1).es("DELETE") || ver(1).es("UPDATE"))) {
            avanzar();
            const bool borrar = acepta("DELETE");
            if (!borrar) {
                espera("UPDATE");
            }
            // Only NO ACTION, CASCADE, SET NULL and SET DEFAULT are accepted. `SET` is combined
            // with the next word before that word is checked.
            QString accion = palabraClave();
            if (accion == QLatin1String("NO")) {
                espera("ACTION");
                accion = QStringLiteral("NO ACTION");
            } else if (accion == QLatin1String("SET")) {
                accion += QLatin1Char(' ') + palabraClave();
                if (accion != QLatin1String("SET NULL") && accion != QLatin1String("SET DEFAULT")) {
                    error();
                }
            } else if (accion != QLatin1String("CASCADE")) {
                error();
            }
            (borrar ? r.alBorrar : r.alActualizar) = accion;
        } else if (es("NOT") && ver(1).es("FOR")) {
            avanzar();
            avanzar();
            espera("REPLICATION");
            r.noReplicacion = true;
        } else {
            return r;
        }
    }
}

std::vector<ColumnaIndice> Sintaxis::columnasIndice() {
    std::vector<ColumnaIndice> l;
    esperaSimbolo("(");
    do {
        ColumnaIndice c;
        c.nombre = identificador();
        // sentido keeps its initial value when neither ASC nor DESC is given.
        if (acepta("ASC")) {
            c.sentido = OrdenItem::Sentido::Asc;
        } else if (acepta("DESC")) {
            c.sentido = OrdenItem::Sentido::Desc;
        }
        l.push_back(std::move(c));
    } while (aceptaSimbolo(","));
    esperaSimbolo(")");
    return l;
}

Ptr<Sentencia> Sintaxis::alterTable() {
    auto s = nodo<AlterTable>(actual().pos);
    espera("TABLE");
    s->tabla = nombreObjeto();
    using A = AlterTable::Accion;
    // A `WITH CHECK` or `WITH NOCHECK` prefix is stored as text, for example "WITH NOCHECK".
    if (es("WITH") && (ver(1).es("CHECK") || ver(1).es("NOCHECK"))) {
        avanzar();
        s->comprobacion = QStringLiteral("WITH ") + palabraClave();
    }
    if (acepta("ADD")) {
        s->accion = A::Add;
        do {
            // Constraints are table constraints, a bare CHECK or DEFAULT, or a named CHECK or
            // DEFAULT, whose keyword sits at ver(2) after `CONSTRAINT name`. Everything else is a
            // column.
            if (empiezaRestriccion() || es("CHECK") || es("DEFAULT") ||
                (es("CONSTRAINT") && (ver(2).es("CHECK") || ver(2).es("DEFAULT")))) {
                s->restricciones.push_back(restriccionTabla());
            } else {
                s->columnas.push_back(definicionColumna(false));
            }
        } while (aceptaSimbolo(","));
    } else if (es("ALTER") && ver(1).es("COLUMN")) {
        avanzar();
        avanzar();
        s->accion = A::AlterColumn;
        // Only one column is read, without the computed `AS` form.
        s->columnas.push_back(definicionColumna(true));
    } else if (acepta("DROP")) {
        s->accion = A::Drop;
        do {
            AlterTable::Eliminado e;
            // The form is `DROP [COLUMN|CONSTRAINT] [IF EXISTS] name`. palabra stays empty when
            // neither keyword is given.
            if (es("COLUMN") || es("CONSTRAINT")) {
                e.palabra = palabraClave();
            }
            if (es("IF") && ver(1).es("EXISTS")) {
                avanzar();
                avanzar();
                e.siExiste = true;
            }
            e.nombre = identificador();
            s->eliminados.push_back(std::move(e));
        } while (aceptaSimbolo(","));
    } else if (es("CHECK") || es("NOCHECK") || es("ENABLE") || es("DISABLE")) {
        const QString verbo = palabraClave();
        // habilitar is true for CHECK and ENABLE. restricciones separates constraint verbs from
        // trigger verbs: `NOCHECK CONSTRAINT ALL` gives habilitar false, Restricciones, and no
        // names.
        s->habilitar = verbo == QLatin1String("CHECK") || verbo == QLatin1String("ENABLE");
        const bool restricciones =
            verbo == QLatin1String("CHECK") || verbo == QLatin1String("NOCHECK");
        // Only ENABLE or DISABLE can reach CHANGE_TRACKING. Options are read only when enabling.
        if (!restricciones && acepta("CHANGE_TRACKING")) {
            s->accion = A::SeguimientoCambios;
            if (s->habilitar && acepta("WITH")) {
                s->opciones = opcionesEntreParentesis();
            }
            return s;
        }
        s->accion = restricciones ? A::Restricciones : A::Disparadores;
        espera(restricciones ? "CONSTRAINT" : "TRIGGER");
        // ALL leaves nombres empty, and that empty list stands for every constraint or trigger.
        if (!acepta("ALL")) {
            do {
                s->nombres.push_back(identificador());
            } while (aceptaSimbolo(","));
        }
    } else if (acepta("SET")) {
        s->accion = A::Opciones;
        s->opciones = opcionesEntreParentesis();
    } else if (es("SWITCH") || es("REBUILD")) {
        lanzarNoAdmitido(QStringLiteral("ALTER TABLE ") + actual().texto.toUpper(), actual().pos);
    } else {
        error();
    }
    return s;
}

Ptr<Sentencia> Sintaxis::createIndex(bool estadisticas) {
    auto s = nodo<CreateIndex>(actual().pos);
    s->estadisticas = estadisticas;
    // The caller has already chosen between STATISTICS and INDEX. UNIQUE and CLUSTERED are read
    // only for an index.
    if (estadisticas) {
        espera("STATISTICS");
    } else {
        s->unico = acepta("UNIQUE");
        if (es("CLUSTERED") || es("NONCLUSTERED")) {
            s->agrupacion = palabraClave();
        }
        espera("INDEX");
    }
    s->nombre = identificador();
    espera("ON");
    s->tabla = nombreObjeto();
    s->columnas = columnasIndice();
    if (acepta("INCLUDE")) {
        s->incluidas = listaNombres();
    }
    if (acepta("WHERE")) {
        s->where = expresion();
    }
    // Options are either a parenthesised list or bare options separated by commas.
    if (acepta("WITH")) {
        if (esSimbolo("(")) {
            s->opciones = opcionesEntreParentesis();
        } else {
            do {
                s->opciones.push_back(textoOpcion());
            } while (aceptaSimbolo(","));
        }
    }
    if (acepta("ON")) {
        s->grupo = identificador();
    }
    return s;
}

}  // namespace ado::embedded::tsql
