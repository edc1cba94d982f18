#include "designer/ValorPredeterminado.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace designer::textos {

namespace {

enum class Clase { Numero, Texto, Palabra, Abre, Cierra, Coma, Signo };

struct Pieza {
    Clase clase;
    QString texto;
};

// Deep nesting is no constant a person types; the limit keeps the reader's
// own stack small whatever arrives.
constexpr int kProfundidadMaxima = 32;

bool esLetra(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool esDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text cut into pieces; nullopt when it holds anything no constant has:
// a statement separator, a comment, brackets, a variable, an operator...
std::optional<std::vector<Pieza>> cortar(const QString& s) {
    std::vector<Pieza> piezas;
    int i = 0;
    const int n = static_cast<int>(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || ((c == QLatin1Char('N') || c == QLatin1Char('n')) &&
                                              i + 1 < n && s.at(i + 1) == QLatin1Char('\''))) {
            int j = s.indexOf(QLatin1Char('\''), i) + 1;
            for (;;) {
                const int fin = s.indexOf(QLatin1Char('\''), j);
                if (fin < 0) {
                    return std::nullopt;  // a text that never ends
                }
                if (fin + 1 < n && s.at(fin + 1) == QLatin1Char('\'')) {
                    j = fin + 2;  // a doubled quote belongs to the text
                    continue;
                }
                piezas.push_back({Clase::Texto, s.mid(i, fin + 1 - i)});
                i = fin + 1;
                break;
            }
        } else if (esDigito(c) || (c == QLatin1Char('.') && i + 1 < n && esDigito(s.at(i + 1)))) {
            int j = i;
            if (c == QLatin1Char('0') && i + 1 < n &&
                (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
                j = i + 2;
                while (j < n &&
                       (esDigito(s.at(j)) || QStringLiteral("abcdefABCDEF").contains(s.at(j)))) {
                    ++j;
                }
            } else {
                while (j < n && esDigito(s.at(j))) {
                    ++j;
                }
                if (j < n && s.at(j) == QLatin1Char('.')) {
                    ++j;
                    while (j < n && esDigito(s.at(j))) {
                        ++j;
                    }
                }
                if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-'))) {
                        ++k;
                    }
                    if (k >= n || !esDigito(s.at(k))) {
                        return std::nullopt;
                    }
                    while (k < n && esDigito(s.at(k))) {
                        ++k;
                    }
                    j = k;
                }
            }
            if (j < n && esLetra(s.at(j))) {
                return std::nullopt;  // "12abc" is neither a number nor a word
            }
            piezas.push_back({Clase::Numero, s.mid(i, j - i)});
            i = j;
        } else if (esLetra(c)) {
            int j = i + 1;
            while (j < n && (esLetra(s.at(j)) || esDigito(s.at(j)))) {
                ++j;
            }
            piezas.push_back({Clase::Palabra, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('(')) {
            piezas.push_back({Clase::Abre, c});
            ++i;
        } else if (c == QLatin1Char(')')) {
            piezas.push_back({Clase::Cierra, c});
            ++i;
        } else if (c == QLatin1Char(',')) {
            piezas.push_back({Clase::Coma, c});
            ++i;
        } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            if (i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
                return std::nullopt;  // "--" starts a comment
            }
            piezas.push_back({Clase::Signo, c});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return piezas;
}

// Built-in functions that read no table, and how many arguments they take
// (the server checks the arguments themselves).
const QStringList& funciones() {
    static const QStringList f{
        QStringLiteral("getdate"),     QStringLiteral("getutcdate"),
        QStringLiteral("sysdatetime"), QStringLiteral("sysutcdatetime"),
        QStringLiteral("newid"),       QStringLiteral("newsequentialid"),
        QStringLiteral("suser_sname"), QStringLiteral("suser_name"),
        QStringLiteral("user_name"),   QStringLiteral("host_name"),
        QStringLiteral("app_name"),    QStringLiteral("db_name"),
        QStringLiteral("dateadd"),     QStringLiteral("datefromparts"),
        QStringLiteral("upper"),       QStringLiteral("lower"),
        QStringLiteral("ltrim"),       QStringLiteral("rtrim"),
        QStringLiteral("abs"),         QStringLiteral("round"),
        QStringLiteral("isnull"),      QStringLiteral("coalesce"),
    };
    return f;
}

// Functions SQL Server calls without parentheses.
const QStringList& niladicas() {
    static const QStringList f{QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("CURRENT_USER"),
                               QStringLiteral("SESSION_USER"), QStringLiteral("SYSTEM_USER"),
                               QStringLiteral("USER")};
    return f;
}

// DATEADD's first argument names a part of a date, not a value.
const QStringList& partesFecha() {
    static const QStringList p{
        QStringLiteral("year"),      QStringLiteral("yy"),          QStringLiteral("yyyy"),
        QStringLiteral("quarter"),   QStringLiteral("qq"),          QStringLiteral("q"),
        QStringLiteral("month"),     QStringLiteral("mm"),          QStringLiteral("m"),
        QStringLiteral("dayofyear"), QStringLiteral("dy"),          QStringLiteral("y"),
        QStringLiteral("day"),       QStringLiteral("dd"),          QStringLiteral("d"),
        QStringLiteral("week"),      QStringLiteral("wk"),          QStringLiteral("ww"),
        QStringLiteral("weekday"),   QStringLiteral("dw"),          QStringLiteral("hour"),
        QStringLiteral("hh"),        QStringLiteral("minute"),      QStringLiteral("mi"),
        QStringLiteral("n"),         QStringLiteral("second"),      QStringLiteral("ss"),
        QStringLiteral("s"),         QStringLiteral("millisecond"), QStringLiteral("ms")};
    return p;
}

// A recursive reader of one constant expression over the pieces.
class Lector {
  public:
    explicit Lector(const std::vector<Pieza>& p) : p_(p) {}

    // True when the pieces are exactly one constant expression.
    bool todo() { return expresion(0) && i_ == p_.size(); }
    QString funcionNoAdmitida() const { return funcionNoAdmitida_; }

  private:
    const Pieza* ver(std::size_t k = 0) const { return i_ + k < p_.size() ? &p_[i_ + k] : nullptr; }
    bool es(Clase c, std::size_t k = 0) const { return ver(k) && ver(k)->clase == c; }

    bool expresion(int profundidad) {
        if (profundidad > kProfundidadMaxima || !ver()) {
            return false;
        }
        if (es(Clase::Abre)) {
            ++i_;
            if (!expresion(profundidad + 1) || !es(Clase::Cierra)) {
                return false;
            }
            ++i_;
            return true;
        }
        if (es(Clase::Signo)) {
            ++i_;
            return es(Clase::Numero) ? (++i_, true) : false;
        }
        if (es(Clase::Numero) || es(Clase::Texto)) {
            ++i_;
            return true;
        }
        if (!es(Clase::Palabra)) {
            return false;
        }
        const QString palabra = ver()->texto;
        if (palabra.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ||
            niladicas().contains(palabra, Qt::CaseInsensitive)) {
            ++i_;
            return true;
        }
        if (!es(Clase::Abre, 1)) {
            return false;
        }
        if (!funciones().contains(palabra, Qt::CaseInsensitive)) {
            funcionNoAdmitida_ = palabra;
            return false;
        }
        i_ += 2;
        return argumentos(palabra, profundidad);
    }

    bool argumentos(const QString& funcion, int profundidad) {
        if (es(Clase::Cierra)) {
            ++i_;
            return true;
        }
        for (int n = 0;; ++n) {
            const bool parte =
                n == 0 && funcion.compare(QLatin1String("dateadd"), Qt::CaseInsensitive) == 0 &&
                es(Clase::Palabra) && partesFecha().contains(ver()->texto, Qt::CaseInsensitive);
            if (parte) {
                ++i_;
            } else if (!expresion(profundidad + 1)) {
                return false;
            }
            if (es(Clase::Cierra)) {
                ++i_;
                return true;
            }
            if (!es(Clase::Coma)) {
                return false;
            }
            ++i_;
        }
    }

    const std::vector<Pieza>& p_;
    std::size_t i_ = 0;
    QString funcionNoAdmitida_;
};

QString mensajeFormas() {
    return QStringLiteral(
        "El valor predeterminado debe ser un número (0, -1.5), un texto entre comillas simples "
        "('Norte'; una comilla dentro del texto se escribe dos veces: 'O''Brien'), NULL o una "
        "función como getdate(), newid() o suser_sname(). Si quiso escribir un texto, póngalo "
        "entre comillas simples.");
}

}  // namespace

QString expresionPredeterminada(const QString& tecleado, QString* error) {
    if (error) {
        error->clear();
    }
    const QString t = tecleado.trimmed();
    if (t.isEmpty()) {
        return {};
    }
    const auto piezas = cortar(t);
    if (piezas) {
        Lector lector(*piezas);
        if (lector.todo()) {
            return t;
        }
        // One plain word is what the operator meant as text.
        if (piezas->size() == 1 && piezas->front().clase == Clase::Palabra) {
            return QStringLiteral("'") + t + QStringLiteral("'");
        }
        if (!lector.funcionNoAdmitida().isEmpty()) {
            if (error) {
                *error = QStringLiteral(
                             "La función %1 no se admite en un valor predeterminado: solo "
                             "funciones del servidor que no leen tablas, como getdate(), "
                             "newid() o suser_sname().")
                             .arg(lector.funcionNoAdmitida());
            }
            return {};
        }
    }
    if (error) {
        *error = mensajeFormas();
    }
    return {};
}

}  // namespace designer::textos
