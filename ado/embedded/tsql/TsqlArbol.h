#pragma once

// The statement tree's common parts: names, data types and expressions. The
// tree is plain data owned from the top; every node knows where it starts in
// the batch and prints itself back as T-SQL (see TsqlImpresora.h).
#include "ado/embedded/tsql/TsqlError.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace ado::embedded::tsql {

template <class T>
using Ptr = std::unique_ptr<T>;
template <class T>
using Lista = std::vector<Ptr<T>>;

class Impresora;
struct Consulta;

struct Identificador {
    enum class Cita : unsigned char { Ninguna, Corchetes, Comillas, Apostrofos };
    QString texto;  // unquoted, escapes undone
    Cita cita = Cita::Ninguna;
    Posicion pos;
    bool vacio() const { return texto.isEmpty() && cita == Cita::Ninguna; }
};

// server.database.schema.object; a part left out between dots is empty (db..t).
struct NombreObjeto {
    std::vector<Identificador> partes;
    Posicion pos;
    bool vacio() const { return partes.empty(); }
    const Identificador& objeto() const { return partes.back(); }
};

// int, decimal(18, 2), nvarchar(max), double precision, dbo.Alias.
struct TipoDato {
    NombreObjeto nombre;           // several words (double precision) in one part
    std::vector<QString> parametros;  // as written; "max" for (max)
    Posicion pos;
    bool vacio() const { return nombre.vacio(); }
};

struct Nodo {
    Posicion pos;
    virtual ~Nodo() = default;
    virtual void imprimir(Impresora& o) const = 0;
};

struct Expresion : Nodo {
    enum class Clase : unsigned char {
        Literal, Columna, Asterisco, Variable, Unaria, Encadenada, Comparacion, Negacion, Like,
        Entre, En, EsNulo, Existe, Caso, Conversion, Llamada, Subconsulta, Colacion, Parentesis,
        PorDefecto, Cuantificada,
    };
    const Clase clase;
    explicit Expresion(Clase c) : clase(c) {}
};

struct Literal : Expresion {
    enum class Tipo : unsigned char {
        Entero, Decimal, Flotante, Cadena, CadenaN, Binario, Moneda, Nulo, Odbc
    };
    Tipo tipo = Tipo::Nulo;
    QString texto;  // numbers as written; strings unquoted
    QString odbc;   // d, t or ts for {d '…'}
    Literal() : Expresion(Clase::Literal) {}
    void imprimir(Impresora& o) const override;
};

struct Columna : Expresion {
    NombreObjeto nombre;  // [table.]column, up to four parts
    Columna() : Expresion(Clase::Columna) {}
    void imprimir(Impresora& o) const override;
};

// * or t.* in a select list or an OUTPUT clause.
struct Asterisco : Expresion {
    NombreObjeto calificador;
    Asterisco() : Expresion(Clase::Asterisco) {}
    void imprimir(Impresora& o) const override;
};

// @local or @@global, the name as written with its marks.
struct Variable : Expresion {
    QString nombre;
    Variable() : Expresion(Clase::Variable) {}
    bool global() const { return nombre.startsWith(QLatin1String("@@")); }
    void imprimir(Impresora& o) const override;
};

// - + ~ in front of an operand.
struct Unaria : Expresion {
    QChar operador;
    Ptr<Expresion> operando;
    Unaria() : Expresion(Clase::Unaria) {}
    void imprimir(Impresora& o) const override;
};

// A run of left-associative operators of one precedence level: a + b - c,
// x * y / z, p AND q AND r, p OR q. Kept flat, so that a long run makes a wide
// node rather than a deep one.
struct Encadenada : Expresion {
    Lista<Expresion> operandos;
    std::vector<QString> operadores;  // one fewer than the operands: + - & | ^ * / % AND OR
    Encadenada() : Expresion(Clase::Encadenada) {}
    void imprimir(Impresora& o) const override;
};

struct Comparacion : Expresion {
    Ptr<Expresion> izquierda;
    QString operador;  // = <> != < > <= >= !< !>
    Ptr<Expresion> derecha;
    Comparacion() : Expresion(Clase::Comparacion) {}
    void imprimir(Impresora& o) const override;
};

// ALL, ANY or SOME (subquery) on the right of a comparison.
struct Cuantificada : Expresion {
    QString cuantificador;
    Ptr<Consulta> consulta;
    Cuantificada();
    ~Cuantificada() override;
    void imprimir(Impresora& o) const override;
};

