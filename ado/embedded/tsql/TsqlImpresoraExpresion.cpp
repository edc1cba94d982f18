#include "ado/embedded/tsql/TsqlArbolConsulta.h"
#include "ado/embedded/tsql/TsqlImpresora.h"

namespace ado::embedded::tsql {

Impresora& Impresora::operator<<(const Identificador& n) {
    switch (n.cita) {
        case Identificador::Cita::Ninguna:
            texto_ += n.texto;
            break;
        case Identificador::Cita::Corchetes:
            texto_ += QLatin1Char('[');
            texto_ += QString(n.texto).replace(QLatin1String("]"), QLatin1String("]]"));
            texto_ += QLatin1Char(']');
            break;
        case Identificador::Cita::Comillas:
            texto_ += QLatin1Char('"');
            texto_ += QString(n.texto).replace(QLatin1String("\""), QLatin1String("\"\""));
            texto_ += QLatin1Char('"');
            break;
        case Identificador::Cita::Apostrofos:
            cadena(n.texto);
            break;
    }
    return *this;
}

Impresora& Impresora::operator<<(const NombreObjeto& n) {
    for (size_t i = 0; i < n.partes.size(); ++i) {
        if (i > 0) {
            texto_ += QLatin1Char('.');
        }
        *this << n.partes[i];
    }
    return *this;
}

Impresora& Impresora::operator<<(const TipoDato& t) {
    *this << t.nombre;
    if (!t.parametros.empty()) {
        texto_ += QLatin1Char('(');
        palabras(t.parametros);
        texto_ += QLatin1Char(')');
    }
    return *this;
}

void Impresora::cadena(const QString& s) {
    texto_ += QLatin1Char('\'');
    texto_ += QString(s).replace(QLatin1String("'"), QLatin1String("''"));
    texto_ += QLatin1Char('\'');
}

void Impresora::nombres(const std::vector<Identificador>& n) {
    for (size_t i = 0; i < n.size(); ++i) {
        *this << (i > 0 ? ", " : "") << n[i];
    }
}

void Impresora::palabras(const std::vector<QString>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        *this << (i > 0 ? ", " : "") << p[i];
    }
}

void Impresora::orden(const std::vector<OrdenItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        *this << (i > 0 ? ", " : "") << *items[i].valor;
        if (items[i].sentido == OrdenItem::Sentido::Asc) {
            *this << " ASC";
        } else if (items[i].sentido == OrdenItem::Sentido::Desc) {
            *this << " DESC";
        }
    }
}

QString imprimirTsql(const Nodo& n) {
    Impresora o;
    n.imprimir(o);
    return o.texto();
}

void Literal::imprimir(Impresora& o) const {
    switch (tipo) {
        case Tipo::Cadena:
            o.cadena(texto);
            break;
        case Tipo::CadenaN:
            o << "N";
            o.cadena(texto);
            break;
        case Tipo::Nulo:
            o << "NULL";
            break;
        case Tipo::Odbc:
            o << "{" << odbc << " ";
            o.cadena(texto);
            o << "}";
            break;
        default:
            o << texto;
    }
}

void Columna::imprimir(Impresora& o) const { o << nombre; }

void Asterisco::imprimir(Impresora& o) const {
    if (!calificador.vacio()) {
        o << calificador << ".";
    }
    o << "*";
}

void Variable::imprimir(Impresora& o) const { o << nombre; }

void Unaria::imprimir(Impresora& o) const {
    // "- -1", never "--1", which would open a comment.
    o << operador;
    if (operando->clase == Clase::Unaria) {
        o << " ";
    }
    o << *operando;
}

void Encadenada::imprimir(Impresora& o) const {
    o << *operandos[0];
    for (size_t i = 1; i < operandos.size(); ++i) {
        o << " " << operadores[i - 1] << " " << *operandos[i];
    }
}

void Comparacion::imprimir(Impresora& o) const {
    o << *izquierda << " " << operador << " " << *derecha;
}

Cuantificada::Cuantificada() : Expresion(Clase::Cuantificada) {}
Cuantificada::~Cuantificada() = default;
void Cuantificada::imprimir(Impresora& o) const {
    o << cuantificador << " (" << *consulta << ")";
}

void Negacion::imprimir(Impresora& o) const { o << "NOT " << *operando; }

