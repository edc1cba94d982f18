#include "ado/embedded/tsql/TsqlArbolDdl.h"
#include "ado/embedded/tsql/TsqlImpresora.h"

namespace ado::embedded::tsql {

namespace {

// The statements of a block, each closed by a semicolon.
void imprimirCuerpo(Impresora& o, const Lista<Sentencia>& sentencias) {
    for (const auto& s : sentencias) {
        o << " " << *s << ";";
    }
}

void imprimirPrefijo(Impresora& o, const std::unique_ptr<ClausulaWith>& with) {
    if (with) {
        with->imprimir(o);
    }
}

}  // namespace

QString Lote::imprimir() const {
    Impresora o;
    for (size_t i = 0; i < sentencias.size(); ++i) {
        o << (i > 0 ? ";\n" : "") << *sentencias[i];
    }
    return o.texto();
}

void SentenciaSelect::imprimir(Impresora& o) const { o << *consulta; }

void ClausulaOutput::imprimir(Impresora& o) const {
    o << " OUTPUT ";
    for (size_t i = 0; i < items.size(); ++i) {
        o << (i > 0 ? ", " : "");
        items[i].imprimir(o);
    }
    if (!destino.vacio() || !destinoVariable.isEmpty()) {
        o << " INTO ";
        if (destino.vacio()) {
            o << destinoVariable;
        } else {
            o << destino;
        }
        if (!columnas.empty()) {
            o << " (";
            o.nombres(columnas);
            o << ")";
        }
    }
}

void Destino::imprimir(Impresora& o) const {
    if (tabla.vacio()) {
        o << variable;
    } else {
        o << tabla;
    }
    if (!sugerencias.empty()) {
        o << " WITH (";
        o.palabras(sugerencias);
        o << ")";
    }
}

Insert::Insert() : Sentencia(Clase::Insert) {}
Insert::~Insert() = default;

void Insert::imprimir(Impresora& o) const {
    imprimirPrefijo(o, with);
    o << "INSERT ";
    if (top) {
        top->imprimir(o);
    }
    o << "INTO ";
    destino.imprimir(o);
    if (!columnas.empty()) {
        o << " (";
        o.nombres(columnas);
        o << ")";
    }
    if (output) {
        output->imprimir(o);
    }
    if (valoresPorDefecto) {
        o << " DEFAULT VALUES";
    } else if (consulta) {
        o << " " << *consulta;
    } else if (exec) {
        o << " " << *exec;
    } else {
        o << " VALUES ";
        for (size_t i = 0; i < valores.size(); ++i) {
            o << (i > 0 ? ", (" : "(");
            o.lista(valores[i]);
            o << ")";
        }
    }
}

void Asignacion::imprimir(Impresora& o) const {
    if (!variable.isEmpty() && !columna.vacio()) {
        o << variable << " = " << columna;
    } else if (!variable.isEmpty()) {
        o << variable;
    } else {
        o << columna;
    }
    o << " " << operador << " " << *valor;
}

namespace {

void imprimirAsignaciones(Impresora& o, const std::vector<Asignacion>& a) {
    for (size_t i = 0; i < a.size(); ++i) {
        o << (i > 0 ? ", " : "");
        a[i].imprimir(o);
    }
}

void imprimirFromWhere(Impresora& o, const Lista<FuenteTabla>& from, const Ptr<Expresion>& where,
                       const QString& cursorActual) {
    if (!from.empty()) {
        o << " FROM ";
        o.lista(from);
    }
    if (where) {
        o << " WHERE " << *where;
    } else if (!cursorActual.isEmpty()) {
        o << " WHERE CURRENT OF " << cursorActual;
    }
}

}  // namespace

void Update::imprimir(Impresora& o) const {
    imprimirPrefijo(o, with);
    o << "UPDATE ";
    if (top) {
        top->imprimir(o);
    }
    destino.imprimir(o);
    o << " SET ";
    imprimirAsignaciones(o, asignaciones);
    if (output) {
        output->imprimir(o);
    }
    imprimirFromWhere(o, from, where, cursorActual);
}

void Delete::imprimir(Impresora& o) const {
    imprimirPrefijo(o, with);
    o << "DELETE ";
    if (top) {
        top->imprimir(o);
    }
    if (conFrom) {
        o << "FROM ";
    }
    destino.imprimir(o);
    if (output) {
        output->imprimir(o);
    }
    imprimirFromWhere(o, from, where, cursorActual);
}

void Merge::imprimir(Impresora& o) const {
    imprimirPrefijo(o, with);
    o << "MERGE ";
    if (top) {
        top->imprimir(o);
    }
    o << "INTO ";
    destino.imprimir(o);
    if (!alias.vacio()) {
        o << " AS " << alias;
    }
    o << " USING " << *origen << " ON " << *on;
    for (const Accion& a : acciones) {
        o << (a.cuando == Accion::Cuando::Coincide ? " WHEN MATCHED"
              : a.cuando == Accion::Cuando::NoCoincide ? " WHEN NOT MATCHED"
                                                       : " WHEN NOT MATCHED BY SOURCE");
        if (a.y) {
            o << " AND " << *a.y;
        }
        o << " THEN ";
        switch (a.tipo) {
            case Accion::Tipo::Update:
                o << "UPDATE SET ";
                imprimirAsignaciones(o, a.asignaciones);
                break;
            case Accion::Tipo::Delete:
                o << "DELETE";
                break;
            case Accion::Tipo::Insert:
                o << "INSERT ";
                if (!a.columnas.empty()) {
                    o << "(";
                    o.nombres(a.columnas);
                    o << ") ";
                }
                o << "VALUES (";
                o.lista(a.valores);
                o << ")";
                break;
            case Accion::Tipo::InsertDefecto:
                o << "INSERT DEFAULT VALUES";
                break;
        }
    }
    if (output) {
        output->imprimir(o);
    }
}

void SetVariable::imprimir(Impresora& o) const {
    o << "SET " << variable << " " << operador << " " << *valor;
}

void SetOpcion::imprimir(Impresora& o) const {
    o << "SET ";
    o.palabras(opciones);
    if (!tabla.vacio()) {
        o << " " << tabla;
    }
    o << " " << *valor;
}

void Si::imprimir(Impresora& o) const {
    for (size_t i = 0; i < ramas.size(); ++i) {
        o << (i > 0 ? " ELSE IF " : "IF ") << *ramas[i].first << " " << *ramas[i].second;
    }
    if (sino) {
        o << " ELSE " << *sino;
    }
}

void Mientras::imprimir(Impresora& o) const {
    o << "WHILE " << *condicion << " " << *cuerpo;
}

void Salto::imprimir(Impresora& o) const { o << (continuar ? "CONTINUE" : "BREAK"); }

void Bloque::imprimir(Impresora& o) const {
    o << "BEGIN";
    imprimirCuerpo(o, sentencias);
    o << " END";
}

void TryCatch::imprimir(Impresora& o) const {
    o << "BEGIN TRY";
    imprimirCuerpo(o, intento);
    o << " END TRY BEGIN CATCH";
    imprimirCuerpo(o, captura);
    o << " END CATCH";
}

void Etiqueta::imprimir(Impresora& o) const { o << nombre << ":"; }

void IrA::imprimir(Impresora& o) const { o << "GOTO " << etiqueta; }

Return::Return() : Sentencia(Clase::Return) {}
Return::~Return() = default;
void Return::imprimir(Impresora& o) const {
    o << "RETURN";
    if (consulta) {
        o << " (" << *consulta << ")";
    } else if (valor) {
        o << " " << *valor;
    }
}

void Waitfor::imprimir(Impresora& o) const {
    o << (hora ? "WAITFOR TIME " : "WAITFOR DELAY ") << *valor;
}

void Print::imprimir(Impresora& o) const { o << "PRINT " << *valor; }

void Raiserror::imprimir(Impresora& o) const {
    o << "RAISERROR(";
    o.lista(argumentos);
    o << ")";
    if (!opciones.empty()) {
        o << " WITH ";
        o.palabras(opciones);
    }
}

void Throw::imprimir(Impresora& o) const {
    o << "THROW";
    if (!argumentos.empty()) {
        o << " ";
        o.lista(argumentos);
    }
}

void Transaccion::imprimir(Impresora& o) const {
    static const char* const kVerbos[] = {"BEGIN", "COMMIT", "ROLLBACK", "SAVE"};
    o << kVerbos[static_cast<int>(tipo)];
    if (!palabra.isEmpty()) {
        o << " " << palabra;
    }
    if (!nombre.isEmpty()) {
        o << " " << nombre;
    }
}

void Exec::imprimir(Impresora& o) const {
    o << "EXEC ";
    if (!retorno.isEmpty()) {
        o << retorno << " = ";
    }
    if (procedimiento.vacio()) {
        o << procedimientoVariable;
    } else {
        o << procedimiento;
    }
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const ArgumentoExec& a = argumentos[i];
        o << (i > 0 ? ", " : " ");
        if (!a.parametro.isEmpty()) {
            o << a.parametro << " = ";
        }
        o << *a.valor;
        if (a.salida) {
            o << " OUTPUT";
        }
    }
    if (recompilar) {
        o << " WITH RECOMPILE";
    }
}

void ExecCadena::imprimir(Impresora& o) const {
    o << "EXEC (";
    for (size_t i = 0; i < partes.size(); ++i) {
        o << (i > 0 ? " + " : "") << *partes[i];
    }
    o << ")";
}

void Use::imprimir(Impresora& o) const { o << "USE " << base; }

void Cursor::imprimir(Impresora& o) const {
    static const char* const kVerbos[] = {"OPEN ", "FETCH ", "CLOSE ", "DEALLOCATE "};
    o << kVerbos[static_cast<int>(tipo)];
    if (!direccion.isEmpty()) {
        o << direccion << " ";
        if (posicion) {
            o << *posicion << " ";
        }
    }
    if (conFrom) {
        o << "FROM ";
    }
    if (global) {
        o << "GLOBAL ";
    }
    if (variable.isEmpty()) {
        o << cursor;
    } else {
        o << variable;
    }
    if (!destino.empty()) {
        o << " INTO ";
        o.palabras(destino);
    }
}

}  // namespace ado::embedded::tsql