struct Negacion : Expresion {
    Ptr<Expresion> operando;
    Negacion() : Expresion(Clase::Negacion) {}
    void imprimir(Impresora& o) const override;
};

struct Like : Expresion {
    Ptr<Expresion> valor, patron, escape;
    bool no = false;
    Like() : Expresion(Clase::Like) {}
    void imprimir(Impresora& o) const override;
};

struct Entre : Expresion {
    Ptr<Expresion> valor, desde, hasta;
    bool no = false;
    Entre() : Expresion(Clase::Entre) {}
    void imprimir(Impresora& o) const override;
};

// IN (list) or IN (subquery).
struct En : Expresion {
    Ptr<Expresion> valor;
    bool no = false;
    Lista<Expresion> lista;
    Ptr<Consulta> consulta;
    En();
    ~En() override;
    void imprimir(Impresora& o) const override;
};

struct EsNulo : Expresion {
    Ptr<Expresion> valor;
    bool no = false;
    EsNulo() : Expresion(Clase::EsNulo) {}
    void imprimir(Impresora& o) const override;
};

struct Existe : Expresion {
    Ptr<Consulta> consulta;
    Existe();
    ~Existe() override;
    void imprimir(Impresora& o) const override;
};

// CASE [operand] WHEN … THEN … [ELSE …] END
struct Caso : Expresion {
    Ptr<Expresion> operando;
    std::vector<std::pair<Ptr<Expresion>, Ptr<Expresion>>> ramas;
    Ptr<Expresion> sino;
    Caso() : Expresion(Clase::Caso) {}
    void imprimir(Impresora& o) const override;
};

// CAST, TRY_CAST, CONVERT, TRY_CONVERT.
struct Conversion : Expresion {
    enum class Forma : unsigned char { Cast, TryCast, Convert, TryConvert };
    Forma forma = Forma::Cast;
    Ptr<Expresion> valor;
    TipoDato tipo;
    Ptr<Expresion> estilo;
    Conversion() : Expresion(Clase::Conversion) {}
    void imprimir(Impresora& o) const override;
};

struct OrdenItem {
    enum class Sentido : unsigned char { Ninguno, Asc, Desc };
    Ptr<Expresion> valor;
    Sentido sentido = Sentido::Ninguno;
};

// ROWS|RANGE [BETWEEN] limit [AND limit]
struct MarcoVentana {
    struct Limite {
        enum class Tipo : unsigned char {
            SinLimitePrecedente, Precedente, FilaActual, Siguiente, SinLimiteSiguiente
        };
        Tipo tipo = Tipo::FilaActual;
        Ptr<Expresion> filas;
    };
    bool rango = false;  // RANGE rather than ROWS
    bool entre = false;
    Limite desde, hasta;
};

struct Ventana {
    Lista<Expresion> particion;
    std::vector<OrdenItem> orden;
    std::unique_ptr<MarcoVentana> marco;
};

// f(args), COUNT(*), SUM(DISTINCT x), ROW_NUMBER() OVER (…), STRING_AGG(…) WITHIN GROUP (…).
struct Llamada : Expresion {
    NombreObjeto nombre;
    bool distinto = false;
    bool asterisco = false;
    Lista<Expresion> argumentos;
    std::vector<OrdenItem> dentroDeGrupo;
    std::unique_ptr<Ventana> ventana;
    Llamada() : Expresion(Clase::Llamada) {}
    void imprimir(Impresora& o) const override;
};

struct Subconsulta : Expresion {
    Ptr<Consulta> consulta;
    Subconsulta();
    ~Subconsulta() override;
    void imprimir(Impresora& o) const override;
};

struct Colacion : Expresion {
    Ptr<Expresion> valor;
    Identificador colacion;
    Colacion() : Expresion(Clase::Colacion) {}
    void imprimir(Impresora& o) const override;
};

// Kept so that the text prints back as written and the resolver sees the grouping.
struct Parentesis : Expresion {
    Ptr<Expresion> interior;
    Parentesis() : Expresion(Clase::Parentesis) {}
    void imprimir(Impresora& o) const override;
};

// DEFAULT as a value (VALUES, SET col = DEFAULT, an EXEC argument).
struct PorDefecto : Expresion {
    PorDefecto() : Expresion(Clase::PorDefecto) {}
    void imprimir(Impresora& o) const override;
};

}  // namespace ado::embedded::tsql