void Like::imprimir(Impresora& o) const {
    o << *valor << (no ? " NOT LIKE " : " LIKE ") << *patron;
    if (escape) {
        o << " ESCAPE " << *escape;
    }
}

void Entre::imprimir(Impresora& o) const {
    o << *valor << (no ? " NOT BETWEEN " : " BETWEEN ") << *desde << " AND " << *hasta;
}

En::En() : Expresion(Clase::En) {}
En::~En() = default;
void En::imprimir(Impresora& o) const {
    o << *valor << (no ? " NOT IN (" : " IN (");
    if (consulta) {
        o << *consulta;
    } else {
        o.lista(lista);
    }
    o << ")";
}

void EsNulo::imprimir(Impresora& o) const { o << *valor << (no ? " IS NOT NULL" : " IS NULL"); }

Existe::Existe() : Expresion(Clase::Existe) {}
Existe::~Existe() = default;
void Existe::imprimir(Impresora& o) const { o << "EXISTS (" << *consulta << ")"; }

void Caso::imprimir(Impresora& o) const {
    o << "CASE";
    if (operando) {
        o << " " << *operando;
    }
    for (const auto& [cuando, entonces] : ramas) {
        o << " WHEN " << *cuando << " THEN " << *entonces;
    }
    if (sino) {
        o << " ELSE " << *sino;
    }
    o << " END";
}

void Conversion::imprimir(Impresora& o) const {
    switch (forma) {
        case Forma::Cast:
        case Forma::TryCast:
            o << (forma == Forma::Cast ? "CAST(" : "TRY_CAST(") << *valor << " AS " << tipo << ")";
            return;
        case Forma::Convert:
        case Forma::TryConvert:
            o << (forma == Forma::Convert ? "CONVERT(" : "TRY_CONVERT(") << tipo << ", " << *valor;
            if (estilo) {
                o << ", " << *estilo;
            }
            o << ")";
            return;
    }
}

namespace {

void imprimirLimite(Impresora& o, const MarcoVentana::Limite& l) {
    using T = MarcoVentana::Limite::Tipo;
    switch (l.tipo) {
        case T::SinLimitePrecedente:
            o << "UNBOUNDED PRECEDING";
            break;
        case T::Precedente:
            o << *l.filas << " PRECEDING";
            break;
        case T::FilaActual:
            o << "CURRENT ROW";
            break;
        case T::Siguiente:
            o << *l.filas << " FOLLOWING";
            break;
        case T::SinLimiteSiguiente:
            o << "UNBOUNDED FOLLOWING";
            break;
    }
}

void imprimirVentana(Impresora& o, const Ventana& v) {
    o << " OVER (";
    const char* separador = "";
    if (!v.particion.empty()) {
        o << "PARTITION BY ";
        o.lista(v.particion);
        separador = " ";
    }
    if (!v.orden.empty()) {
        o << separador << "ORDER BY ";
        o.orden(v.orden);
        separador = " ";
    }
    if (v.marco) {
        o << separador << (v.marco->rango ? "RANGE " : "ROWS ");
        if (v.marco->entre) {
            o << "BETWEEN ";
            imprimirLimite(o, v.marco->desde);
            o << " AND ";
            imprimirLimite(o, v.marco->hasta);
        } else {
            imprimirLimite(o, v.marco->desde);
        }
    }
    o << ")";
}

}  // namespace

void Llamada::imprimir(Impresora& o) const {
    o << nombre << "(";
    if (distinto) {
        o << "DISTINCT ";
    }
    if (asterisco) {
        o << "*";
    }
    o.lista(argumentos);
    o << ")";
    if (!dentroDeGrupo.empty()) {
        o << " WITHIN GROUP (ORDER BY ";
        o.orden(dentroDeGrupo);
        o << ")";
    }
    if (ventana) {
        imprimirVentana(o, *ventana);
    }
}

Subconsulta::Subconsulta() : Expresion(Clase::Subconsulta) {}
Subconsulta::~Subconsulta() = default;
void Subconsulta::imprimir(Impresora& o) const { o << "(" << *consulta << ")"; }

void Colacion::imprimir(Impresora& o) const { o << *valor << " COLLATE " << colacion; }

void Parentesis::imprimir(Impresora& o) const { o << "(" << *interior << ")"; }

void PorDefecto::imprimir(Impresora& o) const { o << "DEFAULT"; }

}  // namespace ado::embedded::tsql
