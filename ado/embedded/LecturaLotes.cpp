// Reading a batch: its tokens and statements, checked as a whole before it runs,
// and cached by its text (or by its text with "?" for its values).

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include "ado/ErroresConocidos.h"
#include "ado/embedded/Catalogo.h"
#include "ado/embedded/ConexionEmbebida.h"
#include "ado/embedded/Cursores.h"
#include "ado/embedded/Definiciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Principales.h"
#include "ado/embedded/Salida.h"
#include "ado/embedded/Traductor.h"
#include "ado/embedded/VariablesDeclaradas.h"

namespace ado::embedded {

namespace {

constexpr std::size_t kMaxLotes = 512;

bool primeraPalabra(const Lote& l, const Nodo& n, int desplazamiento, const char* w) {
    const int i = n.desde + desplazamiento;
    return i < n.hasta && l.tokens[i].es(w);
}

// CREATE VIEW / TRIGGER / PROCEDURE must open their batch.
void exigirPrimero(const Lote& l) {
    for (std::size_t k = 1; k < l.nodos.size(); ++k) {
        const Nodo& n = l.nodos[k];
        if (n.tipo != Tipo::Create && n.tipo != Tipo::Alter) {
            continue;
        }
        for (const char* w : {"VIEW", "TRIGGER", "PROCEDURE", "PROC", "FUNCTION"}) {
            for (int d = 1; d <= 3; ++d) {
                if (primeraPalabra(l, n, d, w)) {
                    lanzarNativo(
                        111, QStringLiteral("'%1 %2' must be the first statement in a query batch.")
                                 .arg(l.tokens[n.desde].texto.toUpper(), QString::fromLatin1(w)));
                }
            }
        }
    }
}

}  // namespace

namespace {

std::vector<Token> tokenizarLote(const QString& sql) {
    try {
        return tokenizar(sql);
    } catch (const ErrorLexico& e) {
        if (e.cerca.startsWith(QLatin1Char('\'')) || e.cerca.startsWith(QLatin1String("N'"))) {
            const QString resto = e.cerca.mid(e.cerca.indexOf(QLatin1Char('\'')) + 1);
            throw FalloProveedor{
                {errorNativo(105, QStringLiteral("Unclosed quotation mark after the "
                                                 "character string '%1'.")
                                      .arg(resto)),
                 errorNativo(102, QStringLiteral("Incorrect syntax near '%1'.").arg(resto))}};
        }
        if (e.cerca.startsWith(QLatin1String("/*"))) {
            lanzarNativo(113, QStringLiteral("Missing end comment mark '*/'."));
        }
        lanzarSintaxis(e.cerca);
    }
}

bool comparacion(const Token& t) {
    if (t.clase != Clase::Simbolo) {
        return t.es("LIKE");
    }
    for (const char* x : {"=", "<>", "<", ">", "<=", ">=", "!=", "!<", "!>"}) {
        if (t.texto == QLatin1String(x)) {
            return true;
        }
    }
    return false;
}

bool continuaExpresion(const Token& t) {
    if (t.clase == Clase::Simbolo) {
        for (const char* x : {"+", "-", "*", "/", "%", "||", ".", "(", "&", "|", "^"}) {
            if (t.texto == QLatin1String(x)) {
                return true;
            }
        }
        return false;
    }
    return t.es("COLLATE");
}

// A numeric literal's value: an integer when it is one, else a double; false when
// it is neither. Plain ASCII digits are read with std::from_chars (a fraction of
// the cost of Qt's conversions, and the same correctly rounded result); anything
// else (a sign, an overflow) takes Qt's conversions as before.
bool valorNumerico(const QString& texto, QVariant& v) {
    char ascii[64];
    const qsizetype n = texto.size();
    bool simple = n > 0 && n < static_cast<qsizetype>(sizeof ascii);
    for (qsizetype j = 0; simple && j < n; ++j) {
        const char16_t c = texto[j].unicode();
        simple = c < 0x80;
        ascii[j] = static_cast<char>(c);
    }
    if (simple) {
        const char* fin = ascii + n;
        qlonglong entero = 0;
        auto r = std::from_chars(ascii, fin, entero);
        if (r.ec == std::errc() && r.ptr == fin) {
            v = QVariant(entero);
            return true;
        }
        double d = 0;
        auto rd = std::from_chars(ascii, fin, d);
        if (rd.ec == std::errc() && rd.ptr == fin) {
            v = QVariant(d);
            return true;
        }
    }
    bool ok = false;
    const qlonglong entero = texto.toLongLong(&ok);
    if (ok) {
        v = QVariant(entero);
        return true;
    }
    const double d = texto.toDouble(&ok);
    if (ok) {
        v = QVariant(d);
    }
    return ok;
}

// Only a batch of DML shares plans by its literals.
bool soloDml(const std::vector<Nodo>& nodos) {
    return std::all_of(nodos.begin(), nodos.end(), [](const Nodo& n) {
        return n.tipo == Tipo::Select || n.tipo == Tipo::Insert || n.tipo == Tipo::Update ||
               n.tipo == Tipo::Delete;
    });
}

// Literals that are whole values (compared, assigned or listed in VALUES).
// Statements that differ only in them share one prepared plan, the values
// being bound: SQL Server's simple parameterization (of DML only: soloDml).
std::vector<std::pair<int, QVariant>> valoresLiterales(const std::vector<Token>& t) {
    std::vector<std::pair<int, QVariant>> out;
    const int total = static_cast<int>(t.size());
    int nivel = 0;
    int nivelValores = -1;
    bool listaValores = false;
    for (int i = 0; i < total; ++i) {
        const Token& k = t[i];
        if (k.simbolo('(')) {
            const bool abreValores =
                i > 0 &&
                (t[i - 1].es("VALUES") || (listaValores && nivel == 0 && t[i - 1].simbolo(',')));
            ++nivel;
            if (abreValores) {
                nivelValores = nivel;
            }
            continue;
        }
        if (k.simbolo(')')) {
            if (nivel == nivelValores) {
                nivelValores = -1;
            }
            --nivel;
            continue;
        }
        if (k.es("VALUES")) {
            listaValores = true;
        } else if (nivel == 0 &&
                   (k.es("SELECT") || k.es("INSERT") || k.es("UPDATE") || k.es("DELETE"))) {
            listaValores = false;
        }
        if ((k.clase != Clase::Cadena && k.clase != Clase::Numero) || i == 0) {
            continue;
        }
        const Token& previo = t[i - 1];
        const bool enLista = nivel == nivelValores && (previo.simbolo('(') || previo.simbolo(','));
        if (!(comparacion(previo) || enLista) || (i + 1 < total && continuaExpresion(t[i + 1]))) {
            continue;
        }
        QVariant v;
        if (k.clase == Clase::Cadena) {
            v = QVariant(QString(k.texto.constData(), k.texto.size()));
        } else if (!valorNumerico(k.texto, v)) {
            continue;
        }
        out.emplace_back(i, v);
    }
    return out;
}

}  // namespace

namespace {

// What a plan may rely on about a literal: "s" a text, "f" a float, "i<n>" a
// whole number of n digits, "d<n>.<m>" a decimal of n integer digits and m
// decimals. Batches share a plan only when their literals' signatures agree.
// Written for every literal of every batch: plain characters, no formatting.
QString firmaLiteral(const Token& t) {
    if (t.clase == Clase::Cadena) {
        return QStringLiteral("s");
    }
    const QString& x = t.texto;
    if (x.contains(QLatin1Char('e')) || x.contains(QLatin1Char('E'))) {
        return QStringLiteral("f");
    }
    const qsizetype punto = x.indexOf(QLatin1Char('.'));
    qsizetype inicio = 0;
    while (inicio < x.size() && x[inicio] == QLatin1Char('0')) {
        ++inicio;
    }
    auto numero = [](QString& s, qsizetype n) {
        n = std::clamp<qsizetype>(n, 0, 99);  // past 99 digits no type takes it as it is
        if (n >= 10) {
            s += QChar(u'0' + static_cast<char16_t>(n / 10 % 10));
        }
        s += QChar(u'0' + static_cast<char16_t>(n % 10));
    };
    QString f;
    f.reserve(6);
    f += punto < 0 ? QLatin1Char('i') : QLatin1Char('d');
    numero(f, (punto < 0 ? x.size() : punto) - inicio);
    if (punto >= 0) {
        f += QLatin1Char('.');
        numero(f, x.size() - punto - 1);
    }
    return f;
}

}  // namespace

namespace {

// CREATE PROCEDURE, FUNCTION, TRIGGER, VIEW: the body is checked as a module.
bool creaModulo(const std::vector<Token>& t, const std::vector<Nodo>& nodos) {
    if (nodos.empty() || (nodos.front().tipo != Tipo::Create && nodos.front().tipo != Tipo::Alter)) {
        return false;
    }
    for (int i = nodos.front().desde + 1; i < nodos.front().hasta && i < nodos.front().desde + 4;
         ++i) {
        for (const char* w : {"PROC", "PROCEDURE", "FUNCTION", "TRIGGER", "VIEW"}) {
            if (t[i].es(w)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::shared_ptr<Lote> ConexionEmbebida::analizar(const QString& sql, const QStringList& conocidas) {
    parametros_.clear();
    // A restricted session's plans were authorized under the permissions of
    // their day: a GRANT, DENY or REVOKE since (from any connection) drops them.
    if (!sesion_.administrador && permisosPorReleer()) {
        const qint64 version = versionPermisos(db_.get(), consultaPermisos_);
        if (version != versionPermisos_) {
            lotes_.clear();
            versionPermisos_ = version;
        }
    }
    auto it = lotes_.find(sql);
    if (it != lotes_.end()) {
        return it->second;
    }
    // Tokens point into the text, and the cache keeps both: own a copy of it
    // whatever storage the caller's string has.
    const QString fuente(sql.constData(), sql.size());
    std::vector<Token> tokens = tokenizarLote(fuente);
    auto valores = valoresLiterales(tokens);
    QString clave = fuente;
    std::vector<QString> firmas;
    if (!valores.empty()) {
        // The batch's text with "?" for each value: the key of its shared plan.
        // A batch found under it differs from this one in those values only,
        // so it passed every check below as this one would.
        clave = QStringLiteral("\x01");
        int desde = 0;
        for (const auto& [indice, valor] : valores) {
            clave += QStringView(fuente).mid(desde, tokens[indice].inicio - desde);
            firmas.push_back(firmaLiteral(tokens[indice]));
            clave += QLatin1Char('?');
            clave += firmas.back();
            clave += QChar(0x02);
            desde = tokens[indice].fin;
        }
        clave += QStringView(fuente).mid(desde);
        if (!conocidas.isEmpty()) {
            // Checked with those variables declared: never shared with a batch
            // that has them not.
            clave += QChar(0x03) + conocidas.join(QLatin1Char(','));
        }
        auto cacheado = lotes_.find(clave);
        if (cacheado != lotes_.end()) {
            for (auto& v : valores) {
                parametros_.push_back(std::move(v.second));
            }
            return cacheado->second;
        }
    }
    marcarTablasVariables(tokens);
    exigirTablasDeclaradas(tokens);
    std::vector<Nodo> nodos = analizarLote(tokens);
    if (!creaModulo(tokens, nodos)) {
        exigirVariablesDeclaradas(tokens, 0, conocidas);
    }
    if (!valores.empty() && !soloDml(nodos)) {
        valores.clear();
        firmas.clear();
        clave = fuente;
    }
    for (std::size_t k = 0; k < valores.size(); ++k) {
        Token& p = tokens[valores[k].first];
        p.clase = Clase::Variable;
        p.texto = QLatin1Char('?') + QString::number(k + 1);
        parametros_.push_back(std::move(valores[k].second));
    }
    auto lote = std::make_shared<Lote>();
    lote->fuente = fuente;
    lote->tokens = std::move(tokens);
    lote->nodos = std::move(nodos);
    lote->firmas = std::move(firmas);
    exigirPrimero(*lote);
    verificar(*lote, lote->nodos);
    if (lotes_.size() >= kMaxLotes) {
        lotes_.clear();
    }
    lotes_.emplace(clave, lote);
    return lote;
}

// The version of the permissions can only have moved since it was last read
// when another connection committed to the file (PRAGMA data_version) or this
// one changed permissions. Another's uncommitted change is never seen, but
// this one's own is, and may still be rolled back: until its transaction ends
// the version is read before every batch.
bool ConexionEmbebida::permisosPorReleer() {
    const unsigned int datos = versionDatos();
    const quint64 propios = cambiosDePermisos(db_.get());
    auto& v = vigilanciaPermisos_;
    const bool releer = !v.leida || v.datos != datos || v.propios != propios || v.pendiente;
    v.pendiente = sqlite3_get_autocommit(db_.get()) == 0 && (v.pendiente || v.propios != propios);
    v.leida = true;
    v.datos = datos;
    v.propios = propios;
    return releer;
}

int posicionInto(const Lote& lote, const Nodo& n);

// SQL Server compiles the whole batch before running it: a syntax error in any
// statement runs nothing. Names are resolved later, statement by statement.
void ConexionEmbebida::verificar(const Lote& lote, const std::vector<Nodo>& nodos) {
    for (const Nodo& n : nodos) {
        // A positioned UPDATE or DELETE, and a statement that calls a
        // table-valued function, are written anew when they run.
        if (((n.tipo == Tipo::Select && posicionInto(lote, n) < 0) || n.tipo == Tipo::Insert ||
             n.tipo == Tipo::Update || n.tipo == Tipo::Delete) &&
            posicionCurrentOf(lote, n) < 0 &&
            lote.llamadasTabla.emplace(n.desde, buscarLlamadasTabla(lote, n))
                .first->second.empty()) {
            try {
                // OUTPUT's statement is checked without its clause; INSERT ... EXEC
                // as the procedure runs.
                if (const int salida = posicionSalida(lote, n); salida >= 0) {
                    const Lote& d = sinSalida(lote, n, salida);
                    plan(d, d.nodos.front());
                } else if (posicionInsertExec(lote, n) < 0) {
                    plan(lote, n);
                }
            } catch (const FalloProveedor& f) {
                if (!f.records.empty() && f.records.front().NativeError == errores::kSintaxis) {
                    throw;
                }
            }
        }
        verificar(lote, n.hijos);
    }
}

}  // namespace ado::embedded
