#pragma once

// Statements: the batch, data statements, variables, control of flow,
// transactions, EXEC and cursors. DDL is in TsqlArbolDdl.h.
#include "ado/embedded/tsql/TsqlArbolConsulta.h"

namespace ado::embedded::tsql {

struct Sentencia : Nodo {
    enum class Clase : unsigned char {
        Select, Insert, Update, Delete, Merge, Declare, SetVariable, SetOpcion, Si, Mientras,
        Salto, Bloque, TryCatch, Etiqueta, IrA, Return, Waitfor, Print, Raiserror, Throw,
        Transaccion, Exec, ExecCadena, Use, Cursor, CreateTable, AlterTable, Drop, CreateIndex,
        CreateModulo, CreateType, CreateSchema, Truncate, Permisos, Principal, Mantenimiento,
    };
    const Clase clase;
    explicit Sentencia(Clase c) : clase(c) {}
};

// A batch: the statements between two GO lines.
struct Lote {
    Lista<Sentencia> sentencias;
    QString imprimir() const;  // statements separated by ";\n"
};

struct SentenciaSelect : Sentencia {
    Ptr<Consulta> consulta;
    SentenciaSelect() : Sentencia(Clase::Select) {}
    void imprimir(Impresora& o) const override;
};

// OUTPUT items [INTO target [(columns)]]
struct ClausulaOutput {
    std::vector<ItemSelect> items;
    NombreObjeto destino;  // or a table variable in destinoVariable
    QString destinoVariable;
    std::vector<Identificador> columnas;
    void imprimir(Impresora& o) const;
};

// The table a data statement writes: a name with hints, or @t.
struct Destino {
    NombreObjeto tabla;
    QString variable;
    std::vector<QString> sugerencias;
    void imprimir(Impresora& o) const;
};

struct Exec;

struct Insert : Sentencia {
    std::unique_ptr<ClausulaWith> with;
    std::unique_ptr<Top> top;
    Destino destino;
    std::vector<Identificador> columnas;
    std::unique_ptr<ClausulaOutput> output;
    std::vector<Lista<Expresion>> valores;  // VALUES rows
    Ptr<Consulta> consulta;                 // INSERT … SELECT
    Ptr<Sentencia> exec;                    // INSERT … EXEC: Exec or ExecCadena
    bool valoresPorDefecto = false;         // DEFAULT VALUES
    Insert();
    ~Insert() override;
    void imprimir(Impresora& o) const override;
};

// col = expr, @v = expr, @v = col = expr, with += and the other compound forms.
struct Asignacion {
    QString variable;
    NombreObjeto columna;
    QString operador = QStringLiteral("=");
    Ptr<Expresion> valor;
    void imprimir(Impresora& o) const;
};

struct Update : Sentencia {
    std::unique_ptr<ClausulaWith> with;
    std::unique_ptr<Top> top;
    Destino destino;
    std::vector<Asignacion> asignaciones;
    std::unique_ptr<ClausulaOutput> output;
    Lista<FuenteTabla> from;
    Ptr<Expresion> where;
    QString cursorActual;  // WHERE CURRENT OF c
    Update() : Sentencia(Clase::Update) {}
    void imprimir(Impresora& o) const override;
};

struct Delete : Sentencia {
    std::unique_ptr<ClausulaWith> with;
    std::unique_ptr<Top> top;
    bool conFrom = false;  // DELETE FROM t rather than DELETE t
    Destino destino;
    std::unique_ptr<ClausulaOutput> output;
    Lista<FuenteTabla> from;
    Ptr<Expresion> where;
    QString cursorActual;
    Delete() : Sentencia(Clase::Delete) {}
    void imprimir(Impresora& o) const override;
};

struct Merge : Sentencia {
    struct Accion {
        enum class Cuando : unsigned char { Coincide, NoCoincide, NoCoincideEnOrigen };
        Cuando cuando = Cuando::Coincide;
        Ptr<Expresion> y;  // AND condition
        enum class Tipo : unsigned char { Update, Delete, Insert, InsertDefecto };
        Tipo tipo = Tipo::Update;
        std::vector<Asignacion> asignaciones;
        std::vector<Identificador> columnas;
        Lista<Expresion> valores;
    };
    std::unique_ptr<ClausulaWith> with;
    std::unique_ptr<Top> top;
    Destino destino;
    Identificador alias;
    Ptr<FuenteTabla> origen;
    Ptr<Expresion> on;
    std::vector<Accion> acciones;
    std::unique_ptr<ClausulaOutput> output;
    Merge() : Sentencia(Clase::Merge) {}
    void imprimir(Impresora& o) const override;
};

struct DefinicionColumna;
struct RestriccionTabla;

// DECLARE @a int = 1, @b varchar(10); DECLARE @t TABLE (…); DECLARE c CURSOR …
struct Declare : Sentencia {
    struct Variable {
        QString nombre;
        TipoDato tipo;
        Ptr<Expresion> valor;
        bool cursor = false;  // DECLARE @c CURSOR
    };
    std::vector<Variable> variables;
    // A table variable: one name and its columns.
    QString tablaVariable;
    std::vector<DefinicionColumna> columnas;
    std::vector<RestriccionTabla> restricciones;
    // A cursor.
    Identificador cursor;
    std::vector<QString> opcionesCursor;  // LOCAL, STATIC, … INSENSITIVE, SCROLL
    Ptr<Consulta> consultaCursor;
    bool paraActualizar = false;
    std::vector<Identificador> columnasActualizables;
    Declare();
    ~Declare() override;
    void imprimir(Impresora& o) const override;
};

struct SetVariable : Sentencia {
    QString variable;
    QString operador = QStringLiteral("=");
    Ptr<Expresion> valor;
    SetVariable() : Sentencia(Clase::SetVariable) {}
    void imprimir(Impresora& o) const override;
};

// SET NOCOUNT ON, SET DATEFORMAT dmy, SET IDENTITY_INSERT t ON, SET LOCK_TIMEOUT 10 …
struct SetOpcion : Sentencia {
    std::vector<QString> opciones;  // upper case; several for SET ANSI_NULLS, QUOTED_IDENTIFIER ON
    NombreObjeto tabla;             // IDENTITY_INSERT
    Ptr<Expresion> valor;           // ON and OFF come as a Columna named ON/OFF
    SetOpcion() : Sentencia(Clase::SetOpcion) {}
    void imprimir(Impresora& o) const override;
};

// IF … [ELSE IF …]… [ELSE …]; a chain of ELSE IF is kept flat.
struct Si : Sentencia {
    std::vector<std::pair<Ptr<Expresion>, Ptr<Sentencia>>> ramas;
    Ptr<Sentencia> sino;
    Si() : Sentencia(Clase::Si) {}
    void imprimir(Impresora& o) const override;
};

struct Mientras : Sentencia {
    Ptr<Expresion> condicion;
    Ptr<Sentencia> cuerpo;
    Mientras() : Sentencia(Clase::Mientras) {}
    void imprimir(Impresora& o) const override;
};

// BREAK or CONTINUE.
struct Salto : Sentencia {
    bool continuar = false;
    Salto() : Sentencia(Clase::Salto) {}
    void imprimir(Impresora& o) const override;
};

struct Bloque : Sentencia {
    Lista<Sentencia> sentencias;
    Bloque() : Sentencia(Clase::Bloque) {}
    void imprimir(Impresora& o) const override;
};

struct TryCatch : Sentencia {
    Lista<Sentencia> intento;
    Lista<Sentencia> captura;
    TryCatch() : Sentencia(Clase::TryCatch) {}
    void imprimir(Impresora& o) const override;
};

struct Etiqueta : Sentencia {
    QString nombre;
    Etiqueta() : Sentencia(Clase::Etiqueta) {}
    void imprimir(Impresora& o) const override;
};

struct IrA : Sentencia {
    QString etiqueta;
    IrA() : Sentencia(Clase::IrA) {}
    void imprimir(Impresora& o) const override;
};

struct Return : Sentencia {
    Ptr<Expresion> valor;
    Ptr<Consulta> consulta;  // RETURN (SELECT …) of an inline function
    Return();
    ~Return() override;
    void imprimir(Impresora& o) const override;
};

struct Waitfor : Sentencia {
    bool hora = false;  // TIME rather than DELAY
    Ptr<Expresion> valor;
    Waitfor() : Sentencia(Clase::Waitfor) {}
    void imprimir(Impresora& o) const override;
};

struct Print : Sentencia {
    Ptr<Expresion> valor;
    Print() : Sentencia(Clase::Print) {}
    void imprimir(Impresora& o) const override;
};

// RAISERROR (msg, severity, state [, args…]) [WITH LOG, NOWAIT, SETERROR]
struct Raiserror : Sentencia {
    Lista<Expresion> argumentos;
    std::vector<QString> opciones;
    Raiserror() : Sentencia(Clase::Raiserror) {}
    void imprimir(Impresora& o) const override;
};

struct Throw : Sentencia {
    Lista<Expresion> argumentos;  // none to rethrow
    Throw() : Sentencia(Clase::Throw) {}
    void imprimir(Impresora& o) const override;
};

struct Transaccion : Sentencia {
    enum class Tipo : unsigned char { Begin, Commit, Rollback, Save };
    Tipo tipo = Tipo::Begin;
    QString palabra;  // TRAN, TRANSACTION, WORK or empty
    QString nombre;   // a name or @variable
    Transaccion() : Sentencia(Clase::Transaccion) {}
    void imprimir(Impresora& o) const override;
};

struct ArgumentoExec {
    QString parametro;  // @name = …, or empty
    Ptr<Expresion> valor;
    bool salida = false;  // OUTPUT
};

// EXEC [@rc =] proc args [WITH RECOMPILE]
struct Exec : Sentencia {
    QString retorno;
    NombreObjeto procedimiento;
    QString procedimientoVariable;  // EXEC @nombreProc
    std::vector<ArgumentoExec> argumentos;
    bool recompilar = false;
    Exec() : Sentencia(Clase::Exec) {}
    void imprimir(Impresora& o) const override;
};

// EXEC ('text' + @v …)
struct ExecCadena : Sentencia {
    Lista<Expresion> partes;
    ExecCadena() : Sentencia(Clase::ExecCadena) {}
    void imprimir(Impresora& o) const override;
};

struct Use : Sentencia {
    Identificador base;
    Use() : Sentencia(Clase::Use) {}
    void imprimir(Impresora& o) const override;
};

// OPEN, FETCH, CLOSE, DEALLOCATE.
struct Cursor : Sentencia {
    enum class Tipo : unsigned char { Open, Fetch, Close, Deallocate };
    Tipo tipo = Tipo::Open;
    bool global = false;
    Identificador cursor;  // or a @variable in variable
    QString variable;
    QString direccion;  // FETCH: NEXT, PRIOR, FIRST, LAST, ABSOLUTE, RELATIVE, or empty
    Ptr<Expresion> posicion;
    bool conFrom = false;
    std::vector<QString> destino;  // INTO @a, @b
    Cursor() : Sentencia(Clase::Cursor) {}
    void imprimir(Impresora& o) const override;
};

}  // namespace ado::embedded::tsql
