#include "ado/embedded/tsql/TsqlSintaxis.h"

#include "ado/embedded/tsql/TsqlImpresora.h"
#include "ado/embedded/tsql/TsqlParser.h"

#include <algorithm>

namespace ado::embedded::tsql {

Lote analizarLote(const QString& sql) { return Sintaxis(sql).lote(); }

Ptr<Expresion> analizarExpresion(const QString& sql) { return Sintaxis(sql).expresionSola(); }

Sintaxis::Sintaxis(const QString& sql) : fuente_(sql), lector_(fuente_) {}

const Ficha& Sintaxis::en(size_t j) const {
    while (f_.size() <= j && (f_.empty() || f_.back().tipo != TipoFicha::Fin)) {
        f_.push_back(lector_.siguiente());
    }
    return j < f_.size() ? f_[j] : f_.back();
}

Sintaxis::Nivel::Nivel(Sintaxis& s) : s_(s) {
    if (++s_.profundidad_ > kProfundidadMaxima) {
        lanzarAnidamiento(s_.actual().pos);
    }
}

Lote Sintaxis::lote() {
    Lote l;
    for (;;) {
        while (aceptaSimbolo(";")) {
        }
        if (actual().tipo == TipoFicha::Fin) {
            return l;
        }
        l.sentencias.push_back(sentencia());
        exigirModuloSolo(l);
    }
}

// A view, procedure, function or trigger is the only statement of its batch.
// Called after each statement is added, it looks at the first and the last
// only, so a long batch costs no more than a short one per statement.
void Sintaxis::exigirModuloSolo(const Lote& l) const {
    if (l.sentencias.size() < 2) {
        return;
    }
    for (const Sentencia* s : {l.sentencias.front().get(), l.sentencias.back().get()}) {
        if (s->clase == Sentencia::Clase::CreateModulo) {
            const auto& m = static_cast<const CreateModulo&>(*s);
            static const char* const kTipos[] = {"VIEW", "PROCEDURE", "FUNCTION", "TRIGGER"};
            const QString verbo = m.verbo == CreateModulo::Verbo::Alter ? QStringLiteral("ALTER")
                                                                         : QStringLiteral("CREATE");
            throw ErrorTsql(111,
                            QStringLiteral("'%1 %2' must be the first statement in a query batch.")
                                .arg(verbo, QLatin1String(kTipos[static_cast<int>(m.tipo)])),
                            m.pos);
        }
    }
}

Ptr<Expresion> Sintaxis::expresionSola() {
    auto e = expresion();
    if (actual().tipo != TipoFicha::Fin) {
        error();
    }
    return e;
}

const Ficha& Sintaxis::ver(int k) const {
    const auto j = static_cast<long long>(i_) + k;
    return en(static_cast<size_t>(std::max(j, 0LL)));
}

bool Sintaxis::acepta(const char* palabra) {
    if (es(palabra)) {
        avanzar();
        return true;
    }
    return false;
}

bool Sintaxis::aceptaSimbolo(const char* s) {
    if (esSimbolo(s)) {
        avanzar();
        return true;
    }
    return false;
}

void Sintaxis::espera(const char* palabra) {
    if (!acepta(palabra)) {
        error();
    }
}

void Sintaxis::esperaSimbolo(const char* s) {
    if (!aceptaSimbolo(s)) {
        error();
    }
}

void Sintaxis::error() const {
    // At the end of the text SQL Server names the last token it read.
    const Ficha& f = (actual().tipo == TipoFicha::Fin && i_ > 0) ? f_[i_ - 1] : actual();
    lanzarCerca(f.texto, f.tipo == TipoFicha::Palabra && esReservadaTsql(f.texto), f.pos);
}

bool Sintaxis::finDeSentencia() const {
    return actual().tipo == TipoFicha::Fin || esSimbolo(";");
}

bool Sintaxis::esNombreLibre(const Ficha& f) const {
    return f.tipo == TipoFicha::NombreCorchetes || f.tipo == TipoFicha::NombreComillas ||
           (f.tipo == TipoFicha::Palabra && !esReservadaTsql(f.texto));
}

Identificador Sintaxis::identificador() {
    const Ficha& f = actual();
    if (!esNombreLibre(f)) {
        error();
    }
    Identificador n{f.texto, Identificador::Cita::Ninguna, f.pos};
    if (f.tipo == TipoFicha::NombreCorchetes) {
        n.cita = Identificador::Cita::Corchetes;
    } else if (f.tipo == TipoFicha::NombreComillas) {
        n.cita = Identificador::Cita::Comillas;
    }
    avanzar();
    return n;
}

QString Sintaxis::nombreImpreso() {
    Impresora o;
    o << identificador();
    return o.texto();
}

Identificador Sintaxis::identificadorOCadena() {
    if (actual().tipo == TipoFicha::Cadena) {
        Identificador n{actual().texto, Identificador::Cita::Apostrofos, actual().pos};
        avanzar();
        return n;
    }
    return identificador();
}

NombreObjeto Sintaxis::nombreObjeto() {
    NombreObjeto n;
    n.pos = actual().pos;
    n.partes.push_back(identificador());
    while (esSimbolo(".")) {
        if (n.partes.size() == 4) {
            error();
        }
        avanzar();
        if (esSimbolo(".")) {
            n.partes.push_back(Identificador{{}, Identificador::Cita::Ninguna, actual().pos});
            continue;
        }
        n.partes.push_back(identificador());
    }
    return n;
}

QString Sintaxis::variable() {
    if (actual().tipo != TipoFicha::Variable) {
        error();
    }
    QString v = actual().texto;
    avanzar();
    return v;
}

QString Sintaxis::palabraClave() {
    if (actual().tipo != TipoFicha::Palabra) {
        error();
    }
    QString p = actual().texto.toUpper();
    avanzar();
    return p;
}

TipoDato Sintaxis::tipoDato() {
    TipoDato t;
    t.pos = actual().pos;
    // The types of two or three words are one name, written as they came.
    auto dosPalabras = [&](const char* primera, const char* segunda) {
        if (es(primera) && ver(1).es(segunda)) {
            Identificador n{actual().texto + QLatin1Char(' ') + ver(1).texto,
                            Identificador::Cita::Ninguna, actual().pos};
            avanzar();
            avanzar();
            t.nombre.partes.push_back(std::move(n));
            return true;
        }
        return false;
    };
    if (es("NATIONAL") && (ver(1).es("CHAR") || ver(1).es("CHARACTER"))) {
        Identificador n{actual().texto + QLatin1Char(' ') + ver(1).texto,
                        Identificador::Cita::Ninguna, actual().pos};
        avanzar();
        avanzar();
        if (es("VARYING")) {
            n.texto += QLatin1Char(' ') + actual().texto;
            avanzar();
        }
        t.nombre.partes.push_back(std::move(n));
    } else if (!(dosPalabras("DOUBLE", "PRECISION") || dosPalabras("CHAR", "VARYING") ||
                 dosPalabras("CHARACTER", "VARYING"))) {
        t.nombre = nombreObjeto();
    }
    t.nombre.pos = t.pos;
    if (aceptaSimbolo("(")) {
        do {
            const Ficha& f = actual();
            if (f.tipo == TipoFicha::Entero || f.es("MAX")) {
                t.parametros.push_back(f.texto);
                avanzar();
            } else {
                error();
            }
        } while (aceptaSimbolo(","));
        esperaSimbolo(")");
    }
    return t;
}

std::vector<Identificador> Sintaxis::listaNombres() {
    std::vector<Identificador> n;
    esperaSimbolo("(");
    do {
        n.push_back(identificador());
    } while (aceptaSimbolo(","));
    esperaSimbolo(")");
    return n;
}

Identificador Sintaxis::aliasOpcional() {
    if (acepta("AS")) {
        return identificadorOCadena();
    }
    // OUTPUT and USING are not reserved but open the clause after a target.
    if ((esNombreLibre(actual()) && !es("OUTPUT") && !es("USING")) ||
        actual().tipo == TipoFicha::Cadena) {
        return identificadorOCadena();
    }
    return {};
}

std::vector<QString> Sintaxis::opcionesEntreParentesis() {
    std::vector<QString> opciones;
    esperaSimbolo("(");
    do {
        opciones.push_back(textoOpcion());
    } while (aceptaSimbolo(","));
    esperaSimbolo(")");
    return opciones;
}

// One option as normalised text: its name in upper case, then its tokens as
// written, blanks only around '='. Stops at ',' or ')' outside parentheses.
QString Sintaxis::textoOpcion() {
    QString texto = palabraClave();
    int parentesis = 0;
    for (;;) {
        const Ficha& f = actual();
        if (f.tipo == TipoFicha::Fin) {
            if (parentesis > 0) {
                error();  // "WITH X (1": printed as written, the ')' it lacks would close the list
            }
            return texto;
        }
        // Without parentheses (WITH FILLFACTOR = 90 ON …) a keyword that is not
        // a value ends the option.
        const bool valor = ver(-1).simbolo("=");
        if (parentesis == 0 &&
            (f.simbolo(",") || f.simbolo(")") || f.simbolo(";") ||
             (f.tipo == TipoFicha::Palabra && esReservadaTsql(f.texto) && !valor &&
              !f.es("PERCENT")))) {
            return texto;
        }
        if (f.simbolo("(")) {
            ++parentesis;
        } else if (f.simbolo(")")) {
            --parentesis;
        }
        const bool pegado = f.simbolo("(") || f.simbolo(")") || f.simbolo(",") ||
                            texto.endsWith(QLatin1Char('('));
        texto += pegado ? QString() : QStringLiteral(" ");
        texto += f.tipo == TipoFicha::Palabra && esReservadaTsql(f.texto)
                     ? f.texto.toUpper()
                     : fuente_.mid(f.inicio, f.fin - f.inicio);
        avanzar();
    }
}

}  // namespace ado::embedded::tsql
