#pragma once

// The recursive-descent parser behind analizarLote. One class, its members
// split by statement family over the TsqlSintaxis*.cpp files. Every nested
// construct enters through a Nivel, which bounds the recursion.
#include "ado/embedded/tsql/TsqlArbolDdl.h"
#include "ado/embedded/tsql/TsqlFichas.h"

#include <deque>

namespace ado::embedded::tsql {

// A new tree node of type T, placed where its first token stood.
template <class T>
Ptr<T> nodo(Posicion pos) {
    auto n = std::make_unique<T>();
    n->pos = pos;
    return n;
}

class Sintaxis {
  public:
    explicit Sintaxis(const QString& sql);

    Lote lote();
    Ptr<Expresion> expresionSola();

  private:
    void exigirModuloSolo(const Lote& l) const;
    // The nesting guard.
    class Nivel {
      public:
        explicit Nivel(Sintaxis& s);
        ~Nivel() { --s_.profundidad_; }
        Nivel(const Nivel&) = delete;
        Nivel& operator=(const Nivel&) = delete;

      private:
        Sintaxis& s_;
    };

    // Tokens.
    const Ficha& actual() const {
        if (actual_ == nullptr) {
            actual_ = &en(i_);
        }
        return *actual_;
    }
    const Ficha& ver(int k) const;
    const Ficha& en(size_t j) const;  // reads on as far as j
    void avanzar() {
        if (actual().tipo != TipoFicha::Fin) {
            ++i_;
            actual_ = nullptr;
        }
    }
    bool es(const char* palabra) const { return actual().es(palabra); }
    bool esSimbolo(const char* s) const { return actual().simbolo(s); }
    bool acepta(const char* palabra);
    bool aceptaSimbolo(const char* s);
    void espera(const char* palabra);
    void esperaSimbolo(const char* s);
    [[noreturn]] void error() const;
    bool finDeSentencia() const;
    bool esNombreLibre(const Ficha& f) const;  // a name that is not a reserved word
    Identificador identificador();
    QString nombreImpreso();  // a name as it prints, quotes and all
    Identificador identificadorOCadena();
    NombreObjeto nombreObjeto();
    QString variable();
    QString palabraClave();  // the current word in upper case, consumed
    TipoDato tipoDato();
    std::vector<Identificador> listaNombres();  // (a, b, c) with the parentheses
    Identificador aliasOpcional();
    std::vector<QString> opcionesEntreParentesis();  // (A = 1, B, C(x)) normalised
    QString textoOpcion();

    // Statements (TsqlSintaxisSentencia.cpp, TsqlSintaxisControl.cpp).
    Ptr<Sentencia> sentencia();
    Ptr<Sentencia> sentenciaDespuesDeWith(std::unique_ptr<ClausulaWith> with);
    Lista<Sentencia> sentenciasHasta(const char* fin, const char* segunda);
    Ptr<Sentencia> declare();
    Ptr<Sentencia> set();
    Ptr<Sentencia> si();
    Ptr<Sentencia> mientras();
    Ptr<Sentencia> begin();
    Ptr<Sentencia> transaccion();
    Ptr<Sentencia> retorno();
    Ptr<Sentencia> raiserror();
    Ptr<Sentencia> throwSentencia();
    Ptr<Exec> exec(bool conRetorno);
    Ptr<Sentencia> execOCadena();
    Ptr<Sentencia> cursor();
    Ptr<Sentencia> fetch();

    // Expressions (TsqlSintaxisExpresion.cpp, TsqlSintaxisFunciones.cpp).
    Ptr<Expresion> expresion();
    Ptr<Expresion> disyuncion();
    Ptr<Expresion> conjuncion();
    Ptr<Expresion> negacion();
    Ptr<Expresion> predicado();
    Ptr<Expresion> aditiva();
    Ptr<Expresion> multiplicativa();
    Ptr<Expresion> unaria();
    Ptr<Expresion> primaria();
    Ptr<Expresion> caso();
    Ptr<Expresion> conversion(Conversion::Forma forma);
    Ptr<Expresion> llamada(NombreObjeto nombre);
    std::unique_ptr<Ventana> ventana();
    MarcoVentana::Limite limiteMarco();
    Ptr<Expresion> nombreOLlamada();
    Ptr<Expresion> literalOdbc();
    Lista<Expresion> listaExpresiones();
    std::vector<OrdenItem> listaOrden();
    bool empiezaConsulta() const;  // ( SELECT or ( WITH or ( ( SELECT …

    // Queries (TsqlSintaxisConsulta.cpp, TsqlSintaxisFrom.cpp).
    std::unique_ptr<ClausulaWith> with();
    Ptr<Consulta> consulta();
    Ptr<Consulta> consultaSinWith();
    Ptr<CuerpoConsulta> conjuntos();
    Ptr<CuerpoConsulta> interseccion();
    Ptr<CuerpoConsulta> cuerpoSimple();
    Ptr<Seleccion> seleccion();
    std::unique_ptr<Top> top();
    ItemSelect itemSelect();
    Lista<FuenteTabla> listaFrom();
    Ptr<FuenteTabla> fuenteConUniones();
    Ptr<FuenteTabla> fuente();
    std::vector<QString> sugerenciasTabla();
    void opcionesConsulta(Consulta& c);

    // Data statements (TsqlSintaxisDml.cpp).
    Ptr<Sentencia> insert(std::unique_ptr<ClausulaWith> with);
    Ptr<Sentencia> update(std::unique_ptr<ClausulaWith> with);
    Ptr<Sentencia> deleteSentencia(std::unique_ptr<ClausulaWith> with);
    Ptr<Sentencia> merge(std::unique_ptr<ClausulaWith> with);
    Destino destino();
    std::vector<Asignacion> asignaciones();
    std::unique_ptr<ClausulaOutput> output();
    void whereDml(Ptr<Expresion>& where, QString& cursorActual);

    // Definitions (TsqlSintaxisTabla.cpp, TsqlSintaxisModulos.cpp, TsqlSintaxisVarios.cpp).
    Ptr<Sentencia> create();
    Ptr<Sentencia> alter();
    Ptr<Sentencia> drop();
    Ptr<Sentencia> createTable();
    Ptr<Sentencia> alterTable();
    Ptr<Sentencia> createIndex(bool estadisticas);
    Ptr<Sentencia> modulo(CreateModulo::Verbo verbo);
    void elementosTabla(std::vector<DefinicionColumna>& columnas,
                        std::vector<RestriccionTabla>& restricciones);
    bool empiezaRestriccion() const;
    DefinicionColumna definicionColumna(bool soloTipo);
    RestriccionTabla restriccionTabla();
    Referencia referencia();
    std::vector<ColumnaIndice> columnasIndice();
    QString numeroConSigno();
    void parametros(CreateModulo& m);
    void cuerpoModulo(CreateModulo& m);
    void vista(CreateModulo& m);
    void funcion(CreateModulo& m);
    void disparador(CreateModulo& m);
    std::vector<QString> opcionesModulo();
    Ptr<Sentencia> permisos();
    Ptr<Sentencia> principal(const QString& verbo);
    Ptr<Sentencia> mantenimiento();

    friend class Nivel;
    QString fuente_;
    mutable LectorTsql lector_;
    // Tokens read so far; a deque, so that references to them stay valid while
    // the parser reads further.
    mutable std::deque<Ficha> f_;
    size_t i_ = 0;
    mutable const Ficha* actual_ = nullptr;
    int profundidad_ = 0;
};

}  // namespace ado::embedded::tsql
