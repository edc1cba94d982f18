#pragma once

// Definitions: tables and their changes, indexes, views, procedures, functions,
// triggers, types, schemas; rights, logins, users and roles; maintenance.
#include "ado/embedded/tsql/TsqlArbolSentencias.h"

namespace ado::embedded::tsql {

struct Referencia {
    NombreObjeto tabla;
    std::vector<Identificador> columnas;
    QString alBorrar;       // NO ACTION, CASCADE, SET NULL, SET DEFAULT or empty
    QString alActualizar;
    bool noReplicacion = false;
    void imprimir(Impresora& o) const;
};

struct ColumnaIndice {
    Identificador nombre;
    OrdenItem::Sentido sentido = OrdenItem::Sentido::Ninguno;
};

// What follows a column's type, in the order written.
struct AtributoColumna {
    enum class Tipo : unsigned char {
        Nulo, NoNulo, Identidad, Defecto, ClavePrimaria, Unica, Check, Referencias, Colacion,
        RowGuidCol, NoReplicacion, Sparse,
    };
    Tipo tipo = Tipo::Nulo;
    Identificador restriccion;  // CONSTRAINT name
    QString agrupacion;         // CLUSTERED or NONCLUSTERED
    Ptr<Expresion> valor;       // DEFAULT and CHECK
    bool conValores = false;    // DEFAULT … WITH VALUES
    QString semilla, incremento;  // IDENTITY(1, 1)
    Referencia referencia;
    Identificador colacion;
    void imprimir(Impresora& o) const;
};

struct DefinicionColumna {
    Identificador nombre;
    TipoDato tipo;
    Ptr<Expresion> calculada;  // AS expr
    bool persistida = false;
    std::vector<AtributoColumna> atributos;
    Posicion pos;
    void imprimir(Impresora& o) const;
};

struct RestriccionTabla {
    enum class Tipo : unsigned char { ClavePrimaria, Unica, Foranea, Check, Defecto };
    Tipo tipo = Tipo::ClavePrimaria;
    Identificador nombre;
    QString agrupacion;
    std::vector<ColumnaIndice> columnas;  // keys; a foreign key's own columns
    Referencia referencia;
    Ptr<Expresion> valor;      // CHECK, DEFAULT
    Identificador columnaDefecto;  // DEFAULT … FOR column
    bool conValores = false;
    bool noReplicacion = false;
    std::vector<QString> opciones;  // WITH (FILLFACTOR = 90 …)
    Identificador grupo;            // ON [PRIMARY]
    Posicion pos;
    void imprimir(Impresora& o) const;
};

struct CreateTable : Sentencia {
    NombreObjeto nombre;
    std::vector<DefinicionColumna> columnas;
    std::vector<RestriccionTabla> restricciones;  // printed after the columns
    Identificador grupo;       // ON [PRIMARY]
    Identificador grupoTexto;  // TEXTIMAGE_ON [PRIMARY]
    CreateTable() : Sentencia(Clase::CreateTable) {}
    void imprimir(Impresora& o) const override;
};

struct AlterTable : Sentencia {
    enum class Accion : unsigned char {
        Add, AlterColumn, Drop, Restricciones, Disparadores, Opciones, SeguimientoCambios
    };
    struct Eliminado {
        QString palabra;  // COLUMN, CONSTRAINT or empty
        bool siExiste = false;
        Identificador nombre;
    };
    NombreObjeto tabla;
    Accion accion = Accion::Add;
    QString comprobacion;  // WITH CHECK, WITH NOCHECK or empty
    std::vector<DefinicionColumna> columnas;  // ADD; ALTER COLUMN has one
    std::vector<RestriccionTabla> restricciones;
    std::vector<Eliminado> eliminados;
    bool habilitar = true;  // CHECK/ENABLE rather than NOCHECK/DISABLE
    std::vector<Identificador> nombres;  // constraints or triggers; empty for ALL
    std::vector<QString> opciones;  // SET (LOCK_ESCALATION = TABLE); CHANGE_TRACKING WITH (…)
    AlterTable() : Sentencia(Clase::AlterTable) {}
    void imprimir(Impresora& o) const override;
};

struct Drop : Sentencia {
    QString tipo;  // TABLE, VIEW, PROC, PROCEDURE, FUNCTION, TRIGGER, INDEX, TYPE, …
    bool siExiste = false;
    std::vector<NombreObjeto> nombres;
    std::vector<NombreObjeto> tablas;  // DROP INDEX ix ON t: one per name, maybe empty
    Drop() : Sentencia(Clase::Drop) {}
    void imprimir(Impresora& o) const override;
};

struct CreateIndex : Sentencia {
    bool estadisticas = false;  // CREATE STATISTICS
    bool unico = false;
    QString agrupacion;
    Identificador nombre;
    NombreObjeto tabla;
    std::vector<ColumnaIndice> columnas;
    std::vector<Identificador> incluidas;
    Ptr<Expresion> where;
    std::vector<QString> opciones;
    Identificador grupo;
    CreateIndex() : Sentencia(Clase::CreateIndex) {}
    void imprimir(Impresora& o) const override;
};

struct Parametro {
    QString nombre;
    TipoDato tipo;
    bool variable = false;  // VARYING (cursor parameters)
    Ptr<Expresion> defecto;
    QString salida;  // OUTPUT, OUT or empty
    bool soloLectura = false;
};

// CREATE [OR ALTER] | ALTER VIEW, PROCEDURE, FUNCTION, TRIGGER.
struct CreateModulo : Sentencia {
    enum class Tipo : unsigned char { Vista, Procedimiento, Funcion, Disparador };
    enum class Verbo : unsigned char { Create, Alter, CreateOrAlter };
    Tipo tipo = Tipo::Vista;
    Verbo verbo = Verbo::Create;
    QString palabra;  // VIEW, PROC, PROCEDURE, FUNCTION, TRIGGER as written
    NombreObjeto nombre;
    std::vector<Identificador> columnas;  // a view's
    std::vector<Parametro> parametros;
    bool parametrosEntreParentesis = false;
    // A function's result: a scalar type, TABLE (inline) or @t TABLE (…).
    TipoDato retorno;
    bool retornaTabla = false;
    QString tablaRetorno;
    std::vector<DefinicionColumna> columnasRetorno;
    std::vector<RestriccionTabla> restriccionesRetorno;
    // A trigger's table, moment (FOR, AFTER, INSTEAD OF) and events.
    NombreObjeto tabla;
    QString momento;
    std::vector<QString> eventos;
    bool noReplicacion = false;
    std::vector<QString> opciones;  // WITH SCHEMABINDING, ENCRYPTION, RECOMPILE, EXECUTE AS …
    Ptr<Consulta> consulta;         // a view's
    bool conCheckOption = false;
    Lista<Sentencia> cuerpo;        // after AS
    int inicioTexto = 0;  // the statement's offsets in the batch, to keep its text
    int finTexto = 0;
    CreateModulo() : Sentencia(Clase::CreateModulo) {}
    void imprimir(Impresora& o) const override;
};

// CREATE TYPE name FROM base [NULL | NOT NULL]
struct CreateType : Sentencia {
    NombreObjeto nombre;
    TipoDato base;
    QString nulos;
    CreateType() : Sentencia(Clase::CreateType) {}
    void imprimir(Impresora& o) const override;
};

struct CreateSchema : Sentencia {
    Identificador nombre;
    Identificador propietario;
    CreateSchema() : Sentencia(Clase::CreateSchema) {}
    void imprimir(Impresora& o) const override;
};

struct Truncate : Sentencia {
    NombreObjeto tabla;
    Truncate() : Sentencia(Clase::Truncate) {}
    void imprimir(Impresora& o) const override;
};

// GRANT, DENY, REVOKE.
struct Permisos : Sentencia {
    QString verbo;
    bool opcionDeConceder = false;  // REVOKE GRANT OPTION FOR
    std::vector<QString> permisos;  // SELECT, EXECUTE, VIEW DEFINITION, ALL …
    QString claseObjeto;            // OBJECT, SCHEMA … (ON OBJECT::x)
    NombreObjeto objeto;
    std::vector<Identificador> columnas;
    std::vector<Identificador> principales;
    bool conOpcionDeConceder = false;  // WITH GRANT OPTION
    bool cascada = false;
    Identificador como;  // AS principal
    Permisos() : Sentencia(Clase::Permisos) {}
    void imprimir(Impresora& o) const override;
};

// CREATE, ALTER, DROP LOGIN, USER, ROLE.
struct Principal : Sentencia {
    QString verbo;  // CREATE, ALTER, DROP
    QString tipo;   // LOGIN, USER, ROLE
    Identificador nombre;
    QString clausula;  // FROM LOGIN x, WITHOUT LOGIN, ADD MEMBER x, ENABLE … (normalised)
    std::vector<std::pair<QString, Ptr<Expresion>>> opciones;  // WITH PASSWORD = '…', …
    Principal() : Sentencia(Clase::Principal) {}
    void imprimir(Impresora& o) const override;
};

// CHECKPOINT, UPDATE STATISTICS, DBCC.
struct Mantenimiento : Sentencia {
    enum class Tipo : unsigned char { Checkpoint, Estadisticas, Dbcc };
    Tipo tipo = Tipo::Checkpoint;
    Identificador comando;  // DBCC's
    NombreObjeto tabla;     // UPDATE STATISTICS's
    std::vector<Identificador> estadisticas;
    bool parentesis = false;
    Lista<Expresion> argumentos;
    std::vector<QString> opciones;  // WITH …
    Mantenimiento() : Sentencia(Clase::Mantenimiento) {}
    void imprimir(Impresora& o) const override;
};

}  // namespace ado::embedded::tsql
